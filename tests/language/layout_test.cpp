// In every shipped language and the pseudo-language (every text about 40 % longer), on
// every screen, at the smallest window the desktop allows and at the smallest phone's
// page: each line of text is drawn inside its object's box and the screen, at least 12
// pixels high, and no text lies over a button (not its own) or over the banner. Widths are
// measured as the desktop window draws the lines, in its own font (the window's text
// raster); where the desktop is not built, the test is skipped.
#include "../support/OwnScreenWalk.h"
#include "Scenes/GameScene.h"

#include "host/Basic.h"
#include "host/FramePath.h"
#include "host/Painter.h"
#include "host/SimulatedAds.h"
#include "host/headless/HeadlessDriver.h"
#include "host/native/GettextCatalogue.h"

#ifdef QF_WINDOW_FONT
#include "host/sdl/Canvas.h"
#include "host/sdl/FontLookup.h"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" int _nl_msg_cat_cntr; // glibc's: raised, gettext forgets what it looked up

namespace {

// The catalogue of `language` from the build tree, as the program finds it there.
std::unique_ptr<qf::Catalogue> catalogueOf(const std::string& language) {
    setenv("LANGUAGE", language.c_str(), 1);
    ++_nl_msg_cat_cntr; // another language in the same process
    return std::make_unique<qf::GettextCatalogue>("quadflip", QF_LOCALE_DIR);
}

// A catalogue that answers one text with another: a translation planted to be too long.
struct Planted : qf::Catalogue {
    const qf::Catalogue& under;
    std::string msgid, instead;
    Planted(const qf::Catalogue& u, std::string id, std::string text)
        : under(u), msgid(std::move(id)), instead(std::move(text)) {}
    const char* text(const char* id) const override {
        return msgid == id ? instead.c_str() : under.text(id);
    }
    const char* plural(const char* s, const char* p, unsigned long n) const override {
        return under.plural(s, p, n);
    }
};

// The window's own measure of its lines (its canvas, in the game's font): the painter
// sets a text that is too wide smaller by it, and the test measures what is drawn by it.
const qf::TextMeasure* windowMeasure() {
#ifdef QF_WINDOW_FONT
    static qf::sdl::Canvas canvas;
    static const bool opened = [] {
        qf::sdl::FontLookup fonts(qf::sdl::gameFontFamily());
        return canvas.open(nullptr, fonts).empty();
    }();
    return opened ? &canvas : nullptr;
#else
    return nullptr;
#endif
}

struct Game {
    qf::BufferLog log;
    qf::MemoryPrefs prefs;
    qf::SeededRandom random{1};
    qf::RecordingAudio audio;
    qf::RecordingUrls urls;
    qf::ads::SimulatedAds ads{qf::ads::SimulatedAdsOptions::scripted(true)};
    std::unique_ptr<qf::Engine> engine;
    std::unique_ptr<qf::HeadlessDriver> driver;
    Game(qf::Catalogue& catalogue, int w, int h, qf::RuntimePlatform platform, int saved) {
        if (saved) prefs.setInt("Save", saved);
        prefs.setInt("Best1", 1);
        engine = std::make_unique<qf::Engine>(
            qf::Services{&log, &prefs, &random, &audio, &urls, &ads, &catalogue, windowMeasure()},
            platform, w, h);
        driver = std::make_unique<qf::HeadlessDriver>(*engine);
        game::startGame(*engine);
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            driver->runFrame(1.0f / 60.0f, {});
    }
    bool tap(const std::string& name) {
        qf::Camera* cam = engine->mainCamera();
        for (qf::SceneObject* o : engine->scene().findAll(name)) {
            qf::Vec3 p = cam->worldToScreenPoint(o->position);
            if (p.x < 0 || p.y < 0 || p.x > static_cast<float>(engine->screenWidth()) ||
                p.y > static_cast<float>(engine->screenHeight()))
                continue;
            float y = static_cast<float>(engine->screenHeight()) - p.y;
            driver->runFrame(1.0f / 60.0f, {{0, p.x, y, qf::TouchPhase::Began}});
            driver->runFrame(1.0f / 60.0f, {{0, p.x, y, qf::TouchPhase::Ended}});
            return true;
        }
        return false;
    }
    // An object's drawn box (top-left pixels), by its renderer's or its collider's size.
    qf::PixelRect boxOf(const qf::SceneObject& o, bool collider) const {
        qf::Camera* cam = engine->mainCamera();
        const float ppu = 1.0f / cam->unitsPerPixel();
        const qf::Vec3 c = cam->worldToScreenPoint(o.position);
        const float w = (collider ? o.collider->width : o.renderer.width) * ppu;
        const float h = (collider ? o.collider->height : o.renderer.height) * ppu;
        return {c.x - w / 2, static_cast<float>(engine->screenHeight()) - c.y - h / 2, w, h};
    }
};

// Where a line lies across the screen (left, right), as the window draws it: at its
// measured width, centred in its box on a whole pixel.
std::pair<float, float> drawnSpan(const qf::DrawCmd& t) {
    const float w = windowMeasure()->width(t.text, t.textSize, t.bold);
    const float x = std::round(t.box.x + (t.box.w - w) * 0.5f);
    return {x, x + w};
}

bool overlap(const qf::PixelRect& a, const qf::PixelRect& b) {
    const float inset = 0.5f; // a shared edge is no overlap
    return a.x + inset < b.x + b.w && b.x + inset < a.x + a.w && a.y + inset < b.y + b.h &&
           b.y + inset < a.y + a.h;
}

// What is wrong with the texts of the screen in view, each fault naming the screen, the
// size and the text.
void checkScreen(Game& g, const std::string& where, std::vector<std::string>& faults) {
    if (!windowMeasure()) return;
    {
        const qf::DisplayList shown = qf::paint(*g.engine);
        const float sw = static_cast<float>(g.engine->screenWidth()),
                    sh = static_cast<float>(g.engine->screenHeight());
        // A panel drawn over an object hides it where it stands (the ending over the level
        // buttons): what it hides is not looked at.
        std::vector<std::pair<const qf::SceneObject*, qf::PixelRect>> panels, buttons;
        for (const auto& o : g.engine->scene().objects())
            if (o->active && o->renderer.visible && o->renderer.shape == qf::Shape::RoundBox)
                panels.push_back({o.get(), g.boxOf(*o, false)});
        auto hidden = [&](const qf::SceneObject& o, float x, float y) {
            for (const auto& [p, r] : panels)
                if (p != &o && p->renderer.layer > o.renderer.layer && r.contains(x, y))
                    return true;
            return false;
        };
        for (const auto& o : g.engine->scene().objects())
            if (o->active && o->renderer.visible && o->collider && o->collider->enabled) {
                const qf::PixelRect r = g.boxOf(*o, true);
                if (!hidden(*o, r.x + r.w / 2, r.y + r.h / 2)) buttons.push_back({o.get(), r});
            }
        std::vector<qf::PixelRect> banner;
        if (g.ads.overlay().bannerVisible)
            banner.push_back(
                qf::ads::bannerRect(g.engine->screenWidth(), g.engine->screenHeight()));
        // The lines in view, as drawn.
        struct Line {
            const qf::DrawCmd* cmd;
            qf::PixelRect drawn;
        };
        std::vector<Line> lines;
        for (const qf::DrawCmd& t : shown.cmds) {
            if (t.kind != qf::DrawCmd::Kind::Text || !t.source) continue;
            const float cy = t.box.y + t.box.h / 2;
            if (cy < 0 || cy > sh || t.box.x + t.box.w < 0 || t.box.x > sw) continue; // not in view
            if (hidden(*t.source, t.box.x + t.box.w / 2, cy)) continue;
            const auto [left, right] = drawnSpan(t);
            lines.push_back({&t, {left, t.box.y, right - left, t.box.h}});
        }
        for (const Line& l : lines) {
            const qf::DrawCmd& t = *l.cmd;
            const qf::SceneObject& o = *t.source;
            const float left = l.drawn.x, right = l.drawn.x + l.drawn.w;
            const qf::PixelRect box = g.boxOf(o, false);
            const qf::PixelRect& line = l.drawn;
            // Loose words (no panel of their own) may take more lines than their box is high,
            // where nothing else is.
            const bool loose = o.renderer.shape == qf::Shape::Text;
            std::ostringstream fault;
            const std::string what = "'" + t.text + "' (" + o.name + ") on the " + where;
            if (t.textSize < 12.0f - 0.01f)
                fault << what << ": drawn " << t.textSize << " px high, under 12\n";
            // (The box and the line each stand on a whole pixel: a pixel of leeway.)
            if (left < std::max(box.x, 0.0f) - 1 || right > std::min(box.x + box.w, sw) + 1)
                fault << what << ": " << right - left << " px wide, its box " << box.w
                      << " px (from " << left << " to " << right << ", the box from " << box.x
                      << " to " << box.x + box.w << ")\n";
            if (!loose && (t.box.y < box.y - 1 || t.box.y + t.box.h > box.y + box.h + 1))
                fault << what << ": its line leaves its box at the top or bottom\n";
            if (t.box.y < -1 || t.box.y + t.box.h > sh + 1)
                fault << what << ": its line leaves the screen at the top or bottom\n";
            for (const Line& other : lines)
                if (loose && other.cmd->source != &o && overlap(line, other.drawn))
                    fault << what << ": over the text '" << other.cmd->text << "' ("
                          << other.cmd->source->name << ")\n";
            // Loose words (a box's label is held inside its box above): none over a button.
            for (const auto& [b, r] : buttons)
                if (b != &o && loose && overlap(line, r))
                    fault << what << ": over the button " << b->name << "\n";
            for (const qf::PixelRect& r : banner)
                if (overlap(line, r)) fault << what << ": over the banner\n";
            if (!fault.str().empty()) faults.push_back(fault.str());
        }
    }
}

struct Size {
    const char* name;
    int w, h;
    qf::RuntimePlatform platform;
};

// The smallest window the desktop allows, and the smallest phone's page.
std::vector<Size> sizes(qf::Catalogue& catalogue) {
    Game first(catalogue, 450, 800, qf::RuntimePlatform::Desktop, 0);
    const qf::FrameSize least = qf::legibleFrame(*first.engine, 12, 44);
    return {{"smallest window", least.width, least.height, qf::RuntimePlatform::Desktop},
            {"smallest phone", 360, 640, qf::RuntimePlatform::Web}};
}

// Every screen of the game, at every size, in this catalogue: the faults found.
std::vector<std::string> layoutFaults(qf::Catalogue& catalogue) {
    std::vector<std::string> faults;
    for (const Size& s : sizes(catalogue)) {
        const std::string at = std::string(" at the ") + s.name + " (" + std::to_string(s.w) + "x" +
                               std::to_string(s.h) + ")";
        {
            Game g(catalogue, s.w, s.h, s.platform, 0);
            g.frames(600);
            checkScreen(g, "title" + at, faults);
            g.tap("How");
            g.frames(150);
            checkScreen(g, "how-to-play screen" + at, faults);
            g.tap("Back");
            g.frames(150);
            g.tap("Play");
            g.frames(150);
            checkScreen(g, "level select" + at, faults);
            g.tap("Level3"); // locked: the note says what opens it
            g.frames(2);
            checkScreen(g, "level select, a locked level touched" + at, faults);
            g.tap("Level1");
            g.frames(150);
            checkScreen(g, "board" + at, faults);
            g.tap("quad0");
            g.frames(2);
            checkScreen(g, "board, a move made" + at, faults);
            g.tap("quad0");
            g.tap("quad9");
            g.frames(2);
            checkScreen(g, "board, won" + at, faults);
            g.frames(200);
            checkScreen(g, "level select, the result card" + at, faults);
        }
        {
            // The last fixed level's first win: the ending, and every level open.
            Game g(catalogue, s.w, s.h, s.platform, 14);
            g.tap("Play");
            g.frames(200);
            g.tap("Level15");
            g.frames(200);
            for (const char* tile : {"quad1", "quad3", "quad4", "quad8", "quad12", "quad13"})
                g.tap(tile);
            g.frames(200);
            checkScreen(g, "ending" + at, faults);
        }
        if (!game::ownScreens().empty()) {
            // The game's own screens, each from the title.
            Game g(catalogue, s.w, s.h, s.platform, 0);
            g.frames(600);
            walkOwnScreens(
                g, g.engine->scene(),
                [&](const OwnScreen& screen) {
                    checkScreen(g, std::string(screen.name) + " screen" + at, faults);
                },
                [&](const std::string& name) {
                    faults.push_back("no " + name + " to touch" + at);
                });
        }
    }
    return faults;
}

std::vector<std::string> languages() {
    std::vector<std::string> out{"en"};
    std::ifstream linguas(std::string(QF_SOURCE_DIR) + "/po/LINGUAS");
    for (std::string l; std::getline(linguas, l);)
        if (!l.empty() && l[0] != '#') out.push_back(l);
    out.push_back("en@pseudo");
    return out;
}

class Layout : public testing::TestWithParam<std::string> {};

TEST_P(Layout, EveryTextInsideItsBoxOnEveryScreen) {
    if (!windowMeasure()) GTEST_SKIP() << "the desktop's text measure is not built or has no font";
    auto catalogue = catalogueOf(GetParam());
    if (GetParam() != "en") {
        ASSERT_NE(catalogue->language(), "en") << "no catalogue found";
    }
    std::string all;
    for (const std::string& f : layoutFaults(*catalogue))
        all += f;
    EXPECT_EQ(all, "") << "in " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Languages, Layout, testing::ValuesIn(languages()),
                         [](const testing::TestParamInfo<std::string>& p) {
                             std::string n = p.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The test sees a fault where there is one: an Undo button's word planted too long to
// fit even at the smallest legible size, and with no space to wrap at, is found on the
// board and named.
TEST(LayoutFaults, APlantedOverlongTextIsNamedWithItsScreen) {
    if (!windowMeasure()) GTEST_SKIP() << "the desktop's text measure is not built or has no font";
    auto english = catalogueOf("en");
    Planted planted(*english, "Undo", "Undothelastmoveyoumade");
    const std::vector<std::string> faults = layoutFaults(planted);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.front().find("'Undothelastmoveyoumade' (Undo) on the board at the "),
              std::string::npos)
        << faults.front();
}

// English, with every text it is asked for noted.
class Noting : public qf::Catalogue {
  public:
    const char* text(const char* msgid) const override {
        asked.insert(msgid);
        return msgid;
    }
    const char* plural(const char* singular, const char* pluralForm,
                       unsigned long n) const override {
        asked.insert(singular);
        asked.insert(pluralForm);
        return n == 1 ? singular : pluralForm;
    }
    mutable std::set<std::string> asked;
};

// The texts of po/quadflip.pot, as the sources mark them (msgid and msgid_plural).
std::set<std::string> templateTexts() {
    std::ifstream pot(std::string(QF_SOURCE_DIR) + "/po/quadflip.pot");
    std::set<std::string> out;
    std::string text;
    bool in = false;
    const auto unquote = [](const std::string& line, size_t from, std::string& into) {
        for (size_t i = line.find('"', from) + 1; i + 1 < line.size(); ++i) {
            if (line[i] == '\\' && i + 2 < line.size()) {
                const char c = line[++i];
                into += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else {
                into += line[i];
            }
        }
    };
    for (std::string line; std::getline(pot, line);) {
        if (in && !line.empty() && line[0] == '"') {
            unquote(line, 0, text);
            continue;
        }
        if (in) out.insert(text);
        in = line.starts_with("msgid ") || line.starts_with("msgid_plural ");
        text.clear();
        if (in) unquote(line, line.find(' '), text);
    }
    if (in) out.insert(text);
    return out;
}

// Every text the game asks of the catalogue on its walk through every screen (its own
// screens among them) is one that the translators have: a text not marked with N_() or
// tr(), or marked after the template was last made, is shown in English in every language.
TEST(Catalogue, EveryTextShownOnTheWalkIsInTheTemplate) {
    Noting noting;
    layoutFaults(noting);
    const std::set<std::string> known = templateTexts();
    ASSERT_GT(known.size(), 50u) << "po/quadflip.pot not read";
    std::string missing;
    // Words: the title's capitals ("Q", "FLIP") and the signs ("●") read the same in
    // every language, though they pass the catalogue as every label does.
    const auto words = [](const std::string& t) {
        return std::any_of(t.begin(), t.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    };
    for (const std::string& t : noting.asked)
        if (words(t) && !known.count(t)) missing += "  '" + t + "'\n";
    EXPECT_EQ(missing, "") << "texts not in po/quadflip.pot: mark them with N_() or tr() and run "
                              "bash po/update-pot.sh (docs/translating.md)";
}

} // namespace
