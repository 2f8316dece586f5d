#include "GameScene.h"

#include "Admob/IntiAdmob.h"
#include "Admob/ShowInter.h"
#include "Scripts/ButtonClick.h"
#include "Scripts/CamRatio.h"
#include "Scripts/HintButton.h"
#include "Scripts/LevelMarks.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/LvlReload.h"
#include "Scripts/MainLerp.h"
#include "Scripts/MoveCounter.h"
#include "Scripts/MoveWatch.h"
#include "Scripts/Narrator.h"
#include "Scripts/NightMode.h"
#include "Scripts/SaveNotice.h"
#include "Scripts/TouchInput.h"
#include "Scripts/UndoButton.h"
#include "Scripts/privacy.h"
#include "Scripts/quad.h"
#include "Scripts/surroundChanger.h"

#include <array>
#include <string>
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
std::vector<qf::Look> looks() {
    using F = qf::Look::Face;
    constexpr Rgba kDeepOrange{0.70f, 0.33f, 0.0f, 1};
    constexpr Rgba kButtonInk{0.02f, 0.06f, 0.07f, 1};
    return {
        // The tiles, and the open level buttons: a lighter blue on the dark grey; the
        // orange tile ringed on white. The headings in the selected colour, deeper on white.
        {kDefaultColor, F{}, F{{0.21f, 0.45f, 0.83f, 1}, kNone, kNone, kNone}},
        {kSelectedColor, F{kNone, kDeepOrange, kNone, kDeepOrange}, F{}},
        {kButton, F{kNone, kNone, kButtonInk, kNone}, F{kNone, kNone, kButtonInk, kNone}},
        // Locked levels: hollow, a grey ring round a grey number.
        {kLocked, F{kWhite, {0.46f, 0.46f, 0.46f, 1}, {0.33f, 0.35f, 0.38f, 1}, kNone},
         F{kDarkGrey, {0.50f, 0.50f, 0.50f, 1}, {0.72f, 0.72f, 0.72f, 1}, kNone}},
        {kMuted, F{kNone, kNone, kNone, {0.36f, 0.40f, 0.47f, 1}},
         F{kNone, kNone, kNone, {0.74f, 0.77f, 0.82f, 1}}},
        // The privacy button: outlined.
        {kSubtle, F{kWhite, kMuted, {0.25f, 0.29f, 0.35f, 1}, kNone},
         F{kDarkGrey, {0.62f, 0.65f, 0.70f, 1}, {0.86f, 0.87f, 0.89f, 1}, kNone}},
    };
}
// Moves, hints and marks: dark text on a light face reads on either background.
constexpr Rgba kPanel{0.92f, 0.93f, 0.95f, 1};
constexpr Rgba kParMark{0.10f, 0.45f, 0.22f, 1};
constexpr Rgba kHintRing{0.86f, 0.13f, 0.52f, 1}; // apart from both tiles and both backgrounds

// The board and level grid: 4 columns, 0.78 apart.
constexpr float kCell = 0.70f;
constexpr float kPitch = 0.78f;
constexpr float kColumn[4] = {-1.5f * kPitch, -0.5f * kPitch, 0.5f * kPitch, 1.5f * kPitch};

Vec3 at(Vec3 screen, float dx, float dy) {
    return {screen.x + dx, screen.y + dy, kDepth};
}

SceneObject& object(qf::Scene& s, const std::string& name, Vec3 pos) {
    SceneObject& o = s.create(name);
    o.position = pos;
    return o;
}

// A holder for components only: nothing to see.
SceneObject& holder(qf::Scene& s, const std::string& name) {
    SceneObject& o = object(s, name, {0, 0, kDepth});
    o.renderer.visible = false;
    return o;
}

void touchable(SceneObject& o, float w, float h, bool enabled = true) {
    o.collider = qf::Collider{enabled, kTouchLayer, w, h, 0.2f};
}

