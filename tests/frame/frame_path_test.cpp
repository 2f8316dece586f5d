// The one frame path every back end runs: touches from the window to the engine, a
// shown full-screen ad taking them, and when the picture counts as changed.
#include "host/FramePath.h"
#include "host/SimulatedAds.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <string>
#include <vector>

using namespace qf;

namespace {

DisplayList oneRect(Rgba color, PixelRect box = {10, 10, 50, 50}) {
    DisplayList l;
    l.background = {1, 1, 1, 1};
    DrawCmd c;
    c.box = box;
    c.color = color;
    l.cmds.push_back(c);
    return l;
}

// Keeps what the engine handed the components in the last frame.
struct TouchRecorder : Component {
    std::vector<Touch>* seen = nullptr;
    void update() override { *seen = engine().touches(); }
    bool hasUpdate() const override { return true; }
};

// A full-screen ad that is up until the test takes it down, and keeps the touches
// it was offered.
class ShownAd : public ads::NoAds {
  public:
    bool coversGame() const override { return shown; }
    bool takeTouches(std::vector<Touch>& touches, int w, int h, bool) override {
        offered = touches;
        screen = std::to_string(w) + "x" + std::to_string(h);
        return shown;
    }
    bool shown = true;
    std::vector<Touch> offered;
    std::string screen;
};

// An engine with a camera, a grey box in the middle and a touch recorder.
struct Stage {
    explicit Stage(ads::AdsSdk* ads = nullptr)
        : engine(Services{nullptr, nullptr, nullptr, nullptr, nullptr, ads},
                 RuntimePlatform::Desktop, 400, 800) {
        engine.registerScene("Stage", [this](Scene& s) {
            SceneObject& cam = s.create("Camera");
            cam.addComponent<Camera>().backgroundColor = {1, 1, 1, 1};
            box = &s.create("Box");
            box->renderer.material.color = {0.5f, 0.5f, 0.5f, 1};
            box->addComponent<TouchRecorder>().seen = &seen;
        });
        engine.loadScene("Stage");
    }
    Engine engine;
    FramePath frame{engine};
    SceneObject* box = nullptr;
    std::vector<Touch> seen;
};

std::string describe(const std::vector<Touch>& touches) {
    std::string s;
    for (const Touch& t : touches)
        s += (s.empty() ? "" : " ") + std::to_string(t.fingerId) + "@" +
             std::to_string(static_cast<int>(t.x)) + "," + std::to_string(static_cast<int>(t.y));
    return s;
}

} // namespace

TEST(FramePath, TouchesReachTheEngineWithTheOriginBottomLeft) {
    Stage st;
    st.frame.run(1.0f / 60, {{0, 10, 30, TouchPhase::Began}, {1, 390, 790, TouchPhase::Moved}});
    EXPECT_EQ(describe(st.seen), "0@10,770 1@390,10");
    // The pointers the back end fed in arrive the same way, one frame each.
    st.frame.pointers().press(TouchCoalescer::mouse(), 100, 200);
    st.frame.pointers().release(TouchCoalescer::mouse(), 100, 200);
    st.frame.run(1.0f / 60);
    EXPECT_EQ(describe(st.seen), "0@100,600");
    ASSERT_EQ(st.seen.size(), 1u);
    EXPECT_EQ(st.seen[0].phase, TouchPhase::Began);
    st.frame.run(1.0f / 60);
    ASSERT_EQ(st.seen.size(), 1u);
    EXPECT_EQ(st.seen[0].phase, TouchPhase::Ended);
}

TEST(FramePath, AShownFullScreenAdTakesEveryTouch) {
    ShownAd ad;
    Stage st(&ad);
    st.frame.run(1.0f / 60, {{0, 10, 30, TouchPhase::Began}, {1, 200, 400, TouchPhase::Moved}});
    EXPECT_EQ(describe(st.seen), "") << "the game gets none";
    EXPECT_EQ(describe(ad.offered), "0@10,30 1@200,400") << "the ad sees them as they came";
    EXPECT_EQ(ad.screen, "400x800");
    // Once the ad is gone the game gets its touches again.
    ad.shown = false;
    st.frame.run(1.0f / 60, {{0, 200, 300, TouchPhase::Began}});
    EXPECT_EQ(describe(st.seen), "0@200,500");
}

