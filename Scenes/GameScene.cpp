#include "GameScene.h"

#include "Admob/IntiAdmob.h"
#include "Admob/ShowInter.h"
#include "Game/Access/Narrator.h"
#include "Game/Access/NextLevelFocus.h"
#include "Game/Access/ReducedMotion.h"
#include "Game/Access/Shortcuts.h"
#include "Game/Layout/WideLayout.h"
#include "Game/Play/ButtonClick.h"
#include "Game/Play/HintButton.h"
#include "Game/Play/LevelMarks.h"
#include "Game/Play/LevelName.h"
#include "Game/Play/LockSigns.h"
#include "Game/Play/MoveCounter.h"
#include "Game/Play/MoveWatch.h"
#include "Game/Play/RedoButton.h"
#include "Game/Play/ResultCard.h"
#include "Game/Play/SoundSwitch.h"
#include "Game/Play/UndoButton.h"
#include "Game/Play/WinLight.h"
#include "Game/Progress/PageNotice.h"
#include "Game/Progress/SaveNotice.h"
#include "Game/Progress/StoredProgress.h"
#include "Game/Rules/Board.h"
#include "Game/Rules/Levels.h"
#include "Game/Screens/ScreenGlide.h"
#include "Scripts/CamRatio.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/LvlReload.h"
#include "Scripts/MainLerp.h"
#include "Scripts/NightMode.h"
#include "Scripts/TouchInput.h"
#include "Scripts/privacy.h"
#include "Scripts/quad.h"
#include "Scripts/surroundChanger.h"

#include "host/Language.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

