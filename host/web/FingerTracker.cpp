/*
 * Keeps a queue of phases per finger: event() appends to it as the page reports, and takeFrame()
 * consumes one step from each queue per call. A finger leaves the list only once it is lifted and
 * its queue is drained.
 */
#include "FingerTracker.h"

#include <algorithm>

namespace qf::web {

// Gives the lowest id not in the list: with 0 and 2 held, 1.
int FingerTracker::freeId() const {
    for (int id = 0;; ++id) {
        bool used = std::any_of(fingers_.begin(), fingers_.end(),
                                [id](const Finger& f) { return f.id == id; });
        if (!used) return id;
    }
}

void FingerTracker::event(long source, TouchPhase phase, float x, float y) {
    // Lifted fingers are skipped, so a source that lands again before its old lift is reported
    // becomes a new finger with another id.
    auto it = std::find_if(fingers_.begin(), fingers_.end(),
                           [source](const Finger& f) { return f.source == source && !f.lifted; });
    if (phase == TouchPhase::Began) {
        if (it != fingers_.end())
            phase = TouchPhase::Moved; // a second start: it moved
        else {
            Finger f{source, freeId(), 0, 0, {}, false};
            f.pending.push_back({phase, x, y});
            fingers_.push_back(std::move(f));
            return;
        }
    }
    if (it == fingers_.end()) return; // a move or lift of a finger we never saw land
    it->pending.push_back({phase, x, y});
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) it->lifted = true;
}

std::vector<Touch> FingerTracker::takeFrame() {
    std::vector<Touch> out;
    out.reserve(fingers_.size());
    for (Finger& f : fingers_) {
        TouchPhase phase = TouchPhase::Stationary;
        if (!f.pending.empty()) {
            // Began, Moved, Moved, Ended takes three frames: Began, one Moved at the second
            // position, Ended.
            size_t used = 1;
            // Moves since the last frame are one move, to where the finger is now.
            if (f.pending[0].phase == TouchPhase::Moved)
                while (used < f.pending.size() && f.pending[used].phase == TouchPhase::Moved)
                    ++used;
            const Pending& p = f.pending[used - 1];
            phase = p.phase;
            f.x = p.x;
            f.y = p.y;
            f.pending.erase(f.pending.begin(), f.pending.begin() + static_cast<long>(used));
        }
        out.push_back({f.id, f.x, f.y, phase});
    }
    // Runs after the output is built, so the final Ended or Canceled is still delivered.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) { return f.lifted && f.pending.empty(); }),
                   fingers_.end());
    return out;
}

} // namespace qf::web
