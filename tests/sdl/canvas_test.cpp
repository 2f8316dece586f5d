// The window's decisions that need no window: the default size, the rounded
// rectangles' shape.
#include "host/sdl/Canvas.h"
#include "host/sdl/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace qf;
using namespace qf::sdl;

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

// Flat parts and corner squares tile the box exactly once, the corner squares sit in
// the box's corners, and each takes its own quarter of the disc.
TEST(Canvas, RoundedRectTilesItsBoxOnce) {
    const struct {
        PixelRect box;
        float radius;
        int used; // the radius the corners get
    } cases[] = {{{10, 20, 100, 60}, 12, 12},
                 {{0, 0, 40, 40}, 20, 20},
                 {{5, 5, 30, 11}, 50, 5}, // no more than half the short side
                 {{3, 4, 20, 20}, 0, 0},
                 {{3, 4, 20, 20}, 0.6f, 0}};
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.box.w) + "x" + std::to_string(c.box.h) + " r" +
                     std::to_string(c.radius));
        RoundedRect shape = roundedRect(c.box, c.radius);
        ASSERT_EQ(shape.radius, c.used);
        std::vector<SDL_FRect> parts = shape.fills;
        if (shape.radius > 0) parts.insert(parts.end(), shape.corners, shape.corners + 4);
        for (float py = c.box.y - 0.5f; py < c.box.y + c.box.h + 1; py += 1)
            for (float px = c.box.x - 0.5f; px < c.box.x + c.box.w + 1; px += 1) {
                int covering = 0;
                for (const SDL_FRect& f : parts)
                    if (px > f.x && px < f.x + f.w && py > f.y && py < f.y + f.h) ++covering;
                bool inBox = c.box.contains(px, py);
                EXPECT_EQ(covering, inBox ? 1 : 0) << "pixel centre " << px << "," << py;
            }
        if (shape.radius == 0) continue;
        const float r = static_cast<float>(shape.radius);
        // Top-left, top-right, bottom-left, bottom-right, each its quarter of the disc.
        const float cornerX[4] = {c.box.x, c.box.x + c.box.w - r, c.box.x, c.box.x + c.box.w - r};
        const float cornerY[4] = {c.box.y, c.box.y, c.box.y + c.box.h - r, c.box.y + c.box.h - r};
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(shape.corners[k].x, cornerX[k]);
            EXPECT_FLOAT_EQ(shape.corners[k].y, cornerY[k]);
            EXPECT_EQ(shape.quarters[k].x, (k % 2) * shape.radius);
            EXPECT_EQ(shape.quarters[k].y, (k / 2) * shape.radius);
            EXPECT_EQ(shape.quarters[k].w, shape.radius);
        }
    }
}

// The disc is round and smooth: its coverage adds up to its area, is full at the
// middle and empty at the square's corners, and shades only along the rim.
TEST(Canvas, DiscCoverageIsARoundDisc) {
    for (int r : {1, 4, 12, 30}) {
        float sum = 0;
        int partial = 0;
        for (int y = 0; y < 2 * r; ++y)
            for (int x = 0; x < 2 * r; ++x) {
                float c = discCoverage(r, x, y);
                sum += c;
                if (c > 0 && c < 1) ++partial;
                float dx = static_cast<float>(x) + 0.5f - static_cast<float>(r);
                float dy = static_cast<float>(y) + 0.5f - static_cast<float>(r);
                float d = std::sqrt(dx * dx + dy * dy);
                if (d < static_cast<float>(r) - 1) {
                    EXPECT_EQ(c, 1.0f) << r << ": " << x << "," << y;
                }
                if (d > static_cast<float>(r) + 1) {
                    EXPECT_EQ(c, 0.0f) << r << ": " << x << "," << y;
                }
            }
        float area = 3.14159265f * static_cast<float>(r * r);
        EXPECT_NEAR(sum, area, area * 0.03f + 1) << r;
        EXPECT_LE(partial, 8 * r + 8) << r << ": only the rim is shaded";
    }
}

