// One live game in a process: the game's class-wide fields (board, level, progress)
// exist once, so a second engine may not start the game while the first one runs it.
#include "Harness.h"

#include "Scripts/LvlChangerTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

bool loggedError(const qf::BufferLog& log, const std::string& part) {
    return std::any_of(log.lines.begin(), log.lines.end(), [&](const qf::LogLine& l) {
        return l.error && l.text.find(part) != std::string::npos;
    });
}

// Level 1, won with the one move that solves it.
void winLevel1(GameHarness& g) {
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("Level1"));
    g.frames(200);
    ASSERT_EQ(g.board(), "SSSSdddSdddSdddS");
    ASSERT_TRUE(g.tap("quad9"));
    EXPECT_TRUE(g.won());
}

TEST(LiveGame, ASecondEngineIsRefusedWhileTheFirstPlays) {
    GameHarness first;
    GameHarness second; // its start is refused
    EXPECT_FALSE(game::startGame(second.engine));
    EXPECT_TRUE(loggedError(second.log, "the game cannot start: another game is already running"))
        << (second.log.lines.empty() ? "" : second.log.lines.back().text);
    EXPECT_EQ(second.engine.scene().find("quad0"), nullptr);
    EXPECT_FALSE(second.engine.loadScene(game::kSceneName)); // never registered there
    // Nothing of the refused start reached the first game, which plays on.
    EXPECT_FALSE(loggedError(first.log, "another game"));
    winLevel1(first);
    EXPECT_EQ(first.prefs.getInt("Save", 0), 1);
    EXPECT_FALSE(second.prefs.hasKey("Save"));
}

TEST(LiveGame, TheGameIsFreeAgainOnceItsEngineIsGone) {
    {
        GameHarness first;
        winLevel1(first);
        EXPECT_EQ(LvlManager::SaveGame, 1);
    }
    // The unload of the scene reset every class-wide field: nothing points into it.
    EXPECT_TRUE(std::all_of(LvlManager::quadz.begin(), LvlManager::quadz.end(),
                            [](qf::SceneObject* o) { return o == nullptr; }));
    EXPECT_EQ(LvlManager::DText, nullptr);
    EXPECT_EQ(LvlManager::SaveGame, 0);
    EXPECT_EQ(LvlChangerTrigger::changeNo, LvlChangerTrigger::kLevelMenu);
    GameHarness next;
    EXPECT_FALSE(loggedError(next.log, "another game"));
    ASSERT_NE(next.engine.scene().find("quad0"), nullptr);
    winLevel1(next);
}

TEST(LiveGame, TheSameEngineReloadsItsOwnGame) {
    GameHarness g(3);
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    EXPECT_TRUE(game::startGame(g.engine)); // a fresh start of the same game: allowed
    g.frames(1);
    EXPECT_FALSE(loggedError(g.log, "another game"));
    EXPECT_EQ(LvlChangerTrigger::changeNo, LvlChangerTrigger::kLevelMenu);
    EXPECT_EQ(LvlManager::SaveGame, 3);
}

TEST(LiveGame, AnEngineThatLeftTheGameCannotTakeItBackFromAnother) {
    GameHarness first;
    first.engine.registerScene("Elsewhere", [](qf::Scene& s) { s.create("nothing"); });
    ASSERT_TRUE(first.engine.loadScene("Elsewhere")); // the first game ends here
    GameHarness second;
    EXPECT_FALSE(loggedError(second.log, "another game"));
    ASSERT_TRUE(second.tap("Play"));
    second.frames(200);
    ASSERT_TRUE(second.tap("Level1"));
    second.frames(200);
    // The first engine still knows how to build the game, but may not while the
    // second one runs it: its scene stays empty and the second game is untouched.
    ASSERT_TRUE(first.engine.loadScene(game::kSceneName));
    EXPECT_TRUE(loggedError(first.log, "the game scene stays empty: another game"));
    EXPECT_EQ(first.engine.scene().find("quad0"), nullptr);
    EXPECT_EQ(LvlChangerTrigger::changeNo, 1);
    EXPECT_EQ(second.board(), "SSSSdddSdddSdddS");
    ASSERT_TRUE(second.tap("quad9"));
    EXPECT_TRUE(second.won());
}

} // namespace
