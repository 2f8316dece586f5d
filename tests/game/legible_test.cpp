// The smallest window the desktop allows (legibleFrame) keeps every text of every screen
// at least 12 pixels high and every target at least 44, the save notice's words too;
// and at the sizes of the phones the page meets, the save notice's words are at least
// 14 pixels high and keep 8 pixels from every button. Two notices at once (the save
// notice and the word that a page could not be shown) both read, apart from each other
// and from every button. The word that a damaged store was put aside, with a long path,
// stays inside its panel and the screen, line by line.
#include "Harness.h"

#include "Game/Layout/WideLayout.h"

#include "host/FramePath.h"
#include "host/Painter.h"
#include "host/SimulatedAds.h"

#ifdef QF_WINDOW_FONT
#include "host/sdl/FontLookup.h"
#include "host/sdl/TextRaster.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A store whose writes fail as a full browser storage does: the save notice shows.
struct FullStore : qf::MemoryPrefs {
    qf::StoreHealth full;
    FullStore() {
        full.trouble = qf::StoreHealth::Trouble::Full;
        full.retrying = true;
        full.where = "the browser";
        full.cause = "QuotaExceededError: The quota has been exceeded.";
        full.changes = 1;
    }
    const qf::StoreHealth& health() const override { return full; }
};

// A store found damaged at start and put aside under `keptAside`: the game starts afresh.
struct DamagedStore : qf::MemoryPrefs {
    qf::StoreHealth aside;
    explicit DamagedStore(std::string keptAside = "") {
        aside.where = "prefs.db";
        aside.keptAside = std::move(keptAside);
        aside.changes = 1;
    }
    const qf::StoreHealth& health() const override { return aside; }
};

// Pages recorded, as headless; fail() tells that the last one asked for was not shown
// after all, as the desktop's opener does when no browser took it.
struct FailingUrls : qf::RecordingUrls {
    qf::OpenTrouble failed;
    const qf::OpenTrouble& trouble() const override { return failed; }
    void fail() {
        failed.url = opened.empty() ? "" : opened.back();
        failed.why = "xdg-open ended with exit status 3";
        ++failed.changes;
    }
};

std::unique_ptr<qf::ads::AdsSdk> adsOf(bool banner) {
    if (!banner) return std::make_unique<qf::ads::NoAds>();
    return std::make_unique<qf::ads::SimulatedAds>(qf::ads::SimulatedAdsOptions::scripted(true));
}

struct Game {
    qf::BufferLog log;
    FullStore prefs;
    DamagedStore damaged;
    qf::SeededRandom random{1};
    qf::RecordingAudio audio;
    FailingUrls urls;
    std::unique_ptr<qf::ads::AdsSdk> ads;
    qf::Engine engine;
    qf::HeadlessDriver driver{engine};
    // `banner`: the test banner at the bottom, as a played game has it. `wide`: the screen
    // of a window wider than the wide layout's shape (w x h its game's frame), as the
    // window's frame path says it.
    Game(int w, int h, qf::RuntimePlatform platform, bool failing, bool banner = false,
         bool wide = false)
        : ads(adsOf(banner)), engine({&log, failing ? &prefs : static_cast<qf::PrefsStore*>(&plain),
                                      &random, &audio, &urls, ads.get()},
                                     platform, w, h) {
        plain.setInt("Save", 3);
        prefs.setInt("Save", 3);
        engine.setWideScreen(wide);
        game::startGame(engine);
        frames(1);
    }
    // A desktop game on a store that was put aside under `keptAside`.
    Game(int w, int h, const std::string& keptAside)
        : damaged(keptAside), ads(adsOf(false)),
          engine({&log, &damaged, &random, &audio, &urls, ads.get()}, qf::RuntimePlatform::Desktop,
                 w, h) {
        game::startGame(engine);
        frames(1);
    }
    qf::MemoryPrefs plain;
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            driver.runFrame(1.0f / 60.0f, {});
    }
    bool tap(const std::string& name) {
        qf::Camera* cam = engine.mainCamera();
        for (qf::SceneObject* o : engine.scene().findAll(name)) {
            qf::Vec3 p = cam->worldToScreenPoint(o->position);
            if (p.x < 0 || p.y < 0 || p.x > static_cast<float>(engine.screenWidth()) ||
                p.y > static_cast<float>(engine.screenHeight()))
                continue;
            float y = static_cast<float>(engine.screenHeight()) - p.y;
            driver.runFrame(1.0f / 60.0f, {{0, p.x, y, qf::TouchPhase::Began}});
            driver.runFrame(1.0f / 60.0f, {{0, p.x, y, qf::TouchPhase::Ended}});
            return true;
        }
        return false;
    }
    // The drawn boxes of the touchable objects on screen (top-left pixels).
    std::vector<std::pair<std::string, qf::PixelRect>> targets() {
        std::vector<std::pair<std::string, qf::PixelRect>> out;
        qf::Camera* cam = engine.mainCamera();
        const float ppu = 1.0f / cam->unitsPerPixel(),
                    sh = static_cast<float>(engine.screenHeight());
        for (const auto& o : engine.scene().objects()) {
            if (!o->active || !o->collider || !o->collider->enabled) continue;
            qf::Vec3 p = cam->worldToScreenPoint(o->position);
            const float w = o->collider->width * ppu, h = o->collider->height * ppu;
            qf::PixelRect r{p.x - w / 2, sh - p.y - h / 2, w, h};
            if (r.x + r.w < 0 || r.y + r.h < 0 || r.x > static_cast<float>(engine.screenWidth()) ||
                r.y > sh)
                continue;
            out.push_back({o->name, r});
        }
        return out;
    }
};

