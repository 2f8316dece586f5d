// The board as a value: bit i for tile i ("quad0" ... "quad15", row i / 4, column
// i % 4) showing the selected colour. A touch toggles the tile and its king-move
// neighbours; the board is won when every tile shows the same one of the two colours.
// The tiles themselves keep their colours in their renderers (quad and surroundChanger
// flip them); read() is the one place that turns those colours into a board.
#pragma once

#include "host/Scene.h"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

class Board {
  public:
    using Bits = std::uint16_t;
    static constexpr int kSide = 4;
    static constexpr int kTiles = kSide * kSide;
    static constexpr Bits kAll = 0xFFFF;
    using Tiles = std::array<qf::SceneObject*, kTiles>;

    constexpr Board() = default;
    constexpr explicit Board(Bits selected, Bits neither = 0)
        : selected_(selected), neither_(neither) {}

    // The tile `tile` (0..15) and its king-move neighbours: the tiles one touch on it
    // toggles. 0 for any other number.
    static constexpr Bits neighbourhood(int tile) {
        if (tile < 0 || tile >= kTiles) return 0;
        const int row = tile / kSide, col = tile % kSide;
        unsigned m = 0;
        for (int r = row - 1; r <= row + 1; ++r)
            for (int c = col - 1; c <= col + 1; ++c)
                if (r >= 0 && r < kSide && c >= 0 && c < kSide) m |= 1u << (r * kSide + c);
        return static_cast<Bits>(m);
    }

    // The board the tiles show: a tile counts as selected when its colour equals the
    // shared selected colour, and as neither when it equals neither shared colour.
    static Board read(const Tiles& tiles);

    // The tiles showing the selected colour.
    constexpr Bits bits() const { return selected_; }
    // The tiles showing neither of the two colours (none in play).
    constexpr Bits neither() const { return neither_; }
    constexpr bool selected(int tile) const { return (selected_ >> tile) & 1u; }
    constexpr int selectedCount() const { return std::popcount(static_cast<unsigned>(selected_)); }
    // Every tile shows the same one of the two colours.
    constexpr bool won() const { return neither_ == 0 && (selected_ == 0 || selected_ == kAll); }
    // The board after a touch on `tile`.
    constexpr Board afterTouch(int tile) const {
        return Board(static_cast<Bits>(selected_ ^ neighbourhood(tile)), neither_);
    }
    // Did one touch turn `before` into this board? (The selected tiles alone.)
    bool oneTouchFrom(const Board& before) const;
    // 'S' selected, 'd' default, 'x' neither, row by row, `rowGap` between rows.
    std::string letters(const char* rowGap = "") const;

    constexpr bool operator==(const Board&) const = default;

  private:
    Bits selected_ = 0;
    Bits neither_ = 0;
};
