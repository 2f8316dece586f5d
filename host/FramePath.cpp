#include "FramePath.h"

#include <algorithm>
#include <cmath>

namespace qf {

Viewport gameViewport(int windowWidth, int windowHeight) {
    const long w = windowWidth, h = windowHeight;
    if (w * 4 > h * 3) { // wider than 3:4
        int fw = std::max(1, static_cast<int>((h * 3 + 2) / 4));
        return {(windowWidth - fw) / 2, 0, fw, windowHeight};
    }
    if (w * 21 < h * 9) { // taller than 9:21
        int fh = std::max(1, static_cast<int>((w * 21 + 4) / 9));
        return {0, (windowHeight - fh) / 2, windowWidth, fh};
    }
    return {0, 0, windowWidth, windowHeight};
}

Viewport gameViewport(int windowWidth, int windowHeight, float wideAspect) {
    if (!(wideAspect > 1) || windowHeight <= 0) return gameViewport(windowWidth, windowHeight);
    // The wide frame's width at the window's height, in whole pixels.
    const double fw = static_cast<double>(windowHeight) * static_cast<double>(wideAspect) + 0.5;
    if (fw >= static_cast<double>(windowWidth) + 1) return gameViewport(windowWidth, windowHeight);
    const int w = static_cast<int>(fw);
    return {(windowWidth - w) / 2, 0, w, windowHeight};
}

FrameSize legibleFrame(const Engine& engine, float textPx, float targetPx) {
    const Camera* cam = engine.hasScene() ? engine.mainCamera() : nullptr;
    if (!cam || !(cam->orthographicSize > 0)) return {};
    // World units per pixel may be at most this, for each text and each target.
    float upp = 1e9f;
    for (const auto& o : engine.scene().objects()) {
        const Renderer& r = o->renderer;
        if (!r.label.empty() && r.textSize > 0) // drawn at kTextOfLine of its line
            upp = std::min(upp, r.textSize / (textPx / kTextOfLine + 0.5f)); // line rounded
        if (o->collider)
            upp = std::min(upp, std::min(o->collider->width, o->collider->height) / targetPx);
    }
    if (upp >= 1e9f) return {};
    const int h = static_cast<int>(std::ceil(2.0f * cam->orthographicSize / upp));
    return {(h * 9 + 15) / 16, h};
}

namespace {

// lround of the channel on 0..255, without a call into the maths library.
int level(float v) {
    float x = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    int i = static_cast<int>(x);
    return x - static_cast<float>(i) >= 0.5f ? i + 1 : i;
}

long whole(float v) {
    if (!(std::fabs(v) < 8388608.0f)) return std::lround(v);
    long i = static_cast<long>(v);
    float rest = v - static_cast<float>(i);
    return rest >= 0.5f ? i + 1 : rest <= -0.5f ? i - 1 : i;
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
            x.source != y.source || whole(x.textSize) != whole(y.textSize) || x.bold != y.bold ||
            !sameColor8(x.color, y.color))
            return false;
    }
    return true;
}

bool FramePath::setWindowSize(int width, int height) {
    // A minimised window may report no drawable at all: the game keeps its last size.
    if (width <= 0 || height <= 0) return false;
    framed_ = true;
    windowWidth_ = width;
    windowHeight_ = height;
    return fitScreen();
}

bool FramePath::fitScreen() {
    wideAspect_ = engine_.wideAspect();
    viewport_ = gameViewport(windowWidth_, windowHeight_, wideAspect_);
    engine_.setWideScreen(wideAspect_ > 1 && viewport_.width > viewport_.height);
    if (viewport_.width == engine_.screenWidth() && viewport_.height == engine_.screenHeight())
        return false;
    engine_.setScreenSize(viewport_.width, viewport_.height);
    stale_ = true;
    return true;
}

bool FramePath::canRest(float dt) const {
    if (!rest_ || stale_ || flips_.moving() || focus_.settling() || !engine_.atRest(dt))
        return false;
    ads::AdOverlay now = engine_.ads().overlay();
    return now.bannerVisible == overlay_.bannerVisible &&
           now.interstitialShown == overlay_.interstitialShown &&
           now.bannerSize.width == overlay_.bannerSize.width &&
           now.bannerSize.height == overlay_.bannerSize.height;
}

