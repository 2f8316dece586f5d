// The solver against brute force over every board, the par of every level as the game
// shows it, and the moves, hint and undo of a real game scene.
#include "Harness.h"

#include "Game/Play/MoveCounter.h"
#include "Game/Rules/Board.h"
#include "Game/Rules/BoardSolver.h"
#include "Game/Rules/Levels.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/surroundChanger.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using Bits = Board::Bits;
// One entry per board: 16 tiles with two states each give 65536 boards, so a board's bits can
// index a table directly.
constexpr int kBoards = 1 << 16;

// A touch as the game does it: the tile and the neighbours that surroundChanger flips.
Bits touched(Bits b, int tile) {
    // Bit t stands for tile t, and the touched tile flips along with its neighbours. Touching tile
    // 9 of level 1 flips the nine tiles 4-6, 8-10 and 12-14, mask 0x7770, which turns the start
    // 0x888F into 0xFFFF.
    unsigned m = 1u << tile;
    for (int n : surroundChanger::neighbours(tile))
        m |= 1u << n;
    return static_cast<Bits>(b ^ m);
}

// Fewest touches from every board to a board of one colour: breadth first from the two
// won boards over single touches (a touch undoes itself, so the graph is undirected).
const std::vector<int>& bruteForce() {
    // Built on the first call and shared by every later one in the process, since the search tries
    // all 16 touches on each board it reaches.
    static const std::vector<int> distance = [] {
        // -1 marks a board not reached yet, so it must never be a valid distance; the solver test
        // below also reads it as "cannot be won".
        std::vector<int> d(kBoards, -1);
        std::deque<Bits> queue{0x0000, 0xFFFF};
        // Both won boards start at distance 0, so each entry ends up as the distance to whichever
        // colour is nearer.
        d[0x0000] = d[0xFFFF] = 0;
        while (!queue.empty()) {
            Bits b = queue.front();
            queue.pop_front();
            for (int t = 0; t < 16; ++t) {
                Bits n = touched(b, t);
                // The queue hands boards out in order of distance, so the first visit is the
                // shortest one and later visits must not overwrite it. This check also puts each
                // board in the queue only once, which ends the loop.
                if (d[n] < 0) {
                    d[n] = d[b] + 1;
                    queue.push_back(n);
                }
            }
        }
        return d;
    }();
    return distance;
}

bool uniform(Bits b) {
    return b == 0x0000 || b == 0xFFFF;
}

TEST(Solver, TouchMasksAreTheGamesFlips) {
    for (int t = 0; t < 16; ++t) {
        // Touching the empty board leaves just the flipped bits, which is the mask itself. The
        // mixed board 0x1234 then shows that set bits are cleared as well as clear ones set.
        EXPECT_EQ(Board::neighbourhood(t), touched(0, t)) << "tile " << t;
        EXPECT_EQ(Board(0x1234).afterTouch(t).bits(), touched(0x1234, t)) << "tile " << t;
    }
    // Tiles outside 0 to 15 have an empty mask.
    EXPECT_EQ(Board::neighbourhood(-1), 0);
    EXPECT_EQ(Board::neighbourhood(16), 0);
}

TEST(Solver, FindsTheFewestTouchesOnEveryBoard) {
    const std::vector<int>& fewest = bruteForce();
    int worst = 0;
    for (int i = 0; i < kBoards; ++i) {
        const Bits b = static_cast<Bits>(i);
        // Checked first, because a -1 here would make the comparison with the solver's count
        // meaningless.
        ASSERT_GE(fewest[i], 0) << "board " << i << " cannot be won";
        const BoardSolver::Solution s = BoardSolver::solve(b);
        ASSERT_EQ(s.count, fewest[i]) << "board " << i;
        ASSERT_EQ(BoardSolver::count(s.taps), s.count) << "board " << i;
        // Each target colour has its one set of touches, and it gets there.
        for (bool toSelected : {false, true}) {
            Bits after = b;
            // There are as many sets of touches (65536) as boards, so if every board reaches a
            // given colour, each does so by exactly one set. The order within a set does not
            // matter, as touches are XORs.
            const Bits taps = BoardSolver::tapsTo(b, toSelected);
            for (int t = 0; t < 16; ++t)
                if (taps & (1u << t)) after = touched(after, t);
            ASSERT_EQ(after, toSelected ? 0xFFFF : 0x0000) << "board " << i;
        }
        worst = std::max(worst, s.count);
    }
    RecordProperty("most_touches_any_board_needs", worst);
    // A second touch on a tile undoes the first, so no shortest solution touches a tile twice and
    // 16 is the ceiling.
    EXPECT_LE(worst, 16);
}

