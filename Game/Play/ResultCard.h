// What a win was worth, told once the player is back on the level select (after the
// interstitial, if one showed): the level's number, the moves, par and best, whether
// it was a new best and whether a hint was used, with a Next button that opens the
// level after it. The first win of the last fixed level shows an ending instead: every
// level solved, how many at par, and the random level pointed out. Either stays until
// the next touch (a finger's, or a key's through the key layer) or until the screen
// changes. It stands on an object of its own: the card's object is hidden while it waits.
#pragma once

#include "Game/Rules/Levels.h"

#include "host/Scene.h"

#include <array>
#include <string>

class MoveCounter;

class ResultCard : public qf::Component {
  public:
    // Scene values.
    MoveCounter* counter = nullptr;
    qf::SceneObject* card = nullptr;                            // the card: its label tells the win
    qf::SceneObject* winMessage = nullptr;                      // visible: a level is won
    qf::SceneObject* next = nullptr;                            // the card's Next button
    qf::SceneObject* ending = nullptr;                          // the ending, in the card's place
    qf::SceneObject* levelsHint = nullptr;                      // the line the card stands over
    std::array<qf::SceneObject*, kLevelButtons> levelButtons{}; // Level1 ... LevelR

    // The win the card tells of.
    struct Result {
        int level = 0; // 1..kLevelCount, or the random level's change number
        int moves = 0, par = 0;
        int best = -1; // -1: none kept
        bool newBest = false, hint = false;
    };

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    // Waiting for a full-screen ad to close is no work: its close comes as a frame.
    bool idle() const override;

    // The card (or the ending) on screen, and the win it tells of.
    bool cardShown() const;
    bool endingShown() const;
    const Result& result() const { return result_; }
    // Next: the level after the one the card tells of (the random level after the last
    // fixed one, and after itself).
    void openNext();

  private:
    void show();
    void hide();
    std::string cardText() const;
    std::string endingText() const;

    Result result_;
    bool pending_ = false;  // a win waits for the level select
    bool ending_ = false;   // that win is the last level's first
    bool hideNext_ = false; // a touch came while it showed: it goes in the next step
    bool wasWon_ = false;   // the win message showed in the last step
    double wonUntil_ = 0;   // when it last showed
    int savedBefore_ = 0;   // the progress before the win
};
