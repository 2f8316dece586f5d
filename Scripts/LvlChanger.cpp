/*
 * Glides its object towards the screen that changeNo selects. While LvlChangerEnabler is up,
 * update() looks the target up anew and changePosition() moves one step, lowering the flag on
 * arrival.
 */
#include "LvlChanger.h"

#include "LvlChangerTrigger.h"

#include "host/Engine.h"

bool LvlChanger::LvlChangerEnabler = false;

const qf::Vec3* LvlChanger::targetFor(int changeNo) {
    using T = LvlChangerTrigger;
    switch (changeNo) {
    case T::kLevelMenu:
    case T::kPlay:
        return &kLevelSelect;
    case T::kHowToPlay:
        return &kHowToPlay;
    case T::kBack:
        return &kTitle;
    case T::kExit:
        return nullptr;
    }
    return &kBoard; // a level is played on the board
}

void LvlChanger::update() {
    qf::Engine& e = engine();
    // Comes before the enabler test so that the back key also works while nothing glides.
    if (e.platform() == qf::RuntimePlatform::Android && e.getKey(qf::KeyCode::Escape)) e.quit();
    if (!LvlChangerEnabler) return;
    const qf::Vec3* target = targetFor(LvlChangerTrigger::changeNo);
    if (!target) {
        e.quit();
        return;
    }
    myPosition = {target->x, target->y, 0.0f};
    changePosition();
}

void LvlChanger::changePosition() {
    // A share of the remaining distance: 0.02 s gives 0.1, and the clamp prevents overshoot on
    // frames longer than 0.2 s.
    float t = qf::clamp01(engine().deltaTime() * 5.0f);
    qf::Vec3 p = gameObject().position;
    gameObject().position = {p.x + (myPosition.x - p.x) * t, p.y + (myPosition.y - p.y) * t,
                             p.z + (myPosition.z - p.z) * t};
    if (qf::positionsEqual(gameObject().position, myPosition)) {
        LvlChangerEnabler = false;
        engine().log().info("update off");
    }
}