namespace {

using qf::Rgba;
using qf::SceneObject;
using qf::Shape;
using qf::Vec3;

// ---- Where the screens stand: the camera's position for each of them. ----
constexpr Vec3 kTitle = LvlChanger::kTitle;        // title: Play, How to play, Exit
constexpr Vec3 kHowTo = LvlChanger::kHowToPlay;    // 5.96 left of the title
constexpr Vec3 kLevels = LvlChanger::kLevelSelect; // 12 below the title
constexpr Vec3 kBoard = LvlChanger::kBoard;        // 10.08 right of the level select
constexpr Vec3 kNowhere{};                         // holders of components only
constexpr float kDepth = 5.0f;                     // objects stand in front of the camera
constexpr float kFullWidthNotice = 3.9f;

// ---- Colours that read on the white and on the dark grey background. ----
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kButton{0.13f, 0.55f, 0.58f, 1};
constexpr Rgba kMuted{0.42f, 0.47f, 0.55f, 1};
constexpr Rgba kLocked{0.74f, 0.76f, 0.80f, 1};
constexpr Rgba kWin{0.16f, 0.62f, 0.32f, 1};
constexpr Rgba kDarkSwitch{0.16f, 0.17f, 0.20f, 1};
constexpr Rgba kSubtle{0.60f, 0.63f, 0.68f, 1};
constexpr Rgba kInk{0.07f, 0.09f, 0.15f, 1};
constexpr Rgba kNone{0, 0, 0, 0};
constexpr Rgba kDarkGrey{0.1568628f, 0.1568628f, 0.1568628f, 1}; // the dark mode's background

// How those colours are drawn on the white and on the dark grey background, so that
// every text reads at 4.5:1 and every tile, button and state stands at 3:1 or more:
// {fill, ring, label, text} on light, then on dark.
using Face = qf::Look::Face;
// Moves, hints and marks: dark text on a light face; the panels (moves, the result
// card, the ending) turn dark in dark mode, with light text.
constexpr Rgba kPanel{0.92f, 0.93f, 0.95f, 1};
constexpr Rgba kDarkPanel{0.24f, 0.25f, 0.28f, 1};
constexpr Rgba kDarkPanelInk{0.91f, 0.92f, 0.94f, 1};
constexpr Rgba kDeepOrange{0.70f, 0.33f, 0.0f, 1};
constexpr Rgba kButtonInk{0.02f, 0.06f, 0.07f, 1};
constexpr qf::Look kLooks[] = {
    // The tiles, and the open level buttons: a lighter blue on the dark grey; the
    // orange tile ringed on white. The headings in the selected colour, deeper on white.
    {kDefaultColor, Face{}, Face{{0.21f, 0.45f, 0.83f, 1}, kNone, kNone, kNone}},
    {kSelectedColor, Face{kNone, kDeepOrange, kNone, kDeepOrange}, Face{}},
    {kButton, Face{kNone, kNone, kButtonInk, kNone}, Face{kNone, kNone, kButtonInk, kNone}},
    // Locked levels: hollow, a grey ring round a grey number.
    {kLocked, Face{kWhite, {0.46f, 0.46f, 0.46f, 1}, {0.33f, 0.35f, 0.38f, 1}, kNone},
     Face{kDarkGrey, {0.50f, 0.50f, 0.50f, 1}, {0.72f, 0.72f, 0.72f, 1}, kNone}},
    {kMuted, Face{kNone, kNone, kNone, {0.36f, 0.40f, 0.47f, 1}},
     Face{kNone, kNone, kNone, {0.74f, 0.77f, 0.82f, 1}}},
    // The privacy button: outlined.
    {kSubtle, Face{kWhite, kMuted, {0.25f, 0.29f, 0.35f, 1}, kNone},
     Face{kDarkGrey, {0.62f, 0.65f, 0.70f, 1}, {0.86f, 0.87f, 0.89f, 1}, kNone}},
    // The panels: light grey on white, a lighter grey than the background in dark mode.
    {kPanel, Face{}, Face{kDarkPanel, kNone, kDarkPanelInk, kNone}},
};
constexpr Rgba kParMark{0.10f, 0.45f, 0.22f, 1};
constexpr Rgba kHintRing{0.86f, 0.13f, 0.52f, 1}; // apart from both tiles and both backgrounds
constexpr Rgba kWinLight{1, 1, 1, 0.55f};         // over either tile colour, a lighter band

// The board and level grid: 4 columns, 0.78 apart.
constexpr float kCell = 0.70f;
constexpr float kPitch = 0.78f;
constexpr float kColumn[4] = {-1.5f * kPitch, -0.5f * kPitch, 0.5f * kPitch, 1.5f * kPitch};
// The level-select grid: a row for every 4 buttons. Up to 4 rows stand at the board's
// cell and pitch; more rows shrink to the height of 4, under the same top edge.
constexpr int kLevelRows = (kLevelButtons + 3) / 4;
constexpr float kLevelScale =
    kLevelRows <= 4 ? 1.0f : (3 * kPitch + kCell) / ((kLevelRows - 1) * kPitch + kCell);
constexpr float kLevelCell = kCell * kLevelScale;
constexpr float kLevelPitch = kPitch * kLevelScale;
constexpr float kLevelTop = 1.75f + (kCell - kLevelCell) / 2; // the first row's centre
// A locked level's sign, scaled with its button: the body, the shackle standing out of
// its top, and how far the body's centre sits from the button's towards its upper right
// corner. The shackle's top and the body's right edge keep a twentieth of the button
// inside it.
constexpr float kLockBodyW = 0.20f * kLevelScale, kLockBodyH = 0.13f * kLevelScale;
constexpr float kLockShackleW = 0.12f * kLevelScale, kLockShackleH = 0.15f * kLevelScale;
constexpr float kLockShackleRise = 0.065f * kLevelScale;
constexpr float kLockAt = 0.16f * kLevelScale;
static_assert(kLockAt + kLockShackleRise + kLockShackleH / 2 <= kLevelCell * 0.45f &&
                  kLockAt + kLockBodyW / 2 <= kLevelCell * 0.45f,
              "the lock sign stays inside its button");
// The small board of the how-to screen.
constexpr float kMini = 0.34f, kMiniPitch = 0.39f;

// ---- The scene as data: one piece is one object, or a run of numbered objects. ----
enum class Paint : std::uint8_t {
    Nothing, // a holder of components, or a hit area: the renderer as it comes, hidden
    Box,     // a rounded box of its colour, its label on top
    Text,    // the label alone, in its colour
};

enum Flag : unsigned {
    Bold = 1u << 0,
    Hidden = 1u << 1,
    Touch = 1u << 2,       // touchable, a collider of its size on the touch layer
    Locked = 1u << 3,      // that collider, off for now
    Nav = 1u << 4,         // a navigation button: its name says where it leads
    Flips = 1u << 5,       // a change of its colour is shown turning over
    AtCamera = 1u << 6,    // stands where the camera stands (on the screen, at depth 0)
    DesktopOnly = 1u << 7, // where a keyboard is at hand
};

struct Piece {
    const char* name;
    const char* label = ""; // nullptr: the object's number
    float x = 0, y = 0;     // from the screen's centre, in world units
    float w = 1, h = 1;
    float textSize = 0.3f;
    // A run: the cells first .. first + count - 1 of the 4-column grid, `pitch` apart
    // (cell 0 at x - 1.5 pitch, y), each named by its name and its number, cell + number
    // (number < 0: by its name alone).
    float pitch = 0;
    float nudge = 0; // from the cell to its upper right corner
    Vec3 screen = kNowhere;
    Paint paint = Paint::Nothing;
    Rgba color = kWhite, labelColor = kWhite;
    int layer = 0;
    unsigned flags = Hidden;
    int first = 0, count = 1, number = -1;