TEST(Solver, FollowingTheHintsWinsInExactlyTheFewestTouches) {
    const std::vector<int>& fewest = bruteForce();
    for (int i = 0; i < kBoards; ++i) {
        Bits b = static_cast<Bits>(i);
        int steps = 0;
        // A negative tile means there is no hint left to give, which ends the walk.
        for (int tile; (tile = BoardSolver::hintTile(b)) >= 0; ++steps) {
            ASSERT_FALSE(uniform(b)) << "board " << i << ": a hint on a won board";
            b = Board(b).afterTouch(tile).bits();
            // Each hint must bring the board exactly one touch closer: from a board that needs 3,
            // the distances left are 2, 1 and 0. This also bounds the loop, since a distance
            // cannot fall below 0.
            ASSERT_EQ(fewest[b], fewest[i] - steps - 1) << "board " << i << " step " << steps;
        }
        ASSERT_TRUE(uniform(b)) << "board " << i;
        ASSERT_EQ(steps, fewest[i]) << "board " << i;
    }
}

// The par of each level: from its starting board by brute force, and as the game shows
// it when the level is laid out. The table is printed for the record.
TEST(Par, OfEveryLevelIsTheFewestTouchesFromItsStart) {
    const std::vector<int>& fewest = bruteForce();
    // With the progress set to the last level every level is open, so each button in the loop can
    // be tapped.
    GameHarness g(kLevelCount);
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    std::string table = "level  start board           par\n";
    for (int level = 1; level <= kLevelCount; ++level) {
        ASSERT_TRUE(g.tap("Level" + std::to_string(level)));
        g.frames(200);
        MoveCounter* c = g.engine.scene().find("MovesLine")->getComponent<MoveCounter>();
        ASSERT_NE(c, nullptr);
        // The expected par comes from the level's own starting board, so a wrong layout and a
        // wrong par fail separately.
        const Bits start = startingBoard(level).bits();
        EXPECT_EQ(c->board().bits(), start) << "level " << level;
        EXPECT_EQ(c->par(), fewest[start]) << "level " << level;
        EXPECT_EQ(c->moves(), 0);
        std::string rows = g.board();
        char line[80];
        std::snprintf(line, sizeof line, "%5d  %s %s %s %s  %3d\n", level,
                      rows.substr(0, 4).c_str(), rows.substr(4, 4).c_str(),
                      rows.substr(8, 4).c_str(), rows.substr(12, 4).c_str(), fewest[start]);
        table += line;
        RecordProperty("par_level_" + std::to_string(level), fewest[start]);
        // Back to the level select, where the next pass finds its level button.
        ASSERT_TRUE(g.tap("LevelMenu"));
        g.frames(200);
    }
    std::printf("%s", table.c_str());
}

MoveCounter& counterOf(GameHarness& g) {
    return *g.engine.scene().find("MovesLine")->getComponent<MoveCounter>();
}

// Touches the hinted tile until the board is won; returns how many it took.
int followHints(GameHarness& g) {
    int taps = 0;
    // The order of the conditions matters: the tap on "Hint" has to come before the hinted tile is
    // read. The limit of 20 lies above the 16 touches that any board can need, so it only stops a
    // game that never gets solved.
    while (g.tap("Hint") && counterOf(g).hintedTile() >= 0 && taps < 20) {
        EXPECT_TRUE(g.tap("quad" + std::to_string(counterOf(g).hintedTile())));
        ++taps;
    }
    return taps;
}

