/*
 * Both name lookups scan one table, so a key is spelled the same in each direction, while keyCap
 * separately folds shifted keys onto the plain one.
 */
#include "Input.h"

namespace qf {

namespace {

struct Named {
    const char* name;
    Key key;
};
// A Key without a row here cannot be found by name and reads back as "?".
constexpr Named kKeys[] = {
    {"left", Key::Left},   {"right", Key::Right},    {"up", Key::Up},
    {"down", Key::Down},   {"tab", Key::Tab},        {"shift+tab", Key::ShiftTab},
    {"enter", Key::Enter}, {"space", Key::Space},    {"escape", Key::Escape},
    {"u", Key::U},         {"shift+u", Key::ShiftU}, {"h", Key::H},
    {"r", Key::R},         {"ctrl+z", Key::CtrlZ},   {"ctrl+y", Key::CtrlY}};

} // namespace

std::optional<Key> keyNamed(std::string_view name) {
    for (const Named& n : kKeys)
        if (name == n.name) return n.key;
    return std::nullopt;
}

const char* keyName(Key k) {
    for (const Named& n : kKeys)
        if (n.key == k) return n.name;
    return "?";
}

// KeyFocus compares caps, so a touch begun by ShiftU ends on U's release.
Key keyCap(Key k) {
    switch (k) {
    case Key::ShiftTab:
        return Key::Tab;
    case Key::ShiftU:
        return Key::U;
    default:
        return k;
    }
}

} // namespace qf