    constexpr Piece with(unsigned more) const {
        Piece p = *this;
        p.flags |= more;
        return p;
    }
    constexpr Piece onLayer(int l) const {
        Piece p = *this;
        p.layer = l;
        return p;
    }
    constexpr Piece sized(float size) const {
        Piece p = *this;
        p.textSize = size;
        return p;
    }
    constexpr Piece cornered(float by) const {
        Piece p = *this;
        p.nudge = by;
        return p;
    }
    constexpr Piece run(int firstCell, int n, float cellPitch, int firstNumber) const {
        Piece p = *this;
        p.first = firstCell;
        p.count = n;
        p.pitch = cellPitch;
        p.number = firstNumber;
        return p;
    }
};

constexpr Piece holder(const char* name) {
    return {name};
}

// A hit area: touchable, nothing to see.
constexpr Piece hitArea(const char* name, Vec3 screen, float x, float y, float w, float h) {
    Piece p{name, "", x, y, w, h};
    p.screen = screen;
    return p.with(Touch);
}

constexpr Piece painted(Paint paint, const char* name, Vec3 screen, float x, float y, float w,
                        float h, Rgba color, const char* label, Rgba labelColor, float textSize,
                        int layer) {
    Piece p{name, label, x, y, w, h, textSize};
    p.screen = screen;
    p.paint = paint;
    p.color = color;
    p.labelColor = labelColor;
    p.layer = layer;
    p.flags = 0;
    return p;
}

constexpr Piece box(const char* name, Vec3 screen, float x, float y, float w, float h, Rgba color,
                    const char* label, Rgba labelColor = kWhite, float textSize = 0.28f) {
    return painted(Paint::Box, name, screen, x, y, w, h, color, label, labelColor, textSize, 1);
}

constexpr Piece text(const char* name, Vec3 screen, float x, float y, float w, float h,
                     const char* words, Rgba color, float textSize) {
    return painted(Paint::Text, name, screen, x, y, w, h, color, words, kWhite, textSize, 2);
}

constexpr Piece navButton(const char* name, Vec3 screen, float x, float y, float w, float h,
                          const char* label, Rgba color = kButton) {
    return box(name, screen, x, y, w, h, color, label).with(Touch | Nav);
}

constexpr Piece button(const char* name, Vec3 screen, float x, float y, float w, float h,
                       const char* label) {
    return box(name, screen, x, y, w, h, kButton, label).with(Touch);
}

constexpr Piece titleLetter(const char* name, int column, const char* letter) {
    return box(name, kTitle, kColumn[column], 2.35f, kCell, kCell, kWhite, letter, kInk, 0.52f)
        .with(Bold);
}

// Cells of the how-to screen's small board.
constexpr Piece miniTiles(int first, int n, Rgba color, const char* label = "") {
    return box("HowTile", kHowTo, 0, 1.55f, kMini, kMini, color, label, kInk, 0.24f)
        .run(first, n, kMiniPitch, 0);
}

// A level button: number and name from its cell.
constexpr Piece levels(int first, int n, Rgba color, unsigned flags) {
    return navButton("Level", kLevels, 0, kLevelTop, kLevelCell, kLevelCell, nullptr, color)
        .sized(0.34f * kLevelScale)
        .with(Bold | flags)
        .run(first, n, kLevelPitch, 1);
}

constexpr Piece kScene[] = {
    // ---- The camera: it is also the screen mover, so the view glides. ----
    holder("Main Camera"),

    // ---- Title screen ----
    titleLetter("Title1", 0, "Q"),
    titleLetter("Title2", 1, "U"),
    titleLetter("Title3", 2, "A"),
    titleLetter("Title4", 3, "D"),
    box("Title5", kTitle, 0, 1.55f, 3 * kPitch + kCell, 0.62f, kWhite, "FLIP", kInk, 0.46f)
        .with(Bold),
    text("Tagline", kTitle, 0, 0.92f, 3.2f, 0.4f, N_("flip a tile and its neighbours"), kMuted,
         0.24f),
    navButton("Play", kTitle, 0, 0.15f, 2.2f, 0.6f, N_("Play")),
    navButton("How", kTitle, 0, -0.62f, 2.2f, 0.6f, N_("How to play")),
    navButton("Exit", kTitle, 0, -1.39f, 2.2f, 0.6f, N_("Exit")),
    // The dark/light switch: one hit area, two faces; the face shown is the mode
    // you switch to. Both faces appear shortly after start.
    box("ModeSwitchDark", kTitle, -0.78f, -2.42f, 1.42f, 0.5f, kDarkSwitch, N_("Dark mode"), kWhite,
        0.24f)
        .with(Hidden),
    box("ModeSwitchLight", kTitle, -0.78f, -2.42f, 1.42f, 0.5f, kWhite, N_("Light mode"),
        kDarkSwitch, 0.24f)
        .with(Hidden),
    hitArea("ModeSwitch", kTitle, -0.78f, -2.42f, 1.42f, 0.5f),
    // The sound switch, outlined as the privacy button; its label says its state. Above the
    // title's letters, where a narrow screen has room (a wide one has it beside the dark
    // switch: WideLayout).
    box("SoundSwitch", kTitle, 0, 3.1f, 1.42f, 0.5f, kSubtle, N_("Sound: on"), kWhite, 0.24f)
        .with(Touch),
    box("Privacy", kTitle, 0.78f, -2.42f, 1.42f, 0.5f, kSubtle, N_("Privacy"), kWhite, 0.24f)
        .with(Touch),

    // ---- How to play: the move in a picture, then in words ----
    text("HowTitle", kHowTo, 0, 2.75f, 3.2f, 0.6f, N_("How to play"), kSelectedColor, 0.46f)
        .with(Bold),
    // A small board just after a touch on its second tile of the second row: that tile
    // (with the finger's dot) and its eight neighbours have flipped.
    miniTiles(0, 3, kSelectedColor),
    miniTiles(3, 1, kDefaultColor),
    miniTiles(4, 1, kSelectedColor),
    miniTiles(5, 1, kSelectedColor, "\xE2\x97\x8F"),
    miniTiles(6, 1, kSelectedColor),
    miniTiles(7, 1, kDefaultColor),
    miniTiles(8, 3, kSelectedColor),
    miniTiles(11, 5, kDefaultColor),
    // Its legend: the touched tile as the small board draws it, then what it did.
    box("HowDot", kHowTo, -1.36f, 0.02f, 0.3f, 0.3f, kSelectedColor, "\xE2\x97\x8F", kInk, 0.2f),
    text("HowCaption", kHowTo, 0.17f, 0.02f, 2.7f, 0.36f, N_("touched: it and its neighbours flip"),
         kMuted, 0.2f),
    text("HowText", kHowTo, 0, -1.1f, 3.2f, 1.9f,
         N_("All 16 tiles one colour: a win,\nand the next level opens.\nMoves count your touches; "
            "par is\nthe fewest that win. ★ marks a\nwin at par, a number your best.\n"
            "Hint marks a tile to touch;\na win with a hint sets no best."),
         kMuted, 0.22f),
    navButton("Back", kHowTo, 0, -2.5f, 2.2f, 0.6f, N_("Back")),
    // A keyboard is at hand on the desktop: say how it plays.
    text("HowKeys", kHowTo, 0, 2.2f, 3.2f, 0.46f,
         N_("Keys: arrows move · Enter touches · Esc back\nU undo · "
            "Shift+U redo · H hint · R restart"),
         kMuted, 0.18f)
        .with(DesktopOnly),

    // ---- Level select: the fixed levels and the random one ----
    text("LevelsTitle", kLevels, 0, 2.85f, 3.2f, 0.6f, N_("Levels"), kSelectedColor, 0.46f)
        .with(Bold),
    levels(0, 1, kDefaultColor, 0), // level 1 is always open; the rest unlock one by one
    levels(1, kLevelCount - 1, kLocked, Locked),
    navButton("LevelR", kLevels, 0, kLevelTop, kLevelCell, kLevelCell, "?", kLocked)
        .sized(0.34f * kLevelScale)
        .with(Bold | Locked)
        .run(kLevelCount, 1, kLevelPitch, -1),
    // The marks of won levels, at the upper right corner of each level's button.
    box("Mark", kLevels, 0, kLevelTop, 0.34f * kLevelScale, 0.34f * kLevelScale, kSelectedColor, "",
        kInk, 0.26f * kLevelScale)
        .onLayer(2)
        .with(Bold | Hidden)
        .run(0, kLevelCount, kLevelPitch, 1)
        .cornered(0.26f * kLevelScale),
    // The lock signs of locked levels: a shackle, and over its lower half the body, in the
    // upper right corner of the button and inside it, scaled with it (kLock*).
    box("Shackle", kLevels, 0, kLevelTop + kLockShackleRise, kLockShackleW, kLockShackleH, kLocked,
        "")
        .onLayer(2)
        .with(Hidden)
        .run(1, kLevelCount - 1, kLevelPitch, 1)
        .cornered(kLockAt),
    box("ShackleR", kLevels, 0, kLevelTop + kLockShackleRise, kLockShackleW, kLockShackleH, kLocked,
        "")
        .onLayer(2)
        .with(Hidden)
        .run(kLevelCount, 1, kLevelPitch, -1)
        .cornered(kLockAt),
    box("Lock", kLevels, 0, kLevelTop, kLockBodyW, kLockBodyH, kMuted, "")
        .onLayer(3)
        .with(Hidden)
        .run(1, kLevelCount - 1, kLevelPitch, 1)
        .cornered(kLockAt),
    box("LockR", kLevels, 0, kLevelTop, kLockBodyW, kLockBodyH, kMuted, "")
        .onLayer(3)
        .with(Hidden)
        .run(kLevelCount, 1, kLevelPitch, -1)
        .cornered(kLockAt),
    text("LevelsHint", kLevels, 0, -1.32f, 3.2f, 0.4f, N_("win a level to open the next"), kMuted,
         0.24f),
    // A touch on a locked level says which level opens it, in the hint's place.
    text("LockNote", kLevels, 0, -1.32f, 3.2f, 0.4f, "", kMuted, 0.24f).with(Hidden),
    // After a win: the result card beside its Next button, or the ending over the grid.
    box("ResultCard", kLevels, -0.5f, -1.34f, 2.04f, 0.74f, kPanel, "", kInk, 0.2f)
        .onLayer(3)
        .with(Touch),
    button("Next", kLevels, 1.04f, -1.34f, 0.96f, 0.6f, N_("Next")).onLayer(3),
    box("Ending", kLevels, 0, 0.97f, 3.04f, 2.26f, kPanel, "", kInk, 0.26f).onLayer(4).with(Touch),
    navButton("Back", kLevels, -0.78f, -2.05f, 1.42f, 0.6f, N_("Back")),
    // Home: the game afresh from the title, on the same store (the scene loaded again).
    button("Home", kLevels, 0.78f, -2.05f, 1.42f, 0.6f, N_("Home")),

    // ---- The board ----
    text("LevelName", kBoard, 0, 3.32f, 3.0f, 0.36f, "", kMuted, 0.26f).with(Bold | Hidden),
    navButton("LevelMenu", kBoard, -0.78f, 2.85f, 1.3f, 0.52f, N_("Levels")),
    button("Restart", kBoard, 0.78f, 2.85f, 1.3f, 0.52f, N_("Restart")),
    box("quad", kBoard, 0, 1.55f, kCell, kCell, kDefaultColor, "")
        .with(Touch | Flips) // a flip shows as the tile turning over
        .run(0, Board::kTiles, kPitch, 0),
    // Undo, redo and hint, in a row as wide as the board.
    button("Undo", kBoard, -1.04f, -1.6f, 0.96f, 0.5f, N_("Undo")),
    button("Redo", kBoard, 0, -1.6f, 0.96f, 0.5f, N_("Redo")),
    button("Hint", kBoard, 1.04f, -1.6f, 0.96f, 0.5f, N_("Hint")),
    // The hinted tile: a ring around it and a white dot on it.
    box("HintRing", kBoard, 0, 0, kCell + 0.14f, kCell + 0.14f, kHintRing, "")
        .onLayer(0)
        .with(Hidden),
    box("HintDot", kBoard, 0, 0, 0.24f, 0.24f, kWhite, "").onLayer(3).with(Hidden),
    // The win's light on the tiles, one a tile, placed and sized by WinLight.
    box("WinLight", kBoard, 0, 0, kCell, kCell, kWinLight, "")
        .onLayer(3)
        .with(Hidden)
        .run(0, Board::kTiles, kPitch, 0),
    text("WinMessage", kBoard, 0, -2.16f, 3.2f, 0.7f, N_("Solved!"), kWin, 0.6f)
        .with(Bold | Hidden),
    box("WinNote", kBoard, 0, -2.62f, 3.0f, 0.36f, kPanel, "", kInk, 0.22f).with(Hidden),
    text("BoardHint", kBoard, 0, -2.35f, 3.2f, 0.4f, N_("make all 16 tiles one colour"), kMuted,
         0.24f),

    // ---- Components without a place of their own ----
    holder("Board"),
    holder("Admob"),
    holder("LevelManager"), // after the tiles: it starts after them
    // ---- Moves, par and best; hint and undo; the marks of won levels ----
    // After the level manager, so that it starts on the board the manager laid out.
    box("MovesLine", kBoard, 0, 2.25f, 3.0f, 0.4f, kPanel, "", kInk, 0.24f),
    holder("LevelMarks"),
    holder("LockSigns"),
    holder("Results"),        // the result card and the ending
    holder("Narrator"),       // names and news for the keyboard and screen readers
    holder("Shortcuts"),      // the keys that stand for buttons
    holder("NextLevelFocus"), // after the narrator: keeps its first choices, after its own
    holder("TitleAnimation"),
    holder("ReducedMotion"), // after it: the title's end at once, where less motion is asked
    holder("WideLayout"),    // the places of a screen wider than tall
    // ---- Told over every screen: progress that could not be stored yet. ----
    box("SaveNotice", kTitle, 0, 0, kFullWidthNotice, 0.465f, kWhite, "")
        .onLayer(6)
        .with(Hidden | AtCamera),
    // ---- Told over every screen: a page that could not be shown. The page opens its
    // pages in a new tab, of which the browser tells nothing: no notice there. ----
    box("PageNotice", kTitle, 0, 0, kFullWidthNotice, 0.465f, kWhite, "")
        .onLayer(6)
        .with(Hidden | AtCamera),
};

void make(qf::Scene& s, const Piece& p) {
    if ((p.flags & DesktopOnly) && s.engine().platform() != qf::RuntimePlatform::Desktop) return;
    for (int cell = p.first; cell < p.first + p.count; ++cell) {
        const std::string number = p.number < 0 ? "" : std::to_string(cell + p.number);
        SceneObject& o = s.create(p.name + number);
        if (p.flags & AtCamera) {
            o.position = p.screen;
        } else {
            float x = p.x + (static_cast<float>(cell % 4) - 1.5f) * p.pitch;
            float y = p.y - static_cast<float>(cell / 4) * p.pitch;
            o.position = {p.screen.x + x + p.nudge, p.screen.y + y + p.nudge, kDepth};
        }
        qf::Renderer& r = o.renderer;
        if (p.paint != Paint::Nothing) {
            r.shape = p.paint == Paint::Text ? Shape::Text : Shape::RoundBox;
            r.width = p.w;
            r.height = p.h;
            r.material.color = p.color;
            // The words in the player's language; the title's letters and signs as they are.
            r.label = !p.label ? number : *p.label ? qf::tr(p.label) : "";
            r.labelColor = p.labelColor;
            r.textSize = p.textSize;
            r.layer = p.layer;
        }
        r.bold = p.flags & Bold;
        r.visible = !(p.flags & Hidden);
        r.flips = p.flags & Flips;
        if (p.flags & Touch)
            o.collider = qf::Collider{!(p.flags & Locked), kTouchLayer, p.w, p.h, 0.2f};
        if (p.flags & Nav) o.addComponent<LvlChangerTrigger>();
    }
}

// ---- The components that tie the objects together ----

// The scene's objects as the wiring asks for them, by name. A name the scene does not
// have is kept (the first such) and answered with a stand-in of a scene of its own, so
// the wiring runs to its end without writing into the game's; the build then stops
// and says the name.
class Parts {
  public:
    explicit Parts(const qf::Scene& s) : scene_(s), standIns_(s.engine(), "stand-ins") {}