SceneObject& box(qf::Scene& s, const std::string& name, Vec3 pos, float w, float h, Rgba color,
                 const std::string& label, Rgba labelColor = kWhite, float textSize = 0.28f) {
    SceneObject& o = object(s, name, pos);
    o.renderer.shape = Shape::RoundBox;
    o.renderer.width = w;
    o.renderer.height = h;
    o.renderer.material.color = color;
    o.renderer.label = label;
    o.renderer.labelColor = labelColor;
    o.renderer.textSize = textSize;
    o.renderer.layer = 1;
    return o;
}

SceneObject& text(qf::Scene& s, const std::string& name, Vec3 pos, float w, float h,
                  const std::string& words, Rgba color, float textSize, bool bold = false) {
    SceneObject& o = object(s, name, pos);
    o.renderer.shape = Shape::Text;
    o.renderer.width = w;
    o.renderer.height = h;
    o.renderer.material.color = color;
    o.renderer.label = words;
    o.renderer.textSize = textSize;
    o.renderer.bold = bold;
    o.renderer.layer = 2;
    return o;
}

// A navigation button: its name says where it leads.
SceneObject& navButton(qf::Scene& s, const std::string& name, Vec3 pos, float w, float h,
                       const std::string& label, Rgba color = kButton) {
    SceneObject& o = box(s, name, pos, w, h, color, label);
    touchable(o, w, h);
    o.addComponent<LvlChangerTrigger>();
    return o;
}

// Tells `counter` what a touch on `o` did, after o's own component has done it.
void watchMoves(SceneObject& o, MoveCounter& counter, MoveWatch::Kind kind, int tile = -1) {
    auto& w = o.addComponent<MoveWatch>();
    w.kind = kind;
    w.tile = tile;
    w.counter = &counter;
}

} // namespace

