// The game in a real window on an X server, played by scripts whose touches travel
// SDL's event queue: what the screenshots show, and that the window survives what a
// desktop does to it.
#include "GameProcess.h"
#include "HostileFont.h"
#include "PngRead.h"

#include "Scenes/GameScene.h"
#include "host/sdl/Canvas.h"
#include "host/sdl/FontLookup.h"
#include "host/sdl/Png.h"
#include "host/sdl/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

namespace {

struct Point {
    float x = -1, y = -1;
};

Picture::Pixel pixelOf(const qf::Rgba& c) {
    auto level = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {level(c.r), level(c.g), level(c.b)};
}

const Picture::Pixel kDefault = pixelOf(game::kDefaultColor);
const Picture::Pixel kSelected = pixelOf(game::kSelectedColor);

bool near(const Picture::Pixel& a, const Picture::Pixel& b) {
    return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

std::string show(const Picture::Pixel& p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

// "screenpoint NAME X Y" answers by name.
Point screenpoint(const GameRun& run, const std::string& name) {
    std::istringstream in(run.answer("screenpoint " + name + " "));
    std::string word, n;
    Point p;
    in >> word >> n >> p.x >> p.y;
    return p;
}

std::string tilePrints() {
    std::string s;
    for (int i = 0; i < 16; ++i)
        s += "print screenpoint quad" + std::to_string(i) + "\n";
    return s;
}

void requireDisplay() {
    std::string why;
    if (testDisplay(why).empty()) FAIL() << why;
}

// Checks the 16 tiles against "SSSS dddS dddS dddS": the centre and four points a
// quarter of a tile from it, so a tile drawn too small or out of place is seen.
void expectBoard(const Picture& pic, const GameRun& run, const std::string& rows,
                 float tilePixels) {
    std::string letters;
    for (char c : rows)
        if (c != ' ') letters += c;
    ASSERT_EQ(letters.size(), 16u);
    float q = tilePixels * 0.3f;
    for (int i = 0; i < 16; ++i) {
        Point c = screenpoint(run, "quad" + std::to_string(i));
        ASSERT_GE(c.x, 0) << "no screenpoint for quad" << i;
        const Picture::Pixel& want = letters[static_cast<size_t>(i)] == 'S' ? kSelected : kDefault;
        const float offsets[5][2] = {{0, 0}, {-q, 0}, {q, 0}, {0, -q}, {0, q}};
        for (auto& o : offsets) {
            int x = static_cast<int>(c.x + o[0]), y = static_cast<int>(c.y + o[1]);
            ASSERT_TRUE(x >= 0 && y >= 0 && x < pic.width && y < pic.height)
                << "quad" << i << " is off the screen at " << x << "," << y;
            Picture::Pixel got = pic.at(x, y);
            EXPECT_TRUE(near(got, want)) << "quad" << i << " at " << x << "," << y << " shows "
                                         << show(got) << ", not " << show(want);
        }
    }
}

Picture load(const std::string& path) {
    Picture p;
    std::string e = readPng(path, p);
    EXPECT_EQ(e, "");
    return p;
}

// The scene's tile is 0.7 world units; the view is 7.2 units high (camera size 3.6).
float tilePixels(int screenHeight) {
    return 0.7f * static_cast<float>(screenHeight) / 7.2f;
}

const char* kToLevel1 = "tap Play\nframes 150\ntap Level1\nframes 150\n";

struct Size {
    int w, h;
};

class PlayThroughTheWindow : public testing::TestWithParam<Size> {};

} // namespace

// Title, Play, Level 1, the winning move and the return to the level select, with
// the pixels at the tile centres read back from the window's screenshots.
TEST_P(PlayThroughTheWindow, TilesShowTheRightColoursBeforeAndAfterTheMove) {
    requireDisplay();
    Size s = GetParam();
    ScratchDir dir;
    std::string script = "screen " + std::to_string(s.w) + " " + std::to_string(s.h) + "\n" +
                         "frames 60\n"
                         "print screenpoint Play\n"
                         "print screenshot " +
                         dir.file("title.png") + "\n" + kToLevel1 + tilePrints() +
                         "print screenshot " + dir.file("before.png") +
                         "\n"
                         "print board\n"
                         "expect board SSSS dddS dddS dddS\n"
                         "tap quad9\n"
                         "print screenshot " +
                         dir.file("after.png") +
                         "\n"
                         "print board\n"
                         "expect board SSSS SSSS SSSS SSSS\n"
                         "frames 240\n"
                         "print screenpoint Level2\n"
                         "print screenshot " +
                         dir.file("levels.png") +
                         "\n"
                         "print state\n"
                         "print window\n";
    GameRun run = runGame(dir, script);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(run.answer("window "),
              "window " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                  " minimized=0 presents=" +
                  run.answer("window ").substr(run.answer("window ").rfind('=') + 1));

    Picture title = load(dir.file("title.png"));
    ASSERT_EQ(title.width, s.w);
    ASSERT_EQ(title.height, s.h);
    Point play = screenpoint(run, "Play");
    // The Play button's face, beside its centred label.
    Picture::Pixel face =
        title.at(static_cast<int>(play.x - tilePixels(s.h) * 1.2f), static_cast<int>(play.y));
    EXPECT_TRUE(near(face, pixelOf({0.13f, 0.55f, 0.58f, 1}))) << show(face);

    expectBoard(load(dir.file("before.png")), run, "SSSS dddS dddS dddS", tilePixels(s.h));
    expectBoard(load(dir.file("after.png")), run, "SSSS SSSS SSSS SSSS", tilePixels(s.h));

    // Back at the level select by itself, with level 2 open (the default colour).
    EXPECT_NE(run.answer("state ").find("changeNo=0 "), std::string::npos) << run.answer("state ");
    Picture levels = load(dir.file("levels.png"));
    Point l2 = screenpoint(run, "Level2");
    Picture::Pixel button = levels.at(static_cast<int>(l2.x - tilePixels(s.h) * 0.3f),
                                      static_cast<int>(l2.y - tilePixels(s.h) * 0.3f));
    EXPECT_TRUE(near(button, kDefault)) << show(button);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlayThroughTheWindow,
                         testing::Values(Size{450, 800}, Size{450, 975}, Size{900, 1600}),
                         [](const testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// Resized on the board, then minimised and restored: touches land where the tiles
// are at the new size, nothing is drawn while minimised, and the restored window
// shows the board again.
TEST(WindowSurvives, ResizeMinimiseAndRestore) {
    requireDisplay();
    ScratchDir dir;
    std::string script = std::string("screen 450 800\n") + kToLevel1 +
                         "window resize 600 1000\n"
                         "frames 2\n"
                         "window minimize\n"
                         "print window\n"
                         "frames 60\n"
                         "print window\n"
                         "window restore\n"
                         "frames 2\n"
                         "print window\n"
                         "tap quad9\n"
                         "print board\n"
                         "expect board SSSS SSSS SSSS SSSS\n" +
                         tilePrints() + "print screenshot " + dir.file("restored.png") + "\n";
    GameRun run = runGame(dir, script);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> windows;
    for (const std::string& a : run.answers())
        if (a.rfind("window ", 0) == 0) windows.push_back(a);
    ASSERT_EQ(windows.size(), 3u) << run.out;
    EXPECT_EQ(windows[0].substr(0, 28), "window 600x1000 minimized=1 ");
    EXPECT_EQ(windows[1], windows[0]) << "a minimised window draws nothing";
    EXPECT_EQ(windows[2].substr(0, 28), "window 600x1000 minimized=0 ");
    EXPECT_NE(windows[2], windows[1]) << "the restored window is drawn again";

    Picture pic = load(dir.file("restored.png"));
    ASSERT_EQ(pic.width, 600);
    ASSERT_EQ(pic.height, 1000);
    // The tap landed on quad9 at the new size, and the restored window shows the win.
    expectBoard(pic, run, "SSSS SSSS SSSS SSSS", tilePixels(1000));
}

// The window keeps a size at which the game can be read and played: dragged smaller
// than that, or very wide and low, it stops at its minimum, where every tile and button
// is still at least 44 pixels and the words at least 12 (see the game's tests of
// legibleFrame for every text); the first size, 450 x 800, is above it.
TEST(WindowMinimum, SmallAndLowWindowsStopWhereTheGameStaysReadable) {
    requireDisplay();
    ScratchDir dir;
    const std::string boxes = "print screenbox quad0\nprint screenbox Undo\n"
                              "print screenbox LevelMenu\n";
    // No `screen`: the window as a player's game opens it, 450 x 800.
    GameRun run = runGame(dir, std::string("frames 2\nprint window\n") + kToLevel1 +
                                   "window resize 120 120\nframes 2\nprint window\n" + boxes +
                                   "window resize 1300 300\nframes 2\nprint window\n" + boxes +
                                   "print screenshot " + dir.file("low.png") + "\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> windows, sizes;
    for (const std::string& a : run.answers()) {
        if (a.rfind("window ", 0) == 0) windows.push_back(a.substr(7, a.find(' ', 7) - 7));
        if (a.rfind("screenbox ", 0) == 0) sizes.push_back(a);
    }
    ASSERT_EQ(windows.size(), 3u) << run.out;
    EXPECT_EQ(windows[0], "450x800");
    int w = 0, h = 0, w2 = 0, h2 = 0;
    ASSERT_EQ(std::sscanf(windows[1].c_str(), "%dx%d", &w, &h), 2) << windows[1];
    ASSERT_EQ(std::sscanf(windows[2].c_str(), "%dx%d", &w2, &h2), 2) << windows[2];
    EXPECT_GT(w, 120);
    EXPECT_GT(h, 120);
    EXPECT_LE(w, 450) << "the first size stays allowed";
    EXPECT_LE(h, 800) << "the first size stays allowed";
    EXPECT_EQ(w2, 1300) << "as wide as asked";
    EXPECT_EQ(h2, h) << "as low as the minimum";
    ASSERT_EQ(sizes.size(), 6u) << run.out;
    for (const std::string& a : sizes) {
        std::istringstream in(a);
        std::string word, name;
        float x = 0, y = 0, bw = 0, bh = 0;
        in >> word >> name >> x >> y >> bw >> bh;
        EXPECT_GE(std::min(bw, bh), 44.0f - 0.01f) << a;
    }
    Picture low = load(dir.file("low.png"));
    EXPECT_EQ(low.width, 1300);
    EXPECT_EQ(low.height, h);
}

// An idle screen is not drawn again frame after frame; a glide is.
TEST(WindowSurvives, IdleFramesDrawNothing) {
    requireDisplay();
    ScratchDir dir;
    GameRun run = runGame(dir, "screen 450 800\n"
                               "frames 30\n"
                               "tap How\n"
                               "print window\n"
                               "frames 240\n"
                               "print window\n"
                               "frames 120\n"
                               "print window\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<long> presents;
    for (const std::string& a : run.answers())
        if (a.rfind("window ", 0) == 0) presents.push_back(std::stol(a.substr(a.rfind('=') + 1)));
    ASSERT_EQ(presents.size(), 3u);
    EXPECT_GT(presents[1] - presents[0], 20) << "the glide to the how-to screen is drawn";
    EXPECT_EQ(presents[2], presents[1]) << "two idle seconds draw nothing";
}

// No audio device (a server, CI): the game plays silently and says so once; with a
// device (SDL's dummy one) it says nothing.
TEST(WindowSurvives, MissingAudioDevice) {
    requireDisplay();
    const struct {
        const char* driver;
        int notes;
    } cases[] = {{"qf-no-such-driver", 1}, {"dummy", 0}};
    for (auto& c : cases) {
        ScratchDir dir;
        GameOptions o;
        o.env["SDL_AUDIODRIVER"] = c.driver;
        GameRun run = runGame(dir, "frames 10\ntap Play\nframes 150\ntap Back\nprint sounds\n", o);
        ASSERT_EQ(run.exitCode, 0) << c.driver << "\n" << run.out << run.err;
        int notes = 0;
        for (size_t at = 0; (at = run.out.find("[info] no audio device", at)) != std::string::npos;
             ++at)
            ++notes;
        EXPECT_EQ(notes, c.notes) << c.driver << "\n" << run.out;
        EXPECT_EQ(run.answer("sounds"), "sounds tap tap") << c.driver;
    }
}

// Opening the window sets the compose table aside for libX11 only: what the game
// starts later (a browser for the privacy page) gets the player's environment back,
// whether the variable was set or not.
TEST(WindowSurvives, OpeningLeavesTheEnvironmentAsItWas) {
    std::string why, display = testDisplay(why);
    ASSERT_NE(display, "") << why;
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const char* const before[] = {nullptr, "/home/player/.XCompose"};
    ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
    for (const char* value : before) {
        if (value)
            setenv("XCOMPOSEFILE", value, 1);
        else
            unsetenv("XCOMPOSEFILE");
        {
            qf::sdl::Window window;
            ASSERT_EQ(window.open("environment"), "");
            const char* after = std::getenv("XCOMPOSEFILE");
            if (value)
                EXPECT_STREQ(after, value);
            else
                EXPECT_EQ(after, nullptr) << after;
        }
    }
    SDL_Quit();
}

// Closing the window at awkward moments keeps what the store already has: the next
// run (headless, on the same store) starts with it.
TEST(WindowSurvives, ClosingKeepsProgress) {
    requireDisplay();
    const struct {
        const char* name;
        std::string play;
        const char* key;
        const char* stored;
    } cases[] = {
        {"right after a win", std::string(kToLevel1) + "tap quad9\n", "Save", "prefs Save 1"},
        {"gliding back after a win", std::string(kToLevel1) + "tap quad9\nframes 45\n", "Save",
         "prefs Save 1"},
        {"gliding after the dark-mode switch", "frames 90\ntap ModeSwitch\ntap Play\nframes 5\n",
         "mode", "prefs mode 1"},
    };
    for (auto& c : cases) {
        ScratchDir dir;
        GameOptions o;
        o.args = {"--prefs", dir.file("prefs.db")};
        GameRun first = runGame(dir, c.play + "window close\nframes 1\nprint frame\n", o);
        ASSERT_EQ(first.exitCode, 0) << c.name << "\n" << first.out << first.err;
        EXPECT_NE(first.out.find("\n= quit\n"), std::string::npos) << c.name << "\n" << first.out;
        EXPECT_EQ(first.answer("frame "), "") << "the script stops when the window closes";

        GameOptions h = o;
        h.headless = true;
        GameRun second = runGame(dir, std::string("print prefs ") + c.key + "\n", h);
        ASSERT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(second.answer("prefs "), c.stored) << c.name;
    }
}

namespace {

bool waitForText(const std::string& path, const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        std::ifstream f(path);
        std::stringstream ss;
        ss << f.rdbuf();
        if (ss.str().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

// A player's start (no script, no --verbose) prints nothing of the engine's log: not the
// ads' loads and their "No fill", not the level's number, not the sound's news; with
// --verbose the same start prints them.
TEST(WindowSurvives, APlayersStartPrintsNoLog) {
    requireDisplay();
    for (bool player : {true, false}) {
        ScratchDir dir;
        GameOptions o;
        o.args = {"--prefs", dir.file("prefs.db")};
        o.env["QF_REPORT_FIRST_FRAME"] = "1";
        o.player = player;
        int pid = startGame(dir, "", o);
        ASSERT_GT(pid, 0);
        bool shown = waitForText(dir.file("stderr"), "first frame presented", 30);
        kill(pid, SIGTERM);
        GameRun run = finishGame(dir, pid, 20);
        EXPECT_TRUE(shown) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        if (player) {
            EXPECT_EQ(run.out, "") << "a player's start printed the log";
            // What stderr holds is the program's own lines to the player (and this test's
            // start stamps), none of the log's.
            EXPECT_EQ(run.err.find("["), std::string::npos) << run.err;
        } else {
            EXPECT_NE(run.out.find("[info] Loading banner ad.\n"), std::string::npos) << run.out;
        }
    }
}

// The desktop's own animation setting, as GNOME's programs read it (GSettings: a schema
// of the test's own, its value in a key file). Turned off, the window has less motion: a
// script's title is whole within its first second and Play's glide over within 0.2 s, and a
// played game takes it once its first picture is shown (its developer's log says so). Left
// on, or where the desktop has no such schema, the title fades and the view glides in
// their own time.
TEST(WindowMotion, TheDesktopsAnimationSettingIsFollowed) {
    requireDisplay();
    ScratchDir dir;
    std::filesystem::create_directories(dir.file("schemas"));
    std::ofstream(dir.file("schemas/org.gnome.desktop.interface.gschema.xml"))
        << "<schemalist><schema id='org.gnome.desktop.interface' "
           "path='/org/gnome/desktop/interface/'><key name='enable-animations' type='b'>"
           "<default>true</default></key></schema></schemalist>\n";
    ASSERT_EQ(std::system(("glib-compile-schemas " + dir.file("schemas")).c_str()), 0)
        << "glib-compile-schemas (libglib2.0-bin) is needed";
    for (const char* value : {"false", "true"}) {
        const std::string settings =
            dir.file(std::string("config-") + value + "/glib-2.0/settings");
        std::filesystem::create_directories(settings);
        std::ofstream(settings + "/keyfile")
            << "[org/gnome/desktop/interface]\nenable-animations=" << value << "\n";
    }
    std::filesystem::create_directories(dir.file("empty"));
    auto desktop = [&](const char* value, bool schema) {
        GameOptions o;
        o.env = {{"GSETTINGS_BACKEND", "keyfile"},
                 {"XDG_CONFIG_HOME", dir.file(std::string("config-") + value)}};
        if (schema) {
            o.env["GSETTINGS_SCHEMA_DIR"] = dir.file("schemas");
        } else {
            o.env["XDG_DATA_DIRS"] = o.env["XDG_DATA_HOME"] = dir.file("empty");
            o.unset = {"GSETTINGS_SCHEMA_DIR"};
        }
        return o;
    };
    const std::string selected = "color=0.980000019,0.620000005,0.159999996,1 ";
    const struct {
        const char* what;
        GameOptions options;
        bool less;
    } cases[] = {
        {"animations off", desktop("false", true), true},
        {"animations on", desktop("true", true), false},
        {"animations off, but no such schema", desktop("false", false), false},
    };
    for (const auto& c : cases) {
        ScratchDir run;
        GameRun r = runGame(run,
                            "frames 60\nprint object Title1\nprint object Title5\ntap Play\n"
                            "frames 12\nprint state\n",
                            c.options);
        ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.out << r.err;
        for (const char* letter : {"object Title1 ", "object Title5 "})
            EXPECT_EQ(r.answer(letter).find(selected) != std::string::npos, c.less)
                << c.what << ": " << r.answer(letter);
        const std::string state = r.answer("state ");
        EXPECT_EQ(state.find("LvlChangerEnabler=0") != std::string::npos, c.less)
            << c.what << ": " << state;
        EXPECT_EQ(r.out.find("Less motion: the desktop's animations are off.") != std::string::npos,
                  c.less)
            << c.what << "\n"
            << r.out;
        EXPECT_EQ(r.err, "") << c.what;
    }
    // A played game, the developer's log on: it reads the setting after its first picture.
    ScratchDir played;
    GameOptions o = desktop("false", true);
    o.args = {"--prefs", played.file("prefs.db")};
    const int pid = startGame(played, "", o);
    ASSERT_GT(pid, 0);
    const bool told =
        waitForText(played.file("stdout"), "Less motion: the desktop's animations are off.", 30);
    kill(pid, SIGTERM);
    GameRun r = finishGame(played, pid, 20);
    EXPECT_TRUE(told) << r.out << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// The game as a player starts it (no script), and a script's window, both end
// cleanly when the desktop asks them to (SIGTERM is SDL's quit, as the close button).
TEST(WindowSurvives, TerminateClosesCleanly) {
    requireDisplay();
    const struct {
        const char* name;
        const char* script;
        const char* says;
    } cases[] = {{"the game", "", "[info] 0\n"}, {"a script", "frames 100000\n", "= quit\n"}};
    for (auto& c : cases) {
        ScratchDir dir;
        GameOptions o;
        o.args = {"--prefs", dir.file("prefs.db")};
        o.env["QF_REPORT_FIRST_FRAME"] = "1";
        int pid = startGame(dir, c.script, o);
        ASSERT_GT(pid, 0);
        bool shown = waitForText(dir.file("stderr"), "first frame presented", 30);
        kill(pid, SIGTERM);
        GameRun run = finishGame(dir, pid, 20);
        EXPECT_TRUE(shown) << c.name << ": " << run.err;
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out << run.err;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.name << "\n" << run.out;
    }
}

// Where no display answers, the program says so and ends at once with 1, before it
// touches the store, instead of playing on where nobody sees it. SDL's unseen driver
// runs the window only when it is asked for by name.
TEST(WindowSurvives, NoDisplayIsRefusedAtOnce) {
    const struct {
        const char* name;
        const char* display; // nullptr: unset
        const char* driver;  // SDL_VIDEODRIVER, nullptr: unset
        const char* script;
        int exitCode;
        const char* says;
    } cases[] = {
        {"no DISPLAY", nullptr, nullptr, "", 1,
         "quadflip: no window can open: there is no display here ($DISPLAY and "
         "$WAYLAND_DISPLAY are empty). --headless --script FILE plays a script without one"},
        {"a display nobody serves", ":4095", nullptr, "", 1,
         "quadflip: no window can open: no display answers at $DISPLAY ':4095'"},
        {"a DISPLAY that names nothing", "not-a-display", nullptr, "", 1,
         "no display answers at $DISPLAY 'not-a-display'"},
        {"a script with no DISPLAY", nullptr, nullptr, "frames 3\n", 1, "there is no display here"},
        {"the unseen driver asked for", nullptr, "offscreen", "frames 3\nprint window\n", 0,
         "= window "},
    };
    for (auto& c : cases) {
        ScratchDir dir;
        GameOptions o;
        o.args = {"--prefs", dir.file("prefs.db")};
        // No Wayland compositor of the session's is found either.
        o.env["XDG_RUNTIME_DIR"] = dir.path;
        o.env["SDL_AUDIODRIVER"] = "dummy";
        o.unset = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        if (c.display)
            o.env["DISPLAY"] = c.display;
        else
            o.unset.push_back("DISPLAY");
        if (c.driver) {
            o.env["SDL_VIDEODRIVER"] = c.driver;
            o.unset.pop_back();
        }
        GameRun run = runGame(dir, c.script, o, 20);
        ASSERT_NE(run.exitCode, -1) << c.name << ": still running after 20 s\n"
                                    << run.out << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.name << "\n"
                                                                       << run.out << run.err;
        if (c.exitCode == 1) {
            EXPECT_FALSE(std::filesystem::exists(dir.file("prefs.db"))) << c.name;
        }
    }
}

// The font is found where it usually is without asking fontconfig; where fontconfig has
// to be asked and hangs (its configuration a pipe no one writes to) or knows no font,
// the start ends with a message that says so. A font whose layout would cost more work
// than allowed is drawn without it: the first frame comes, and the log says why.
TEST(WindowSurvives, FontLookupNeverBlocksTheStart) {
    requireDisplay();
    const std::string real = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const struct {
        const char* name;
        const char* usual;  // the regular face put in the usual place: "real", "costly", none
        const char* config; // $FONTCONFIG_FILE: "stuck", "bare", or the system's
        const char* script;
        int exitCode;
        const char* says;
    } cases[] = {
        {"the usual place, fontconfig would hang", "real", "stuck", "frames 3\nprint window\n", 0,
         "= window "},
        {"fontconfig asked, and hangs", nullptr, "stuck", "", 1,
         "quadflip: no font found: DejaVu Sans is in none of the usual places and for the "
         "regular DejaVu Sans, fontconfig did not answer within 2 s and was given up"},
        {"fontconfig asked, and knows none", nullptr, "bare", "", 1,
         "for the regular DejaVu Sans, fontconfig knows no font"},
        {"a font of costly layout", "costly", "stuck", "frames 3\nprint window\n", 0,
         "layout subtables, more than the 4096 allowed: its letters are drawn without its "
         "layout"},
    };
    for (auto& c : cases) {
        ScratchDir dir;
        const std::string fonts = dir.file("data/fonts/truetype/dejavu");
        std::filesystem::create_directories(fonts);
        if (c.usual) {
            std::filesystem::copy_file(real.substr(0, real.size() - 4) + "-Bold.ttf",
                                       fonts + "/DejaVuSans-Bold.ttf");
            if (std::string(c.usual) == "real")
                std::filesystem::copy_file(real, fonts + "/DejaVuSans.ttf");
            else
                ASSERT_TRUE(writeFontOfCostlyLayout(real, fonts + "/DejaVuSans.ttf", 1000, 32000));
        }
        ASSERT_EQ(mkfifo(dir.file("stuck.conf").c_str(), 0600), 0);
        std::ofstream(dir.file("bare.conf"))
            << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << dir.file("data")
            << "</dir><cachedir>" << dir.file("cache") << "</cachedir></fontconfig>\n";
        GameOptions o;
        o.args = {"--prefs", dir.file("prefs.db")};
        o.env["SDL_AUDIODRIVER"] = "dummy";
        o.env["XDG_DATA_DIRS"] = dir.file("data");
        o.env["FONTCONFIG_FILE"] = dir.file(std::string(c.config) + ".conf");
        GameRun run = runGame(dir, c.script, o, 30);
        ASSERT_NE(run.exitCode, -1) << c.name << ": still running after 30 s\n"
                                    << run.out << run.err;
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out << run.err;
        EXPECT_NE((run.out + run.err).find(c.says), std::string::npos) << c.name << "\n"
                                                                       << run.out << run.err;
        if (c.usual) {
            EXPECT_EQ((run.out + run.err).find("fontconfig"), std::string::npos)
                << c.name << ": fontconfig asked needlessly\n"
                << run.err;
        }
    }
}

// The privacy page handed to the desktop's opener (`urls open`), with a fake xdg-open
// first on PATH that notes each run: a failure exit is logged with its cause; openers
// that hang keep the game going and cost no thread each.
TEST(WindowSurvives, BrowserOpenerThatFailsOrHangs) {
    requireDisplay();
    auto fakeOpener = [](const ScratchDir& dir, const std::string& body) {
        std::filesystem::create_directory(dir.file("bin"));
        std::filesystem::create_directory(dir.file("runs"));
        std::ofstream(dir.file("bin/xdg-open"))
            << "#!/bin/sh\n: > '" << dir.file("runs") << "/'$$\n"
            << body;
        std::filesystem::permissions(dir.file("bin/xdg-open"), std::filesystem::perms::owner_all);
        GameOptions o;
        const char* path = std::getenv("PATH");
        o.env["PATH"] = dir.file("bin") + ":" + (path ? path : "");
        o.env["SDL_AUDIODRIVER"] = "dummy";
        return o;
    };
    auto runs = [](const ScratchDir& dir) {
        int n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.file("runs")))
            ++n;
        return n;
    };
    {
        ScratchDir dir;
        GameRun run = runGame(dir, "urls open\nframes 10\ntap Privacy\nframes 120\nprint opened\n",
                              fakeOpener(dir, "exit 4\n"));
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(runs(dir), 1);
        // The game's own page, handed on as the file:// URL of its copy beside the program.
        const size_t at = run.out.find("[error] could not open 'file://");
        ASSERT_NE(at, std::string::npos) << run.out;
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        const std::string tail = "/privacy.html': xdg-open ended with exit status 4";
        EXPECT_TRUE(line.size() > tail.size() && line.ends_with(tail)) << line;
    }
    {
        ScratchDir dir;
        const std::string go = dir.file("go");
        // Each hangs until told to go, or until its folder is gone (an opener that starts
        // as the test ends must not outlive it).
        GameOptions o = fakeOpener(dir, "while [ ! -e '" + go + "' ] && [ -d '" + dir.file("runs") +
                                            "' ]; do sleep 0.05; done\n");
        std::string taps;
        for (int i = 0; i < 5; ++i)
            taps += "tap Privacy\nframes 5\n";
        int pid = startGame(
            dir, "urls open\nframes 10\ntap Privacy\nframes 120\n" + taps + "frames 6000\n", o);
        ASSERT_GT(pid, 0);
        auto threads = [pid] {
            int n = 0;
            for ([[maybe_unused]] auto& e :
                 std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task"))
                ++n;
            return n;
        };
        auto waitForRuns = [&](int n) {
            for (int i = 0; i < 600 && runs(dir) < n; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return runs(dir) >= n;
        };
        EXPECT_TRUE(waitForRuns(1));
        const int withOne = threads();
        EXPECT_TRUE(waitForRuns(6));
        const int withSix = threads();
        std::ofstream(go).flush();
        kill(pid, SIGTERM);
        GameRun run = finishGame(dir, pid, 30);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(withSix, withOne) << "threads with one opener running, and with six";
        EXPECT_EQ(run.out.find("could not open"), std::string::npos) << run.out;
    }
}

// Bad window commands are the script's mistakes, named as such.
// A privacy page that cannot be shown is told in the game, in the save notice's look,
// and in the log: with no opener to start at all, and with one that fails.
TEST(WindowSurvives, APageThatCannotBeShownIsToldInTheGame) {
    requireDisplay();
    const struct {
        const char* what;
        const char* opener; // the fake xdg-open's body; none: no xdg-open on PATH
        const char* why;
    } cases[] = {
        {"no opener", nullptr, "xdg-open could not be started (No such file or directory)"},
        {"an opener that fails", "exit 3\n", "xdg-open ended with exit status 3"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        std::filesystem::create_directory(dir.file("bin"));
        if (c.opener) {
            std::ofstream(dir.file("bin/xdg-open")) << "#!/bin/sh\n" << c.opener;
            std::filesystem::permissions(dir.file("bin/xdg-open"),
                                         std::filesystem::perms::owner_all);
        }
        GameOptions o;
        o.env["PATH"] = dir.file("bin"); // nothing else: no browser to be found
        o.env["SDL_AUDIODRIVER"] = "dummy";
        const std::string shot = dir.file("told.png");
        GameRun run = runGame(dir,
                              "urls open\nframes 10\nprint object PageNotice\ntap Privacy\n"
                              "frames 60\nprint object PageNotice\nprint screenshot " +
                                  shot + "\n",
                              o);
        ASSERT_EQ(run.exitCode, 0) << c.what << run.out << run.err;
        const std::string told = "[error] The privacy page could not be opened: no browser showed "
                                 "it. The system says: " +
                                 std::string(c.why) + ".";
        EXPECT_NE(run.out.find(told), std::string::npos) << c.what << ": " << run.out;
        std::vector<std::string> objects;
        for (const std::string& a : run.answers())
            if (a.rfind("object PageNotice ", 0) == 0) objects.push_back(a);
        ASSERT_EQ(objects.size(), 2u) << run.out;
        EXPECT_NE(objects[0].find("visible=0"), std::string::npos) << objects[0];
        EXPECT_NE(objects[1].find("visible=1"), std::string::npos) << c.what << ": " << objects[1];
        EXPECT_GT(load(shot).width, 0);
    }
}

TEST(WindowSurvives, BadWindowCommandsAreReported) {
    requireDisplay();
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"window resize 0 800", "window size must be 1 to 16384 pixels"},
        {"window resize 450", "'window resize' takes 2 argument(s)"},
        {"window wobble", "unknown window command 'wobble'"},
        {"print screenshot /nonexistent-folder/x.png", "cannot write /nonexistent-folder/x.png"},
    };
    for (auto& c : cases) {
        ScratchDir dir;
        GameRun run = runGame(dir, std::string("frames 1\n") + c.line + "\nframes 1\n");
        EXPECT_EQ(run.exitCode, 2) << c.line;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.line << ": " << run.err;
    }
}

// The screenshots in docs/screens are what the game shows now: each screen made
// afresh by a script of tests/sdl/ (screens.qf, and the moments after a win in
// screens-moments.qf and screens-moments-dark.qf) matches its picture (a little leeway
// for font rendering from one library version to the next). Each script is a test of
// its own: they play in real time, side by side.
class Screens : public testing::TestWithParam<const char*> {};

TEST_P(Screens, MatchTheDocs) {
    requireDisplay();
    const std::string scriptName = GetParam();
    ScratchDir dir;
    std::ifstream in(QF_SOURCE_DIR "/tests/sdl/" + scriptName);
    std::stringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty());
    // The script saves its pictures beside where it runs: here, into the scratch folder.
    std::string text;
    std::istringstream lines(script.str());
    std::string line;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        if (line.rfind("print screenshot ", 0) == 0) {
            names.push_back(line.substr(17));
            line = "print screenshot " + dir.file(names.back());
        }
        text += line + "\n";
    }
    ASSERT_GE(names.size(), 6u);
    GameRun run = runGame(dir, text);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const std::string& name : names) {
        Picture now = load(dir.file(name)), doc = load(QF_SOURCE_DIR "/docs/screens/" + name);
        ASSERT_EQ(now.width, doc.width) << name;
        ASSERT_EQ(now.height, doc.height) << name;
        long differ = 0;
        for (int y = 0; y < now.height; ++y)
            for (int x = 0; x < now.width; ++x) {
                Picture::Pixel a = now.at(x, y), b = doc.at(x, y);
                if (std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48)
                    ++differ;
            }
        double share = static_cast<double>(differ) / (now.width * now.height);
        EXPECT_LT(share, 0.01) << "docs/screens/" << name << " is out of date (" << share * 100
                               << "% of its pixels differ); make them afresh with\n"
                                  "  cd docs/screens && ../../build/debug/app/quadflip --script "
                                  "../../tests/sdl/"
                               << scriptName;
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, Screens,
                         testing::Values("screens.qf", "screens-moments.qf",
                                         "screens-moments-dark.qf"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             std::string name = i.param;
                             name.erase(name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// A full-screen test ad after a win takes the window's touches; a tap on its close
// box (top right) closes it, and the touches reach the game again.
TEST(WindowSurvives, InterstitialClosesWithATapOnItsCross) {
    requireDisplay();
    ScratchDir dir;
    // 450 x 800: the close box is 55 px square, 15 px in from the top right corner.
    GameRun run = runGame(dir, std::string("screen 450 800\nads fill\n") + kToLevel1 +
                                   "tap quad9\n"
                                   "frames 30\n"
                                   "print ads\n"
                                   "touch began 225 400\nframes 1\ntouch ended 225 400\nframes 1\n"
                                   "print ads\n"
                                   "touch began 407 42\nframes 1\ntouch ended 407 42\nframes 1\n"
                                   "print ads\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    std::vector<std::string> ads;
    for (const std::string& a : run.answers())
        if (a.rfind("ads ", 0) == 0) ads.push_back(a);
    ASSERT_EQ(ads.size(), 3u) << run.out;
    EXPECT_NE(ads[0].find("interstitial=shown"), std::string::npos) << ads[0];
    EXPECT_NE(ads[1].find("interstitial=shown"), std::string::npos)
        << "a tap off the cross: " << ads[1];
    EXPECT_EQ(ads[2].find("interstitial=shown"), std::string::npos) << ads[2];
}

namespace {

// A headless script of tests/game/, paced for the window: glides and waits in long
// steps (real time), touches in short ones.
std::string windowPaced(const std::string& file) {
    std::ifstream in(QF_SOURCE_DIR "/tests/game/" + file);
    std::string text, line;
    while (std::getline(in, line))
        text += line == "frames 200" ? "dt 0.2\nframes 9\ndt 0.001\n" : line + "\n";
    return text;
}

} // namespace

// The moves, hints and bests of tests/game/moves_*_run.qf in the window: touches through
// SDL's events, two runs on one store file; the hint's ring and dot are on the screen.
TEST(MovesInTheWindow, HintsWinInParAndBestsOutlastTheRun) {
    requireDisplay();
    ScratchDir dir;
    std::string first = windowPaced("moves_first_run.qf");
    ASSERT_NE(first.find("expect hint quad3\n"), std::string::npos);
    first.replace(first.find("expect hint quad3\n"), 18,
                  "expect hint quad3\nprint screenpoint quad3\nprint screenshot " +
                      dir.file("hint.png") + "\n");
    GameOptions store;
    store.args = {"--prefs", dir.file("prefs.db")};
    GameRun run = runGame(dir, "screen 450 800\n" + first, store);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    Picture pic = load(dir.file("hint.png"));
    Point tile = screenpoint(run, "quad3");
    const float half = tilePixels(pic.height) * 0.5f;
    // The white dot in the middle of the tile, the ring just outside its edge.
    Picture::Pixel dot = pic.at(static_cast<int>(tile.x), static_cast<int>(tile.y));
    Picture::Pixel ring = pic.at(static_cast<int>(tile.x), static_cast<int>(tile.y - half - 3));
    EXPECT_TRUE(near(dot, {255, 255, 255})) << show(dot);
    EXPECT_TRUE(near(ring, pixelOf({0.86f, 0.13f, 0.52f, 1}))) << show(ring);

    GameRun second = runGame(dir, "screen 450 800\n" + windowPaced("moves_second_run.qf"), store);
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
}

// The keys that stand for buttons, as SDL's own key events in the window (the letters
// with Shift and Ctrl, Esc): tests/scripts/keys_shortcuts.qf, its every expectation
// checked by the runner.
TEST(WindowKeys, ShortcutsPressTheirButtons) {
    requireDisplay();
    ScratchDir dir;
    std::ifstream in(QF_SOURCE_DIR "/tests/scripts/keys_shortcuts.qf");
    std::stringstream script;
    script << in.rdbuf();
    GameRun run = runGame(dir, script.str());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
}

// A key's release in the window whatever the modifiers are when it comes, as SDL's own
// events (Ctrl or Shift let go before the letter, and after it): tests/scripts/keys_release.qf,
// its every expectation checked by the runner; H puts the focus on the tile it marks.
TEST(WindowKeys, ReleasesTakenWhateverTheModifiers) {
    requireDisplay();
    ScratchDir dir;
    std::ifstream in(QF_SOURCE_DIR "/tests/scripts/keys_release.qf");
    std::stringstream script;
    script << in.rdbuf();
    GameRun run = runGame(dir, script.str());
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
}

// Keys alone play the window: the scripted play of level 1 by keys, its every
// expectation checked by the runner, then the focus ring on a tile in either mode,
// dark outside and white inside, just round the tile.
TEST(WindowKeys, PlayLevel1AndShowTheRing) {
    requireDisplay();
    {
        ScratchDir dir;
        std::ifstream in(QF_SOURCE_DIR "/tests/scripts/keys_play.qf");
        std::stringstream script;
        script << in.rdbuf();
        GameRun run = runGame(dir, script.str());
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    }
    const struct {
        const char* mode;
        const char* stored;
    } modes[] = {{"light", "0"}, {"dark", "1"}};
    for (const auto& m : modes) {
        ScratchDir dir;
        const std::string shot = dir.file(std::string("ring-") + m.mode + ".png");
        const std::string enter = "key enter down\nframes 1\nkey enter up\nframes 150\n";
        GameRun run = runGame(dir, std::string("screen 450 800\nprefs mode ") + m.stored +
                                       "\nframes 2\nkey tab down\nkey tab up\n" + enter + enter +
                                       "key down down\nkey down up\nframes 2\n"
                                       "print focus\nprint screenbox quad4\n"
                                       "print screenshot " +
                                       shot + "\n");
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(run.answer("focus "), "focus quad4");
        std::istringstream box(run.answer("screenbox quad4 "));
        std::string word, name;
        float x = 0, y = 0, w = 0, h = 0;
        box >> word >> name >> x >> y >> w >> h;
        Picture pic = load(shot);
        ASSERT_GT(pic.width, 0) << shot;
        // Left of the tile's middle, walking outwards: first the white ring, then the
        // dark one, within a few pixels of the tile's edge.
        const int row = static_cast<int>(y + h / 2);
        bool white = false, dark = false;
        for (int dx = 1; dx <= 9; ++dx) {
            Picture::Pixel p = pic.at(static_cast<int>(x) - dx, row);
            if (p.r > 230 && p.g > 230 && p.b > 230) white = true;
            if (white && p.r < 40 && p.g < 40 && p.b < 40) dark = true;
        }
        EXPECT_TRUE(white && dark)
            << "no focus ring round quad4 in " << m.mode << " mode: " << shot;
    }
}

// A paragraph that reads right to left (the lines of one label) is right-aligned, the
// paragraph centred in its box; one that reads left to right keeps each line centred.
// Measured from the pixels of a window drawn as the game's is (its canvas, SDL's software
// renderer); $QF_TEXT_SHOT names a PNG to keep them in.
TEST(WindowText, ArabicAndJapaneseAndARightToLeftParagraphRightAligned) {
    std::string why;
    const std::string display = testDisplay(why);
    ASSERT_NE(display, "") << why;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const int w = 480, h = 360;
    SDL_Window* window = SDL_CreateWindow("quadflip text", 0, 0, w, h, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    std::vector<Uint32> pixels(static_cast<size_t>(w * h));
    {
        qf::sdl::Canvas canvas;
        qf::sdl::FontLookup fonts(qf::sdl::gameFontFamily());
        ASSERT_EQ(canvas.open(renderer, fonts), "");
        const char arabic = 0, latin = 0, japanese = 0; // the labels' objects stand for
        const auto* ar = reinterpret_cast<const qf::SceneObject*>(&arabic);
        const auto* la = reinterpret_cast<const qf::SceneObject*>(&latin);
        const auto* ja = reinterpret_cast<const qf::SceneObject*>(&japanese);
        qf::DisplayList list;
        list.background = {0.1f, 0.1f, 0.15f, 1};
        auto text = [&](const qf::SceneObject* source, float y, const char* t) {
            qf::DrawCmd c;
            c.kind = qf::DrawCmd::Kind::Text;
            c.box = {20, y, 440, 40};
            c.color = {1, 1, 1, 1};
            c.text = t;
            c.textSize = 28;
            c.source = source;
            list.cmds.push_back(c);
        };
        text(ar, 20, "لم يُحفظ تقدّمك في الملف");
        text(ar, 60, "أعد المحاولة");
        text(la, 120, "Your progress was not saved");
        text(la, 160, "Try again");
        text(ja, 220, "レベルを選ぶ");
        text(nullptr, 280, "Level 3: المستوى ٣");
        canvas.draw(list);
        ASSERT_EQ(
            SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4),
            0)
            << SDL_GetError();
        SDL_RenderPresent(renderer);
    }
    // Each line's first and last inked column.
    auto span = [&](int top) {
        int left = w, right = -1;
        for (int y = top; y < top + 40; ++y)
            for (int x = 0; x < w; ++x) {
                const Uint32 p = pixels[static_cast<size_t>(y * w + x)];
                if ((p & 0xff) > 0x80) left = std::min(left, x), right = std::max(right, x);
            }
        return std::pair{left, right};
    };
    const auto a1 = span(20), a2 = span(60), l1 = span(120), l2 = span(160);
    EXPECT_NEAR(a1.second, a2.second, 2) << "the Arabic lines end on one right edge";
    EXPECT_GT(a2.first - a1.first, 40) << "the short Arabic line starts further right";
    EXPECT_NEAR(a1.first + a1.second, 480, 6) << "the Arabic paragraph is centred";
    EXPECT_NEAR(l1.first + l1.second, l2.first + l2.second, 3) << "Latin lines are centred";
    EXPECT_GT(span(220).second, span(220).first + 100) << "the Japanese line is drawn";
    if (const char* shot = std::getenv("QF_TEXT_SHOT")) {
        std::vector<std::uint8_t> rgb;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Uint32 p = pixels[static_cast<size_t>(y * w + x)];
                rgb.push_back(static_cast<std::uint8_t>(p >> 16));
                rgb.push_back(static_cast<std::uint8_t>(p >> 8));
                rgb.push_back(static_cast<std::uint8_t>(p));
            }
        EXPECT_EQ(qf::sdl::writePng(shot, w, h, rgb), "");
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    // SDL's video stays up until the test program ends: quitting it unloads the X11
    // libraries, which leaves what they keep for the process unowned.
}
