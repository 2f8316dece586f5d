/*
 * Solves boards by linear algebra: the inverse of the touch matrix is worked out at compile time,
 * tapsTo() combines its rows for one target colour, and solve() and hintTile() choose from the
 * results.
 */
#include "BoardSolver.h"

#include <bit>
#include <utility>

namespace {

using Bits = BoardSolver::Bits;

// Gauss-Jordan over GF(2) on [touch matrix | identity]; the right half ends as the inverse.
constexpr std::array<Bits, 16> invert() {
    std::array<std::uint32_t, 16> rows{};
    // The low 16 bits hold the touch matrix and the high 16 the identity; row 0 starts as
    // 0x00010033.
    for (int i = 0; i < 16; ++i)
        rows[i] = Board::neighbourhood(i) | (1u << (16 + i));
    for (int col = 0; col < 16; ++col) {
        int p = col;
        // Rows above col already serve as pivots, so the search starts at col.
        while (p < 16 && !(rows[p] & (1u << col)))
            ++p;
        if (p == 16) return {}; // singular: cannot happen on the 4 x 4 board
        std::swap(rows[col], rows[p]);
        for (int i = 0; i < 16; ++i)
            if (i != col && (rows[i] & (1u << col))) rows[i] ^= rows[col];
    }
    std::array<Bits, 16> inv{};
    for (int i = 0; i < 16; ++i)
        inv[i] = static_cast<Bits>(rows[i] >> 16);
    return inv;
}

constexpr std::array<Bits, 16> kInverse = invert();
// A failed inversion returns all zeros, and a true inverse has no zero row, so one entry is enough
// to check.
static_assert(kInverse[0] != 0, "the touch matrix of the 4 x 4 board is invertible");

} // namespace

const std::array<Bits, Board::kTiles>& BoardSolver::inverse() {
    return kInverse;
}

Bits BoardSolver::tapsTo(Bits board, bool toSelected) {
    const Bits wrong = toSelected ? static_cast<Bits>(~board) : board;
    unsigned taps = 0;
    // Each wrong tile adds the touches that flip it alone; a touch added twice cancels out.
    for (int i = 0; i < 16; ++i)
        if (wrong & (1u << i)) taps ^= kInverse[i];
    return static_cast<Bits>(taps);
}

int BoardSolver::count(Bits taps) {
    return std::popcount(static_cast<unsigned>(taps));
}

BoardSolver::Solution BoardSolver::solve(Bits board) {
    const Bits toDefault = tapsTo(board, false), toSelected = tapsTo(board, true);
    const int d = count(toDefault), s = count(toSelected);
    return d <= s ? Solution{toDefault, d} : Solution{toSelected, s};
}

int BoardSolver::hintTile(Bits board) {
    const Bits taps = solve(board).taps;
    // Zero taps must be caught first, as countr_zero would give 32, which is no tile.
    return taps ? std::countr_zero(static_cast<unsigned>(taps)) : -1;
}
