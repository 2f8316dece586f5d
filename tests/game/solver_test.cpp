// Every level can be won: the move matrix is invertible, and the moves a solver finds
// for each starting board win it when touched on the real scene.
#include "Harness.h"

#include "../support/BoardSolver.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/surroundChanger.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace {

using board::Mask;
using board::shortestWin;

// Packs a board string into the form the solver takes: bit i is set when character i is 'S', so a
// board that starts "SddS" with no other 'S' gives 1 + 8 = 9. Every other character counts as not
// selected, and the string must hold at least 16 characters.
Mask selectedMask(const std::string& b) {
    Mask m = 0;
    for (int i = 0; i < 16; ++i)
        if (b[i] == 'S') m = static_cast<Mask>(m | (1u << i));
    return m;
}

TEST(Board, NeighbourTableIsTheKingMoves) {
    // Tiles are numbered row by row on a 4 by 4 board, so tile n sits at row n / 4, column n % 4.
    // The vectors are compared element by element, so the ascending order matters too, and a tile
    // is not its own neighbour.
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

// If each tile can be toggled alone, any pattern can be built from such sets, so every board can
// be won and none needs a special check.
TEST(Board, MoveMatrixIsInvertible) {
    // For each tile, a set of touches that toggles it alone.
    const auto inverse = board::inverseMoves();
    for (int i = 0; i < 16; ++i) {
        Mask toggled = 0;
        // XOR, because a second flip of a tile undoes the first; for the same reason the order of
        // touches does not matter.
        for (int t = 0; t < 16; ++t)
            if (inverse[i] & (1u << t)) toggled = static_cast<Mask>(toggled ^ board::moveMask(t));
        EXPECT_EQ(toggled, 1u << i) << "tile " << i;
    }
}

TEST(Board, TileNamesMatchWholeAndExactly) {
    struct Case {
        const char* name;
        int index;
    };
    // A leading zero, a capital, a trailing space or a number past 15 must all be refused, not
    // read as a nearby tile.
    const Case cases[] = {{"quad0", 0},   {"quad9", 9},   {"quad15", 15}, {"quad16", -1},
                          {"Quad5", -1},  {"quad05", -1}, {"quad", -1},   {"", -1},
                          {"quad5 ", -1}, {"quad-1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(surroundChanger::tileIndex(c.name), c.index) << c.name;
}

TEST(Board, ButtonNamesMatchWholeAndExactly) {
    struct Case {
        const char* name;
        int number; // -1: no change number
    };
    const Case cases[] = {
        {"LevelMenu", 0}, {"Level1", 1},    {"Level9", 9},      {"Level10", 10}, {"Level15", 15},
        {"LevelR", 999},  {"Play", 777},    {"How", 666},       {"Back", 888},   {"Exit", 333},
        {"Level0", -1},   {"Level01", -1},  {"Level", -1},      {"level1", -1},  {"Level1 ", -1},
        {"Level-1", -1},  {"Level100", -1}, {"LevelMenu2", -1}, {"play", -1},    {"", -1},
        {"Level1R", -1},  {"LevelRR", -1},  {"Exit ", -1},
    };
    // An empty result is folded into -1, which no button uses; 0 would not do, since LevelMenu has
    // it.
    for (const Case& c : cases)
        EXPECT_EQ(LvlChangerTrigger::numberFor(c.name).value_or(-1), c.number) << c.name;
    // The last fixed level of the table, and the number after it.
    const std::string last = "Level" + std::to_string(kLevelCount);
    const std::string past = "Level" + std::to_string(kLevelCount + 1);
    EXPECT_EQ(LvlChangerTrigger::numberFor(last).value_or(-1), kLevelCount) << last;
    EXPECT_EQ(LvlChangerTrigger::numberFor(past).value_or(-1), -1) << past;
}

TEST(Board, AMoveFlipsFourSixOrNineTiles) {
    // A corner, an edge and an inner tile: the touched tile plus 3, 5 or 8 neighbours.
    for (int tile : {0, 1, 5}) {
        GameHarness g(kLevelCount);
        ASSERT_TRUE(g.tap("Play"));
        // The glide between screens has to end before the next button is tapped.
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
    GameHarness g(kLevelCount);
    g.tap("Play");
    g.frames(200);
    g.tap("Level1");
    g.frames(200);
    std::string before = g.board();
    // Tile 5 shows neither colour after its own flip: odd colour in, selected out.
    LvlManager::quadz[5]->renderer.material.color = {0.5f, 0.5f, 0.5f, 1};
    // Called directly, since a tap would first flip tile 5 itself and not leave it in the odd
    // colour.
    surroundChanger::qsurround("quad5");
    // The board string shows 'x' for a tile of neither colour; the other fifteen must be
    // unchanged.
    before[5] = 'x';
    EXPECT_EQ(g.board(), before);
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsWonByTheSolversMoves) {
    const int level = GetParam();
    GameHarness g(kLevelCount);
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("Level" + std::to_string(level)));
    g.frames(200);
    int moves = shortestWin(selectedMask(g.board()));
    int left = board::touchCount(static_cast<Mask>(moves));
    for (int tile = 0; tile < 16; ++tile) {
        if (!(moves & (1 << tile))) continue;
        // No part of a shortest solution can win by itself, or it would be the shorter one, so the
        // win may come only with the last touch.
        EXPECT_FALSE(g.won()) << "won too early";
        ASSERT_TRUE(g.tap("quad" + std::to_string(tile)));
        --left;
    }
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(g.won()) << "level " << level << " board " << g.board();
    // Either colour wins, as long as all 16 tiles share it.
    EXPECT_TRUE(g.board() == std::string(16, 'S') || g.board() == std::string(16, 'd'));
}

// Range leaves out its end, hence the + 1 to include the last level.
INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Range(1, kLevelCount + 1));

TEST(Board, RandomLevelIsWonAndCountsNothing) {
    GameHarness g(kLevelCount); // the random level opens last
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("LevelR"));
    g.frames(200);
    // The deal is random, so the moves are worked out from the board on show.
    int moves = shortestWin(selectedMask(g.board()));
    for (int tile = 0; tile < 16; ++tile)
        if (moves & (1 << tile)) {
            EXPECT_FALSE(g.won());
            ASSERT_TRUE(g.tap("quad" + std::to_string(tile)));
        }
    // With no moves to make, the loop above tapped nothing and there is no win to check.
    if (moves == 0) GTEST_SKIP() << "dealt an already uniform board";
    EXPECT_TRUE(g.won()) << g.board() << " moves " << moves;
    EXPECT_EQ(LvlManager::SaveGame, kLevelCount);
    // The default of -1 makes a missing key fail here instead of passing as progress.
    EXPECT_EQ(g.prefs.getInt("Save", -1), kLevelCount);
}

} // namespace