// Where an object is drawn (top-left pixels), by its renderer's size.
qf::PixelRect drawnBox(Game& g, const qf::SceneObject& o) {
    qf::Camera* cam = g.engine.mainCamera();
    const float ppu = 1.0f / cam->unitsPerPixel();
    const qf::Vec3 c = cam->worldToScreenPoint(o.position);
    const float w = o.renderer.width * ppu, h = o.renderer.height * ppu;
    return {c.x - w / 2, static_cast<float>(g.engine.screenHeight()) - c.y - h / 2, w, h};
}

// How far apart two boxes are (pixels; below 0 where they overlap).
float apart(const qf::PixelRect& a, const qf::PixelRect& b) {
    const float gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
    const float gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
    return std::max(gapX, gapY);
}

// Each screen of the game, reached in turn; `check` looks at each.
template <class Check> void everyScreen(Game& g, Check check) {
    g.frames(600);
    check("title");
    g.tap("How");
    g.frames(150);
    check("how to play");
    g.tap("Back");
    g.frames(150);
    g.tap("Play");
    g.frames(150);
    check("level select");
    g.tap("Level1");
    g.frames(150);
    check("board");
    g.tap("quad9");
    check("board, won");
}

bool onScreen(const qf::PixelRect& b, const qf::Engine& e) {
    const float cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    return cx >= 0 && cy >= 0 && cx <= static_cast<float>(e.screenWidth()) &&
           cy <= static_cast<float>(e.screenHeight());
}

TEST(Legible, TheSmallestWindowKeepsTextsAndTargetsLargeEnough) {
    qf::FrameSize least;
    {
        Game first(450, 800, qf::RuntimePlatform::Desktop, false);
        least = qf::legibleFrame(first.engine);
    }
    ASSERT_GT(least.height, 0);
    // The window's own first size stays allowed.
    EXPECT_LE(least.width, 450);
    EXPECT_LE(least.height, 800);
    for (bool failing : {false, true}) {
        Game g(least.width, least.height, qf::RuntimePlatform::Desktop, failing);
        everyScreen(g, [&](const char* screen) {
            const qf::DisplayList shown = qf::paint(g.engine);
            int texts = 0;
            for (const qf::DrawCmd& c : shown.cmds) {
                if (c.kind != qf::DrawCmd::Kind::Text || !onScreen(c.box, g.engine)) continue;
                ++texts;
                EXPECT_GE(c.textSize, qf::kLegibleTextPoints)
                    << "'" << c.text << "' on the " << screen << " at " << least.width << "x"
                    << least.height;
            }
            EXPECT_GT(texts, 0) << screen;
            for (auto& [name, box] : g.targets())
                EXPECT_GE(std::min(box.w, box.h), qf::kLegibleTargetPoints - 0.01f)
                    << name << " on the " << screen;
        });
    }
}

