// The fingers on a touch screen, from the page's touch and mouse events, handed to the
// engine once a frame. No browser code: the native tests use it too.
#pragma once

#include "host/Input.h"

#include <vector>

namespace qf::web {

// The fingers on the page, from touch and mouse events, handed to the engine once a
// frame: every finger down is in every frame, a finger that went down and up between
// two frames still gets a frame of its own for each.
class FingerTracker {
  public:
    // `source` is the browser's touch identifier, or -1 for the mouse.
    void event(long source, TouchPhase phase, float x, float y);
    std::vector<Touch> takeFrame();
    bool empty() const { return fingers_.empty(); }

  private:
    struct Pending {
        TouchPhase phase;
        float x, y;
    };
    struct Finger {
        long source;
        int id;
        float x = 0, y = 0;
        std::vector<Pending> pending;
        bool lifted = false; // Ended or Cancelled queued: no further events
    };
    int freeId() const;
    std::vector<Finger> fingers_;
};

} // namespace qf::web
