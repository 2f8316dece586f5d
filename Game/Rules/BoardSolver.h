// The fewest touches that turn a board to one colour, and which tiles they are.
// A board is its bits (Board.h): bit i for tile i showing the selected colour. A touch
// toggles the tile and its king-move neighbours; touches commute and a
// second touch on a tile undoes the first, so a way to win is a set of tiles, and for
// each target colour there is exactly one (the touch matrix is invertible over GF(2)).
// No scene and no engine: plain arithmetic on bits.
#pragma once

#include "Board.h"

#include <array>

class BoardSolver {
  public:
    using Bits = Board::Bits;

    struct Solution {
        Bits taps = 0; // the tiles to touch, each once, in any order
        int count = 0; // how many
    };

    // inverse()[i]: the touches that toggle tile i alone.
    static const std::array<Bits, Board::kTiles>& inverse();
    // The one set of touches that shows every tile in the default colour (`toSelected`
    // false) or in the selected colour (true).
    static Bits tapsTo(Bits board, bool toSelected);
    // The shorter of the two; on a tie the way to the default colour.
    static Solution solve(Bits board);
    // A tile of a shortest way to win from `board` (the lowest), or -1 on a board of
    // one colour. Touching it leaves a board one touch shorter to win.
    static int hintTile(Bits board);
    static int count(Bits taps);
};
