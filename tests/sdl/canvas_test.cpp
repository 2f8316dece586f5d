// The window's decisions that need no window: what counts as a change on screen,
// the default size, the rounded rectangles' shape.
#include "host/sdl/Canvas.h"
#include "host/sdl/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qf;
using namespace qf::sdl;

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

} // namespace

TEST(Window, RedrawsOnlyForChangesThatShow) {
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
        EXPECT_EQ(sameOnScreen(oneRect(base), c.other), c.same) << c.name;
}

TEST(Window, DefaultSizeIsPortraitAndFitsTheScreen) {
    struct Case {
        SDL_Rect usable;
        bool known;
        int w, h;
    };
    const Case cases[] = {
        {{0, 0, 1920, 1050}, true, 450, 800}, // room enough
        {{0, 0, 0, 0}, false, 450, 800},      // nothing known about the display
        {{0, 0, 1366, 728}, true, 368, 655},  // a small laptop: 90% of the height, 9:16
        {{0, 0, 300, 2000}, true, 270, 480},  // a narrow screen: 90% of the width
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        defaultWindowSize(c.known ? &c.usable : nullptr, w, h);
        EXPECT_EQ(w, c.w) << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(h, c.h) << c.usable.w << "x" << c.usable.h;
    }
}

TEST(Canvas, RoundedRectStaysInItsBoxWithASoftEdge) {
    const struct {
        PixelRect box;
        float radius;
    } cases[] = {{{10, 20, 100, 60}, 12}, {{0, 0, 40, 40}, 20}, {{5, 5, 30, 10}, 50}};
    for (auto& c : cases) {
        Mesh m = roundedRectMesh(c.box, c.radius, {10, 20, 30, 255});
        ASSERT_FALSE(m.vertices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        int opaque = 0, clear = 0;
        for (const SDL_Vertex& v : m.vertices) {
            EXPECT_GE(v.position.x, c.box.x - 0.5f - 1e-3f);
            EXPECT_LE(v.position.x, c.box.x + c.box.w + 0.5f + 1e-3f);
            EXPECT_GE(v.position.y, c.box.y - 0.5f - 1e-3f);
            EXPECT_LE(v.position.y, c.box.y + c.box.h + 0.5f + 1e-3f);
            (v.color.a == 255 ? opaque : clear)++;
        }
        EXPECT_EQ(opaque, clear + 1) << "each outline point has an inner and an outer vertex";
        for (int i : m.indices)
            EXPECT_LT(static_cast<size_t>(i), m.vertices.size());
        // The straight edges reach the box's sides: the outline touches all four.
        float minX = 1e9f, maxX = -1e9f;
        for (const SDL_Vertex& v : m.vertices)
            if (v.color.a == 255) {
                minX = std::min(minX, v.position.x);
                maxX = std::max(maxX, v.position.x);
            }
        EXPECT_NEAR(minX, c.box.x + 0.5f, 0.01f);
        EXPECT_NEAR(maxX, c.box.x + c.box.w - 0.5f, 0.01f);
    }
}

TEST(Canvas, FindsTheGameFont) {
    std::string regular = findFontFile("DejaVu Sans", false);
    std::string bold = findFontFile("DejaVu Sans", true);
    ASSERT_NE(regular, "") << "fontconfig found no font (fonts-dejavu-core)";
    EXPECT_NE(regular.find("DejaVuSans"), std::string::npos) << regular;
    EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
}
