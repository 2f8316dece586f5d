/*
 * Passes a touch down on to the bound counter as a hint request.
 */
#include "HintButton.h"

#include "MoveCounter.h"
#include "TouchInput.h"

bool HintButton::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] {
        if (counter) counter->showHint();
    });
}
