#include "WideLayout.h"

#include "Scripts/LvlChanger.h"

#include "host/Engine.h"
#include "host/Painter.h"

#include <optional>
#include <string_view>

namespace {

using qf::Vec3;

constexpr Vec3 kTitle = LvlChanger::kTitle;
constexpr Vec3 kHowTo = LvlChanger::kHowToPlay;
constexpr Vec3 kLevels = LvlChanger::kLevelSelect;
constexpr Vec3 kBoard = LvlChanger::kBoard;
constexpr Vec3 kScreens[] = {kTitle, kHowTo, kLevels, kBoard};

// The view on a wide screen: x from -4 to 4, y from -3.6 to 3.6 around a screen's
// centre; the banner covers it below -2.6. On it every text is at least 0.35 high
// (kText: 12 pixels on a screen 360 high) and every target 0.9 (kTarget: 44 pixels
// there). The board and the level grid stand at kGridX, kGridY, the column beside them
// at kSide (kCol below).
constexpr float kGridX = -1.88f, kGridY = 0.35f, kGridScale = 1.33f;

// A run of objects moved and scaled together about a point: the board's tiles and what
// is drawn on them, the level buttons with their marks and locks, the title's letters,
// the how-to's small board. Members are named by a prefix and a number (or "R").
struct Group {
    Vec3 screen;
    const char* prefixes[4];
    float fromX, fromY; // the point, in the tall layout, from the screen's centre
    float toX, toY;     // where it stands in the wide one
    float scale;
};

constexpr Group kGroups[] = {
    // The board: 0.7 tiles 0.78 apart, centred 0.38 above the screen's centre.
    {kBoard, {"quad", "HintRing", "HintDot", nullptr}, 0, 0.38f, kGridX, kGridY, kGridScale},
    // The level grid at the board's cell and pitch, its centre 0.58 above the screen's.
    {kLevels, {"Level", "Mark", "Shackle", "Lock"}, 0, 0.58f, kGridX, kGridY, kGridScale},
    {kTitle, {"Title", nullptr, nullptr, nullptr}, 0, 2.35f, 1.0f, 2.9f, 1.0f},
    {kHowTo, {"HowTile", nullptr, nullptr, nullptr}, 0, 0.965f, -3.15f, 1.45f, 1.0f},
};

constexpr short kKeep = 32767;      // a place's field that stays as it is
constexpr float kKeepPlace = 1e30f; // the same, in world units

// One object's wide place, from its screen's centre, and its size (0: as it is), in
// hundredths of a world unit: the screen is one of kScreens.
struct Place {
    unsigned char screen;
    const char* name;
    short x, y, w, h, text;
};

enum : unsigned char { Title, HowTo, Levels, OnBoard }; // kScreens' order
static_assert(WideLayout::kText * 360 / 7.2f * qf::kTextOfLine >= qf::kLegibleTextPx,
              "a text of the wide layout reads at 360 pixels high");
constexpr short kT = static_cast<short>(WideLayout::kText * 100 + 0.5f);
constexpr short kTap = 90, kCol = 215; // kTarget, kSide

constexpr Place kPlaces[] = {
    // The title: its words above two columns of buttons, right of the how-to's view.
    {Title, "Title5", 100, 215, 0, 0, 0},
    {Title, "Tagline", 100, 150, 560, 45, kT},
    {Title, "Play", -45, 55, 270, kTap, kT},
    {Title, "How", 245, 55, 270, kTap, kT},
    {Title, "Exit", -45, -50, 270, kTap, kT},
    {Title, "Privacy", 245, -50, 270, kTap, kT},
    {Title, "ModeSwitchDark", -45, -155, 270, kTap, kT},
    {Title, "ModeSwitchLight", -45, -155, 270, kTap, kT},
    {Title, "ModeSwitch", -45, -155, 270, kTap, kT},
    {Title, "SoundSwitch", 245, -155, 270, kTap, kT},
    // How to play: the small board beside Back and the keys, its words below; left of
    // the title's view.
    {HowTo, "HowTitle", -102, 315, 580, 60, 50},
    {HowTo, "HowKeys", -102, 262, 580, 50, 22},
    {HowTo, "Back", -60, 175, 260, kTap, kT},
    {HowTo, "HowTile5", kKeep, kKeep, 0, 0, kT},
    {HowTo, "HowDot", -370, 35, 36, 36, kT},
    {HowTo, "HowCaption", -95, 35, 500, 45, kT},
    {HowTo, "HowText", -102, -125, 580, 250, kT},
    // The level select: the grid on the left, its title, result and buttons beside it.
    {Levels, "LevelsTitle", kCol, 300, 360, 60, 50},
    {Levels, "ResultCard", kCol, 195, 370, 100, kT},
    {Levels, "Next", kCol, 75, 175, kTap, kT},
    {Levels, "Back", 125, -60, 175, kTap, kT},
    {Levels, "Home", 305, -60, 175, kTap, kT},
    {Levels, "LevelsHint", 0, -210, 760, 45, kT},
    {Levels, "LockNote", 0, -210, 760, 45, kT},
    {Levels, "Ending", -188, 35, 400, 270, kT},
    // The board: the tiles on the left, the level, moves and buttons beside them.
    {OnBoard, "LevelName", kCol, 310, 360, 45, 40},
    {OnBoard, "MovesLine", kCol, 245, 370, 50, kT},
    {OnBoard, "LevelMenu", 125, 150, 175, kTap, kT},
    {OnBoard, "Restart", 305, 150, 175, kTap, kT},
    {OnBoard, "Undo", 95, 45, 110, kTap, kT},
    {OnBoard, "Redo", kCol, 45, 110, kTap, kT},
    {OnBoard, "Hint", 335, 45, 110, kTap, kT},
    {OnBoard, "WinMessage", kCol, -60, 360, 80, 70},
    {OnBoard, "WinNote", 0, -210, 760, 45, kT},
    {OnBoard, "BoardHint", 0, -210, 760, 45, kT},
};

// The screen an object of the tall layout stands on: the nearest centre, of the design's
// screens or the game's own (`*own` says which of those, else nullptr).
const Vec3& screenOf(const Vec3& p, std::span<const OwnScreen> screens, const OwnScreen** own) {
    const Vec3* best = &kScreens[0];
    float bestD = 1e30f;
    *own = nullptr;
    const auto nearer = [&](const Vec3& s) {
        const float dx = p.x - s.x, dy = p.y - s.y, d = dx * dx + dy * dy;
        if (d >= bestD) return false;
        bestD = d, best = &s;
        return true;
    };
    for (const Vec3& s : kScreens)
        nearer(s);
    for (const OwnScreen& s : screens)
        if (nearer(s.at)) *own = &s;
    return *best;
}

bool same(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y;
}

// `name` is `prefix` followed by a number or "R", or is `prefix` itself when that names
// one object of its own (HintRing).
bool member(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = name.substr(prefix.size());
    if (rest.empty()) return prefix == "HintRing" || prefix == "HintDot";
    if (rest == "R") return true;
    for (char c : rest)
        if (c < '0' || c > '9') return false;
    return true;
}

const Group* groupOf(const qf::SceneObject& o, const Vec3& screen) {
    for (const Group& g : kGroups) {
        if (!same(g.screen, screen)) continue;
        for (const char* prefix : g.prefixes)
            if (prefix && member(o.name, prefix)) return &g;
    }
    return nullptr;
}

void scaleSizes(qf::SceneObject& o, float k) {
    o.renderer.width *= k;
    o.renderer.height *= k;
    o.renderer.textSize *= k;
    if (o.collider) {
        o.collider->width *= k;
        o.collider->height *= k;
    }
}

} // namespace

