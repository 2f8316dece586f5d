#include "HintButton.h"

#include "Game/Access/Narrator.h"
#include "MoveCounter.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"
#include "host/Language.h"

bool HintButton::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] {
        if (!counter) return;
        // Said on every touch, the same tile again too; and why there is none.
        engine().accessibility().say(counter->showHint() ? Narrator::hintLine(counter->hintedTile())
                                                         : qf::tr("No hint: the level is solved."));
    });
}
