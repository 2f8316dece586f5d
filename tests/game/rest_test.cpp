// When the game is at rest (the engine lets frames pass without running them) and
// when it is not, on the real scene.
#include "Harness.h"

#include "host/SimulatedAds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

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

// A win's full-screen ad: once the game beneath has come back to the level select, the
// ad stands still and nothing runs until it closes (the card the win waits to show
// included); its close is a frame, and the card shows.
TEST(Rest, AFullScreenAdThatStandsStillIsRest) {
    auto options = qf::ads::SimulatedAdsOptions::played(true);
    options.setCap(0);
    GameHarness g(0, 1080, 1920, std::make_unique<qf::ads::SimulatedAds>(options));
    // The SDK answers from a thread of its own: frames in real time until at rest.
    auto toRest = [&g](int limit) {
        for (int i = 0; i < limit; ++i) {
            if (g.engine.atRest(g.dt)) return i;
            g.frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return -1;
    };
    ASSERT_GE(framesToRest(g, 60 * 30), 0) << "the title's fade";
    ASSERT_TRUE(g.tap("Play"));
    ASSERT_GE(toRest(2000), 0);
    ASSERT_TRUE(g.tap("Level1"));
    ASSERT_GE(toRest(2000), 0); // the interstitial has loaded meanwhile
    ASSERT_TRUE(g.tap("quad9"));
    ASSERT_TRUE(g.won());
    ASSERT_TRUE(g.ads->coversGame()) << "the win shows the ad";
    ASSERT_GE(toRest(2000), 1) << "busy under the ad that stands still";
    EXPECT_TRUE(g.ads->coversGame());
    auto* card = g.engine.scene().find("ResultCard");
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->active) << "the card waits for the ad";

    g.ads->closeShown();
    EXPECT_FALSE(g.engine.atRest(g.dt)) << "the ad's close is a frame";
    g.frames(2);
    EXPECT_TRUE(card->active) << "the card after the ad";
}

// ---- which components the engine asks, as they come and go ----
//
// The engine keeps the components it updates and asks apart from the scene; these are
// the moments where a list kept carelessly would answer wrongly: one added in the
// middle of a game that is the only one busy, one gone or on an inactive object that
// must no longer be asked (or updated), and the order of the updates.

namespace {

std::vector<std::string> updates; // this test's journal: who was updated, in order

// Busy for as many updates as it is told, then idle.
struct Busy : qf::Component {
    std::string tag;
    int busyFor = 0;
    void update() override {
        updates.push_back(tag);
        if (busyFor > 0) --busyFor;
    }
    bool hasUpdate() const override { return true; }
    bool idle() const override { return busyFor == 0; }
};

// Does what it is given once, from its update; idle when it has nothing to do.
struct Doer : qf::Component {
    std::function<void(Doer&)> next;
    void update() override {
        updates.push_back("doer");
        if (!next) return;
        auto act = std::move(next); // it may take this component away with it
        next = nullptr;
        act(*this);
    }
    bool hasUpdate() const override { return true; }
    bool idle() const override { return !next; }
};

// A routine's owner that runs `act` after the next frame's updates.
struct Later : qf::Component {
    std::function<void()> act;
    qf::DelayedRoutine run() {
        co_await qf::NextFrame{};
        act();
    }
};

constexpr float kDt = 1.0f / 60;

// "first" (an idle Busy) and "doer", both started and at rest.
struct SmallScene {
    qf::Engine engine{qf::Services{}};
    qf::SceneObject* first = nullptr;
    Doer* doer = nullptr;
    SmallScene() {
        engine.registerScene("Small", [this](qf::Scene& s) {
            s.create("first").addComponent<Busy>().tag = "first";
            first = s.find("first");
            doer = &s.create("doer").addComponent<Doer>();
        });
        engine.loadScene("Small");
        engine.step(kDt);
        updates.clear();
    }
    // Steps until at rest, at most 20 frames; how many it took, -1 when never.
    int framesToRest() {
        for (int i = 0; i <= 20; ++i) {
            if (engine.atRest(kDt)) return i;
            engine.step(kDt);
        }
        return -1;
    }
};

} // namespace

