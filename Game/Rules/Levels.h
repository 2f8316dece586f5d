// The fixed levels, one row each in the order they open (level 1 first). Their count,
// the level-select buttons, the best keys, the texts that name how many levels there
// are, and the tests all take it from this table: adding a level is adding a row.
#pragma once

#include "Board.h"

#include <cstdint>
#include <initializer_list>
#include <iterator>

struct Level {
    // Tile 0 is set first: to the selected or to the default colour, or left as it is.
    enum class Tile0 : std::uint8_t { Unchanged, Selected, Default } tile0;
    Board::Bits selected; // bit i: tile i (1..15) set to the selected colour
};

namespace levels {

constexpr Board::Bits tiles(std::initializer_list<int> list) {
    unsigned bits = 0;
    for (int i : list)
        bits |= 1u << i;
    return static_cast<Board::Bits>(bits);
}

using T = Level::Tile0;

// Each pattern only writes: the tiles it names take the selected colour, tile 0 takes
// its own field, every other tile keeps what it shows. Laid on the menu board (tile 0
// selected), level 1 starts SSSS/dddS/dddS/dddS and level 5 dSSS/dSdS/SdSd/SSdS.
inline constexpr Level kTable[] = {
    {T::Selected, tiles({1, 2, 3, 7, 11, 15})},
    {T::Selected, tiles({1, 6, 11, 15})},
    {T::Selected, tiles({2, 3, 5, 7, 9, 10, 15})},
    {T::Selected, tiles({2, 3, 4, 7, 8, 10, 12, 13, 15})},
    {T::Default, tiles({1, 2, 3, 5, 7, 8, 10, 12, 13, 15})},
    {T::Default, tiles({1, 2, 3, 5, 7, 9, 10, 15})},
    {T::Default, tiles({1, 2, 3, 5, 7, 9, 11, 14})},
    {T::Selected, tiles({2, 3, 4, 7, 8, 11, 14})},
    {T::Selected, tiles({4, 6, 8, 11, 14})},
    {T::Selected, tiles({4, 7, 8, 10, 15})},
    {T::Unchanged, tiles({1, 5, 7, 8, 10, 15})},
    {T::Unchanged, tiles({1, 5, 7, 9, 12, 13, 14, 15})},
    {T::Selected, tiles({2, 4, 6, 7, 9, 12, 13, 14, 15})},
    {T::Selected, tiles({2, 4, 5, 10, 11, 15})},
    {T::Unchanged, tiles({1, 2, 6, 8, 9, 11, 15})},
};

} // namespace levels

// How many fixed levels there are: "Level1" ... "Level<kLevelCount>".
inline constexpr int kLevelCount = static_cast<int>(std::size(levels::kTable));
// The level-select buttons: one for each fixed level, then the random level's.
inline constexpr int kLevelButtons = kLevelCount + 1;

static_assert(kLevelCount >= 1 && kLevelCount <= 99, "level names have one or two digits");

// Fixed level n (1 .. kLevelCount).
constexpr const Level& fixedLevel(int n) {
    return levels::kTable[n - 1];
}

// The board fixed level n starts from: its pattern laid on the menu board.
constexpr Board startingBoard(int n) {
    const Level& l = fixedLevel(n);
    unsigned b = l.tile0 == Level::Tile0::Default ? 0u : 1u;
    return Board(static_cast<Board::Bits>(b | l.selected));
}

constexpr bool patternsLeaveTile0ToItsField() {
    for (const Level& l : levels::kTable)
        if (l.selected & 1u) return false;
    return true;
}
static_assert(patternsLeaveTile0ToItsField(),
              "a pattern lists tiles 1 to 15: tile 0 has its own field");