TEST(Moves, TheRandomLevelHasAParAndKeepsNoBest) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        GameHarness g(kLevelCount);
        // Seeded before "LevelR" is tapped, so that the board drawn for the level depends on this
        // seed.
        g.random.seed(seed);
        ASSERT_TRUE(g.tap("Play"));
        g.frames(200);
        ASSERT_TRUE(g.tap("LevelR"));
        g.frames(200);
        MoveCounter& c = counterOf(g);
        EXPECT_EQ(c.level(), 999);
        // Kept from before the first touch, to compare with the moves made once the hints have
        // been followed.
        const int par = c.par();
        EXPECT_EQ(par, bruteForce()[c.board().bits()]) << "seed " << seed;
        EXPECT_EQ(followHints(g), par) << "seed " << seed;
        // A random board may come up in one colour already; its par is 0 and no touch is made that
        // could win it.
        EXPECT_TRUE(g.won() || par == 0) << "seed " << seed;
        EXPECT_EQ(c.moves(), par);
        EXPECT_EQ(c.best(), -1);
        for (auto& [key, value] : g.prefs.values)
            EXPECT_NE(key.rfind("Best", 0), 0u) << key << " stored after the random level";
    }
}

std::string label(GameHarness& g, const std::string& name) {
    return g.engine.scene().find(name)->renderer.label;
}
bool shown(GameHarness& g, const std::string& name) {
    return g.engine.scene().find(name)->renderer.visible;
}

// How a win went, as the win note says it, for level 2 (par 2: quad3 and quad9).
TEST(Moves, TheWinNoteSaysHowItWent) {
    // In the taps below, {0, 0, 3, 9} touches quad0 twice, which leaves the board as it was but
    // still counts, giving 4 moves on a level of par 2.
    struct Case {
        const char* what;
        int storedBest; // -1: none
        bool hint;
        std::vector<int> taps;
        const char* note;
        int bestAfter;
    };
    const Case cases[] = {
        {"first win, at par", -1, false, {3, 9}, "2 moves \xC2\xB7 par 2 \xC2\xB7 new best!", 2},
        {"better than the best",
         6,
         false,
         {0, 0, 3, 9},
         "4 moves \xC2\xB7 par 2 \xC2\xB7 new best!",
         4},
        {"worse than the best",
         2,
         false,
         {0, 0, 3, 9},
         "4 moves \xC2\xB7 par 2 \xC2\xB7 best 2",
         2},
        {"after a hint",
         -1,
         true,
         {3, 9},
         "2 moves \xC2\xB7 par 2 \xC2\xB7 no best with a hint",
         -1},
    };
    for (const Case& c : cases) {
        GameHarness g(kLevelCount);
        // Stored ahead of the reload below, so the new scene starts with this best; for -1 the key
        // stays absent.
        if (c.storedBest >= 0) g.prefs.setInt("Best2", c.storedBest);
        g.engine.loadScene("GameScene"); // a fresh start on that store
        g.frames(1);
        ASSERT_TRUE(g.tap("Play"));
        g.frames(200);
        ASSERT_TRUE(g.tap("Level2"));
        g.frames(200);
        EXPECT_TRUE(shown(g, "BoardHint")) << c.what;
        EXPECT_FALSE(shown(g, "WinNote")) << c.what;
        if (c.hint) {
            ASSERT_TRUE(g.tap("Hint"));
        }
        for (int t : c.taps)
            ASSERT_TRUE(g.tap("quad" + std::to_string(t)));
        ASSERT_TRUE(g.won()) << c.what;
        EXPECT_TRUE(shown(g, "WinNote")) << c.what;
        EXPECT_FALSE(shown(g, "BoardHint")) << c.what;
        EXPECT_EQ(label(g, "WinNote"), c.note) << c.what;
        // The default of -1 tells a missing key from a stored best, which is what the case with
        // the hint expects.
        EXPECT_EQ(g.prefs.getInt("Best2", -1), c.bestAfter) << c.what;
        g.frames(200); // back at the level select
        EXPECT_FALSE(shown(g, "WinNote")) << c.what;
    }
}

