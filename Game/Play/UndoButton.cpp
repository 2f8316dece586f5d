#include "UndoButton.h"

#include "MoveCounter.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"
#include "host/Language.h"

bool UndoButton::onMessage(std::string_view name, const qf::MessageArg&) {
    if (!TouchInput::isTouchDown(name)) return false;
    if (!counter) return true;
    const int tile = counter->undoTile();
    qf::SceneObject* target = tile >= 0 ? counter->tiles[tile] : nullptr;
    if (!target) {
        // Nothing happens: say why.
        engine().accessibility().say(!counter->canHint()
                                         ? qf::tr("Nothing to undo: the level is solved.")
                                         : qf::tr("Nothing to undo yet."));
        return true;
    }
    // The message a touch sends; the touch on this button plays the tap sound.
    counter->beginUndo();
    qf::sendNamedMessage(*target, TouchInput::kTouchDown, target->position);
    counter->endUndo();
    return true;
}