void buildGameScene(qf::Scene& s) {
    // ---- The camera: it is also the screen mover, so the view glides. ----
    SceneObject& cam = holder(s, "Main Camera");
    cam.position = kTitle; // the game opens on the title screen
    auto& camera = cam.addComponent<qf::Camera>();
    camera.orthographicSize = 3.6f;
    camera.backgroundColor = kWhite;
    camera.looks = looks();
    auto& tapSource = cam.addComponent<qf::AudioSource>();
    tapSource.clip = {"tap"};
    auto& touch = cam.addComponent<TouchInput>();
    touch.touchInputMask = 1u << kTouchLayer;
    touch.clip = {{"win"}, {"tap"}};
    cam.addComponent<LvlChanger>();
    cam.addComponent<CamRatio>();

    // ---- Title screen ----
    const char* letters[4] = {"Q", "U", "A", "D"};
    SceneObject* title[5];
    for (int i = 0; i < 4; ++i) {
        title[i] = &box(s, "Title" + std::to_string(i + 1), at(kTitle, kColumn[i], 2.35f), kCell,
                        kCell, kWhite, letters[i], kInk, 0.52f);
        title[i]->renderer.bold = true;
    }
    title[4] = &box(s, "Title5", at(kTitle, 0, 1.55f), 3 * kPitch + kCell, 0.62f, kWhite, "FLIP",
                    kInk, 0.46f);
    title[4]->renderer.bold = true;
    text(s, "Tagline", at(kTitle, 0, 0.92f), 3.2f, 0.4f, "flip a tile and its neighbours", kMuted,
         0.24f);
    navButton(s, "Play", at(kTitle, 0, 0.15f), 2.2f, 0.6f, "Play");
    navButton(s, "How", at(kTitle, 0, -0.62f), 2.2f, 0.6f, "How to play");
    navButton(s, "Exit", at(kTitle, 0, -1.39f), 2.2f, 0.6f, "Exit");

    // The dark/light switch: one hit area, two faces; the face shown is the mode
    // you switch to. Both faces appear shortly after start.
    SceneObject& toDark = box(s, "ModeSwitchDark", at(kTitle, -0.78f, -2.42f), 1.42f, 0.5f,
                              kDarkSwitch, "Dark mode", kWhite, 0.24f);
    toDark.renderer.visible = false;
    SceneObject& toLight = box(s, "ModeSwitchLight", at(kTitle, -0.78f, -2.42f), 1.42f, 0.5f,
                               kWhite, "Light mode", kDarkSwitch, 0.24f);
    toLight.renderer.visible = false;
    SceneObject& modeSwitch = object(s, "ModeSwitch", at(kTitle, -0.78f, -2.42f));
    modeSwitch.renderer.visible = false;
    touchable(modeSwitch, 1.42f, 0.5f);
    auto& night = modeSwitch.addComponent<NightMode>();
    night.cam = &camera;
    night.night_mode = &toDark;
    night.light_mode = &toLight;

    SceneObject& privacyButton = box(s, "Privacy", at(kTitle, 0.78f, -2.42f), 1.42f, 0.5f, kSubtle,
                                     "Privacy", kWhite, 0.24f);
    touchable(privacyButton, 1.42f, 0.5f);
    privacyButton.addComponent<privacy>();

    // ---- How to play: the move in a picture, then in words ----
    text(s, "HowTitle", at(kHowTo, 0, 2.75f), 3.2f, 0.6f, "How to play", kSelectedColor, 0.46f,
         true);
    // A small board just after a touch on its second tile of the second row: that tile
    // (with the finger's dot) and its eight neighbours have flipped.
    constexpr float kMini = 0.34f, kMiniPitch = 0.39f;
    for (int i = 0; i < 16; ++i) {
        int row = i / 4, col = i % 4;
        bool flipped = row <= 2 && col <= 2;
        box(s, "HowTile" + std::to_string(i),
            at(kHowTo, (static_cast<float>(col) - 1.5f) * kMiniPitch,
               1.55f - static_cast<float>(row) * kMiniPitch),
            kMini, kMini, flipped ? kSelectedColor : kDefaultColor, i == 5 ? "\xE2\x97\x8F" : "",
            kInk, 0.24f);
    }
    text(s, "HowCaption", at(kHowTo, 0, 0.02f), 3.2f, 0.36f,
         "\xE2\x97\x8F touched: it and its neighbours flip", kMuted, 0.22f);
    text(s, "HowText", at(kHowTo, 0, -0.95f), 3.2f, 1.6f,
         "Touch a tile to flip it\nand the tiles around it.\nTurn all 16 tiles to one\ncolour "
         "to win. Each win\nopens the next level.",
         kMuted, 0.30f);
    navButton(s, "Back", at(kHowTo, 0, -2.25f), 2.2f, 0.6f, "Back");
    // A keyboard is at hand on the desktop: say how it plays.
    if (s.engine().platform() == qf::RuntimePlatform::Desktop)
        text(s, "HowKeys", at(kHowTo, 0, 2.22f), 3.2f, 0.3f,
             "Keys: arrows move \xC2\xB7 Enter touches", kMuted, 0.22f);

    // ---- Level select: 15 levels and the random one ----
    text(s, "LevelsTitle", at(kLevels, 0, 2.85f), 3.2f, 0.6f, "Levels", kSelectedColor, 0.46f,
         true);
    std::array<SceneObject*, 16> levelButtons{};
    for (int k = 0; k < 16; ++k) {
        const std::string name = k < 15 ? "Level" + std::to_string(k + 1) : "LevelR";
        const std::string label = k < 15 ? std::to_string(k + 1) : "?";
        bool open = k == 0; // level 1 is always open; the rest unlock one by one
        float y = 1.75f - static_cast<float>(k / 4) * kPitch;
        SceneObject& b = navButton(s, name, at(kLevels, kColumn[k % 4], y), kCell, kCell, label,
                                   open ? kDefaultColor : kLocked);
        b.renderer.textSize = 0.34f;
        b.renderer.bold = true;
        b.collider->enabled = open;
        levelButtons[k] = &b;
    }
    std::array<SceneObject*, 15> levelMarks{};
    for (int k = 0; k < 15; ++k) {
        Vec3 p = levelButtons[k]->position;
        SceneObject& m = box(s, "Mark" + std::to_string(k + 1), {p.x + 0.26f, p.y + 0.26f, kDepth},
                             0.34f, 0.34f, kSelectedColor, "", kInk, 0.26f);
        m.renderer.layer = 2;
        m.renderer.bold = true;
        m.renderer.visible = false;
        levelMarks[k] = &m;
    }
    text(s, "LevelsHint", at(kLevels, 0, -1.32f), 3.2f, 0.4f, "win a level to open the next",
         kMuted, 0.24f);
    navButton(s, "Back", at(kLevels, -0.78f, -2.05f), 1.42f, 0.6f, "Back");
    // Home: the game afresh from the title, on the same store (the scene loaded again).
    SceneObject& home = box(s, "Home", at(kLevels, 0.78f, -2.05f), 1.42f, 0.6f, kButton, "Home");
    touchable(home, 1.42f, 0.6f);
    auto& showGameScene = home.addComponent<ShowInter>();
    home.addComponent<ButtonClick>().onClick = [&showGameScene] {
        showGameScene.OnClickShowGameSceneButton();
    };

    // ---- The board ----
    SceneObject& menu = navButton(s, "LevelMenu", at(kBoard, -0.78f, 2.85f), 1.3f, 0.52f, "Levels");
    SceneObject& restart =
        box(s, "Restart", at(kBoard, 0.78f, 2.85f), 1.3f, 0.52f, kButton, "Restart");
    touchable(restart, 1.3f, 0.52f);
    std::array<SceneObject*, 16> tiles{};
    for (int i = 0; i < 16; ++i) {
        float y = 1.55f - static_cast<float>(i / 4) * kPitch;
        SceneObject& t = box(s, "quad" + std::to_string(i), at(kBoard, kColumn[i % 4], y), kCell,
                             kCell, kDefaultColor, "");
        touchable(t, kCell, kCell);
        t.renderer.flips = true; // a flip shows as the tile turning over
        auto& q = t.addComponent<quad>();
        q.defaultColor = kDefaultColor;
        q.selectedColor = kSelectedColor;
        tiles[i] = &t;
    }
    SceneObject& undo = box(s, "Undo", at(kBoard, -0.78f, -1.6f), 1.3f, 0.5f, kButton, "Undo");
    touchable(undo, 1.3f, 0.5f);
    SceneObject& hint = box(s, "Hint", at(kBoard, 0.78f, -1.6f), 1.3f, 0.5f, kButton, "Hint");
    touchable(hint, 1.3f, 0.5f);
    // The hinted tile: a ring around it and a white dot on it.
    SceneObject& hintRing =
        box(s, "HintRing", at(kBoard, 0, 0), kCell + 0.14f, kCell + 0.14f, kHintRing, "");
    hintRing.renderer.layer = 0;
    hintRing.renderer.visible = false;
    SceneObject& hintDot = box(s, "HintDot", at(kBoard, 0, 0), 0.24f, 0.24f, kWhite, "");
    hintDot.renderer.layer = 3;
    hintDot.renderer.visible = false;
    SceneObject& win =
        text(s, "WinMessage", at(kBoard, 0, -2.16f), 3.2f, 0.7f, "Solved!", kWin, 0.6f, true);
    win.renderer.visible = false;
    SceneObject& winNote =
        box(s, "WinNote", at(kBoard, 0, -2.62f), 3.0f, 0.36f, kPanel, "", kInk, 0.22f);
    winNote.renderer.visible = false;
    SceneObject& boardHint = text(s, "BoardHint", at(kBoard, 0, -2.35f), 3.2f, 0.4f,
                                  "make all 16 tiles one colour", kMuted, 0.24f);

    // ---- Components without a place of their own ----
    SceneObject& board = holder(s, "Board");
    auto& flipper = board.addComponent<surroundChanger>();
    for (int i = 0; i < 16; ++i)
        flipper.quadArray[i] = tiles[i];

    SceneObject& ads = holder(s, "Admob");
    auto& admob = ads.addComponent<IntiAdmob>();
    restart.addComponent<LvlReload>().interstitialAd = &admob;

    SceneObject& manager = holder(s, "LevelManager"); // after the tiles: it starts after them
    auto& winSound = manager.addComponent<qf::AudioSource>();
    winSound.clip = {"win"};
    auto& lvl = manager.addComponent<LvlManager>();
    lvl.quadx = tiles;
    lvl.lvlUnlockz = levelButtons;
    lvl.g = &menu;
    lvl.TDText = &win;
    lvl.interstitialAd = &admob;

    // ---- Moves, par and best; hint and undo; the marks of won levels ----
    // After the level manager, so that it starts on the board the manager laid out.
    SceneObject& movesLine =
        box(s, "MovesLine", at(kBoard, 0, 2.25f), 3.0f, 0.4f, kPanel, "", kInk, 0.24f);
    auto& counter = movesLine.addComponent<MoveCounter>();
    counter.tiles = tiles;
    counter.winMessage = &win;
    counter.winNote = &winNote;
    counter.boardHint = &boardHint;
    counter.hintRing = &hintRing;
    counter.hintDot = &hintDot;
    counter.hintButton = &hint;
    counter.undoButton = &undo;
    counter.buttonColor = kButton;
    counter.offColor = kLocked;
    for (int i = 0; i < 16; ++i)
        watchMoves(*tiles[i], counter, MoveWatch::Kind::Tile, i); // after the tile's own handling
    watchMoves(restart, counter, MoveWatch::Kind::Restart);
    for (SceneObject* nav : levelButtons)
        watchMoves(*nav, counter, MoveWatch::Kind::Navigation);
    watchMoves(menu, counter, MoveWatch::Kind::Navigation);
    hint.addComponent<HintButton>().counter = &counter;
    undo.addComponent<UndoButton>().counter = &counter;
    auto& marks = holder(s, "LevelMarks").addComponent<LevelMarks>();
    for (int k = 0; k < 15; ++k) {
        marks.buttons[k] = levelButtons[k];
        marks.badges[k] = levelMarks[k];
    }
    marks.parColor = kParMark;
    marks.parLabel = kWhite;
    marks.bestColor = kSelectedColor;
    marks.bestLabel = kInk;
    marks.parTextSize = 0.34f;
    marks.bestTextSize = 0.26f;
    counter.marks = &marks;
    // Names and news for the keyboard and screen readers.
    holder(s, "Narrator").addComponent<Narrator>();

    SceneObject& animator = holder(s, "TitleAnimation");
    auto& lerp = animator.addComponent<MainLerp>();
    lerp.g1 = title[0];
    lerp.g2 = title[1];
    lerp.g3 = title[2];
    lerp.g4 = title[3];
    lerp.g5 = title[4];

    // ---- Told over every screen: progress that could not be stored yet. ----
    SceneObject& notice = box(s, "SaveNotice", kTitle, kFullWidthNotice, 0.465f, kWhite, "");
    notice.renderer.layer = 6;
    notice.renderer.visible = false;
    notice.addComponent<SaveNotice>().panel = &notice;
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

std::vector<std::string> fewestMovesKeys() {
    std::vector<std::string> keys;
    for (int level = 1; level <= 15; ++level)
        keys.push_back(MoveCounter::bestKey(level));
    return keys;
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
    return engine.loadScene(kSceneName);
}

} // namespace game