void WideLayout::awake() {
    engine().setWideAspect(kAspect);
}

bool WideLayout::idle() const {
    return engine().wideScreen() == wide_;
}

void WideLayout::update() {
    const bool wide = engine().wideScreen();
    if (wide != wide_) apply(wide);
}

void WideLayout::apply(bool wide) {
    wide_ = wide;
    for (const auto& owned : gameObject().scene().objects()) {
        qf::SceneObject& o = *owned;
        const Vec3 at = o.position;
        // Screens are 5.96 apart or more, and an object in its wide place stays nearer its
        // own screen's centre than any other's: the nearest centre is its screen either way.
        const OwnScreen* own = nullptr;
        const Vec3& screen = screenOf(at, screens, &own);
        std::optional<WidePlace> place; // in world units
        const auto units = [](short hundredths) { return static_cast<float>(hundredths) / 100; };
        if (own) {
            for (const WidePlace& w : own->wide)
                if (o.name == w.name) place = w;
        } else {
            for (const Place& p : kPlaces)
                if (same(kScreens[p.screen], screen) && o.name == p.name)
                    place = WidePlace{p.name,     p.x == kKeep ? kKeepPlace : units(p.x),
                                      units(p.y), units(p.w),
                                      units(p.h), units(p.text)};
        }
        qf::Renderer& r = o.renderer;
        if (wide && place)
            tall_.push_back({&o, at, r.width, r.height, r.textSize,
                             o.collider ? o.collider->width : 0.0f,
                             o.collider ? o.collider->height : 0.0f});
        // A group moves about its point; its members' tall places follow from their wide
        // ones, so that what a component placed meanwhile (the hint on its tile) goes along.
        if (const Group* g = groupOf(o, screen)) {
            if (wide) {
                o.position.x = screen.x + g->toX + (at.x - screen.x - g->fromX) * g->scale;
                o.position.y = screen.y + g->toY + (at.y - screen.y - g->fromY) * g->scale;
                scaleSizes(o, g->scale);
            } else {
                o.position.x = screen.x + g->fromX + (at.x - screen.x - g->toX) / g->scale;
                o.position.y = screen.y + g->fromY + (at.y - screen.y - g->toY) / g->scale;
                scaleSizes(o, 1.0f / g->scale);
            }
        }
        if (!wide || !place) continue;
        if (place->x != kKeepPlace) o.position = {screen.x + place->x, screen.y + place->y, at.z};
        if (place->width > 0) r.width = place->width, r.height = place->height;
        if (place->textSize > 0) r.textSize = place->textSize;
        if (o.collider && place->width > 0) {
            o.collider->width = r.width;
            o.collider->height = r.height;
        }
    }
    if (wide) return;
    for (const Kept& k : tall_) {
        qf::SceneObject& o = *k.object;
        o.position = k.position;
        o.renderer.width = k.width;
        o.renderer.height = k.height;
        o.renderer.textSize = k.textSize;
        if (o.collider) {
            o.collider->width = k.colliderWidth;
            o.collider->height = k.colliderHeight;
        }
    }
    tall_.clear();
}