    SceneObject& named(const std::string& name) {
        if (SceneObject* o = scene_.find(name)) return *o;
        if (missing_.empty()) missing_ = name;
        return standIns_.create(name);
    }
    // The objects prefix + first, prefix + (first + 1), ... into `out`.
    void numbered(const char* prefix, int first, std::span<SceneObject*> out) {
        for (SceneObject*& o : out)
            o = &named(prefix + std::to_string(first++));
    }
    const std::string& missing() const { return missing_; }

  private:
    const qf::Scene& scene_;
    qf::Scene standIns_;
    std::string missing_;
};

// Tells `counter` what a touch on `o` did, after o's own component has done it.
void watchMoves(SceneObject& o, MoveCounter& counter, MoveWatch::Kind kind, int tile = -1) {
    auto& w = o.addComponent<MoveWatch>();
    w.kind = kind;
    w.tile = tile;
    w.counter = &counter;
}

std::string wire(qf::Scene& s, std::span<const OwnScreen> own) {
    Parts parts(s);
    // ---- The camera: it is also the screen mover, so the view glides. ----
    SceneObject& cam = parts.named("Main Camera");
    cam.position = kTitle; // the game opens on the title screen
    auto& camera = cam.addComponent<qf::Camera>();
    camera.orthographicSize = 3.6f;
    camera.backgroundColor = kWhite;
    camera.looks = std::vector<qf::Look>(std::begin(kLooks), std::end(kLooks));
    cam.addComponent<qf::AudioSource>().clip = {"tap"};
    auto& touch = cam.addComponent<TouchInput>();
    touch.touchInputMask = 1u << kTouchLayer;
    touch.clip = std::vector<qf::AudioClip>{{"win"}, {"tap"}};
    cam.addComponent<LvlChanger>();
    cam.addComponent<CamRatio>();
    // The game's own screens: a touch on an opener glides there (after the mover's step).
    // Without any, nothing of their glide is built (nor linked into the page).
    ScreenGlide* ownGlide = nullptr;
    if (!own.empty()) {
        auto& glide = cam.addComponent<ScreenGlide>();
        ownGlide = &glide;
        glide.screens = own;
        for (size_t i = 0; i < own.size(); ++i) {
            auto& opener = parts.named(own[i].opener).addComponent<ScreenOpener>();
            opener.glide = &glide;
            opener.screen = static_cast<int>(i);
        }
    }

    // ---- Title and level select ----
    auto& night = parts.named("ModeSwitch").addComponent<NightMode>();
    night.cam = &camera;
    night.night_mode = &parts.named("ModeSwitchDark");
    night.light_mode = &parts.named("ModeSwitchLight");
    parts.named("Privacy").addComponent<privacy>();
    auto& sound = parts.named("SoundSwitch").addComponent<SoundSwitch>();

    SceneObject& home = parts.named("Home");
    auto& showGameScene = home.addComponent<ShowInter>();
    home.addComponent<ButtonClick>().onClick =
        qf::Callback<void()>::bind<&ShowInter::OnClickShowGameSceneButton>(showGameScene);

    // ---- The board, its level manager and the ads ----
    Board::Tiles tiles;
    parts.numbered("quad", 0, tiles);
    for (SceneObject* t : tiles) {
        auto& q = t->addComponent<quad>();
        q.defaultColor = kDefaultColor;
        q.selectedColor = kSelectedColor;
    }
    parts.named("Board").addComponent<surroundChanger>().quadArray = tiles;

    auto& admob = parts.named("Admob").addComponent<IntiAdmob>();
    SceneObject& restart = parts.named("Restart");
    restart.addComponent<LvlReload>().interstitialAd = &admob;

    SceneObject& manager = parts.named("LevelManager");
    manager.addComponent<qf::AudioSource>().clip = {"win"};
    auto& lvl = manager.addComponent<LvlManager>();
    std::array<SceneObject*, kLevelButtons> levelButtons;
    parts.numbered("Level", 1, std::span(levelButtons).first<kLevelCount>());
    levelButtons[kLevelCount] = &parts.named("LevelR");
    SceneObject& menu = parts.named("LevelMenu");
    SceneObject& win = parts.named("WinMessage");
    lvl.quadx = tiles;
    lvl.lvlUnlockz = levelButtons;
    lvl.g = &menu;
    lvl.TDText = &win;
    lvl.interstitialAd = &admob;

    // ---- Moves, par and best; hint and undo; the marks of won levels ----
    SceneObject& hint = parts.named("Hint");
    SceneObject& undo = parts.named("Undo");
    SceneObject& redo = parts.named("Redo");
    auto& counter = parts.named("MovesLine").addComponent<MoveCounter>();
    counter.tiles = tiles;
    counter.winMessage = &win;
    counter.winNote = &parts.named("WinNote");
    counter.boardHint = &parts.named("BoardHint");
    counter.hintRing = &parts.named("HintRing");
    counter.hintDot = &parts.named("HintDot");
    counter.hintButton = &hint;
    counter.undoButton = &undo;
    counter.redoButton = &redo;
    counter.buttonColor = kButton;
    counter.offColor = kLocked;
    for (int i = 0; i < Board::kTiles; ++i)
        watchMoves(*tiles[i], counter, MoveWatch::Kind::Tile, i); // after the tile's own handling
    watchMoves(restart, counter, MoveWatch::Kind::Restart);
    for (SceneObject* nav : levelButtons)
        watchMoves(*nav, counter, MoveWatch::Kind::Navigation);
    watchMoves(menu, counter, MoveWatch::Kind::Navigation);
    hint.addComponent<HintButton>().counter = &counter;
    undo.addComponent<UndoButton>().counter = &counter;
    redo.addComponent<RedoButton>().counter = &counter;
    auto& marks = parts.named("LevelMarks").addComponent<LevelMarks>();
    parts.numbered("Level", 1, marks.buttons);
    parts.numbered("Mark", 1, marks.badges);
    marks.parColor = kParMark;
    marks.parLabel = kWhite;
    marks.bestColor = kSelectedColor;
    marks.bestLabel = kInk;
    marks.parTextSize = 0.34f;
    marks.bestTextSize = 0.26f;
    counter.marks = &marks;
    marks.hintedColor = kMuted;
    marks.hintedLabel = kWhite;

    // ---- What a player sees of a win, a level and a lock ----
    parts.named("LevelName").addComponent<LevelName>();
    auto& light = parts.named("WinLight0").addComponent<WinLight>();
    light.tiles = tiles;
    light.winMessage = &win;
    parts.numbered("WinLight", 0, light.lights);
    SceneObject& levelsHint = parts.named("LevelsHint");
    auto& card = parts.named("Results").addComponent<ResultCard>();
    card.card = &parts.named("ResultCard");
    card.counter = &counter;
    card.winMessage = &win;
    card.next = &parts.named("Next");
    card.ending = &parts.named("Ending");
    card.levelsHint = &levelsHint;
    card.levelButtons = levelButtons;
    parts.named("Next").addComponent<ButtonClick>().onClick =
        qf::Callback<void()>::bind<&ResultCard::openNext>(card);
    auto& locks = parts.named("LockSigns").addComponent<LockSigns>();
    // Level2 ... and LevelR, each with its lock: Lock2 ... LockR, Shackle2 ... ShackleR.
    for (auto [prefix, into] :
         {std::pair{"Level", &locks.buttons}, std::pair{"Lock", &locks.bodies},
          std::pair{"Shackle", &locks.shackles}}) {
        parts.numbered(prefix, 2, std::span(*into).first<LockSigns::kSlots - 1>());
        (*into)[LockSigns::kSlots - 1] = &parts.named(std::string(prefix) + "R");
    }
    locks.note = &parts.named("LockNote");
    locks.levelsHint = &levelsHint;
    parts.named("Narrator").addComponent<Narrator>().glide = ownGlide;
    parts.named("Shortcuts").addComponent<Shortcuts>();
    parts.named("NextLevelFocus").addComponent<NextLevelFocus>();

    // ---- The title's colours, and the notice over every screen ----
    auto& lerp = parts.named("TitleAnimation").addComponent<MainLerp>();
    std::array<SceneObject*, 5> title;
    parts.numbered("Title", 1, title);
    lerp.g1 = title[0];
    lerp.g2 = title[1];
    lerp.g3 = title[2];
    lerp.g4 = title[3];
    lerp.g5 = title[4];
    auto& still = parts.named("ReducedMotion").addComponent<ReducedMotion>();
    still.title = &lerp;
    still.mover = &cam;

    parts.named("WideLayout").addComponent<WideLayout>().screens = own;

    SceneObject& notice = parts.named("SaveNotice");
    notice.addComponent<SaveNotice>().panel = &notice;
    auto& stored = notice.addComponent<StoredProgress>();
    stored.night = &night;
    stored.sound = &sound;
    stored.marks = &marks;
#ifndef __EMSCRIPTEN__
    SceneObject& pageNotice = parts.named("PageNotice");
    auto& pageTold = pageNotice.addComponent<PageNotice>();
    pageTold.panel = &pageNotice;
    pageTold.above = &notice; // the save notice, before it in the scene: placed first
#endif
    return parts.missing();
}

} // namespace