TEST(Canvas, FindsTheGameFont) {
    FontLookup fonts(gameFontFamily());
    std::string regular = fonts.regular(), bold = fonts.bold();
    ASSERT_NE(regular, "") << "no DejaVu Sans (package fonts-dejavu-core): " << fonts.problem();
    EXPECT_NE(regular.find("DejaVuSans"), std::string::npos) << regular;
    EXPECT_EQ(regular.find("Bold"), std::string::npos) << regular;
    EXPECT_NE(bold.find("Bold"), std::string::npos) << bold;
    EXPECT_EQ(fonts.problem(), "");
}

// The usual places first, without loading fontconfig at all; fontconfig only for a face
// found in none of them, given up when it does not answer in time. $XDG_DATA_DIRS names
// the usual places' roots, $FONTCONFIG_FILE fontconfig's configuration: a pipe that no
// one writes to keeps fontconfig waiting for as long as it is asked.
TEST(Canvas, FontLookupIsBounded) {
    const std::string real = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(real)) GTEST_SKIP() << real;
    char tmpl[] = "/tmp/qf-fonts-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl, stuck = dir + "/stuck.conf", bare = dir + "/bare.conf";
    ASSERT_EQ(mkfifo(stuck.c_str(), 0600), 0);
    std::filesystem::create_directory(dir + "/data");
    std::filesystem::create_directory(dir + "/none");
    std::ofstream(bare) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir
                        << "/none</dir><cachedir>" << dir << "/cache</cachedir></fontconfig>\n";
    const struct {
        const char* name;
        bool usualPlaces;   // false: $XDG_DATA_DIRS names an empty folder
        const char* config; // $FONTCONFIG_FILE; null: the system's
        bool found;         // the regular face
        const char* says;   // in problem()
    } cases[] = {
        {"in the usual place", true, stuck.c_str(), true, ""},
        {"fontconfig answers", false, nullptr, true, ""},
        {"fontconfig knows none", false, bare.c_str(), false,
         "for the regular DejaVu Sans, fontconfig knows no font"},
        // Last: the thread that asked stays waiting until the pipe is opened below.
        {"fontconfig hangs", false, stuck.c_str(), false,
         "for the regular DejaVu Sans, fontconfig did not answer within 300 ms and was given up"},
    };
    for (auto& c : cases) {
        if (c.config)
            ::setenv("FONTCONFIG_FILE", c.config, 1);
        else
            ::unsetenv("FONTCONFIG_FILE");
        if (c.usualPlaces)
            ::unsetenv("XDG_DATA_DIRS");
        else
            ::setenv("XDG_DATA_DIRS", (dir + "/data").c_str(), 1);
        std::string regular, problem;
        {
            FontLookup fonts(gameFontFamily(), std::chrono::milliseconds(300));
            regular = fonts.regular();
            fonts.bold();
            problem = fonts.problem();
        }
        ::unsetenv("XDG_DATA_DIRS");
        EXPECT_EQ(!regular.empty(), c.found) << c.name << ": " << regular;
        if (c.found) {
            EXPECT_NE(regular.find("DejaVuSans.ttf"), std::string::npos)
                << c.name << ": " << regular;
        }
        if (*c.says) {
            EXPECT_NE(problem.find(c.says), std::string::npos) << c.name << ": " << problem;
        } else {
            EXPECT_EQ(problem, "") << c.name;
        }
    }
    // Lets the waiting thread go: it reads an empty configuration and ends, before the
    // program does (one still at work in fontconfig as the program ends is what the leak
    // checker takes for a leak).
    ::close(::open(stuck.c_str(), O_WRONLY));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FontLookup::stillAsking() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(FontLookup::stillAsking(), 0) << "the given-up lookup never ended";
    ::unsetenv("FONTCONFIG_FILE");
    std::filesystem::remove_all(dir);
}
