// Moves, par and best for the board being played: counts the touches on tiles since
// the board was laid out, knows the fewest that win it, keeps the best win of each
// fixed level in the store ("Best1", "Best2", ... one for each level), shows a hint, keeps the
// touches for undo, and says on the board screen how it is going.
#pragma once

#include "Game/Rules/Board.h"

#include "host/Scene.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class LevelMarks;

class MoveCounter : public qf::Component {
  public:
    // Scene values. The component's own object shows the line "Moves 3 · Par 1 · Best 2".
    Board::Tiles tiles{};                  // tile i
    qf::SceneObject* winMessage = nullptr; // visible: the level is won
    qf::SceneObject* winNote = nullptr;    // says how the win went
    qf::SceneObject* boardHint = nullptr;  // stands where the win message shows
    qf::SceneObject* hintRing = nullptr;   // around the hinted tile
    qf::SceneObject* hintDot = nullptr;    // on the hinted tile
    qf::SceneObject* hintButton = nullptr;
    qf::SceneObject* undoButton = nullptr;
    qf::SceneObject* redoButton = nullptr;
    LevelMarks* marks = nullptr;
    qf::Rgba buttonColor{}, offColor{}; // the faces of Undo and Hint, live and not

    void start() override;

    // The board was laid out afresh (a level chosen, the menu board, a restart).
    void laidOut();
    // A touch reached tile `tile`; counted when it flipped the board.
    void tileTouched(int tile);
    // Marks a tile of a shortest way to win. False when there is nothing to hint.
    bool showHint();
    // The touch to take back, or -1; an undo touches it again between these two calls.
    int undoTile() const;
    void beginUndo() { undoing_ = true; }
    void endUndo() { undoing_ = false; }
    // The touch an undo took back, to make again, or -1; a new move forgets it. A redo
    // touches it again between these two calls.
    int redoTile() const;
    void beginRedo() { redoing_ = true; }
    void endRedo() { redoing_ = false; }

    int level() const { return level_; } // 0 menu board, a fixed level, 999 random
    int moves() const { return moves_; }
    int par() const { return par_; }
    int best() const { return best_; } // -1: not won yet (or no best kept)
    int hints() const { return hints_; }
    int hintedTile() const { return hint_; }
    // Boards laid out so far (one more for each laidOut).
    long layouts() const { return layouts_; }
    // Touches made again by Redo so far.
    long redos() const { return redos_; }
    // The board was won and that win set a new best (a fixed level, no hint).
    bool wonNewBest() const { return newBest_; }
    bool canHint() const;
    bool canUndo() const { return undoTile() >= 0; }
    bool canRedo() const { return redoTile() >= 0; }

    // The board as its tiles show it.
    Board board() const { return Board::read(tiles); }
    // "Best" + n. A stored best below the level's par cannot be, and counts as none.
    static std::string bestKey(int level);
    static int storedBest(qf::SceneObject& any, int level);

  private:
    void recordWin();
    void refresh();
    void clearHint();
    bool won() const;

    int level_ = 0;
    long layouts_ = 0;
    long redos_ = 0;
    int moves_ = 0;
    int par_ = 0;
    int best_ = -1;
    int hints_ = 0;
    int hint_ = -1;
    bool hinted_ = false;
    bool recorded_ = false;
    bool newBest_ = false;
    bool undoing_ = false;
    bool redoing_ = false;
    std::vector<int> taps_;   // tiles touched since the board was laid out, oldest first
    std::vector<int> undone_; // touches taken back since the last new move, the last first
};
