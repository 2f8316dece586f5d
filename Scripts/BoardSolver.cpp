/*
 * Works out at compile time the mask of tiles each touch toggles and the inverse of that touch
 * matrix; the queries then need only XOR and bit counts. tapsTo combines rows of the inverse for
 * the tiles of the wrong colour, solve runs it for both target colours, and hintTile picks one
 * tile from solve's answer. No state changes at run time, so the calls need no order.
 */
#include "BoardSolver.h"

#include <bit>
#include <utility>

namespace {

constexpr BoardSolver::Board kingMoves(int tile) {
    const int row = tile / 4, col = tile % 4;
    unsigned m = 0;
    for (int r = row - 1; r <= row + 1; ++r)
        for (int c = col - 1; c <= col + 1; ++c)
            if (r >= 0 && r < 4 && c >= 0 && c < 4) m |= 1u << (r * 4 + c);
    return static_cast<BoardSolver::Board>(m);
}

// Gauss-Jordan over GF(2) on [touch matrix | identity]; the right half ends as the inverse.
constexpr std::array<BoardSolver::Board, 16> invert() {
    std::array<std::uint32_t, 16> rows{};
    for (int i = 0; i < 16; ++i)
        rows[i] = kingMoves(i) | (1u << (16 + i));
    for (int col = 0; col < 16; ++col) {
        // The search starts at col, so rows already used as pivots are not taken again.
        int p = col;
        while (p < 16 && !(rows[p] & (1u << col)))
            ++p;
        if (p == 16) return {}; // singular: cannot happen on the 4 x 4 board
        std::swap(rows[col], rows[p]);
        for (int i = 0; i < 16; ++i)
            if (i != col && (rows[i] & (1u << col))) rows[i] ^= rows[col];
    }
    std::array<BoardSolver::Board, 16> inv{};
    for (int i = 0; i < 16; ++i)
        inv[i] = static_cast<BoardSolver::Board>(rows[i] >> 16);
    return inv;
}

constexpr std::array<BoardSolver::Board, 16> kInverse = invert();

constexpr std::array<BoardSolver::Board, 16> kMoves = [] {
    std::array<BoardSolver::Board, 16> m{};
    for (int i = 0; i < 16; ++i)
        m[i] = kingMoves(i);
    return m;
}();
// A singular matrix would make invert() return all zeros and stop the build here.
static_assert(kInverse[0] != 0, "the touch matrix of the 4 x 4 board is invertible");

} // namespace

BoardSolver::Board BoardSolver::touchMask(int tile) {
    // A tile outside 0..15 gives an empty mask, so afterTouch returns the board unchanged. Tile 0
    // gives tiles 0, 1, 4 and 5, which is 0x33.
    return tile >= 0 && tile < 16 ? kMoves[tile] : 0;
}

const std::array<BoardSolver::Board, 16>& BoardSolver::inverse() {
    return kInverse;
}

BoardSolver::Board BoardSolver::tapsTo(Board board, bool toSelected) {
    const Board wrong = toSelected ? static_cast<Board>(~board) : board;
    // XOR, not OR: a touch that two wrong tiles both ask for cancels out.
    unsigned taps = 0;
    for (int i = 0; i < 16; ++i)
        if (wrong & (1u << i)) taps ^= kInverse[i];
    return static_cast<Board>(taps);
}

int BoardSolver::count(Board taps) {
    return std::popcount(static_cast<unsigned>(taps));
}

BoardSolver::Solution BoardSolver::solve(Board board) {
    const Board toDefault = tapsTo(board, false), toSelected = tapsTo(board, true);
    const int d = count(toDefault), s = count(toSelected);
    return d <= s ? Solution{toDefault, d} : Solution{toSelected, s};
}

int BoardSolver::hintTile(Board board) {
    const Board taps = solve(board).taps;
    // Zero is tested first because countr_zero would return the type's width for it, which is no
    // tile.
    return taps ? std::countr_zero(static_cast<unsigned>(taps)) : -1;
}

BoardSolver::Board BoardSolver::afterTouch(Board board, int tile) {
    return static_cast<Board>(board ^ touchMask(tile));
}
