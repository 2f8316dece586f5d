/*
 * Keeps the board and the level buttons in class-wide registries, so that the static checks and
 * set-ups run without an instance. awake fills the registries from the scene's object lists, and
 * start then reads the stored progress and opens buttons. FixedUpdateKiller reads the tiles'
 * material colours, which are the board state, for a win and afterwards lays out a board if
 * StopUpdate is set. A win shows DText; while that text is visible, update schedules the return to
 * the level menu.
 */
#include "LvlManager.h"

#include "Admob/IntiAdmob.h"
#include "Game/Rules/StoreKeys.h"
#include "LvlChangerTrigger.h"
#include "TouchInput.h"
#include "quad.h"

#include "host/Engine.h"

#include <cassert>
#include <string>

Board::Tiles LvlManager::quadz{};
int LvlManager::sCount = 0;
int LvlManager::dCount = 0;
qf::SceneObject* LvlManager::DText = nullptr;
std::array<qf::SceneObject*, kLevelButtons> LvlManager::lvlUnlock{};
bool LvlManager::StopUpdate = true;
bool LvlManager::startFlag = false;
int LvlManager::SaveGame = 0;
qf::AudioSource* LvlManager::audioData = nullptr;

void LvlManager::classInit() {
    quadz = {};
    sCount = 0;
    dCount = 0;
    lvlUnlock = {};
    StopUpdate = true;
    startFlag = false;
    SaveGame = 0;
    DText = nullptr;
    audioData = nullptr;
}

static void setTile(int i, const qf::Rgba& c) {
    assert(i >= 0 && i < 16 && "a tile index is 0 to 15");
    if (LvlManager::quadz[i]) LvlManager::quadz[i]->renderer.material.color = c;
}

void LvlManager::layOutPattern(int level) {
    assert(LvlChangerTrigger::isFixedLevel(level) && "a fixed level of the table");
    const Level& p = fixedLevel(level);
    if (p.tile0 == Level::Tile0::Default) setTile(0, quad::dc);
    if (p.tile0 == Level::Tile0::Selected) setTile(0, quad::sc);
    // Only sets sc: a tile whose bit is clear keeps the colour it had. With bits 1 and 2 set,
    // tiles 1 and 2 change and 3 to 15 stay as they were.
    for (int i = 1; i < Board::kTiles; ++i)
        if (p.selected & (1u << i)) setTile(i, quad::sc);
}

void LvlManager::dealRandomBoard() {
    // The method is static, so it reaches the engine through tile 0; without that tile nothing is
    // dealt.
    if (!quadz[0]) return;
    qf::Random& random = quadz[0]->engine().random();
    for (int i = 0; i < 16; ++i) {
        // Drawn even for an empty slot, so a missing tile does not shift the draws of the tiles
        // after it.
        float draw = random.range(-2.0f, 2.0f);
        setTile(i, draw >= 0.0f ? quad::sc : quad::dc);
    }
}

void LvlManager::layOutMenuBoard() {
    for (int i = 1; i < 16; ++i)
        setTile(i, quad::dc);
    setTile(0, quad::sc);
}

void LvlManager::awake() {
    engine().setTargetFrameRate(60);
    for (int i = 0; i < 16; ++i)
        quadz[i] = quadx[i];
    DText = TDText;
    for (size_t i = 0; i < lvlUnlock.size(); ++i)
        lvlUnlock[i] = lvlUnlockz[i];
}

void LvlManager::start() {
    if (quadz[0]) quadz[0]->renderer.material.color = quad::sc;
    SaveGame = engine().prefs().getInt(StoreKeys::kProgress, 0);
    engine().log().info(std::to_string(SaveGame));
    // While startFlag is false this opens the buttons up to SaveGame but counts no new unlock.
    LvlUnlocker();
    audioData = gameObject().getComponent<qf::AudioSource>();
}

void LvlManager::update() {
    if (!DText || !DText->renderer.visible) return;
    startRoutine(moveToLvlSelect());
    if (interstitialAd && interstitialAd->interstitialAdShowFlag) {
        interstitialAd->ShowInterstitialAd();
        // Lowered after the call, so the ad is not asked for again until moveToLvlSelect raises
        // the flag.
        interstitialAd->interstitialAdShowFlag = false;
    }
}

