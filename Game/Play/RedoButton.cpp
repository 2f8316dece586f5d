/*
 * Replays the tile on top of the counter's undone touches by sending it an ordinary touch-down, or
 * says why it can't.
 */
#include "RedoButton.h"

#include "MoveCounter.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"
#include "host/Language.h"

bool RedoButton::onMessage(std::string_view name, const qf::MessageArg&) {
    if (!TouchInput::isTouchDown(name)) return false;
    if (!counter) return true;
    const int tile = counter->redoTile();
    qf::SceneObject* target = tile >= 0 ? counter->tiles[tile] : nullptr;
    if (!target) {
        // Nothing happens: say why.
        engine().accessibility().say(!counter->canHint()
                                         ? qf::tr("Nothing to redo: the level is solved.")
                                         : qf::tr("Nothing to redo: no move was undone."));
        return true;
    }
    // The tile's touch must reach tileTouched while this flag is set; otherwise it counts as a new
    // move and clears the remaining redos.
    counter->beginRedo();
    qf::sendNamedMessage(*target, TouchInput::kTouchDown, target->position);
    counter->endRedo();
    return true;
}
