// Turns SDL's mouse and finger events into the engine's touches, one per finger and
// frame: Began, then Moved or Stationary while held, then Ended or Canceled. The
// mouse is one finger (the left button); every finger of a touch screen is its own.
// SDL's emulation (mouse events made from touches, touches made from the mouse) is
// dropped, so nothing is seen twice.
#pragma once

#include "host/Input.h"

#include <SDL.h>

#include <vector>

namespace qf::sdl {

// The window in SDL's coordinates (points) and its drawable size (pixels); the
// engine works in drawable pixels.
struct WindowGeometry {
    int width = 1, height = 1;
    int pixelWidth = 1, pixelHeight = 1;
};

class PointerTracker {
  public:
    // Events of this type (a registered user event whose code is a finger id) cancel
    // that finger of `touchId`: the scripted runner sends them for a cancelled touch,
    // which SDL has no event of its own for.
    void setCancelEvent(Uint32 type, SDL_TouchID touchId) {
        cancelType_ = type;
        cancelTouch_ = touchId;
    }

    // Takes the event if it is pointer input; returns whether it was.
    bool handle(const SDL_Event& e, const WindowGeometry& g);
    // Every held finger ends as cancelled (the window lost focus or was hidden).
    void cancelAll();
    // This frame's touches, in drawable pixels from the top-left, ordered by finger id.
    std::vector<Touch> takeFrame();
    bool empty() const { return pointers_.empty(); }

  private:
    struct Key {
        bool mouse = false;
        SDL_TouchID touch = 0;
        SDL_FingerID finger = 0;
        bool operator==(const Key&) const = default;
    };
    struct Pointer {
        Key key;
        int id = 0;
        float x = 0, y = 0; // latest position
        float beganX = 0, beganY = 0;
        float lastX = 0, lastY = 0; // position last reported
        bool announced = false;     // Began has been reported
        bool up = false;            // lifted; Ended is still to report
        bool cancelled = false;
    };
    Pointer* live(const Key& k);
    void press(const Key& k, float x, float y);
    void move(const Key& k, float x, float y);
    void release(const Key& k, float x, float y);
    void cancel(const Key& k);
    int freeId() const;

    std::vector<Pointer> pointers_;
    Uint32 cancelType_ = 0;
    SDL_TouchID cancelTouch_ = 0;
};

} // namespace qf::sdl
