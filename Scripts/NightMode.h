// The dark/light switch: sets the camera's background, shows the matching switch
// object and remembers the mode under "mode".
#pragma once

#include "host/Camera.h"
#include "host/Routine.h"

class NightMode : public qf::Component {
  public:
    qf::Camera* cam = nullptr;
    qf::SceneObject* light_mode = nullptr; // active in dark mode
    qf::SceneObject* night_mode = nullptr; // active in light mode

    static constexpr qf::Rgba kDark{0.1568628f, 0.1568628f, 0.1568628f, 1.0f};
    static constexpr qf::Rgba kLight{1.0f, 1.0f, 1.0f, 1.0f};

    void start() override;
    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
    void OnTouchDown();
    void darkMode();
    void lightMode();
    // The mode as the store holds it now (light when it holds none), shown and stored.
    void applyStored();

  private:
    qf::DelayedRoutine lerping();
    int scr_mode = 0;
};
