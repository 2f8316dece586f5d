#include "HintButton.h"

#include "Game/Access/Narrator.h"
#include "MoveCounter.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"
#include "host/Language.h"

bool HintButton::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] {
        if (!counter) return;
        // Said on every touch, the same tile again too; and why there is none. The keys'
        // focus goes to the marked tile, ready for Enter.
        qf::Accessibility& a11y = engine().accessibility();
        if (!counter->showHint()) {
            a11y.say(qf::tr("No hint: the level is solved."));
            return;
        }
        a11y.say(Narrator::hintLine(counter->hintedTile()));
        if (const qf::SceneObject* tile = counter->tiles[counter->hintedTile()])
            a11y.askFocus(tile->name);
    });
}