// The save notice's words on a phone's page, and its distance from every button.
TEST(Legible, TheSaveNoticeOnPhonesReadsAndKeepsOffTheButtons) {
    const struct { int w, h; } phones[] = {{360, 640}, {390, 844}, {412, 915}, {375, 667}};
    for (const auto& p : phones) {
        Game g(p.w, p.h, qf::RuntimePlatform::Web, true);
        everyScreen(g, [&](const char* screen) {
            const qf::SceneObject* notice = g.engine.scene().find("SaveNotice");
            ASSERT_TRUE(notice && notice->renderer.visible) << screen;
            const qf::PixelRect box = drawnBox(g, *notice);
            EXPECT_GE(box.x, -0.5f) << screen;
            EXPECT_GE(box.y, -0.5f) << screen;
            EXPECT_LE(box.x + box.w, static_cast<float>(p.w)) << screen;
            const qf::DisplayList shown = qf::paint(g.engine);
            int lines = 0;
            for (const qf::DrawCmd& t : shown.cmds)
                if (t.kind == qf::DrawCmd::Kind::Text &&
                    box.contains(t.box.x + t.box.w / 2, t.box.y + t.box.h / 2)) {
                    ++lines;
                    EXPECT_GE(t.textSize, 14.0f)
                        << "'" << t.text << "' on the " << screen << " at " << p.w << "x" << p.h;
                }
            EXPECT_GE(lines, 2) << screen;
            for (auto& [name, b] : g.targets())
                EXPECT_GE(apart(box, b), 8.0f)
                    << "the notice is " << apart(box, b) << " px from " << name << " on the "
                    << screen << " at " << p.w << "x" << p.h;
        });
    }
}

// The save notice shows, and a page could not be shown: on every screen, at the sizes of
// the desktop's smallest and first windows, of a wide window's frame, of a narrow tall
// window and of a phone's screen (the page never tells of pages: no phones' pages), and in
// the wide layout (windows as low as a phone held sideways, and a desktop's), both
// notices are inside the screen, their words drawn at least 12 pixels high, at least 8
// pixels from each other and from every button.
TEST(Legible, TwoNoticesAtOnceReadApartAndKeepOffTheButtons) {
    qf::FrameSize least;
    {
        Game first(450, 800, qf::RuntimePlatform::Desktop, false);
        least = qf::legibleFrame(first.engine);
    }
    const struct {
        int w, h;
        bool wide;
    } windows[] = {{least.width, least.height, false},
                   {450, 800, false},
                   {600, 800, false},
                   {390, 844, false},
                   {1080, 2340, false},
                   {740, 360, true},
                   {844, 390, true},
                   {1280, 600, true}};
    for (const auto& win : windows) {
        const qf::Viewport frame = qf::gameViewport(win.w, win.h, WideLayout::kAspect);
        ASSERT_EQ(frame.width > frame.height, win.wide) << win.w << "x" << win.h;
        const struct { int w, h; } s{frame.width, frame.height};
        Game g(s.w, s.h, qf::RuntimePlatform::Desktop, true, false, win.wide);
        g.frames(10);
        ASSERT_TRUE(g.tap("Privacy"));
        ASSERT_FALSE(g.urls.opened.empty()) << "the privacy page was not asked for";
        everyScreen(g, [&](const char* screen) {
            g.urls.fail(); // told afresh on each screen: it shows for a few seconds
            g.frames(2);
            std::vector<qf::PixelRect> boxes;
            for (const char* name : {"SaveNotice", "PageNotice"}) {
                const qf::SceneObject* notice = g.engine.scene().find(name);
                ASSERT_TRUE(notice && notice->renderer.visible) << name << " on the " << screen;
                boxes.push_back(drawnBox(g, *notice));
            }
            const qf::DisplayList shown = qf::paint(g.engine);
            for (size_t i = 0; i < boxes.size(); ++i) {
                const qf::PixelRect& box = boxes[i];
                const std::string where = std::string(i ? "PageNotice" : "SaveNotice") +
                                          " on the " + screen + " at " + std::to_string(s.w) + "x" +
                                          std::to_string(s.h);
                EXPECT_GE(box.x, -0.5f) << where;
                EXPECT_GE(box.y, -0.5f) << where;
                EXPECT_LE(box.x + box.w, static_cast<float>(s.w) + 0.5f) << where;
                EXPECT_LE(box.y + box.h, static_cast<float>(s.h) + 0.5f) << where;
                int lines = 0;
                for (const qf::DrawCmd& t : shown.cmds)
                    if (t.kind == qf::DrawCmd::Kind::Text &&
                        box.contains(t.box.x + t.box.w / 2, t.box.y + t.box.h / 2)) {
                        ++lines;
                        EXPECT_GE(t.textSize, qf::kLegibleTextPoints)
                            << "'" << t.text << "', " << where;
                    }
                EXPECT_GE(lines, 1) << where;
                for (auto& [name, b] : g.targets())
                    EXPECT_GE(apart(box, b), 8.0f)
                        << where << " is " << apart(box, b) << " px from " << name;
            }
            EXPECT_GE(apart(boxes[0], boxes[1]), 8.0f)
                << "the notices are " << apart(boxes[0], boxes[1]) << " px apart on the " << screen
                << " at " << s.w << "x" << s.h;
        });
    }
}