FrameResult FramePath::restResult() const {
    FrameResult r;
    r.atRest = canRest(0);
    r.untilDue = r.atRest ? std::max(0.0, engine_.nextDue() - engine_.time()) : 0;
    return r;
}

void FramePath::pass(double seconds) {
    // Never past what is due: the frame that meets it runs as it would have.
    double room = engine_.nextDue() - engine_.time();
    float dt = static_cast<float>(std::min(seconds, room * 0.999));
    if (dt > 0 && pointers_.empty() && canRest(dt)) engine_.rest(dt);
}

Touch FramePath::toScreen(Touch t) const {
    t.x -= static_cast<float>(viewport_.x);
    t.y -= static_cast<float>(viewport_.y);
    return t;
}

void FramePath::notePointerPresses() {
    if (pointers_.presses() == pointerPresses_) return;
    pointerPresses_ = pointers_.presses();
    focus_.pointerUsed();
}

FrameResult FramePath::run(float dt) {
    notePointerPresses();
    return step(dt, pointers_.takeFrame(), false);
}

FrameResult FramePath::run(float dt, const std::vector<Touch>& windowTouches) {
    return step(dt, windowTouches, true);
}

// Finger ids from the platform are small; the keyboard's stays clear of them.
constexpr int kKeyboardFinger = 1000;

void FramePath::key(Key k, bool down) {
    stale_ = true; // the focus ring may move: the next frame paints
    // A click that came before this key, its frame not run yet, is older than the key:
    // the ring this key shows stays.
    notePointerPresses();
    if (k == Key::Escape) {
        engine_.setKeyHeld(KeyCode::Escape, down);
        // On Android it is the back key, the game's own; elsewhere the screen's way back.
        if (engine_.platform() == RuntimePlatform::Android) return;
    }
    // Behind a touch that has not reached the game yet, a key waits: it acts on what the
    // player will see after that touch (another screen, say), however fast it came.
    if (!keyQueue_.empty() || !waiting_.empty()) {
        waiting_.push_back({k, down, 0});
        return;
    }
    handleKey({k, down, 0});
}

void FramePath::touchObject(const Touchable& t) {
    stale_ = true;
    if (!keyQueue_.empty() || !waiting_.empty()) {
        waiting_.push_back({Key::Enter, true, t.object->uid});
        waiting_.push_back({Key::Enter, false, 0});
        return;
    }
    focus_.focusOn(t);
    handleKey({Key::Enter, true, 0});
    handleKey({Key::Enter, false, 0});
}

void FramePath::handleKey(const WaitingKey& w) {
    // A full-screen ad has one thing to touch: its close button, Escape's way back too.
    if (engine_.ads().coversGame()) {
        if (w.down && (w.key == Key::Enter || w.key == Key::Space || w.key == Key::Escape))
            engine_.ads().closeShown();
        // A key held as the ad came lets go of its touch (the ad takes the lift).
        if (!w.down) focus_.key(engine_, w.key, false);
        return;
    }
    if (w.target) {
        // Meant for one object: where it has gone, the key does nothing.
        std::vector<Touchable> all = touchablesInView(engine_, false);
        auto it = std::find_if(all.begin(), all.end(),
                               [&](const Touchable& t) { return t.object->uid == w.target; });
        if (it == all.end()) return;
        focus_.focusOn(*it);
    }
    if (std::optional<KeyFocus::Press> p = focus_.key(engine_, w.key, w.down))
        keyQueue_.push_back(
            {kKeyboardFinger, p->x, p->y, p->down ? TouchPhase::Began : TouchPhase::Ended});
}

void FramePath::takeWaitingKeys() {
    while (keyQueue_.empty() && !waiting_.empty()) {
        WaitingKey w = waiting_.front();
        waiting_.erase(waiting_.begin());
        handleKey(w);
    }
}

void FramePath::keyTouches(std::vector<Touch>& touches) {
    if (!keyQueue_.empty()) {
        keyAt_ = keyQueue_.front();
        keyQueue_.erase(keyQueue_.begin());
        keyHeld_ = keyAt_.phase == TouchPhase::Began;
        touches.push_back(keyAt_);
    } else if (keyHeld_) {
        touches.push_back({kKeyboardFinger, keyAt_.x, keyAt_.y, TouchPhase::Stationary});
    }
}