TEST(Moves, UndoAndHintLookOffWhenThereIsNothingToDo) {
    GameHarness g(kLevelCount);
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("Level1"));
    g.frames(200);
    // These are references, so later checks see the colours as they change, while the copy in off
    // keeps how "Undo" looks with no move made.
    const qf::Rgba& undo = g.engine.scene().find("Undo")->renderer.material.color;
    const qf::Rgba& hint = g.engine.scene().find("Hint")->renderer.material.color;
    const qf::Rgba off = undo;
    EXPECT_FALSE(qf::colorsEqual(off, hint)) << "nothing to undo on a new board, a hint to give";
    // quad0 does not solve level 1, so the game goes on with one move to undo and a hint still to
    // give.
    ASSERT_TRUE(g.tap("quad0"));
    EXPECT_TRUE(qf::colorsEqual(undo, hint)) << "both live";
    EXPECT_EQ(label(g, "MovesLine"), "Moves 1 \xC2\xB7 Par 1");
    ASSERT_TRUE(g.tap("Undo"));
    EXPECT_TRUE(qf::colorsEqual(undo, off));
    EXPECT_EQ(label(g, "MovesLine"), "Moves 0 \xC2\xB7 Par 1");
    // The undone move is not counted, so this win takes 1 move and sets a best of 1.
    ASSERT_TRUE(g.tap("quad9"));
    ASSERT_TRUE(g.won());
    EXPECT_TRUE(qf::colorsEqual(undo, off)) << "nothing to undo after a win";
    EXPECT_TRUE(qf::colorsEqual(hint, off)) << "nothing to hint on a won board";
    EXPECT_EQ(label(g, "MovesLine"), "Moves 1 \xC2\xB7 Par 1 \xC2\xB7 Best 1");
}

TEST(LevelMarks, ShowAStarAtParTheBestOtherwiseAndNothingOnLockedOrImpossible) {
    GameHarness g(2);           // levels 1 to 3 open
    g.prefs.setInt("Best1", 1); // par
    g.prefs.setInt("Best2", 5); // above par
    g.prefs.setInt("Best3", 1); // below par 3: cannot be
    g.prefs.setInt("Best4", 4); // level 4 is locked
    // The bests were written after the harness had started its scene, so the scene is loaded again
    // to build the marks from them.
    g.engine.loadScene("GameScene");
    g.frames(1);
    struct Case {
        const char* mark;
        bool visible;
        const char* label;
    } const cases[] = {{"Mark1", true, "\xE2\x98\x85"},
                       {"Mark2", true, "5"},
                       {"Mark3", false, ""},
                       {"Mark4", false, ""},
                       {"Mark5", false, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(shown(g, c.mark), c.visible) << c.mark;
        // The empty labels of the hidden marks are placeholders and are not compared.
        if (c.visible) {
            EXPECT_EQ(label(g, c.mark), c.label) << c.mark;
        }
    }
    bool told = false;
    for (const qf::LogLine& l : g.log.lines)
        told = told || (l.error && l.text.find("Best3 holds 1") != std::string::npos);
    EXPECT_TRUE(told) << "the impossible best is named in the log";
    // Showing the level select must not change the store; only the win below does.
    EXPECT_EQ(g.prefs.getInt("Best3", -1), 1) << "and left in the store";
    // Winning level 3 shows its mark at once, and replaces the impossible value.
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("Level3"));
    g.frames(200);
    for (int t : {3, 6, 9})
        ASSERT_TRUE(g.tap("quad" + std::to_string(t)));
    ASSERT_TRUE(g.won());
    EXPECT_TRUE(shown(g, "Mark3"));
    EXPECT_EQ(label(g, "Mark3"), "\xE2\x98\x85");
    // The stored 1 is lower than the 3 moves just made, so keeping the smaller number would have
    // left it there; an impossible best has to count as none.
    EXPECT_EQ(g.prefs.getInt("Best3", -1), 3);
}

} // namespace
