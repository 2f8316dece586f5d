// A screen of the game's own, beside those of its design: the game's scene with one more
// screen (a heading and a "Back" button far from the others, opened by a button
// on the title), played by touches. The glide there ends on the screen, rests,
// says the screen's line, offers the arriving screen to the keys, lands at once with less
// motion, takes the view from the screen mover mid-glide and gives it back on "Back";
// on a wide screen its objects stand where its row says.
#include "Game/Screens/ScreenGlide.h"
#include "Scenes/GameScene.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"

#include "host/Basic.h"
#include "host/KeyFocus.h"
#include "host/headless/HeadlessDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Far from every screen of the game, its own among them.
constexpr qf::Vec3 kCredits{40.0f, 40.0f, 0.0f};
constexpr WidePlace kCreditsWide[] = {{"CreditsHeading", -1.5f, 2.0f, 4.0f, 0.6f, 0.5f}};
constexpr OwnScreen kScreens[] = {
    {"Credits", kCredits, "CreditsButton", "Credits. Made by us.", "CreditsHeading", kCreditsWide},
};

struct OwnScreenGame {
    struct Reset {
        ~Reset() { game::resetGameClasses(); } // after the engine and its scene are gone
    } reset;
    qf::BufferLog log;
    qf::MemoryPrefs prefs;
    qf::SeededRandom random{1};
    qf::RecordingAudio audio;
    qf::RecordingUrls urls;
    qf::ads::NoAds ads;
    qf::Engine engine;
    qf::HeadlessDriver driver{engine};
    float dt = 1.0f / 60.0f;

    explicit OwnScreenGame(bool reducedMotion = false)
        : engine({&log, &prefs, &random, &audio, &urls, &ads}, qf::RuntimePlatform::Desktop, 450,
                 800) {
        engine.setReducedMotion(reducedMotion);
        engine.registerScene(game::kSceneName, [](qf::Scene& s) {
            game::resetGameClasses();
            game::makeGameObjects(s);
            const auto add = [&](const char* name, qf::Vec3 at, float w, float h) {
                qf::SceneObject& o = s.create(name);
                o.position = {at.x, at.y, 5.0f};
                o.renderer.shape = qf::Shape::RoundBox;
                o.renderer.width = w;
                o.renderer.height = h;
                o.renderer.label = name;
                return &o;
            };
            add("CreditsHeading", {kCredits.x, kCredits.y + 2.5f, 0}, 3.2f, 0.6f);
            add("CreditsButton", {LvlChanger::kTitle.x - 1.6f, LvlChanger::kTitle.y + 3.1f, 0},
                0.6f, 0.5f)
                ->collider = qf::Collider{true, game::kTouchLayer, 0.6f, 0.5f, 0.2f};
            qf::SceneObject* back = add("Back", {kCredits.x, kCredits.y - 2.0f, 0}, 2.2f, 0.6f);
            back->collider = qf::Collider{true, game::kTouchLayer, 2.2f, 0.6f, 0.2f};
            back->addComponent<LvlChangerTrigger>();
            game::wireGameScene(s, kScreens);
        });
        engine.loadScene(game::kSceneName);
        frames(1);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            driver.runFrame(dt, {});
    }
    qf::Vec3 view() { return engine.mainCamera()->gameObject().position; }
    ScreenGlide& glide() { return *engine.mainCamera()->gameObject().getComponent<ScreenGlide>(); }
    // A touch on the object of that name that stands nearest the view.
    void tap(const std::string& name) {
        qf::SceneObject* best = nullptr;
        for (qf::SceneObject* o : engine.scene().findAll(name))
            if (!best || dist(*o) < dist(*best)) best = o;
        ASSERT_NE(best, nullptr) << name;
        const qf::Vec3 p = engine.mainCamera()->worldToScreenPoint(best->position);
        const float y = static_cast<float>(engine.screenHeight()) - p.y;
        driver.runFrame(dt, {{0, p.x, y, qf::TouchPhase::Began}});
        driver.runFrame(dt, {{0, p.x, y, qf::TouchPhase::Ended}});
    }
    float dist(const qf::SceneObject& o) {
        const qf::Vec3 v = view();
        return (o.position.x - v.x) * (o.position.x - v.x) +
               (o.position.y - v.y) * (o.position.y - v.y);
    }
    std::vector<std::string> saidAfter(long from) { return engine.accessibility().saidSince(from); }
    std::vector<std::string> offered() {
        std::vector<std::string> out;
        for (const qf::Touchable& t : qf::touchablesInView(engine, false))
            out.push_back(t.object->name);
        return out;
    }
    bool logged(const std::string& line) {
        for (const auto& l : log.lines)
            if (l.text == line) return true;
        return false;
    }
};

