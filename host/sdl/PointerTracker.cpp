/*
 * Keeps a list of pointers that handle() updates from SDL events and takeFrame() turns into
 * touches once a frame. Events only store positions and set flags; the phase is chosen in
 * takeFrame(), so several moves between two frames become one report. A pointer stays listed until
 * its end is reported, or is dropped unreported if it was cancelled before its Began. A press and
 * release within one frame therefore give Began in that frame and Ended in the next.
 */
#include "PointerTracker.h"

#include <algorithm>

namespace qf::sdl {

namespace {

float mouseX(int x, const WindowGeometry& g) {
    return static_cast<float>(x) * static_cast<float>(g.pixelWidth) /
           static_cast<float>(std::max(g.width, 1));
}
float mouseY(int y, const WindowGeometry& g) {
    return static_cast<float>(y) * static_cast<float>(g.pixelHeight) /
           static_cast<float>(std::max(g.height, 1));
}
bool inside(int x, int y, const WindowGeometry& g) {
    return x >= 0 && y >= 0 && x < g.width && y < g.height;
}

} // namespace

// At most one pointer per key is live, because press() reuses a live one. The result points into
// pointers_, so it must not be kept across a push_back or takeFrame().
PointerTracker::Pointer* PointerTracker::live(const Key& k) {
    // The newest one: a lifted finger may still wait to report its end.
    for (auto it = pointers_.rbegin(); it != pointers_.rend(); ++it)
        if (it->key == k && !it->up && !it->cancelled) return &*it;
    return nullptr;
}

// The smallest id not in the list: with 0 and 2 listed it gives 1. A lifted finger keeps its id
// until its end is reported, so two touches in one frame never share one.
int PointerTracker::freeId() const {
    for (int id = 0;; ++id)
        if (std::none_of(pointers_.begin(), pointers_.end(),
                         [id](const Pointer& p) { return p.id == id; }))
            return id;
}

void PointerTracker::press(const Key& k, float x, float y) {
    if (Pointer* p = live(k)) { // a press we already hold (a lost release): keep it
        p->x = x;
        p->y = y;
        return;
    }
    Pointer p;
    p.key = k;
    p.id = freeId();
    // The start is stored apart from x and y, which later moves may overwrite before Began is
    // reported.
    p.x = p.beganX = p.lastX = x;
    p.y = p.beganY = p.lastY = y;
    pointers_.push_back(p);
}

void PointerTracker::move(const Key& k, float x, float y) {
    if (Pointer* p = live(k)) {
        p->x = x;
        p->y = y;
    }
}

void PointerTracker::release(const Key& k, float x, float y) {
    if (Pointer* p = live(k)) {
        p->x = x;
        p->y = y;
        p->up = true;
    }
}

void PointerTracker::cancel(const Key& k) {
    if (Pointer* p = live(k)) p->cancelled = true;
}

void PointerTracker::cancelAll() {
    // Lifted fingers are skipped because takeFrame() tests cancelled before up: marking them would
    // turn their Ended into Canceled.
    for (Pointer& p : pointers_)
        if (!p.up) p.cancelled = true;
}

bool PointerTracker::handle(const SDL_Event& e, const WindowGeometry& g) {
    // The flag keeps this key distinct from a finger whose touch and finger ids are both 0.
    const Key mouse{true, 0, 0};
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return true; // made from a touch
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            press(mouse, mouseX(e.button.x, g), mouseY(e.button.y, g));
        else
            release(mouse, mouseX(e.button.x, g), mouseY(e.button.y, g));
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        // A drag that leaves the window ends there, as a finger sliding off a screen.
        if (!inside(e.motion.x, e.motion.y, g))
            cancel(mouse);
        else
            move(mouse, mouseX(e.motion.x, g), mouseY(e.motion.y, g));
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true; // made from the mouse
        Key k{false, e.tfinger.touchId, e.tfinger.fingerId};
        float x = e.tfinger.x * static_cast<float>(g.pixelWidth);
        float y = e.tfinger.y * static_cast<float>(g.pixelHeight);
        if (e.type == SDL_FINGERDOWN)
            press(k, x, y);
        else if (e.type == SDL_FINGERMOTION)
            move(k, x, y);
        else
            release(k, x, y);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) cancel(mouse);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
            cancelAll();
        return false; // the window wants these too
    default:
        if (cancelType_ != 0 && e.type == cancelType_) {
            cancel({false, cancelTouch_, static_cast<SDL_FingerID>(e.user.code)});
            return true;
        }
        return false;
    }
}

std::vector<Touch> PointerTracker::takeFrame() {
    std::vector<Touch> out;
    std::vector<Pointer> keep;
    std::sort(pointers_.begin(), pointers_.end(),
              [](const Pointer& a, const Pointer& b) { return a.id < b.id; });
    for (Pointer& p : pointers_) {
        Touch t{p.id, p.x, p.y, TouchPhase::Stationary};
        if (!p.announced) {
            if (p.cancelled) continue; // pressed and taken back before anyone saw it
            t.phase = TouchPhase::Began;
            // Began is reported where the press fell, even if the pointer has moved since. Pressed
            // at 10 and already at 15, it gives Began at 10 now and, if still held there, Moved at
            // 15 next frame.
            t.x = p.beganX;
            t.y = p.beganY;
            p.announced = true;
            p.lastX = p.beganX;
            p.lastY = p.beganY;
            keep.push_back(p); // its end, if it came already, is the next frame's
        } else if (p.cancelled) {
            t.phase = TouchPhase::Canceled;
        } else if (p.up) {
            t.phase = TouchPhase::Ended;
        } else {
            // Compared with the last reported position, so a move out and back between two frames
            // counts as Stationary.
            t.phase = p.x != p.lastX || p.y != p.lastY ? TouchPhase::Moved : TouchPhase::Stationary;
            p.lastX = p.x;
            p.lastY = p.y;
            keep.push_back(p);
        }
        out.push_back(t);
    }
    // Ended and cancelled pointers were not kept, which frees their ids for the next press.
    pointers_ = std::move(keep);
    return out;
}

} // namespace qf::sdl
