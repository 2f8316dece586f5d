// The fingers on the screen, from the platform's pointer events, handed to the frame
// once a frame: one touch per finger and frame, Began, then Moved or Stationary while
// it is held, then Ended or Canceled. Positions are the platform's window pixels, origin
// top-left, y down. The mouse is one finger (its main button); every finger of a touch
// screen is its own. Back ends only translate their events into the calls below.
//
//  - A finger that lands and lifts between two frames still gets a frame for each.
//  - Moves between two frames are one move, to where the finger is now; a move after
//    the landing waits for the frame after the Began.
//  - A finger taken back (cancelled) before any frame saw it land is not reported.
//  - A stale finger, one that lands again while we still hold it down (its lift was
//    lost), is that finger moving; one that lands again after its lift was reported
//    but not yet handed over is a new finger.
//  - Ids are the smallest free ones; a frame's touches are ordered by id.
#pragma once

#include "Input.h"

#include <cstdint>
#include <vector>

namespace qf {

class TouchCoalescer {
  public:
    // Who a pointer is on the platform: the mouse, or one finger of one touch device.
    struct Source {
        bool mouse = false;
        std::int64_t device = 0, finger = 0;
        bool operator==(const Source&) const = default;
    };
    static Source mouse() { return {true, 0, 0}; }
    static Source finger(std::int64_t device, std::int64_t finger) {
        return {false, device, finger};
    }

    void press(const Source& s, float x, float y);
    void move(const Source& s, float x, float y);
    void release(const Source& s, float x, float y);
    void cancel(const Source& s);
    // Every held finger ends as cancelled (the window lost focus or was hidden).
    void cancelAll();
    // One of the four above by the phase the platform names (Stationary: nothing).
    void event(const Source& s, TouchPhase phase, float x, float y);

    // This frame's touches, ordered by finger id.
    std::vector<Touch> takeFrame();
    bool empty() const { return fingers_.empty(); }
    // How many fingers have landed since the start.
    unsigned long presses() const { return presses_; }

  private:
    struct Event {
        TouchPhase phase = TouchPhase::Began;
        float x = 0, y = 0;
    };
    // Not yet reported: at most a landing, one move (moves in a row are one) and a lift.
    struct Queue {
        Event events[3];
        int size = 0;
        bool empty() const { return size == 0; }
        const Event& back() const { return events[size - 1]; }
    };
    struct Finger {
        Source source;
        int id = 0;
        float x = 0, y = 0;     // position last reported
        Queue queued;           // not yet reported
        bool announced = false; // Began has been reported
        bool lifted = false;    // Ended or Canceled queued: no further events
    };
    Finger* held(const Source& s);
    void queue(Finger& f, TouchPhase phase, float x, float y);
    int freeId() const;

    std::vector<Finger> fingers_; // ordered by id
    unsigned long presses_ = 0;
};

} // namespace qf