FrameResult FramePath::step(float dt, const std::vector<Touch>& windowTouches, bool pointed) {
    // The scene told of a wide layout after the window's size came (its scene was built
    // after the window opened): the frame takes that shape now.
    if (framed_ && engine_.wideAspect() != wideAspect_) fitScreen();
    if (pointed)
        for (const Touch& t : windowTouches)
            if (t.phase == TouchPhase::Began) focus_.pointerUsed();
    if (windowTouches.empty() && keyQueue_.empty() && waiting_.empty() && !keyHeld_ &&
        canRest(dt)) {
        engine_.rest(dt);
        // Nothing ran, and nothing was due within dt: still at rest.
        FrameResult r;
        r.atRest = true;
        r.untilDue = std::max(0.0, engine_.nextDue() - engine_.time());
        return r;
    }
    std::vector<Touch>& touches = touches_;
    touches.clear();
    const int w = engine_.screenWidth(), h = engine_.screenHeight();
    ads::AdsSdk& ads = engine_.ads();
    touches.reserve(windowTouches.size());
    for (const Touch& wt : windowTouches) {
        // The margins around the frame take what lands on them: nothing beneath is reached.
        if (framed_ && !viewport_.contains(wt.x, wt.y)) continue;
        touches.push_back(toScreen(wt));
    }
    // The ads take what lands on them (a shown full-screen ad: everything, and a tap on
    // its close button closes it; in a frame, the banner too); the rest goes to the game
    // in engine coordinates: origin bottom-left, y up.
    if (ads.takeTouches(touches, w, h, framed_))
        touches.clear();
    else
        for (Touch& t : touches)
            t.y = static_cast<float>(h) - t.y;
    if (!keyQueue_.empty() || keyHeld_) {
        // Already the game's screen pixels, top-left; none while an ad still covers it.
        size_t from = touches.size();
        keyTouches(touches);
        if (ads.coversGame()) touches.resize(from);
        for (size_t i = from; i < touches.size(); ++i)
            touches[i].y = static_cast<float>(h) - touches[i].y;
    }
    engine_.step(dt, touches);
    focus_.afterStep(engine_);
    takeWaitingKeys();
    flips_.advance(dt);
    FrameResult r = repaint();
    // A finger still down touches the next frame too: no rest to look for then.
    bool held = false;
    for (const Touch& t : windowTouches)
        held = held || (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled);
    if (!held && !keyHeld_ && keyQueue_.empty() && waiting_.empty()) {
        FrameResult rest = restResult();
        r.atRest = rest.atRest;
        r.untilDue = rest.untilDue;
    }
    return r;
}

void FramePath::toWindow(DisplayList& now) const {
    if (viewport_.x == 0 && viewport_.y == 0) return;
    // Into window pixels; nothing of the game reaches the margins.
    const float fx = static_cast<float>(viewport_.x), fy = static_cast<float>(viewport_.y);
    const float fr = fx + static_cast<float>(viewport_.width);
    const float fb = fy + static_cast<float>(viewport_.height);
    size_t kept = 0;
    for (DrawCmd& c : now.cmds) {
        c.box.x += fx;
        c.box.y += fy;
        if (c.kind == DrawCmd::Kind::Text) {
            float cx = c.box.x + c.box.w * 0.5f, cy = c.box.y + c.box.h * 0.5f;
            if (cx < fx || cx > fr || cy < fy || cy > fb) continue;
        } else {
            float l = std::max(c.box.x, fx), t = std::max(c.box.y, fy);
            float r = std::min(c.box.x + c.box.w, fr), b = std::min(c.box.y + c.box.h, fb);
            if (r <= l || b <= t) continue;
            c.box = {l, t, r - l, b - t};
        }
        if (&now.cmds[kept] != &c) now.cmds[kept] = std::move(c);
        ++kept;
    }
    now.cmds.resize(kept);
}

DisplayList FramePath::settledPicture() const {
    DisplayList now = paint(engine_);
    focus_.paintRing(engine_, now);
    toWindow(now);
    return now;
}

FrameResult FramePath::repaint() {
    // With less motion asked for, a tile shows its new colour at once.
    paint(engine_, scratch_, engine_.reducedMotion() ? nullptr : &flips_);
    focus_.paintRing(engine_, scratch_);
    toWindow(scratch_);
    overlay_ = engine_.ads().overlay();
    stale_ = false;
    FrameResult r;
    r.changed = !samePicture(scratch_, picture_);
    if (r.changed) std::swap(scratch_, picture_); // the old list is the next one's room
    return r;
}

} // namespace qf
