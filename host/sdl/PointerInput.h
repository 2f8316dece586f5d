// SDL's mouse and finger events, translated for the engine's touch coalescer: the
// mouse in window points becomes drawable pixels, fingers (fractions of the window)
// too. The mouse is one finger (the left button); a drag that leaves the window is
// cancelled there. SDL's emulation (mouse events made from touches, touches made from
// the mouse) is dropped, so nothing is seen twice.
#pragma once

#include "host/TouchCoalescer.h"

#include <SDL.h>

namespace qf::sdl {

// The window in SDL's coordinates (points) and its drawable size (pixels); the
// engine works in drawable pixels.
struct WindowGeometry {
    int width = 1, height = 1;
    int pixelWidth = 1, pixelHeight = 1;
};

class PointerInput {
  public:
    // Events of this type (a registered user event whose code is a finger id) cancel
    // that finger of `touchId`: the scripted runner sends them for a cancelled touch,
    // which SDL has no event of its own for.
    void setCancelEvent(Uint32 type, SDL_TouchID touchId) {
        cancelType_ = type;
        cancelTouch_ = touchId;
    }

    // Hands the event to `out` if it is pointer input; returns whether it was. Window
    // events that end every touch (focus lost, hidden) are seen and passed on.
    bool handle(const SDL_Event& e, const WindowGeometry& g, TouchCoalescer& out) const;

  private:
    Uint32 cancelType_ = 0;
    SDL_TouchID cancelTouch_ = 0;
};

} // namespace qf::sdl
