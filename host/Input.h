#pragma once

namespace qf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger in one frame. The same type carries positions in two systems (see
// docs/architecture.md, "Coordinates"): from the back ends through the TouchCoalescer
// into FramePath::run they are window pixels, origin top-left, y down; after
// FramePath::run, in Engine::touches() as the components see them, they are engine
// screen points, origin bottom-left, y up.
struct Touch {
    int fingerId = 0;
    float x = 0, y = 0;
    TouchPhase phase = TouchPhase::Began;
};

enum class RuntimePlatform { Android, Desktop, Web };

enum class KeyCode { Escape = 27 };

} // namespace qf
