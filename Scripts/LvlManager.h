// The level state of the game: the board and level-button registries, the win
// message, the pending set-up and won flags, the saved progress and the win sound;
// the board check, the level set-up and the unlocking of level buttons.
#pragma once

#include "Game/Rules/Board.h"
#include "Game/Rules/Levels.h"

#include "host/Camera.h"
#include "host/Routine.h"
#include "host/Scene.h"

#include <array>
#include <cstdint>

class IntiAdmob;

class LvlManager : public qf::Component {
  public:
    Board::Tiles quadx{};
    static Board::Tiles quadz;    // tile i
    static int sCount;            // tiles showing dc, during a check
    static int dCount;            // tiles showing sc, during a check
    qf::SceneObject* g = nullptr; // gets the return message after a win
    qf::SceneObject* TDText = nullptr;
    static qf::SceneObject* DText; // the win message; visible = the level is won
    std::array<qf::SceneObject*, kLevelButtons> lvlUnlockz{};
    static std::array<qf::SceneObject*, kLevelButtons> lvlUnlock; // the level-select buttons
    static bool StopUpdate;                                       // a board set-up is pending
    static bool startFlag;                                        // a level was won in this run
    static int SaveGame;               // buttons unlocked beyond the first
    static qf::AudioSource* audioData; // the win sound
    IntiAdmob* interstitialAd = nullptr;

    // Class-wide fields back to their first values (a fresh run of the game).
    static void classInit();

    void awake() override;
    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    // Its update acts only while the win text shows.
    bool idle() const override { return !DText || !DText->renderer.visible; }

    qf::DelayedRoutine moveToLvlSelect();

    // Checks the board for a win, then lays out any pending board.
    static void FixedUpdateKiller();
    // Shows the unlocked level buttons, counts and stores a new unlock after a win,
    // and freezes the tiles.
    static void LvlUnlocker();
    // The progress the store holds now, where it is more than the game knew: its
    // level buttons open (the store could not be read at start).
    static void applyStored();

    // Lays fixed level n's pattern (Levels.h) on top of the board that is there; the
    // restart button lays it out again.
    static void layOutPattern(int level);
    // Each tile, in order, shows sc when a draw from [-2, 2] is 0 or more.
    static void dealRandomBoard();
    // Tiles 1..15 dc, tile 0 sc.
    static void layOutMenuBoard();

  private:
    static void winStep();
};
