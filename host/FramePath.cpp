#include "FramePath.h"

#include <algorithm>
#include <cmath>

namespace qf {

Viewport gameViewport(int windowWidth, int windowHeight) {
    return {0, 0, windowWidth, windowHeight};
}

namespace {

int level(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

bool sameColor8(const Rgba& a, const Rgba& b) {
    return level(a.r) == level(b.r) && level(a.g) == level(b.g) && level(a.b) == level(b.b) &&
           level(a.a) == level(b.a);
}

} // namespace

bool samePicture(const DisplayList& a, const DisplayList& b) {
    if (!sameColor8(a.background, b.background) || a.cmds.size() != b.cmds.size()) return false;
    for (size_t i = 0; i < a.cmds.size(); ++i) {
        const DrawCmd &x = a.cmds[i], &y = b.cmds[i];
        if (x.kind != y.kind || !(x.box == y.box) || x.radius != y.radius || x.text != y.text ||
            std::lround(x.textSize) != std::lround(y.textSize) || x.bold != y.bold ||
            !sameColor8(x.color, y.color))
            return false;
    }
    return true;
}

bool FramePath::setWindowSize(int width, int height) {
    // A minimised window may report no drawable at all: the game keeps its last size.
    if (width <= 0 || height <= 0) return false;
    viewport_ = gameViewport(width, height);
    if (viewport_.width == engine_.screenWidth() && viewport_.height == engine_.screenHeight())
        return false;
    engine_.setScreenSize(viewport_.width, viewport_.height);
    return true;
}

Touch FramePath::toScreen(Touch t) const {
    t.x -= static_cast<float>(viewport_.x);
    t.y -= static_cast<float>(viewport_.y);
    return t;
}

FrameResult FramePath::run(float dt) {
    return run(dt, pointers_.takeFrame());
}

FrameResult FramePath::run(float dt, const std::vector<Touch>& windowTouches) {
    std::vector<Touch> touches;
    const int w = engine_.screenWidth(), h = engine_.screenHeight();
    ads::AdsSdk& ads = engine_.ads();
    if (ads.coversGame()) {
        // A full-screen ad takes every touch; a tap on its close button closes it.
        PixelRect close = adCloseRect(w, h);
        for (const Touch& wt : windowTouches) {
            Touch t = toScreen(wt);
            if (t.phase == TouchPhase::Began && close.contains(t.x, t.y)) {
                ads.closeShown();
                break;
            }
        }
    } else {
        touches.reserve(windowTouches.size());
        for (const Touch& wt : windowTouches) {
            // Engine coordinates: origin bottom-left, y up.
            Touch t = toScreen(wt);
            t.y = static_cast<float>(h) - t.y;
            touches.push_back(t);
        }
    }
    engine_.step(dt, std::move(touches));
    return repaint();
}

FrameResult FramePath::repaint() {
    DisplayList now = paint(engine_);
    FrameResult r;
    r.changed = !samePicture(now, picture_);
    if (r.changed) picture_ = std::move(now);
    return r;
}

} // namespace qf
