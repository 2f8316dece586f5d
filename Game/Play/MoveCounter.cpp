/*
 * Keeps the state of one board's play from laidOut until the win. tileTouched sorts a touch into
 * new move, undo or redo by the flags set around it, moves tiles between taps_ and undone_, and
 * calls recordWin once the win message shows. The board itself is read from the tiles, so laidOut
 * and tileTouched must come after the tiles have changed. refresh then writes the line and the
 * button colours from this state.
 */
#include "MoveCounter.h"

#include "Game/Rules/BoardSolver.h"
#include "Game/Rules/StoreKeys.h"
#include "LevelMarks.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

#include "host/Engine.h"
#include "host/Language.h"

#include <utility>

namespace {

// The camera's looks draw each face's label and ring as its colour asks.
void setFace(qf::SceneObject* button, bool on, const qf::Rgba& face, const qf::Rgba& offFace) {
    if (button) button->renderer.material.color = on ? face : offFace;
}

// Appends `words` and then `n` in decimal.
// One more phrase of a line of phrases parted by dots: "4 moves · par 3 · best 4".
void addPhrase(std::string& text, const char* words, const char* name = nullptr, int n = 0) {
    if (!text.empty()) text += " \xC2\xB7 ";
    // Without a name the words go in as they are, and n is ignored.
    text += name ? qf::format(words, {{name, n}}) : std::string(words);
}

} // namespace

std::string MoveCounter::bestKey(int level) {
    return StoreKeys::best(level);
}

int MoveCounter::storedBest(qf::SceneObject& any, int level) {
    if (!LvlChangerTrigger::isFixedLevel(level)) return -1;
    qf::PrefsStore& prefs = any.engine().prefs();
    const std::string key = bestKey(level);
    if (!prefs.hasKey(key)) return -1;
    int value = prefs.getInt(key, -1);
    // With a par of 3, a stored 3 is returned and a stored 2 gives -1. `any` serves only to reach
    // the engine's store.
    return value >= BoardSolver::solve(startingBoard(level).bits()).count ? value : -1;
}

bool MoveCounter::won() const {
    return winMessage && winMessage->renderer.visible;
}

void MoveCounter::start() {
    laidOut();
}

void MoveCounter::laidOut() {
    ++layouts_;
    const int n = LvlChangerTrigger::changeNo;
    // Any other change number counts as the menu board, which keeps no best and shows no line.
    level_ = LvlChangerTrigger::isFixedLevel(n) || n == LvlChangerTrigger::kRandomLevel
                 ? n
                 : LvlChangerTrigger::kLevelMenu;
    moves_ = 0;
    // Par is solved from the tiles as they stand now, and stays fixed while moves are made.
    par_ = BoardSolver::solve(board().bits()).count;
    best_ = storedBest(gameObject(), level_);
    hints_ = 0;
    hinted_ = false;
    recorded_ = false;
    newBest_ = false;
    taps_.clear();
    undone_.clear();
    clearHint();
    if (winNote) winNote->renderer.visible = false;
    if (boardHint) boardHint->renderer.visible = true;
    refresh();
}

void MoveCounter::tileTouched(int tile) {
    // A tile flips while the board is live; the touch that wins freezes it on the way.
    if (recorded_ || tile < 0 || tile >= Board::kTiles) return;
    // The winning touch finds the board already frozen, so a frozen board is refused only when it
    // is not won. After that recorded_ keeps further touches from counting.
    if (!quad::GameStopper && !won()) return;
    // Touch tiles 4 and 7, then undo: taps_ holds 4, undone_ holds 7 and moves_ is 1. A redo puts
    // 7 back and moves_ returns to 2; a new touch on 5 instead empties undone_.
    if (undoing_) {
        if (!taps_.empty()) {
            undone_.push_back(taps_.back());
            taps_.pop_back();
        }
        if (moves_ > 0) --moves_;
    } else {
        if (redoing_ && !undone_.empty()) {
            undone_.pop_back();
            ++redos_;
        } else
            undone_.clear(); // a new move: what was taken back stays so
        taps_.push_back(tile);
        ++moves_;
    }
    // The mark was worked out for the board before this touch. hinted_ stays set, so undoing moves
    // does not make the win count as unaided.
    clearHint();
    if (won()) recordWin();
    refresh();
}

