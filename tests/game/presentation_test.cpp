// Camera fit, title fade and the night-mode toggle on the real scene.
#include "Harness.h"

#include "Admob/ShowInter.h"
#include "Scripts/CamRatio.h"
#include "Scripts/MainLerp.h"
#include "Scripts/NightMode.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraFit, SizeFollowsTheAspectRatio) {
    struct Case {
        int w, h;
        float size;
    };
    const Case cases[] = {{1920, 1080, 3.2f}, {2400, 1080, 3.2f}, {1500, 1000, 3.2f},
                          {2048, 1536, 3.6f}, {1080, 1920, 3.6f}, {1080, 0, 3.2f},
                          {0, 0, 3.2f}};
    for (const Case& c : cases) {
        GameHarness g(0, c.w, c.h);
        EXPECT_EQ(g.engine.mainCamera()->orthographicSize, c.size) << c.w << "x" << c.h;
        EXPECT_EQ(CamRatio::sizeFor(c.w, c.h), c.size);
    }
}

// Five plain objects fading to black, as the title does to the selected colour.
struct FadeTest : ::testing::Test {
    qf::Engine engine{qf::Services{}};
    qf::SceneObject* g[5] = {};
    void SetUp() override {
        quad::classInit();
        quad::sc = {0, 0, 0, 1};
        engine.registerScene("Fade", [this](qf::Scene& s) {
            for (int i = 0; i < 5; ++i) {
                g[i] = &s.create("g" + std::to_string(i + 1));
                g[i]->renderer.material.color = {1, 1, 1, 1};
            }
            auto& lerp = s.create("lerp").addComponent<MainLerp>();
            lerp.g1 = g[0];
            lerp.g2 = g[1];
            lerp.g3 = g[2];
            lerp.g4 = g[3];
            lerp.g5 = g[4];
        });
        engine.loadScene("Fade");
    }
    void TearDown() override { quad::classInit(); }
};

TEST_F(FadeTest, WhiteToBlackTakes718WritingPassesAndTheGroupsStagger) {
    const float dt = 1.0f / 60.0f;
    int writes[5] = {};
    long firstWrite[5] = {-1, -1, -1, -1, -1};
    for (int frame = 1; frame <= 1000; ++frame) {
        qf::Rgba before[5];
        for (int i = 0; i < 5; ++i)
            before[i] = g[i]->renderer.material.color;
        engine.step(dt);
        for (int i = 0; i < 5; ++i) {
            const qf::Rgba& now = g[i]->renderer.material.color;
            if (now.r != before[i].r || now.g != before[i].g || now.b != before[i].b) {
                ++writes[i];
                if (firstWrite[i] < 0) firstWrite[i] = frame;
            }
        }
    }
    EXPECT_EQ(engine.routineCount(), 0u);
    // g1, g2 and g4 fade from white by themselves: 718 passes write a new colour.
    EXPECT_EQ(writes[0], 718);
    EXPECT_EQ(writes[1], 718);
    EXPECT_EQ(writes[3], 718);
    // Counted from the start in frame 1: 0.1 s, 0.7 s, 0.6 s and 0.9 s.
    EXPECT_EQ(firstWrite[0], 7);
    EXPECT_EQ(firstWrite[2], 37);
    EXPECT_EQ(firstWrite[1], 43);
    EXPECT_EQ(firstWrite[3], 55);
    EXPECT_EQ(firstWrite[4], 55);
    // g3 follows g1 and jumps ahead of it at once; g5 stays one step ahead of g4.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(qf::colorsEqual(g[i]->renderer.material.color, quad::sc) || i == 4)
            << "g" << i + 1;
}

TEST(NightModeToggle, ABackgroundWithinTheToleranceOfWhiteCountsAsWhite) {
    GameHarness g;
    qf::Camera* cam = g.engine.mainCamera();
    NightMode* night = g.engine.scene().find("ModeSwitch")->getComponent<NightMode>();
    cam->backgroundColor = {1.0f, 1.0f, 1.0f - 5e-6f, 1.0f};
    night->OnTouchDown();
    EXPECT_TRUE(qf::colorsEqual(cam->backgroundColor, NightMode::kDark));
    cam->backgroundColor = {0.5f, 0.2f, 0.9f, 1.0f}; // any other colour goes light
    night->OnTouchDown();
    EXPECT_TRUE(qf::colorsEqual(cam->backgroundColor, NightMode::kLight));
    EXPECT_EQ(g.prefs.getInt("mode", -1), 0);
}

} // namespace

namespace {

TEST(GameSceneButton, LoadsTheGameSceneAfresh) {
    GameHarness g;
    qf::SceneObject* oldTile = g.engine.scene().find("quad0");
    auto* button = g.engine.scene().find("Home")->getComponent<ShowInter>();
    ASSERT_NE(button, nullptr);
    g.tap("Play");
    button->OnClickShowGameSceneButton(); // between frames: at once
    EXPECT_NE(g.engine.scene().find("quad0"), oldTile);
    // The new scene woke at once: the registries point into it, not the old one.
    EXPECT_EQ(LvlManager::quadz[0], g.engine.scene().find("quad0"));
    g.frames(1);
    EXPECT_EQ(g.board(), "Sddddddddddddddd");
    EXPECT_EQ(g.engine.scene().name(), "GameScene");
}

} // namespace

// The page reads a text as the player would: no symbol read out as a symbol.
TEST(ReadableText, SymbolsReadAsWords) {
    const struct {
        const char* drawn;
        const char* read;
    } cases[] = {
        {"Moves 3 \xC2\xB7 Par 4", "Moves 3, Par 4"},
        {"The random level \xE2\x86\x98\ndeals a new board", "The random level\ndeals a new board"},
        {"Test Ad \xC2\xB7 banner 320\xC3\x97"
         "50",
         "Test Ad, banner 320 by 50"},
        {"interstitial \xC2\xB7 tap \xC3\x97 to close",
         "interstitial, tap the close button to close"},
        {"\xC3\x97", "the close button"},
        {"no symbol", "no symbol"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qf::Accessibility::readable(c.drawn), c.read) << c.drawn;
}
