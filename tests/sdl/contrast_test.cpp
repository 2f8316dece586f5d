// Contrast as a player sees it: every screen of tests/support/contrast_screens.txt in
// the real window, in light and in dark mode, measured on the screenshots with the
// WCAG 2.1 formula. Buttons and tiles stand out from the background at 3:1, text reads
// at 4.5:1 (large text 3:1), the two tile colours differ in lightness, and the open
// level buttons stand apart from the locked ones. The lowest ratios are printed.
#include "GameProcess.h"
#include "PngRead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>

namespace {

using Pixel = Picture::Pixel;

double linear(int v) {
    double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(Pixel p) {
    return 0.2126 * linear(p.r) + 0.7152 * linear(p.g) + 0.0722 * linear(p.b);
}
double contrast(Pixel a, Pixel b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

// The most frequent colour among the pixels `at` gives.
template <typename Points> Pixel commonest(const Picture& pic, Points points) {
    std::map<int, int> count;
    points([&](int x, int y) {
        if (x < 0 || y < 0 || x >= pic.width || y >= pic.height) return;
        Pixel p = pic.at(x, y);
        ++count[(p.r << 16) | (p.g << 8) | p.b];
    });
    int best = 0, n = -1;
    for (auto [key, c] : count)
        if (c > n) best = key, n = c;
    return {best >> 16, (best >> 8) & 255, best & 255};
}

// A band `d` pixels from the box's edge (outside for d < 0), along the middle half of
// each side, away from rounded corners.
Pixel band(const Picture& pic, Box b, int d) {
    return commonest(pic, [&](auto visit) {
        for (int x = b.x + b.w / 4; x < b.x + b.w * 3 / 4; ++x) {
            visit(x, b.y + d);
            visit(x, b.y + b.h - 1 - d);
        }
        for (int y = b.y + b.h / 4; y < b.y + b.h * 3 / 4; ++y) {
            visit(b.x + d, y);
            visit(b.x + b.w - 1 - d, y);
        }
    });
}

struct Measure {
    Pixel outside, edge, face;
    double text = 1; // the strongest pixel inside against the face
};

Measure measure(const Picture& pic, Box b) {
    Measure m;
    m.outside = band(pic, b, -4);
    m.edge = band(pic, b, 1);
    Box in{b.x + b.w * 15 / 100, b.y + b.h * 15 / 100, b.w * 70 / 100, b.h * 70 / 100};
    m.face = commonest(pic, [&](auto visit) {
        for (int y = in.y; y < in.y + in.h; ++y)
            for (int x = in.x; x < in.x + in.w; ++x)
                visit(x, y);
    });
    for (int y = in.y; y < in.y + in.h; ++y)
        for (int x = in.x; x < in.x + in.w; ++x)
            m.text = std::max(m.text, contrast(pic.at(x, y), m.face));
    return m;
}

struct Item {
    std::string mode; // "", "light" or "dark"
    std::string kind, name;
};
struct Screen {
    std::string name, script;
    std::vector<Item> items;
};

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::vector<Screen> screens() {
    std::ifstream in(QF_SOURCE_DIR "/tests/support/contrast_screens.txt");
    std::vector<Screen> out;
    for (std::string line; std::getline(in, line);) {
        if (trim(line).empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string name, script, items;
        std::getline(fields, name, '|');
        std::getline(fields, script, '|');
        std::getline(fields, items);
        Screen s{trim(name), "", {}};
        std::stringstream commands(script);
        for (std::string c; std::getline(commands, c, ';');)
            s.script += trim(c) + "\n";
        std::stringstream words(items);
        for (std::string w; words >> w;) {
            Item it;
            if (size_t gt = w.find('>'); gt != std::string::npos) {
                it.mode = w.substr(0, gt);
                w = w.substr(gt + 1);
            }
            size_t colon = w.find(':');
            it.kind = w.substr(0, colon);
            it.name = w.substr(colon + 1);
            s.items.push_back(it);
        }
        out.push_back(s);
    }
    return out;
}

Box boxOf(const GameRun& run, const std::string& name) {
    std::istringstream in(run.answer("screenbox " + name + " "));
    std::string word, n;
    float x = 0, y = 0, w = 0, h = 0;
    in >> word >> n >> x >> y >> w >> h;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
            static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h))};
}

struct Lowest {
    double value = 1e9;
    std::string where;
    void see(double v, const std::string& w) {
        if (v < value) value = v, where = w;
    }
};

} // namespace

TEST(Contrast, EveryScreenInBothModesMeetsWcagAA) {
    std::string why;
    if (testDisplay(why).empty()) FAIL() << why;
    const auto all = screens();
    ASSERT_EQ(all.size(), 5u) << "tests/support/contrast_screens.txt";
    for (const std::string mode : {"light", "dark"}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        Lowest text, large, parts;
        std::map<std::string, Measure> seen;
        std::string script = "screen 450 800\nprefs Save 3\n";
        if (mode == "dark") script += "prefs mode 1\n";
        script += "frames 60\n"; // the window is up before the first touch
        // Each screen from a fresh start, so that its script means what it says; all
        // of them at once.
        std::vector<int> pids;
        std::vector<std::unique_ptr<ScratchDir>> dirs;
        for (const Screen& s : all) {
            std::string one =
                script + s.script + "print screenshot " + dir.file(s.name + ".png") + "\n";
            for (const Item& it : s.items)
                one += "print screenbox " + it.name + "\n";
            dirs.push_back(std::make_unique<ScratchDir>());
            pids.push_back(startGame(*dirs.back(), one, {}));
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const Screen& s = all[i];
            GameRun run = finishGame(*dirs[i], pids[i], 120);
            ASSERT_EQ(run.exitCode, 0) << s.name << "\n" << run.out << run.err;
            Picture pic;
            ASSERT_EQ(readPng(dir.file(s.name + ".png"), pic), "");
            for (const Item& it : s.items) {
                if (!it.mode.empty() && it.mode != mode) continue;
                Box b = boxOf(run, it.name);
                ASSERT_GT(b.w, 8) << it.name << " on " << s.name;
                Measure m = measure(pic, b);
                seen[it.name] = m;
                std::string where = it.name + " on " + s.name;
                if (it.kind == "box" || it.kind == "boxL" || it.kind == "tile") {
                    double c = contrast(m.edge, m.outside);
                    parts.see(c, where);
                    EXPECT_GE(c, 3.0) << where << ": the edge against the background";
                }
                if (it.kind == "box" || it.kind == "text") {
                    text.see(m.text, where);
                    EXPECT_GE(m.text, 4.5) << where << ": its text";
                }
                if (it.kind == "boxL" || it.kind == "textL") {
                    large.see(m.text, where);
                    EXPECT_GE(m.text, 3.0) << where << ": its large text";
                }
            }
        }
        // The two tile colours differ in lightness, not only in hue, and an open level
        // stands apart from a locked one.
        double tiles = contrast(seen["quad0"].face, seen["quad5"].face);
        EXPECT_GE(tiles, 1.5) << "the two tile colours";
        double open = contrast(seen["Level1"].face, seen["Level5"].face);
        EXPECT_GE(open, 3.0) << "an open level button against a locked one";
        std::cout << "contrast, " << mode << " mode: text " << text.value << " (" << text.where
                  << "), large text " << large.value << " (" << large.where
                  << "), buttons and tiles " << parts.value << " (" << parts.where
                  << "), tile colours " << tiles << ", open/locked level " << open << "\n";
    }
}