// The word that a page could not be shown, on the title it was asked from, the banner
// below as a played game has it: upright (the desktop's smallest and first windows, a
// phone's screen) and wide (a phone held sideways, a desktop's window), the notice covers
// none of the title's boxes (its letters, FLIP, the buttons and switches) and keeps 8
// pixels from each, above the banner, its words at least 12 pixels high.
TEST(Legible, ThePageNoticeOnTheTitleCoversNoneOfItsBoxes) {
    qf::FrameSize least;
    {
        Game first(450, 800, qf::RuntimePlatform::Desktop, false);
        least = qf::legibleFrame(first.engine);
    }
    const struct {
        int w, h;
    } windows[] = {
        {least.width, least.height}, {450, 800}, {390, 844}, {740, 360}, {844, 390}, {1280, 600}};
    for (const auto& win : windows) {
        const qf::Viewport frame = qf::gameViewport(win.w, win.h, WideLayout::kAspect);
        const bool wide = frame.width > frame.height;
        Game g(frame.width, frame.height, qf::RuntimePlatform::Desktop, false, true, wide);
        const std::string where = std::string(wide ? "wide" : "upright") + " at " +
                                  std::to_string(frame.width) + "x" + std::to_string(frame.height);
        g.frames(60);
        ASSERT_TRUE(g.engine.ads().overlay().bannerVisible) << where;
        ASSERT_TRUE(g.tap("Privacy")) << where;
        g.urls.fail();
        g.frames(2);
        const qf::SceneObject* notice = g.engine.scene().find("PageNotice");
        ASSERT_TRUE(notice && notice->renderer.visible) << where;
        const qf::PixelRect box = drawnBox(g, *notice);
        const qf::PixelRect banner =
            qf::ads::bannerRect(g.engine.screenWidth(), g.engine.screenHeight());
        EXPECT_GE(box.y, -0.5f) << where;
        EXPECT_LE(box.y + box.h, banner.y + 0.5f) << where;
        int boxes = 0;
        for (const auto& o : g.engine.scene().objects()) {
            const qf::Renderer& r = o->renderer;
            if (o.get() == notice || !o->active || !r.visible || r.shape != qf::Shape::RoundBox ||
                r.layer >= notice->renderer.layer)
                continue;
            const qf::PixelRect b = drawnBox(g, *o);
            if (!onScreen(b, g.engine)) continue;
            ++boxes;
            EXPECT_GE(apart(box, b), 8.0f)
                << "the notice is " << apart(box, b) << " px from " << o->name << ", " << where;
        }
        EXPECT_GE(boxes, 11) << "the title's letters, FLIP, buttons and switches, " << where;
        int lines = 0;
        for (const qf::DrawCmd& t : qf::paint(g.engine).cmds)
            if (t.kind == qf::DrawCmd::Kind::Text && t.source == notice) {
                ++lines;
                EXPECT_GE(t.textSize, qf::kLegibleTextPx) << "'" << t.text << "', " << where;
            }
        EXPECT_GE(lines, 1) << where;
    }
}

