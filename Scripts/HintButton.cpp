#include "HintButton.h"

#include "MoveCounter.h"

bool HintButton::onMessage(std::string_view name, const qf::MessageArg&) {
    if (name != "OnTouchDown") return false;
    if (counter) counter->showHint();
    return true;
}
