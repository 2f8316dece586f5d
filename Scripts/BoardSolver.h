// The fewest touches that turn a board to one colour, and which tiles they are.
// A board is 16 bits, bit i for tile i (row i / 4, column i % 4) showing the selected
// colour. A touch toggles the tile and its king-move neighbours; touches commute and a
// second touch on a tile undoes the first, so a way to win is a set of tiles, and for
// each target colour there is exactly one (the touch matrix is invertible over GF(2)).
// No scene and no engine: plain arithmetic on bits.
#pragma once

#include <array>
#include <cstdint>

class BoardSolver {
  public:
    using Board = std::uint16_t;

    struct Solution {
        Board taps = 0; // the tiles to touch, each once, in any order
        int count = 0;  // how many
    };

    // The tiles one touch on `tile` (0..15) toggles.
    static Board touchMask(int tile);
    // inverse()[i]: the touches that toggle tile i alone.
    static const std::array<Board, 16>& inverse();
    // The one set of touches that shows every tile in the default colour (`toSelected`
    // false) or in the selected colour (true).
    static Board tapsTo(Board board, bool toSelected);
    // The shorter of the two; on a tie the way to the default colour.
    static Solution solve(Board board);
    // A tile of a shortest way to win from `board` (the lowest), or -1 on a board of
    // one colour. Touching it leaves a board one touch shorter to win.
    static int hintTile(Board board);
    // `board` after a touch on `tile`.
    static Board afterTouch(Board board, int tile);
    static int count(Board taps);
};
