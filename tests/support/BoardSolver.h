// Winning touches for any board, found over GF(2): a touch on tile t toggles t and its
// neighbours, touches commute, and touching twice undoes. Shared by the tests that
// play levels to their wins. Bit i of a Mask: tile i (shows the selected colour, or is
// touched).
#pragma once

#include "Scripts/LvlManager.h"
#include "Scripts/surroundChanger.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <utility>

namespace board {

using Mask = std::uint16_t;

// The tiles one touch on `tile` toggles.
inline Mask moveMask(int tile) {
    std::uint32_t m = 1u << tile;
    for (int n : surroundChanger::neighbours(tile))
        m |= 1u << n;
    return static_cast<Mask>(m);
}

// inverse[i]: the touches that toggle tile i alone. All zero when the move matrix is
// not invertible (then no board would have a sure solution).
inline std::array<Mask, 16> inverseMoves() {
    std::array<std::uint32_t, 16> rows{};
    for (int i = 0; i < 16; ++i)
        rows[i] = moveMask(i) | (1u << (16 + i));
    for (int col = 0; col < 16; ++col) {
        int p = col;
        while (p < 16 && !(rows[p] & (1u << col)))
            ++p;
        if (p == 16) return {};
        std::swap(rows[col], rows[p]);
        for (int i = 0; i < 16; ++i)
            if (i != col && (rows[i] & (1u << col))) rows[i] ^= rows[col];
    }
    std::array<Mask, 16> inverse{};
    for (int i = 0; i < 16; ++i)
        inverse[i] = static_cast<Mask>(rows[i] >> 16);
    return inverse;
}

// The touches that turn every tile to the default colour.
inline Mask toAllDefault(Mask selected) {
    static const std::array<Mask, 16> inverse = inverseMoves();
    Mask moves = 0;
    for (int i = 0; i < 16; ++i)
        if (selected & (1u << i)) moves = static_cast<Mask>(moves ^ inverse[i]);
    return moves;
}

inline int touchCount(Mask moves) {
    return static_cast<int>(std::bitset<16>(moves).count());
}

// Either colour wins: the shorter way. Part of the longer way can be the shorter one,
// and the game stops at the first board of one colour.
inline Mask shortestWin(Mask selected) {
    Mask toDefault = toAllDefault(selected);
    Mask toSelected = toAllDefault(static_cast<Mask>(~selected));
    return touchCount(toDefault) <= touchCount(toSelected) ? toDefault : toSelected;
}

// The board level n (1..15) starts from: its pattern laid on the menu board.
inline Mask levelBoard(int level) {
    const LvlManager::Pattern& p = LvlManager::patterns()[level - 1];
    Mask b = 1; // the menu board: tile 0 selected
    if (p.tile0 == LvlManager::Pattern::First::Default) b = 0;
    for (int i : p.selected)
        b = static_cast<Mask>(b | (1u << i));
    return b;
}

} // namespace board
