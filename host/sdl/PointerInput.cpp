/*
 * Sorts SDL events by type and forwards mouse and finger events to the given TouchCoalescer, with
 * positions scaled to drawable pixels. The object itself does not record what is held; its only
 * state is the cancel event's type and touch id, set by setCancelEvent(). The result says whether
 * the event is used up: window events may cancel touches and still return false.
 */
#include "PointerInput.h"

#include <algorithm>

namespace qf::sdl {

namespace {

// Window points to pixels: with width 400 and pixelWidth 800, x = 100 gives 200. The max() keeps a
// zero width from dividing by zero.
float mouseX(int x, const WindowGeometry& g) {
    return static_cast<float>(x) * static_cast<float>(g.pixelWidth) /
           static_cast<float>(std::max(g.width, 1));
}
float mouseY(int y, const WindowGeometry& g) {
    return static_cast<float>(y) * static_cast<float>(g.pixelHeight) /
           static_cast<float>(std::max(g.height, 1));
}
// Tests window points, before scaling. The far edges are outside: at width 400, x = 399 is in and
// 400 is out.
bool inside(int x, int y, const WindowGeometry& g) {
    return x >= 0 && y >= 0 && x < g.width && y < g.height;
}

} // namespace

bool PointerInput::handle(const SDL_Event& e, const WindowGeometry& g, TouchCoalescer& out) const {
    const TouchCoalescer::Source mouse = TouchCoalescer::mouse();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return true; // made from a touch
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            out.press(mouse, mouseX(e.button.x, g), mouseY(e.button.y, g));
        else
            out.release(mouse, mouseX(e.button.x, g), mouseY(e.button.y, g));
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
        // A drag that leaves the window ends there, as a finger sliding off a screen.
        if (!inside(e.motion.x, e.motion.y, g))
            out.cancel(mouse);
        else
            out.move(mouse, mouseX(e.motion.x, g), mouseY(e.motion.y, g));
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true; // made from the mouse
        TouchCoalescer::Source k = TouchCoalescer::finger(e.tfinger.touchId, e.tfinger.fingerId);
        float x = e.tfinger.x * static_cast<float>(g.pixelWidth);
        float y = e.tfinger.y * static_cast<float>(g.pixelHeight);
        if (e.type == SDL_FINGERDOWN)
            out.press(k, x, y);
        else if (e.type == SDL_FINGERMOTION)
            out.move(k, x, y);
        else
            out.release(k, x, y);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) out.cancel(mouse);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
            e.window.event == SDL_WINDOWEVENT_MINIMIZED || e.window.event == SDL_WINDOWEVENT_HIDDEN)
            out.cancelAll();
        return false; // the window wants these too
    default:
        // The type is known only at run time, so it cannot be a case label; 0 means none was set.
        if (cancelType_ != 0 && e.type == cancelType_) {
            out.cancel(TouchCoalescer::finger(cancelTouch_, e.user.code));
            return true;
        }
        return false;
    }
}

} // namespace qf::sdl