qf::DelayedRoutine LvlManager::moveToLvlSelect() {
    co_await qf::WaitForSeconds{0.6f};
    if (interstitialAd) interstitialAd->interstitialAdShowFlag = true;
    if (g) qf::sendNamedMessage(*g, TouchInput::kTouchDown, std::string("LevelMenu"));
}

void LvlManager::winStep() {
    // The visible text doubles as the won flag: further checks of the same solved board return
    // here, so the sound and the unlock happen once per win.
    if (!DText || DText->renderer.visible) return;
    DText->renderer.visible = true;
    if (audioData) audioData->play();
    // Must be set before LvlUnlocker, which counts a new unlock only when it is.
    startFlag = true;
    LvlUnlocker();
}

void LvlManager::FixedUpdateKiller() {
    // The board check always sees the board as the touch left it, before any set-up.
    for (int i = 0; i < 16; ++i) {
        if (!quadz[i]) continue;
        const qf::Rgba& c = quadz[i]->renderer.material.color;
        if (qf::colorsEqual(c, quad::dc)) {
            sCount = sCount + 1;
            // A count reaches 16 only when every slot holds a tile of this one colour; 15 against
            // 1 is no win.
            if (sCount == 16) winStep();
        }
        if (qf::colorsEqual(c, quad::sc)) {
            dCount = dCount + 1;
            if (dCount == 16) winStep();
        }
    }
    // Cleared after each check, or the next one would add to these counts.
    sCount = 0;
    dCount = 0;

    using T = LvlChangerTrigger;
    const int changeNo = T::changeNo;
    // The set-ups share StopUpdate, and the one that matches lowers it, so a board is laid out
    // once per request. A change number without a board, such as kHowToPlay, leaves the request
    // pending.
    if (changeNo == T::kLevelMenu && StopUpdate) {
        layOutMenuBoard();
        StopUpdate = false;
        if (DText) DText->renderer.visible = false;
    }
    if (changeNo == T::kRandomLevel && StopUpdate) {
        dealRandomBoard();
        StopUpdate = false;
    }
    for (int n = T::kFirstLevel; n <= T::kLastLevel; ++n) {
        if (changeNo == n && StopUpdate) {
            layOutPattern(n);
            StopUpdate = false;
        }
    }
}

void LvlManager::applyStored() {
    qf::SceneObject* any = lvlUnlock[LvlChangerTrigger::kFirstLevel];
    if (!any) return;
    const int stored = any->engine().prefs().getInt(StoreKeys::kProgress, 0);
    // Progress only moves up here: a stored value equal to or below the known one changes nothing.
    if (stored <= SaveGame) return;
    SaveGame = stored;
    any->engine().log().info(std::to_string(SaveGame));
    // The buttons up to the stored progress open, as they would at a start; nothing
    // else of the screen changes, and nothing is counted as won.
    for (int k = LvlChangerTrigger::kFirstLevel; k <= LvlChangerTrigger::kLastLevel; ++k) {
        qf::SceneObject* button = lvlUnlock[k];
        if (!button || SaveGame < k) continue;
        button->renderer.material.color = quad::dc;
        if (button->collider) button->collider->enabled = true;
    }
}

void LvlManager::LvlUnlocker() {
    for (int k = LvlChangerTrigger::kFirstLevel; k <= LvlChangerTrigger::kLastLevel; ++k) {
        qf::SceneObject* button = lvlUnlock[k];
        if (!button) continue;
        // Slot k holds the button that winning level k opens. With SaveGame at 2, a win on level 3
        // finds slot 3 locked, so SaveGame becomes 3 and is stored; winning level 2 again finds
        // slot 2 open and counts nothing.
        if (LvlChangerTrigger::changeNo == k || SaveGame >= k) {
            // A disabled collider marks a locked button, so this test has to come before the
            // collider is enabled below.
            if (button->collider && !button->collider->enabled && startFlag) {
                SaveGame = SaveGame + 1;
                // Written through at once: progress survives a kill right after a win.
                button->engine().prefs().setInt(StoreKeys::kProgress, SaveGame);
                button->engine().log().info(std::to_string(SaveGame));
            }
            button->renderer.material.color = quad::dc;
            if (button->collider) button->collider->enabled = true;
        }
    }
    quad::GameStopper = false;
}
