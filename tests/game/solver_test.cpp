// Every level can be won: the move matrix is invertible, and the moves a solver finds
// for each starting board win it when touched on the real scene.
#include "Harness.h"

#include "Scripts/surroundChanger.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace {

using Mask = std::uint16_t;

Mask moveMask(int tile) {
    Mask m = static_cast<Mask>(1u << tile);
    for (int n : surroundChanger::neighbours(tile))
        m = static_cast<Mask>(m | (1u << n));
    return m;
}

// Solves moves * M = target over GF(2); returns the set of tiles to touch, or -1
// when the system has no solution.
int solve(Mask target, int* rank = nullptr) {
    // Row i: the toggles of move i, augmented with which moves make it up.
    std::array<std::uint32_t, 16> rows{};
    for (int i = 0; i < 16; ++i)
        rows[i] = moveMask(i) | (1u << (16 + i));
    int r = 0;
    std::array<int, 16> pivotCol{};
    for (int col = 0; col < 16 && r < 16; ++col) {
        int p = -1;
        for (int i = r; i < 16; ++i)
            if (rows[i] & (1u << col)) p = i;
        if (p < 0) continue;
        std::swap(rows[r], rows[p]);
        for (int i = 0; i < 16; ++i)
            if (i != r && (rows[i] & (1u << col))) rows[i] ^= rows[r];
        pivotCol[r] = col;
        ++r;
    }
    if (rank) *rank = r;
    if (r < 16) return -1;
    int moves = 0;
    for (int i = 0; i < 16; ++i)
        if (target & (1u << pivotCol[i])) moves ^= static_cast<int>(rows[i] >> 16);
    return moves;
}

int popcount(int moves) {
    return static_cast<int>(std::bitset<16>(static_cast<unsigned>(moves)).count());
}

// Either colour wins: the shorter of the two ways. A subset of the longer way can
// be the shorter one, and the game stops at the first uniform board.
int shortestWin(Mask selected) {
    int toAllDefault = solve(selected);
    int toAllSelected = solve(static_cast<Mask>(~selected));
    if (toAllDefault < 0 || toAllSelected < 0) return -1;
    return popcount(toAllDefault) <= popcount(toAllSelected) ? toAllDefault : toAllSelected;
}

Mask selectedMask(const std::string& board) {
    Mask m = 0;
    for (int i = 0; i < 16; ++i)
        if (board[i] == 'S') m = static_cast<Mask>(m | (1u << i));
    return m;
}

TEST(Board, NeighbourTableIsTheKingMoves) {
    const std::vector<std::vector<int>> expected = {{1, 4, 5},
                                                    {0, 2, 4, 5, 6},
                                                    {1, 3, 5, 6, 7},
                                                    {2, 6, 7},
                                                    {0, 1, 5, 8, 9},
                                                    {0, 1, 2, 4, 6, 8, 9, 10},
                                                    {1, 2, 3, 5, 7, 9, 10, 11},
                                                    {2, 3, 6, 10, 11},
                                                    {4, 5, 9, 12, 13},
                                                    {4, 5, 6, 8, 10, 12, 13, 14},
                                                    {5, 6, 7, 9, 11, 13, 14, 15},
                                                    {6, 7, 10, 14, 15},
                                                    {8, 9, 13},
                                                    {8, 9, 10, 12, 14},
                                                    {9, 10, 11, 13, 15},
                                                    {10, 11, 14}};
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(surroundChanger::neighbours(n), expected[n]) << "tile " << n;
}

TEST(Board, MoveMatrixIsInvertible) {
    int rank = 0;
    solve(0, &rank);
    EXPECT_EQ(rank, 16);
}

TEST(Board, TileNamesMatchWholeAndExactly) {
    struct Case {
        const char* name;
        int index;
    };
    const Case cases[] = {{"quad0", 0},   {"quad9", 9},   {"quad15", 15}, {"quad16", -1},
                          {"Quad5", -1},  {"quad05", -1}, {"quad", -1},   {"", -1},
                          {"quad5 ", -1}, {"quad-1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(surroundChanger::tileIndex(c.name), c.index) << c.name;
}

TEST(Board, AMoveFlipsFourSixOrNineTiles) {
    for (int tile : {0, 1, 5}) {
        GameHarness g(15);
        ASSERT_TRUE(g.tap("Play"));
        g.frames(200);
        ASSERT_TRUE(g.tap("LevelR")); // any live board will do
        g.frames(200);
        std::string before = g.board();
        ASSERT_TRUE(g.tap("quad" + std::to_string(tile)));
        std::string after = g.board();
        int changed = 0;
        for (int i = 0; i < 16; ++i)
            changed += before[i] != after[i];
        EXPECT_EQ(changed, tile == 0 ? 4 : tile == 1 ? 6 : 9) << "tile " << tile;
    }
}

TEST(Board, ATileOfAnotherColourFlipsNoNeighbours) {
    GameHarness g(15);
    g.tap("Play");
    g.frames(200);
    g.tap("Level1");
    g.frames(200);
    std::string before = g.board();
    // Tile 5 shows neither colour after its own flip: odd colour in, selected out.
    LvlManager::quadz[5]->renderer.material.color = {0.5f, 0.5f, 0.5f, 1};
    surroundChanger::qsurround("quad5");
    before[5] = 'x';
    EXPECT_EQ(g.board(), before);
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsWonByTheSolversMoves) {
    const int level = GetParam();
    GameHarness g(15);
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("Level" + std::to_string(level)));
    g.frames(200);
    int moves = shortestWin(selectedMask(g.board()));
    ASSERT_GE(moves, 0);
    int left = popcount(moves);
    for (int tile = 0; tile < 16; ++tile) {
        if (!(moves & (1 << tile))) continue;
        EXPECT_FALSE(g.won()) << "won too early";
        ASSERT_TRUE(g.tap("quad" + std::to_string(tile)));
        --left;
    }
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(g.won()) << "level " << level << " board " << g.board();
    EXPECT_TRUE(g.board() == std::string(16, 'S') || g.board() == std::string(16, 'd'));
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, 16));

TEST(Board, RandomLevelIsWonAndCountsNothing) {
    GameHarness g(15); // the random level opens last
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("LevelR"));
    g.frames(200);
    int moves = shortestWin(selectedMask(g.board()));
    ASSERT_GE(moves, 0);
    for (int tile = 0; tile < 16; ++tile)
        if (moves & (1 << tile)) {
            EXPECT_FALSE(g.won());
            ASSERT_TRUE(g.tap("quad" + std::to_string(tile)));
        }
    if (moves == 0) GTEST_SKIP() << "dealt an already uniform board";
    EXPECT_TRUE(g.won()) << g.board() << " moves " << moves;
    EXPECT_EQ(LvlManager::SaveGame, 15);
    EXPECT_EQ(g.prefs.getInt("Save", -1), 15);
}

} // namespace
