// A navigation button: its object's name says which screen or level it chooses.
#pragma once

#include "host/Scene.h"

#include <optional>
#include <string_view>

class LvlChangerTrigger : public qf::Component {
  public:
    // The current screen or level: 0 level menu, 1..15 levels, 999 random level,
    // 777 play, 666 how to play, 888 back, 333 exit.
    static int changeNo;

    static void classInit() { changeNo = 0; }

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
    void OnTouchDown();

    // The change number of a button name, matched whole and case-sensitively.
    static std::optional<int> numberFor(std::string_view objectName);

  private:
    void TriggerFunction();
};
