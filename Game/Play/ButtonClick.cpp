/*
 * Leaves it to TouchInput::whenTouchDown to decide by name whether onClick runs.
 */
#include "ButtonClick.h"

#include "Scripts/TouchInput.h"

bool ButtonClick::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { onClick(); });
}
