#include "TouchCoalescer.h"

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
    f.queued.push_back({phase, x, y});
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
    f.queued.push_back({TouchPhase::Began, x, y});
    auto at = std::find_if(fingers_.begin(), fingers_.end(),
                           [&f](const Finger& o) { return o.id > f.id; });
    fingers_.insert(at, std::move(f));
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
    std::vector<Source> down;
    for (const Finger& f : fingers_)
        if (!f.lifted) down.push_back(f.source);
    for (const Source& s : down)
        cancel(s);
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
            size_t used = 1;
            // Moves since the last frame are one move, to where the finger is now.
            if (f.queued[0].phase == TouchPhase::Moved)
                while (used < f.queued.size() && f.queued[used].phase == TouchPhase::Moved)
                    ++used;
            const Event& e = f.queued[used - 1];
            phase = e.phase;
            if (phase == TouchPhase::Moved && e.x == f.x && e.y == f.y)
                phase = TouchPhase::Stationary; // back where it was reported
            f.x = e.x;
            f.y = e.y;
            f.queued.erase(f.queued.begin(), f.queued.begin() + static_cast<long>(used));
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
