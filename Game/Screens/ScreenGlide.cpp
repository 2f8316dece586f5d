#include "ScreenGlide.h"

#include "Scripts/LvlChanger.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"

void ScreenGlide::open(int index) {
    if (index < 0 || static_cast<size_t>(index) >= screens.size()) return;
    shown_ = index;
    gliding_ = true;
    // This glide takes the view: the screen mover stops where it is (as on its arrival).
    LvlChanger::LvlChangerEnabler = false;
}

void ScreenGlide::update() {
    if (shown_ < 0) return;
    if (LvlChanger::LvlChangerEnabler) {
        // A navigation button was touched since: the screen mover has the view again.
        shown_ = -1;
        gliding_ = false;
        return;
    }
    if (!gliding_) return;
    qf::Vec3& p = gameObject().position;
    const qf::Vec3 to = screens[shownIndex()].at;
    const qf::Vec3 was = p;
    if (engine().reducedMotion()) {
        p = to;
    } else {
        const float t = qf::clamp01(engine().deltaTime() * 5.0f);
        p = {p.x + (to.x - p.x) * t, p.y + (to.y - p.y) * t, p.z + (to.z - p.z) * t};
    }
    const bool still = p.x == was.x && p.y == was.y && p.z == was.z && engine().deltaTime() > 0;
    if (qf::positionsEqual(p, to) || still) {
        p = to;
        gliding_ = false;
    }
}

bool ScreenOpener::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] {
        if (glide) glide->open(screen);
    });
}
