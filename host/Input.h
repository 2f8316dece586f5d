#pragma once

#include <optional>
#include <string_view>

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

// The keys the game is played with, as the back ends deliver them.
// The last ones stand for buttons, as the game's KeyShortcuts say (Escape too, but on
// Android, where it is the back key).
enum class Key {
    Left,
    Right,
    Up,
    Down,
    Tab,
    ShiftTab,
    Enter,
    Space,
    Escape,
    U,
    ShiftU,
    H,
    R,
    CtrlZ,
    CtrlY
};
constexpr Key kLastKey = Key::CtrlY;

// "left", "right", "up", "down", "tab", "shift+tab", "enter", "space", "escape", "u",
// "shift+u", "h", "r", "ctrl+z", "ctrl+y".
std::optional<Key> keyNamed(std::string_view name);
const char* keyName(Key k);
// The key on the keyboard that k is pressed on: Shift+Tab is Tab's, Shift+U is U's (Ctrl+Z
// and Ctrl+Y are the only keys on Z and Y). A key's release is that key's, whatever the
// modifiers are when it comes: the platforms deliver Ctrl+Z's Z let go after Ctrl as the
// release of Ctrl+Z, Shift+U's U after Shift as U's.
Key keyCap(Key k);

} // namespace qf
