#pragma once

namespace qf {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger in one frame. Positions are screen pixels, origin bottom-left, y up.
struct Touch {
    int fingerId = 0;
    float x = 0, y = 0;
    TouchPhase phase = TouchPhase::Began;
};

enum class RuntimePlatform { Android, Desktop, Web };

enum class KeyCode { Escape = 27 };

} // namespace qf
