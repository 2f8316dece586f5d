// Winning touches for any board, as the game's own solver finds them (Game/Rules/BoardSolver:
// over GF(2), checked against brute force in tests/game/moves_test.cpp). Shared by the
// tests that play levels to their wins. Bit i of a Mask: tile i (shows the selected
// colour, or is touched).
#pragma once

#include "Game/Rules/Board.h"
#include "Game/Rules/BoardSolver.h"
#include "Game/Rules/Levels.h"

#include <array>
#include <cstdint>

namespace board {

using Mask = Board::Bits;

// The tiles one touch on `tile` toggles.
inline Mask moveMask(int tile) {
    return Board::neighbourhood(tile);
}

// inverse[i]: the touches that toggle tile i alone.
inline std::array<Mask, Board::kTiles> inverseMoves() {
    return BoardSolver::inverse();
}

// The touches that turn every tile to the default colour.
inline Mask toAllDefault(Mask selected) {
    return BoardSolver::tapsTo(selected, false);
}

inline int touchCount(Mask moves) {
    return BoardSolver::count(moves);
}

// Either colour wins: the shorter way.
inline Mask shortestWin(Mask selected) {
    return BoardSolver::solve(selected).taps;
}

// The board fixed level n starts from: its pattern laid on the menu board.
inline Mask levelBoard(int level) {
    return startingBoard(level).bits();
}

} // namespace board