// Where a line of text lies across the window (pixels, left and right): as the desktop
// draws it, in its own font, centred in its box on a whole pixel; where the desktop is not
// built, its box.
std::pair<float, float> drawnSpan(const qf::DrawCmd& t) {
#ifdef QF_WINDOW_FONT
    static qf::sdl::TextRaster raster;
    static const bool opened = [] {
        const std::string file = qf::sdl::FontLookup(qf::sdl::gameFontFamily()).regular();
        return !file.empty() && raster.open(file, file).empty();
    }();
    EXPECT_TRUE(opened) << "the game's font cannot be read";
    if (SDL_Surface* line =
            raster.render(t.text, std::max(1, static_cast<int>(std::lround(t.textSize))), t.bold)) {
        const float w = static_cast<float>(line->w);
        SDL_FreeSurface(line);
        const float x = std::round(t.box.x + (t.box.w - w) * 0.5f);
        return {x, x + w};
    }
#endif
    return {t.box.x, t.box.x + t.box.w};
}

// Every character of `text` has all its bytes (UTF-8).
bool wholeCharacters(const std::string& text) {
    int later = 0; // bytes still to come of the character begun
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) == 0x80) {
            if (--later < 0) return false;
            continue;
        }
        if (later > 0) return false;
        later = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    }
    return later == 0;
}

// A store found damaged at start and put aside under a long name with no spaces, so that
// the words cannot break it: on the title screen the game opens on, at the smallest
// window, a narrow tall one and the first, every line of the notice is drawn inside its
// panel and the screen, no character is cut in two, and its lines read together still
// name the file as far as the notice shows it.
TEST(Legible, ALongPathOfADamagedStoreBreaksInsideItsPanel) {
    const struct {
        const char* what;
        std::string path;
    } asides[] = {
        {"a path", "/home/player/.local/share/quadflip/prefs.db.bad-20261226-063000"},
        {"a name with no break in reach", "/srv/" + std::string(70, 'q')},
        {"capitals", "/MNT/WINDOWS/USERS/WOLFGANG/APPDATA/QUADFLIP/PREFS.DB.BAD-20261226-063000"},
        // (cut to its end where a letter's second byte begins it)
        {"capitals, digits and letters of two bytes",
         "/media/WDMyPassport4TB/Spielstände/GrößteSammlungen_backup/"
         "prefs.db.bad-20261226-063000-2"},
    };
    const struct { int w, h; } screens[] = {{387, 687}, {390, 844}, {450, 800}};
    for (const auto& a : asides)
        for (const auto& s : screens) {
            Game g(s.w, s.h, a.path);
            g.frames(30);
            const std::string where =
                std::string(a.what) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h);
            const qf::SceneObject* notice = g.engine.scene().find("SaveNotice");
            ASSERT_TRUE(notice && notice->renderer.visible) << where;
            const qf::PixelRect box = drawnBox(g, *notice);
            const float sw = static_cast<float>(s.w), sh = static_cast<float>(s.h);
            EXPECT_GE(box.x, -0.5f) << where;
            EXPECT_GE(box.y, -0.5f) << where;
            EXPECT_LE(box.x + box.w, sw + 0.5f) << where;
            EXPECT_LE(box.y + box.h, sh + 0.5f) << where;
            std::string read;
            const qf::DisplayList shown = qf::paint(g.engine);
            for (const qf::DrawCmd& t : shown.cmds) {
                if (t.kind != qf::DrawCmd::Kind::Text || t.source != notice) continue;
                const auto [left, right] = drawnSpan(t);
                // (The line stands on a whole pixel, the panel's edge maybe not.)
                EXPECT_GE(left, std::max(box.x, 0.0f) - 0.5f) << "'" << t.text << "', " << where;
                EXPECT_LE(right, std::min(box.x + box.w, sw) + 0.5f)
                    << "'" << t.text << "', " << where;
                EXPECT_GE(t.box.y, box.y - 0.5f) << "'" << t.text << "', " << where;
                EXPECT_LE(t.box.y + t.box.h, box.y + box.h + 0.5f)
                    << "'" << t.text << "', " << where;
                EXPECT_TRUE(wholeCharacters(t.text))
                    << "a character cut in two: '" << t.text << "', " << where;
                read += t.text;
            }
            // The notice names the file (its last characters, where it is long) wherever
            // it shows the notice whole; the log names all of it.
            if (read.find("name:") != std::string::npos) {
                EXPECT_NE(read.find(a.path.substr(a.path.size() - 50)), std::string::npos)
                    << "'" << read << "', " << where;
            }
            bool logged = false;
            for (const qf::LogLine& l : g.log.lines)
                logged = logged || (l.error && l.text.find(a.path) != std::string::npos);
            EXPECT_TRUE(logged) << where;
        }
}

} // namespace