TEST(FramePath, AnswersChangedOnlyWhenThePictureChanged) {
    Stage st;
    EXPECT_TRUE(st.frame.run(1.0f / 60).changed) << "the first picture";
    EXPECT_FALSE(st.frame.run(1.0f / 60).changed) << "nothing moved";
    st.box->renderer.material.color.r += 0.0015f;
    EXPECT_FALSE(st.frame.run(1.0f / 60).changed) << "less than a level of colour";
    st.box->renderer.material.color.r += 1.0f / 255;
    EXPECT_TRUE(st.frame.run(1.0f / 60).changed) << "a whole level";
    EXPECT_FALSE(st.frame.repaint().changed);

    EXPECT_FALSE(st.frame.setWindowSize(400, 800)) << "the size it has";
    EXPECT_FALSE(st.frame.setWindowSize(0, 0)) << "a minimised window keeps the last size";
    EXPECT_EQ(st.engine.screenWidth(), 400);
    EXPECT_TRUE(st.frame.setWindowSize(500, 900));
    EXPECT_EQ(st.engine.screenWidth(), 500);
    EXPECT_EQ(st.engine.screenHeight(), 900);
    EXPECT_TRUE(st.frame.repaint().changed) << "the box is drawn at the new scale";
}

TEST(FramePath, PictureChangesOnlyForChangesThatShow) {
    const Rgba base{0.5f, 0.5f, 0.5f, 1};
    struct Case {
        const char* name;
        DisplayList other;
        bool same;
    };
    DisplayList text = oneRect(base);
    text.cmds[0].kind = DrawCmd::Kind::Text;
    text.cmds[0].text = "Play";
    DisplayList moreCmds = oneRect(base);
    moreCmds.cmds.push_back(moreCmds.cmds[0]);
    DisplayList background = oneRect(base);
    background.background = {0, 0, 0, 1};
    const Case cases[] = {
        {"identical", oneRect(base), true},
        {"a fade step below one level of colour", oneRect({0.5f + 0.0015f, 0.5f, 0.5f, 1}), true},
        {"a fade step of a whole level", oneRect({0.5f + 1.0f / 255, 0.5f, 0.5f, 1}), false},
        {"alpha counts too", oneRect({0.5f, 0.5f, 0.5f, 0.9f}), false},
        {"moved by a pixel", oneRect(base, {11, 10, 50, 50}), false},
        {"a text instead of a box", text, false},
        {"one more command", moreCmds, false},
        {"another background", background, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(samePicture(oneRect(base), c.other), c.same) << c.name;
}

// The game's screen in a window: the window itself from 3:4 to 9:21, else the largest
// centred frame of the nearest of those two aspects.
TEST(FramePath, PortraitFrameIsTheLargestCentredOneTheLayoutIsMadeFor) {
    struct Case {
        int w, h;
        Viewport want;
    };
    for (Case c : {Case{390, 844, {0, 0, 390, 844}}, Case{450, 800, {0, 0, 450, 800}},
                   Case{768, 1024, {0, 0, 768, 1024}}, Case{900, 2100, {0, 0, 900, 2100}},
                   Case{1366, 768, {395, 0, 576, 768}}, Case{844, 390, {275, 0, 293, 390}},
                   Case{769, 1024, {0, 0, 768, 1024}}, Case{1024, 768, {224, 0, 576, 768}},
                   Case{300, 800, {0, 50, 300, 700}}, Case{1, 1, {0, 0, 1, 1}},
                   Case{5000, 1, {2499, 0, 1, 1}}}) {
        Viewport v = gameViewport(c.w, c.h);
        EXPECT_EQ(v, c.want) << c.w << "x" << c.h << " gives " << v.x << "," << v.y << " "
                             << v.width << "x" << v.height;
    }
}

// With a wide layout of 10:9: a window at least that wide shows it in the largest centred
// frame of that shape, and only such a window tells the engine its screen is wide; a
// narrower one (a portrait, or a square) has the portrait frame. Without a window the
// screen is never wide.
TEST(FramePath, WideFrameOnlyWhereTheWindowIsAtLeastAsWideAsTheWideLayout) {
    struct Case {
        int w, h;
        Viewport want;
        bool wide;
    };
    const float aspect = 10.0f / 9.0f;
    for (Case c :
         {Case{844, 390, {205, 0, 433, 390}, true}, Case{740, 360, {170, 0, 400, 360}, true},
          Case{1280, 600, {306, 0, 667, 600}, true}, Case{1000, 900, {0, 0, 1000, 900}, true},
          Case{999, 900, {162, 0, 675, 900}, false}, Case{390, 844, {0, 0, 390, 844}, false},
          Case{800, 800, {100, 0, 600, 800}, false}}) {
        EXPECT_EQ(gameViewport(c.w, c.h, aspect), c.want) << c.w << "x" << c.h;
        EXPECT_EQ(gameViewport(c.w, c.h, 0), gameViewport(c.w, c.h)) << c.w << "x" << c.h;
        Stage st;
        st.engine.setWideAspect(aspect);
        st.frame.setWindowSize(c.w, c.h);
        EXPECT_EQ(st.engine.wideScreen(), c.wide) << c.w << "x" << c.h;
        EXPECT_EQ(st.engine.screenWidth(), c.want.width) << c.w << "x" << c.h;
    }
    Stage unframed; // the headless runner's: a wide screen of its own, and no window
    unframed.engine.setWideAspect(aspect);
    unframed.engine.setScreenSize(1920, 1080);
    EXPECT_FALSE(unframed.engine.wideScreen());
}

namespace {
// A banner is up at the bottom of the screen.
// The simulated ads SDK with its test banner up.
struct BannerUp {
    BannerUp() {
        banner = sdk.createBanner("unit", ads::AdSize::Banner(), ads::AdPosition::Bottom);
        banner->loadAd(ads::AdRequest{});
        sdk.tick(sdk.options().loadDelay);
    }
    ads::SimulatedAds sdk;
    std::unique_ptr<ads::BannerView> banner;
};
} // namespace

// In a wide window the margins and the banner take what lands on them; the game gets
// the rest in its own screen's pixels, and draws nothing in the margins. Headless,
// with no window, every touch reaches the game as before.
TEST(FramePath, MarginsAndTheBannerTakeTheirTouchesAndTheGameStaysInItsFrame) {
    BannerUp banner;
    ASSERT_TRUE(banner.sdk.bannerShown());
    Stage st(&banner.sdk);
    st.box->renderer.width = 100; // wider than any screen
    ASSERT_TRUE(st.frame.setWindowSize(1000, 800));
    EXPECT_EQ(st.engine.screenWidth(), 600);
    EXPECT_EQ(st.engine.screenHeight(), 800);
    const PixelRect b = ads::bannerRect(600, 800);
    const float bannerX = 200 + b.x + b.w / 2, bannerY = b.y + b.h / 2;
    st.frame.run(1.0f / 60, {{0, 100, 400, TouchPhase::Began},
                             {1, 900, 400, TouchPhase::Began},
                             {2, 300, 100, TouchPhase::Began},
                             {3, bannerX, bannerY, TouchPhase::Began},
                             {4, 199.5f, 400, TouchPhase::Moved}});
    EXPECT_EQ(describe(st.seen), "2@100,700") << "only the touch in the frame, off the banner";
    ASSERT_FALSE(st.frame.picture().cmds.empty());
    for (const DrawCmd& c : st.frame.picture().cmds) {
        EXPECT_GE(c.box.x, 200);
        EXPECT_LE(c.box.x + c.box.w, 800);
    }

    Stage headless(&banner.sdk);
    headless.frame.run(1.0f / 60, {{0, 100, 790, TouchPhase::Began}});
    EXPECT_EQ(describe(headless.seen), "0@100,10") << "no window: the screen is the engine's";
}

// A tile's change of colour shows as a short turn in the picture, from the old colour
// to the new; the object itself has the new colour at once, and a picture at rest
// stays at rest.
TEST(FramePath, AChangedTileTurnsOverInTheUpcomingFramesAndNothingElseMoves) {
    Stage st;
    st.box->renderer.flips = true;
    const Rgba a{0.2f, 0.3f, 0.4f, 1}, b{0.9f, 0.6f, 0.1f, 1};
    st.box->renderer.material.color = a;
    st.frame.run(1.0f / 60);
    const PixelRect full = st.frame.picture().cmds.back().box;
    for (int i = 0; i < 30; ++i)
        EXPECT_FALSE(st.frame.run(1.0f / 60).changed) << "nothing changed, nothing moves";

    st.box->renderer.material.color = b;
    std::vector<float> widths;
    std::vector<bool> showsNew;
    float t = 0;
    while (t < FlipMotion::kDuration + 0.1f) {
        EXPECT_TRUE(colorsEqual(st.box->renderer.material.color, b)) << "the state changed at once";
        st.frame.run(1.0f / 60);
        t += 1.0f / 60;
        const DrawCmd& c = st.frame.picture().cmds.back();
        widths.push_back(c.box.w);
        showsNew.push_back(colorsEqual(c.color, b));
        EXPECT_NEAR(c.box.x + c.box.w / 2, full.x + full.w / 2, 1) << "it turns about its middle";
        EXPECT_EQ(c.box.h, full.h);
    }
    // Narrowing in the old colour, then widening in the new one, then still.
    ASSERT_GE(widths.size(), 8u);
    EXPECT_LT(widths[0], full.w) << "the turn shows in the frame of the change";
    EXPECT_FALSE(showsNew[1]);
    EXPECT_LT(widths[2], widths[1]);
    size_t turned = 0;
    while (turned < showsNew.size() && !showsNew[turned])
        ++turned;
    EXPECT_GE(turned, 2u);
    EXPECT_LE(static_cast<float>(turned) / 60, FlipMotion::kDuration * 0.5f + 1.0f / 60);
    for (size_t i = turned + 1; i < widths.size(); ++i)
        EXPECT_GE(widths[i], widths[i - 1]);
    EXPECT_EQ(widths.back(), full.w);
    EXPECT_TRUE(showsNew.back());
    for (float w : widths)
        EXPECT_GE(w, std::floor(full.w * FlipMotion::kNarrowest))
            << "a sliver: the tile all but gone";
    EXPECT_FALSE(st.frame.run(1.0f / 60).changed) << "at rest again";

    // With less motion asked for, the new colour shows at once, at full width.
    st.engine.setReducedMotion(true);
    st.box->renderer.material.color = a;
    st.frame.run(1.0f / 60);
    EXPECT_TRUE(colorsEqual(st.frame.picture().cmds.back().color, a));
    EXPECT_EQ(st.frame.picture().cmds.back().box.w, full.w);
    EXPECT_FALSE(st.frame.run(1.0f / 60).changed) << "nothing turning";
    st.engine.setReducedMotion(false);

    // A box that does not ask for it changes at once.
    st.box->renderer.flips = false;
    st.box->renderer.material.color = a;
    st.frame.run(1.0f / 60);
    EXPECT_EQ(st.frame.picture().cmds.back().box, full);
}

namespace {

// A full-screen ad that says where its close button is.
class AdWithClose : public ShownAd {
  public:
    bool closeButton(int, int, PixelRect& out) const override {
        out = close;
        return shown;
    }
    PixelRect close{300, 20, 60, 60};
};

// The rects of the focus ring's dark outer frame: four bars around what has the focus.
PixelRect ringAround(const DisplayList& picture) {
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const DrawCmd& c : picture.cmds)
        if (c.kind == DrawCmd::Kind::Rect && c.color.r < 0.1f && c.color.g < 0.1f &&
            c.color.b < 0.1f && c.color.a == 1) {
            l = std::min(l, c.box.x);
            t = std::min(t, c.box.y);
            r = std::max(r, c.box.x + c.box.w);
            b = std::max(b, c.box.y + c.box.h);
        }
    return r < l ? PixelRect{} : PixelRect{l, t, r - l, b - t};
}

bool encloses(PixelRect outer, PixelRect inner) {
    return outer.w > 0 && outer.x < inner.x && outer.y < inner.y &&
           outer.x + outer.w > inner.x + inner.w && outer.y + outer.h > inner.y + inner.h;
}

} // namespace

TEST(FramePath, UnderAFullScreenAdTheRingIsOnItsCloseButtonAndNothingOfTheGame) {
    AdWithClose ad;
    ad.shown = false;
    Stage st(&ad);
    st.box->collider = Collider{};
    st.frame.key(Key::Down, true); // the first key shows the focus
    st.frame.key(Key::Down, false);
    st.frame.run(1.0f / 60);
    std::vector<Touchable> all = touchablesInView(st.engine, false);
    ASSERT_EQ(all.size(), 1u);
    const PixelRect box = all[0].box;
    EXPECT_TRUE(encloses(ringAround(st.frame.picture()), box)) << "the ring on the box";

    ad.shown = true;
    st.frame.run(1.0f / 60);
    const PixelRect ring = ringAround(st.frame.picture());
    EXPECT_TRUE(encloses(ring, ad.close)) << "the ring on the ad's close button";
    EXPECT_FALSE(ring.x <= box.x && ring.x + ring.w >= box.x + box.w && ring.y <= box.y &&
                 ring.y + ring.h >= box.y + box.h)
        << "nothing of the ring around the game's box";

    // Closed: the focus is the game's again, where it was.
    ad.shown = false;
    st.frame.run(1.0f / 60);
    EXPECT_TRUE(encloses(ringAround(st.frame.picture()), box));
    EXPECT_EQ(st.frame.focus().focused(), "Box");
}
