#include "LvlChanger.h"

#include "LvlChangerTrigger.h"

#include "host/Engine.h"

bool LvlChanger::LvlChangerEnabler = false;

void LvlChanger::update() {
    qf::Engine& e = engine();
    if (e.platform() == qf::RuntimePlatform::Android && e.getKey(qf::KeyCode::Escape)) e.quit();
    if (!LvlChangerEnabler) return;
    using T = LvlChangerTrigger;
    const qf::Vec3* target = &kBoard; // a level is played on the board
    switch (T::changeNo) {
    case T::kLevelMenu:
    case T::kPlay:
        target = &kLevelSelect;
        break;
    case T::kHowToPlay:
        target = &kHowToPlay;
        break;
    case T::kBack:
        target = &kTitle;
        break;
    case T::kExit:
        e.quit();
        return;
    }
    myPosition = {target->x, target->y, 0.0f};
    changePosition();
}

void LvlChanger::changePosition() {
    float t = qf::clamp01(engine().deltaTime() * 5.0f);
    qf::Vec3 p = gameObject().position;
    gameObject().position = {p.x + (myPosition.x - p.x) * t, p.y + (myPosition.y - p.y) * t,
                             p.z + (myPosition.z - p.z) * t};
    if (qf::positionsEqual(gameObject().position, myPosition)) {
        LvlChangerEnabler = false;
        engine().log().info("update off");
    }
}
