#include "TouchCoalescer.h"

#include "Sorting.h"

#include <algorithm>

namespace qf {

TouchCoalescer::Finger* TouchCoalescer::held(const Source& s) {
    for (Finger& f : fingers_)
        if (f.source == s && !f.lifted) return &f;
    return nullptr;
}

int TouchCoalescer::freeId() const {
    // fingers_ is ordered by id: the first gap is the smallest free id.
    int id = 0;
    for (const Finger& f : fingers_) {
        if (f.id != id) break;
        ++id;
    }
    return id;
}

void TouchCoalescer::queue(Finger& f, TouchPhase phase, float x, float y) {
    Queue& q = f.queued;
    // A move after a move is one move, to where the finger is now (a frame would make
    // them one anyway); nothing comes after a lift, so three events are the most.
    if (phase == TouchPhase::Moved && !q.empty() && q.back().phase == TouchPhase::Moved) --q.size;
    q.events[q.size++] = {phase, x, y};
    if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) f.lifted = true;
}

void TouchCoalescer::press(const Source& s, float x, float y) {
    ++presses_;
    if (Finger* f = held(s)) { // a stale finger: its lift was lost, it is still down
        queue(*f, TouchPhase::Moved, x, y);
        return;
    }
    Finger f;
    f.source = s;
    f.id = freeId();
    queue(f, TouchPhase::Began, x, y);
    // Into the first gap: fingers_ stays ordered by id.
    insertSorted(fingers_, f, [](const Finger& a, const Finger& b) { return a.id < b.id; });
}

void TouchCoalescer::move(const Source& s, float x, float y) {
    if (Finger* f = held(s)) queue(*f, TouchPhase::Moved, x, y);
}

void TouchCoalescer::release(const Source& s, float x, float y) {
    if (Finger* f = held(s)) queue(*f, TouchPhase::Ended, x, y);
}

void TouchCoalescer::cancel(const Source& s) {
    Finger* f = held(s);
    if (!f) return;
    if (!f->announced) { // taken back before any frame saw it land
        fingers_.erase(fingers_.begin() + (f - fingers_.data()));
        return;
    }
    // Where it was last: a cancel says nothing of a place.
    float x = f->queued.empty() ? f->x : f->queued.back().x;
    float y = f->queued.empty() ? f->y : f->queued.back().y;
    queue(*f, TouchPhase::Canceled, x, y);
}

void TouchCoalescer::cancelAll() {
    // From the last: a cancel takes away at most the finger it cancels.
    for (size_t i = fingers_.size(); i-- > 0;)
        if (!fingers_[i].lifted) cancel(fingers_[i].source);
}

void TouchCoalescer::event(const Source& s, TouchPhase phase, float x, float y) {
    switch (phase) {
    case TouchPhase::Began:
        press(s, x, y);
        break;
    case TouchPhase::Moved:
        move(s, x, y);
        break;
    case TouchPhase::Ended:
        release(s, x, y);
        break;
    case TouchPhase::Canceled:
        cancel(s);
        break;
    case TouchPhase::Stationary:
        break;
    }
}

std::vector<Touch> TouchCoalescer::takeFrame() {
    std::vector<Touch> out;
    if (fingers_.empty()) return out;
    out.reserve(fingers_.size());
    for (Finger& f : fingers_) {
        TouchPhase phase = TouchPhase::Stationary;
        if (!f.queued.empty()) {
            // Moves since the last frame are one move already (queue), to where the
            // finger is now.
            const Event e = f.queued.events[0];
            phase = e.phase;
            if (phase == TouchPhase::Moved && e.x == f.x && e.y == f.y)
                phase = TouchPhase::Stationary; // back where it was reported
            f.x = e.x;
            f.y = e.y;
            Queue& q = f.queued;
            for (int i = 1; i < q.size; ++i)
                q.events[i - 1] = q.events[i];
            --q.size;
            if (phase == TouchPhase::Began) f.announced = true;
        }
        out.push_back({f.id, f.x, f.y, phase});
    }
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Finger& f) { return f.lifted && f.queued.empty(); }),
                   fingers_.end());
    return out;
}

} // namespace qf