TEST(Rest, AComponentAddedInTheMiddleOfAGameIsAskedAndUpdatedInItsPlace) {
    enum class When { ByAnUpdate, ByARoutine, ByQueuedWork, BetweenFrames };
    struct Case {
        const char* name;
        When when;
        bool onFirst; // onto "first", before "doer"; else onto an object made then
    };
    const Case cases[] = {
        {"an update, onto an earlier object", When::ByAnUpdate, true},
        {"an update, onto a new object", When::ByAnUpdate, false},
        {"a routine, onto an earlier object", When::ByARoutine, true},
        {"a routine, onto a new object", When::ByARoutine, false},
        {"queued work, onto an earlier object", When::ByQueuedWork, true},
        {"between frames, onto a new object", When::BetweenFrames, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallScene g;
        ASSERT_TRUE(g.engine.atRest(kDt));
        Busy* late = nullptr;
        auto add = [&] {
            qf::SceneObject& o = c.onFirst ? *g.first : g.engine.scene().create("new");
            late = &o.addComponent<Busy>();
            late->tag = "late";
            late->busyFor = 3;
        };
        switch (c.when) {
        case When::ByAnUpdate:
            g.doer->next = [&](Doer&) { add(); };
            break;
        case When::ByARoutine:
            g.doer->next = [&](Doer& d) {
                auto& later = d.gameObject().addComponent<Later>();
                later.act = add;
                later.startRoutine(later.run());
            };
            break;
        case When::ByQueuedWork:
            g.engine.mainThread().post(add);
            break;
        case When::BetweenFrames:
            add();
            break;
        }
        ASSERT_FALSE(g.engine.atRest(kDt));
        const int frames = g.framesToRest();
        ASSERT_NE(late, nullptr);
        EXPECT_EQ(late->busyFor, 0) << "at rest while it was still busy";
        EXPECT_GE(frames, 3);
        EXPECT_EQ(std::count(updates.begin(), updates.end(), "doer"), frames) << "once a frame";
        // Its last update, in scene order with the others'.
        const std::vector<std::string> last(updates.end() - 3, updates.end());
        EXPECT_EQ(last, c.onFirst ? (std::vector<std::string>{"first", "late", "doer"})
                                  : (std::vector<std::string>{"first", "doer", "late"}));
    }
}

TEST(Rest, AComponentGoneOrOnAnInactiveObjectIsNeitherAskedNorUpdated) {
    enum class How { Deactivated, SceneCleared, ClearedByAnUpdate, OtherSceneLoaded };
    const How ways[] = {How::Deactivated, How::SceneCleared, How::ClearedByAnUpdate,
                        How::OtherSceneLoaded};
    for (How how : ways) {
        SCOPED_TRACE(static_cast<int>(how));
        SmallScene g;
        g.engine.registerScene("Other", [](qf::Scene& s) { s.create("quiet"); });
        // "after" is busy for good, after "doer" in the walk.
        auto& busy = g.engine.scene().create("after").addComponent<Busy>();
        busy.tag = "after";
        busy.busyFor = 1000;
        g.engine.step(kDt);
        ASSERT_FALSE(g.engine.atRest(kDt));
        updates.clear();
        switch (how) {
        case How::Deactivated:
            busy.gameObject().active = false;
            break;
        case How::SceneCleared:
            g.engine.scene().clear();
            break;
        case How::ClearedByAnUpdate:
            g.doer->next = [](Doer& d) { d.gameObject().scene().clear(); };
            g.engine.step(kDt);
            EXPECT_EQ(updates, (std::vector<std::string>{"first", "doer"}));
            break;
        case How::OtherSceneLoaded:
            g.doer->next = [](Doer& d) { d.engine().loadScene("Other"); };
            g.engine.step(kDt);
            EXPECT_EQ(updates, (std::vector<std::string>{"first", "doer", "after"}));
            break;
        }
        EXPECT_TRUE(g.engine.atRest(kDt));
        updates.clear();
        g.engine.step(kDt);
        EXPECT_EQ(std::count(updates.begin(), updates.end(), "after"), 0);
        if (how == How::Deactivated) {
            busy.gameObject().active = true;
            EXPECT_FALSE(g.engine.atRest(kDt)) << "active again";
        }
    }
}

TEST(Rest, ComponentsOfASceneBuiltAsideAreNotTheEnginesToAsk) {
    SmallScene g;
    qf::Scene aside(g.engine, "Aside");
    aside.create("x").addComponent<Busy>().busyFor = 1000;
    g.engine.step(kDt);
    EXPECT_TRUE(g.engine.atRest(kDt));
    EXPECT_EQ(updates, (std::vector<std::string>{"first", "doer"}));
}