void MoveCounter::recordWin() {
    recorded_ = true;
    taps_.clear();
    undone_.clear();
    bool newBest = false;
    // Only a strictly lower count is stored: with a best of 5, a win in 4 replaces it and another
    // in 5 does not.
    if (LvlChangerTrigger::isFixedLevel(level_) && !hinted_ && (best_ < 0 || moves_ < best_)) {
        best_ = moves_;
        newBest = true;
        gameObject().engine().prefs().setInt(bestKey(level_), moves_);
    }
    std::string text;
    addPhrase(text, qf::trn("{moves} move", "{moves} moves", static_cast<unsigned long>(moves_)),
              "moves", moves_);
    addPhrase(text, qf::tr("par {par}"), "par", par_);
    newBest_ = newBest;
    if (newBest)
        addPhrase(text, qf::tr("new best!"));
    else if (hinted_)
        addPhrase(text, qf::tr("no best with a hint"));
    else if (best_ >= 0)
        addPhrase(text, qf::tr("best {best}"), "best", best_);
    if (winNote) {
        winNote->renderer.label = std::move(text);
        winNote->renderer.visible = true;
    }
    if (boardHint) boardHint->renderer.visible = false;
    // The marks read the best from the store again, so this must follow setInt above.
    if (marks) marks->refresh();
}

bool MoveCounter::canHint() const {
    // A live board that is not won has a tile to touch (but for a random deal of one
    // colour, which showHint finds).
    return quad::GameStopper && !won() && !recorded_;
}

bool MoveCounter::showHint() {
    const int tile = canHint() ? BoardSolver::hintTile(board().bits()) : -1;
    if (tile < 0) return false;
    // Asking again while the same tile is marked adds nothing to hints_, but still returns true.
    if (tile != hint_) {
        hint_ = tile;
        ++hints_;
        hinted_ = true;
    }
    for (qf::SceneObject* mark : {hintRing, hintDot}) {
        if (!mark || !tiles[tile]) continue;
        // Only x and y are copied, so the marks keep their own depth.
        mark->position.x = tiles[tile]->position.x;
        mark->position.y = tiles[tile]->position.y;
        mark->renderer.visible = true;
    }
    refresh();
    return true;
}

void MoveCounter::clearHint() {
    hint_ = -1;
    for (qf::SceneObject* mark : {hintRing, hintDot})
        if (mark) mark->renderer.visible = false;
}

int MoveCounter::undoTile() const {
    // After a win or on a frozen board there is nothing to take back, even with touches left in
    // taps_.
    if (taps_.empty() || recorded_ || won() || !quad::GameStopper) return -1;
    return taps_.back();
}

int MoveCounter::redoTile() const {
    if (undone_.empty() || recorded_ || won() || !quad::GameStopper) return -1;
    return undone_.back();
}

void MoveCounter::refresh() {
    std::string line;
    addPhrase(line, qf::tr("Moves {moves}"), "moves", moves_);
    addPhrase(line, qf::tr("Par {par}"), "par", par_);
    if (best_ >= 0) addPhrase(line, qf::tr("Best {best}"), "best", best_);
    gameObject().renderer.label = std::move(line);
    gameObject().renderer.visible = level_ != 0;
    // Each colour comes from the same test that decides whether the button can act, so refresh
    // must follow every change to the lists or flags.
    setFace(undoButton, canUndo(), buttonColor, offColor);
    setFace(redoButton, canRedo(), buttonColor, offColor);
    setFace(hintButton, canHint(), buttonColor, offColor);
}
