// When the game is at rest (the engine lets frames pass without running them) and
// when it is not, on the real scene.
#include "Harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Frames until the engine is at rest, at most `limit`; -1 when it never was.
int framesToRest(GameHarness& g, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (g.engine.atRest(g.dt)) return i;
        g.frames(1);
    }
    return -1;
}

} // namespace

TEST(Rest, TheGameRestsOnlyWhenNothingMoves) {
    GameHarness g;
    // The title's fades wait their first fraction of a second: at rest, with a deadline.
    ASSERT_TRUE(g.engine.atRest(0));
    double wait = g.engine.nextDue() - g.engine.time();
    EXPECT_GT(wait, 0);
    EXPECT_LE(wait, 0.1 + 1e-6);
    EXPECT_FALSE(g.engine.atRest(static_cast<float>(wait))) << "the step that meets it runs";

    // Then they move, frame after frame, until they have arrived.
    g.frames(10);
    EXPECT_FALSE(g.engine.atRest(g.dt)) << "the title fades";
    int fade = framesToRest(g, 60 * 30);
    ASSERT_GE(fade, 0) << "the title's fade never ends";
    EXPECT_TRUE(std::isinf(g.engine.nextDue())) << "nothing is due after the fade";

    // At rest, frames pass: the clock moves, nothing is drawn.
    long redraws = g.driver.redraws(), frames = g.engine.frameCount();
    double time = g.engine.time();
    g.frames(120);
    EXPECT_EQ(g.driver.redraws(), redraws);
    EXPECT_EQ(g.engine.frameCount(), frames + 120);
    EXPECT_NEAR(g.engine.time(), time + 2.0, 1e-3);

    // A glide to the level select is motion; its arrival is rest again.
    ASSERT_TRUE(g.tap("Play"));
    EXPECT_FALSE(g.engine.atRest(g.dt)) << "gliding";
    EXPECT_GE(framesToRest(g, 600), 1);
    EXPECT_GT(g.driver.redraws(), redraws) << "the glide is drawn";

    // A held key keeps the engine awake (a component may be looking at it).
    g.engine.setKeyHeld(qf::KeyCode::Escape, true);
    EXPECT_FALSE(g.engine.atRest(g.dt));
    g.engine.setKeyHeld(qf::KeyCode::Escape, false);
    EXPECT_TRUE(g.engine.atRest(g.dt));

    // A win shows its text and glides back by itself: not at rest until it is back.
    ASSERT_TRUE(g.tap("Level1"));
    ASSERT_GE(framesToRest(g, 600), 0);
    ASSERT_TRUE(g.tap("quad9"));
    ASSERT_TRUE(g.won());
    EXPECT_FALSE(g.engine.atRest(g.dt)) << "the win text shows";
    EXPECT_GE(framesToRest(g, 60 * 10), 1);
}
