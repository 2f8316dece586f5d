// Where the game lays its screens out, nothing a finger can touch lies under anything
// else: on every screen, for every shape of window the game is played in (tall and wide,
// down to the smallest window the desktop allows), no touchable object overlaps another
// one, a text that is not its own, or the test banner at the bottom. A button added over
// another, under the banner or across a label fails here, whatever the screenshots say.
#include "../support/OwnScreenWalk.h"
#include "Harness.h"

#include "Game/Layout/WideLayout.h"
#include "Game/Rules/Levels.h"

#include "host/FramePath.h"
#include "host/Painter.h"
#include "host/SimulatedAds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Box {
    const qf::SceneObject* object;
    std::string name;
    qf::PixelRect r;
};

// How far two boxes reach into each other (pixels; 0 or less where they do not).
float overlap(const qf::PixelRect& a, const qf::PixelRect& b) {
    const float x = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float y = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return std::min(x, y);
}

bool inside(const qf::PixelRect& r, const qf::Engine& e) {
    return r.x + r.w > 0 && r.y + r.h > 0 && r.x < static_cast<float>(e.screenWidth()) &&
           r.y < static_cast<float>(e.screenHeight());
}

// The collider boxes of the objects a touch can reach on the screen in view.
std::vector<Box> touchables(const qf::Engine& engine) {
    std::vector<Box> out;
    const qf::Camera* cam = engine.mainCamera();
    const float ppu = 1.0f / cam->unitsPerPixel(), sh = static_cast<float>(engine.screenHeight());
    for (const auto& o : engine.scene().objects()) {
        if (!o->active || !o->collider || !o->collider->enabled) continue;
        const qf::Vec3 p = cam->worldToScreenPoint(o->position);
        const float w = o->collider->width * ppu, h = o->collider->height * ppu;
        const qf::PixelRect r{p.x - w / 2, sh - p.y - h / 2, w, h};
        if (inside(r, engine)) out.push_back({o.get(), o->name, r});
    }
    return out;
}

// What overlaps on the screen in view, one line each ("" when nothing does).
std::string overlaps(const qf::Engine& engine) {
    // Boxes that touch along an edge, or reach less than this into each other, do not count.
    constexpr float kSlack = 0.5f;
    const std::vector<Box> touch = touchables(engine);
    const qf::PixelRect banner = qf::ads::bannerRect(engine.screenWidth(), engine.screenHeight());
    const qf::DisplayList shown = qf::paint(engine);
    std::string found;
    for (size_t i = 0; i < touch.size(); ++i) {
        const Box& a = touch[i];
        for (size_t j = i + 1; j < touch.size(); ++j)
            if (overlap(a.r, touch[j].r) > kSlack)
                found += "  " + a.name + " overlaps " + touch[j].name + "\n";
        if (overlap(a.r, banner) > kSlack) found += "  " + a.name + " lies under the banner\n";
        for (const qf::DrawCmd& c : shown.cmds) {
            if (c.kind != qf::DrawCmd::Kind::Text || c.text.empty() || c.source == a.object)
                continue;
            // The text's own line, not the box it is centred in: about 0.6 of its height a
            // character.
            const auto chars = static_cast<float>(std::count_if(
                c.text.begin(), c.text.end(), [](char ch) { return (ch & 0xC0) != 0x80; }));
            const float w = std::min(c.box.w, c.textSize * 0.6f * chars);
            const qf::PixelRect line{c.box.x + (c.box.w - w) / 2,
                                     c.box.y + (c.box.h - c.textSize) / 2, w, c.textSize};
            // A text centred on the button is its own (its label, a mark, a lock sign);
            // one that reaches in from outside lies across it.
            const float cx = line.x + line.w / 2, cy = line.y + line.h / 2;
            if (a.r.contains(cx, cy)) continue;
            if (overlap(a.r, line) > kSlack)
                found += "  " + a.name + " overlaps the text '" + c.text + "' of " +
                         (c.source ? c.source->name : std::string("the ads")) + "\n";
        }
    }
    return found;
}

// The game's screen in a window of that size, as the frame path lays it (wide windows
// get the frame the game takes in them).
struct Shape {
    const char* what;
    int w, h;
    bool wide = false;
};

} // namespace

TEST(Layout, NoTouchableObjectOverlapsAnotherObjectOrTheBanner) {
    qf::FrameSize least;
    {
        GameHarness first(0, 450, 800);
        least = qf::legibleFrame(first.engine);
    }
    ASSERT_GT(least.height, 0);
    const Shape shapes[] = {
        {"the smallest window", least.width, least.height},
        {"a phone held upright", 390, 844},
        {"a short phone", 360, 640},
        {"a tall phone", 1080, 2340},
        {"a phone held sideways", 844, 390},
        {"a wide window", 1920, 1080},
        // The same two in the frame and layout of a wide screen (WideLayout), as a window
        // or a page shows them.
        {"a phone held sideways, laid out wide", 844, 390, true},
        {"a wide window, laid out wide", 1920, 1080, true},
    };
    for (const Shape& s : shapes) {
        const qf::Viewport frame =
            s.wide ? qf::gameViewport(s.w, s.h, WideLayout::kAspect) : qf::gameViewport(s.w, s.h);
        GameHarness g(kLevelCount, frame.width, frame.height);
        g.engine.setWideScreen(s.wide); // headless, a screen is wide only when told
        std::string all;
        auto look = [&](const char* screen) {
            const std::string found = overlaps(g.engine);
            if (!found.empty()) all += std::string("on the ") + screen + ":\n" + found;
        };
        g.frames(600);
        look("title");
        ASSERT_TRUE(g.tap("How"));
        g.frames(150);
        look("how to play");
        ASSERT_TRUE(g.tap("Back"));
        g.frames(150);
        ASSERT_TRUE(g.tap("Play"));
        g.frames(150);
        look("level select");
        ASSERT_TRUE(g.tap("Level1"));
        g.frames(150);
        look("board");
        ASSERT_TRUE(g.tap("quad9"));
        g.frames(240);
        look("level select with the result card");
        ASSERT_TRUE(g.tap("LevelR"));
        g.frames(150);
        look("random board");
        // The game's own screens, each from the title.
        if (!game::ownScreens().empty()) {
            ASSERT_TRUE(g.tap("LevelMenu"));
            g.frames(150);
            ASSERT_TRUE(g.tap("Back"));
            g.frames(150);
            walkOwnScreens(
                g, g.engine.scene(),
                [&](const OwnScreen& screen) {
                    const std::string found = overlaps(g.engine);
                    if (!found.empty())
                        all += std::string("on the ") + screen.name + " screen:\n" + found;
                },
                [&](const std::string& name) { all += "no " + name + " to touch\n"; });
        }
        EXPECT_EQ(all, "") << "in " << s.what << " (" << s.w << "x" << s.h << ", the game's screen "
                           << frame.width << "x" << frame.height << ")";
    }
}
