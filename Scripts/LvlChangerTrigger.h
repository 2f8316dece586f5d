// A navigation button: its object's name says which screen or level it chooses.
#pragma once

#include "Game/Rules/Levels.h"

#include "host/Scene.h"

#include <optional>
#include <string_view>

class LvlChangerTrigger : public qf::Component {
  public:
    // The current screen or level: one of the change numbers below, or a fixed level.
    static int changeNo;

    // The change numbers of the screens; the fixed levels are their own numbers.
    static constexpr int kLevelMenu = 0;
    static constexpr int kFirstLevel = 1;
    static constexpr int kLastLevel = kLevelCount;
    static constexpr int kRandomLevel = 999;
    static constexpr int kPlay = 777;
    static constexpr int kHowToPlay = 666;
    static constexpr int kBack = 888;
    static constexpr int kExit = 333;
    static constexpr bool isFixedLevel(int n) { return n >= kFirstLevel && n <= kLastLevel; }

    static void classInit() { changeNo = 0; }

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
    void OnTouchDown();

    // The change number of a button name, matched whole and case-sensitively.
    static std::optional<int> numberFor(std::string_view objectName);

  private:
    void TriggerFunction();
};
