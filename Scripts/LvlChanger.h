// The screen mover: glides its object (the camera's) to the screen of the current
// change number, and ends the program for "Exit" or the Android back key.
#pragma once

#include "host/Scene.h"

class LvlChanger : public qf::Component {
  public:
    static bool LvlChangerEnabler; // raised by a navigation touch, lowered on arrival

    static void classInit() { LvlChangerEnabler = false; }

    void update() override;
    bool hasUpdate() const override { return true; }
    // Still unless gliding (a held back key keeps the engine awake by itself).
    bool idle() const override { return !LvlChangerEnabler; }
    void changePosition();

    // Where the mover stands for each screen.
    static constexpr qf::Vec3 kLevelSelect{-8.04f, -2.0f, 0.0f};
    static constexpr qf::Vec3 kHowToPlay{-14.0f, 10.0f, 0.0f};
    static constexpr qf::Vec3 kTitle{-8.04f, 10.0f, 0.0f};
    static constexpr qf::Vec3 kBoard{2.04f, -2.0f, 0.0f};
    // The screen's place for a change number; none for "Exit", which ends the program.
    static const qf::Vec3* targetFor(int changeNo);

  private:
    qf::Vec3 myPosition{};
};