void makeGameObjects(qf::Scene& s) {
    for (const Piece& p : kScene)
        make(s, p);
}

bool wireGameScene(qf::Scene& s, std::span<const OwnScreen> screens) {
    const std::string missing = wire(s, screens);
    if (missing.empty()) return true;
    s.engine().log().error("the game scene cannot be built: it has no object named \"" + missing +
                           "\"");
    s.clear(); // nothing half wired may run
    return false;
}

bool buildGameScene(qf::Scene& s) {
    makeGameObjects(s);
    return wireGameScene(s);
}

void resetGameClasses() {
    quad::classInit();
    surroundChanger::classInit();
    LvlManager::classInit();
    LvlChangerTrigger::classInit();
    LvlChanger::classInit();
}

namespace {

// The engine whose scene is the game now. The class-wide fields are the game's one
// shared state, so one game at a time may be live in a process: it begins when the
// scene is built and ends when that scene goes away.
const qf::Engine* liveGame = nullptr;

const char* kSecondGame = "another game is already running in this program, and the game's "
                          "shared state (the board, the level, the progress) exists only once";

} // namespace

std::vector<std::string> risingKeys() {
    return StoreKeys::rising();
}

std::vector<std::string> fewestMovesKeys() {
    return StoreKeys::falling();
}

std::vector<std::string> storeKeys() {
    return StoreKeys::all();
}

std::map<std::string, qf::StoreRange> storeRanges() {
    return StoreKeys::ranges();
}

bool startGame(qf::Engine& engine) {
    if (liveGame && liveGame != &engine) {
        engine.log().error(std::string("the game cannot start: ") + kSecondGame);
        return false;
    }
    // Every load of the scene is a fresh run of the game: left-over class-wide state
    // (the last change number above all) would unlock the level being played at the
    // new start without counting or storing it.
    engine.registerScene(kSceneName, [&engine](qf::Scene& scene) {
        if (liveGame && liveGame != &engine) {
            engine.log().error(std::string("the game scene stays empty: ") + kSecondGame);
            return;
        }
        resetGameClasses();
        liveGame = &engine;
        buildGameScene(scene);
    });
    // Nothing may keep pointing into a scene that is gone; the next build starts
    // from the first values again.
    engine.addSceneUnloadHook([&engine] {
        if (liveGame != &engine) return;
        resetGameClasses();
        liveGame = nullptr;
    });
    // A scene that could not be built is left empty (its error is in the log).
    return engine.loadScene(kSceneName) && !engine.scene().objects().empty();
}

} // namespace game