bool at(const qf::Vec3& a, const qf::Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

bool near(const qf::Vec3& a, const qf::Vec3& b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && a.z == b.z;
}

TEST(OwnScreen, OpensFromItsButtonAndGoesBackToTheTitle) {
    OwnScreenGame g;
    g.tap("How");
    g.frames(200);
    g.tap("Back"); // the title, by "Back": the change number that "Back" gives again below
    g.frames(200);
    ASSERT_TRUE(near(g.view(), LvlChanger::kTitle)); // the mover may end 1e-5 short
    long said = g.engine.accessibility().saidCount();
    g.tap("CreditsButton");
    // While it glides in, the keys and the mirror are offered the screen that comes.
    ASSERT_TRUE(g.engine.accessibility().arrival().has_value());
    EXPECT_TRUE(at(*g.engine.accessibility().arrival(), kCredits));
    EXPECT_EQ(g.offered(), std::vector<std::string>{"Back"});
    EXPECT_EQ(g.saidAfter(said), std::vector<std::string>{"Credits. Made by us."});
    const qf::SceneObject* heading = g.engine.scene().find("CreditsHeading");
    EXPECT_EQ(g.engine.accessibility().reading(*heading).as, qf::Reading::As::Heading);
    g.frames(400);
    EXPECT_TRUE(at(g.view(), kCredits)) << g.view().x << "," << g.view().y;
    EXPECT_FALSE(g.engine.accessibility().arrival().has_value());
    EXPECT_TRUE(g.glide().idle()) << "a screen come to rest keeps the game awake";

    said = g.engine.accessibility().saidCount();
    g.tap("Back");
    g.frames(200);
    EXPECT_TRUE(near(g.view(), LvlChanger::kTitle));
    EXPECT_EQ(g.glide().shown(), -1);
    EXPECT_EQ(LvlChangerTrigger::changeNo, LvlChangerTrigger::kBack);
    // The title is said again, though the change number was "Back"'s already.
    EXPECT_EQ(g.saidAfter(said), std::vector<std::string>{"quadflip. Play, How to play, Exit."});
}

TEST(OwnScreen, TakesTheViewFromTheMoverMidGlideAndLandsExactlyAtAnyFrameRate) {
    for (float dt : {1.0f / 60.0f, 1.0f / 120.0f, 1.0f / 240.0f}) {
        SCOPED_TRACE(dt);
        OwnScreenGame g;
        g.dt = dt;
        g.tap("Play"); // the mover glides to the level select ...
        g.frames(3);
        ASSERT_TRUE(LvlChanger::LvlChangerEnabler);
        g.tap("CreditsButton"); // ... and stops: the view is this glide's
        EXPECT_FALSE(LvlChanger::LvlChangerEnabler);
        g.frames(static_cast<int>(4.0f / dt));
        EXPECT_TRUE(at(g.view(), kCredits)) << g.view().x << "," << g.view().y;
        EXPECT_TRUE(g.glide().idle());
    }
}

TEST(OwnScreen, LandsAtOnceWithLessMotion) {
    OwnScreenGame g(true);
    g.tap("CreditsButton");
    EXPECT_TRUE(at(g.view(), kCredits));
}

TEST(OwnScreen, StandsWhereItsRowSaysOnAWideScreenAndBackWhenTall) {
    OwnScreenGame g;
    qf::SceneObject* heading = g.engine.scene().find("CreditsHeading");
    const qf::Vec3 tall = heading->position;
    g.engine.setWideScreen(true);
    g.frames(2);
    EXPECT_EQ(heading->position.x, kCredits.x - 1.5f);
    EXPECT_EQ(heading->position.y, kCredits.y + 2.0f);
    EXPECT_EQ(heading->renderer.width, 4.0f);
    EXPECT_EQ(heading->renderer.textSize, 0.5f);
    g.engine.setWideScreen(false);
    g.frames(2);
    EXPECT_TRUE(at(heading->position, tall));
    EXPECT_EQ(heading->renderer.width, 3.2f);
}

} // namespace
