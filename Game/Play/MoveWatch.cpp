/*
 * Routes a touch-down by the object's kind: a tile's goes to tileTouched, while Restart and
 * Navigation start the count afresh through laidOut, which solves the new board.
 */
#include "MoveWatch.h"

#include "MoveCounter.h"
#include "Scripts/TouchInput.h"
#include "Scripts/quad.h"

bool MoveWatch::onMessage(std::string_view name, const qf::MessageArg&) {
    if (!TouchInput::isTouchDown(name) || !counter) return false;
    switch (kind) {
    case Kind::Tile:
        counter->tileTouched(tile);
        break;
    case Kind::Restart:
        if (quad::GameStopper) counter->laidOut(); // a frozen board is not laid out again
        break;
    case Kind::Navigation:
        counter->laidOut();
        break;
    }
    return true;
}
