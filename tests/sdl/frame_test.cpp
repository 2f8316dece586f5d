// The window at phone, tablet and desktop sizes, and after a turn from portrait to
// landscape: the game in its frame (portrait, or the wide layout's in a window at least
// that wide), only the current screen in sight, plain margins, every button clear of the
// banner, and clicks in a margin or on the banner reaching nothing.
#include "GameProcess.h"
#include "PngRead.h"

#include "Game/Layout/WideLayout.h"
#include "host/FramePath.h"
#include "host/Painter.h"
#include "host/SimulatedAds.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

// A box as the game prints it, kept in floats so that an edge a fraction of a pixel past the frame
// or the banner still fails. The zeros matter: a box that was not read keeps a width of 0, which
// the test rejects.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// The space after the name ends it, so that asking for Level1 cannot pick up the line of Level13.
Rect boxOf(const GameRun& run, const std::string& name) {
    std::istringstream in(run.answer("screenbox " + name + " "));
    // The answer repeats the command and the name before its four numbers; these two strings only
    // step over them.
    std::string word, n;
    Rect r;
    in >> word >> n >> r.x >> r.y >> r.w >> r.h;
    return r;
}

// Every pixel of the picture outside `frame` shows `bg`.
int marginPixelsOff(const Picture& pic, const qf::Viewport& frame, Picture::Pixel bg) {
    int off = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            // Tested at the pixel's centre, so a pixel beside the frame's edge falls clearly on
            // one side: column 0 is asked about as 0.5.
            if (frame.contains(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                continue;
            Picture::Pixel p = pic.at(x, y);
            // An exact match with no tolerance, so even a faint shade of a neighbouring screen
            // counts.
            if (p.r != bg.r || p.g != bg.g || p.b != bg.b) ++off;
        }
    return off;
}

// The screens in the order the script walks through them, each with the names whose boxes are
// checked there. The first string also names the screenshot file, and the position must match the
// entry of `go` that leads to the screen.
const char* const kScreens[][2] = {
    {"title", "Play How Exit ModeSwitchDark Privacy"},
    {"levels", "Level1 Level13 LevelR Back"},
    {"board", "LevelMenu Restart quad0 quad15 Undo Hint"},
};

} // namespace

TEST(PortraitFrame, EverySizeShowsOneScreenInItsFrameWithButtonsClearOfTheBanner) {
    std::string why;
    if (testDisplay(why).empty()) FAIL() << why;
    struct Size {
        int w, h;
        bool turn; // starts as h x w, then turned
    };
    const Size sizes[] = {{1366, 768, false}, {844, 390, false},  {390, 844, false},
                          {360, 640, false},  {768, 1024, false}, {844, 390, true}};
    std::vector<std::unique_ptr<ScratchDir>> dirs;
    std::vector<int> pids;
    for (const Size& s : sizes) {
        dirs.push_back(std::make_unique<ScratchDir>());
        const ScratchDir& d = *dirs.back();
        qf::Viewport f = qf::gameViewport(s.w, s.h, WideLayout::kAspect);
        qf::PixelRect banner = qf::ads::bannerRect(f.width, f.height);
        // A click in the left margin (where the how-to screen would be) and one on the
        // banner: neither may change anything.
        std::string margin = std::to_string(f.x / 2) + " " + std::to_string(s.h / 2);
        std::string onBanner =
            std::to_string(static_cast<int>(static_cast<float>(f.x) + banner.x + banner.w / 2)) +
            " " + std::to_string(static_cast<int>(banner.y + banner.h / 2));
        std::string script =
            s.turn ? "screen " + std::to_string(s.h) + " " + std::to_string(s.w) +
                         "\nframes 60\nwindow resize " + std::to_string(s.w) + " " +
                         std::to_string(s.h) + "\n"
                   : "screen " + std::to_string(s.w) + " " + std::to_string(s.h) + "\n";
        script += "frames 90\nprint state\n";
        if (f.x > 0)
            script +=
                "touch began " + margin + "\nframes 1\ntouch ended " + margin + "\nframes 30\n";
        script += "touch began " + onBanner + "\nframes 1\ntouch ended " + onBanner +
                  "\nframes 30\nprint state\nprint prefs mode\nprint opened\n";
        const char* go[] = {"", "tap Play\nframes 150\n", "tap Level1\nframes 150\n"};
        for (int i = 0; i < 3; ++i) {
            script += go[i] + std::string("print screenshot ") +
                      d.file(std::string(kScreens[i][0]) + ".png") + "\n";
            std::istringstream names(kScreens[i][1]);
            for (std::string n; names >> n;)
                script += "print screenbox " + n + "\n";
        }
        pids.push_back(startGame(d, script, {}));
    }
    for (size_t k = 0; k < std::size(sizes); ++k) {
        const Size& s = sizes[k];
        const std::string size =
            std::to_string(s.w) + "x" + std::to_string(s.h) + (s.turn ? " turned" : "");
        SCOPED_TRACE(size);
        GameRun run = finishGame(*dirs[k], pids[k], 120);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const qf::Viewport f = qf::gameViewport(s.w, s.h, WideLayout::kAspect);
        const qf::PixelRect banner = qf::ads::bannerRect(f.width, f.height);
        auto answers = run.answers();
        // The clicks changed nothing: the same state, the mode untouched, no page opened.
        std::vector<std::string> states;
        for (const auto& a : answers)
            if (a.rfind("state ", 0) == 0) states.push_back(a);
        ASSERT_GE(states.size(), 2u);
        EXPECT_EQ(states[0], states[1]) << "a click in a margin or on the banner did something";
        EXPECT_EQ(run.answer("prefs mode"), "prefs mode 0");
        EXPECT_EQ(run.answer("opened"), "opened none");
        for (const auto& screen : kScreens) {
            Picture pic;
            ASSERT_EQ(readPng(dirs[k]->file(std::string(screen[0]) + ".png"), pic), "");
            ASSERT_EQ(pic.width, s.w);
            ASSERT_EQ(pic.height, s.h);
            EXPECT_EQ(marginPixelsOff(pic, f, {255, 255, 255}), 0)
                << screen[0] << ": the margins show more than the background";
            std::istringstream names(screen[1]);
            for (std::string n; names >> n;) {
                Rect r = boxOf(run, n);
                EXPECT_GT(r.w, 0) << n;
                EXPECT_GE(r.x, static_cast<float>(f.x)) << n << " on " << screen[0];
                EXPECT_LE(r.x + r.w, static_cast<float>(f.x + f.width)) << n << " on " << screen[0];
                EXPECT_GE(r.y, static_cast<float>(f.y)) << n << " on " << screen[0];
                EXPECT_LE(r.y + r.h, static_cast<float>(f.y) + banner.y)
                    << n << " on " << screen[0] << " reaches under the banner";
            }
        }
    }
}
