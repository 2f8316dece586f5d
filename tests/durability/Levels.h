// Scripts that play the game's levels to their wins, for the program under test.
#pragma once

#include "Scripts/LvlManager.h"
#include "Scripts/surroundChanger.h"

#include <array>
#include <cstdint>
#include <string>

namespace durability {

// The board level n (1..15) starts from: the menu board with the level's pattern laid
// on top. Bit i set: tile i shows the selected colour.
inline std::uint16_t levelBoard(int level) {
    const LvlManager::Pattern& p = LvlManager::patterns()[level - 1];
    std::uint16_t board = 1; // the menu board: tile 0 selected
    if (p.tile0 == LvlManager::Pattern::First::Default) board = 0;
    for (int i : p.selected)
        board = static_cast<std::uint16_t>(board | (1u << i));
    return board;
}

// Touches that turn `board` into one colour (all default), found over GF(2).
inline std::uint16_t winningTouches(std::uint16_t board) {
    std::array<std::uint32_t, 16> rows{};
    for (int i = 0; i < 16; ++i) {
        std::uint32_t m = 1u << i;
        for (int n : surroundChanger::neighbours(i))
            m |= 1u << n;
        rows[i] = m | (1u << (16 + i));
    }
    for (int col = 0; col < 16; ++col) {
        int p = col;
        while (p < 16 && !(rows[p] & (1u << col)))
            ++p;
        if (p == 16) return 0;
        std::swap(rows[col], rows[p]);
        for (int i = 0; i < 16; ++i)
            if (i != col && (rows[i] & (1u << col))) rows[i] ^= rows[col];
    }
    std::uint16_t moves = 0;
    for (int i = 0; i < 16; ++i)
        if (board & (1u << i)) moves = static_cast<std::uint16_t>(moves ^ (rows[i] >> 16));
    return moves;
}

// From the title: Play, then levels first..last in order, each won and returned from.
// Levels that are still locked when their turn comes are skipped over by the game (the
// touch finds no open button), so the script suits any saved progress. A long time
// step keeps the glides short; everything else is as a player would do it.
inline std::string winLevelsScript(int first = 1, int last = 15) {
    std::string s = "dt 0.05\ntap Play\nframes 80\n";
    for (int level = first; level <= last; ++level) {
        s += "tap Level" + std::to_string(level) + "\nframes 80\n";
        const std::uint16_t moves = winningTouches(levelBoard(level));
        for (int t = 0; t < 16; ++t)
            if (moves & (1u << t)) s += "tap quad" + std::to_string(t) + "\n";
        // The return to the level select 0.6 s after the win, and its glide.
        s += "frames 100\n";
    }
    return s;
}

} // namespace durability
