// The sound switch on the title, beside the dark switch: a touch turns every sound of the
// game off or on again, on every host (the engine's audio sources play nothing while it is
// off). The choice is kept in the store ("sound": 1 on, 0 off; missing, on) and read at
// start; it is written only when the player touches the switch. Its object's label says
// what the switch is now.
#pragma once

#include "host/Scene.h"

#include <string_view>

class SoundSwitch : public qf::Component {
  public:
    void start() override;
    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;

    // The store's value, as a fresh start would read it (a store read late).
    void applyStored();
    void toggle();

  private:
    void show(bool on);
};
