#include "LvlChanger.h"

#include "LvlChangerTrigger.h"

#include "host/Engine.h"

bool LvlChanger::LvlChangerEnabler = false;

void LvlChanger::update() {
    qf::Engine& e = engine();
    if (e.platform() == qf::RuntimePlatform::Android && e.getKey(qf::KeyCode::Escape)) e.quit();
    if (!LvlChangerEnabler) return;
    qf::Vec3 target;
    switch (LvlChangerTrigger::changeNo) {
    case 0:
    case 777:
        target = kLevelSelect;
        break;
    case 666:
        target = kHowToPlay;
        break;
    case 888:
        target = kTitle;
        break;
    case 333:
        e.quit();
        return;
    default:
        target = kBoard;
        break;
    }
    myPosition = {target.x, target.y, 0.0f};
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
