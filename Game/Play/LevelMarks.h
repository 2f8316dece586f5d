// Marks on the level-select buttons of won levels: a star for a win at par, else the
// best count, else (won, but only with a hint: no best kept) a tick. Locked buttons
// show none.
#pragma once

#include "Game/Rules/Levels.h"

#include "host/Scene.h"

#include <array>

class LevelMarks : public qf::Component {
  public:
    // Scene values: level n's button and its mark, at index n - 1.
    std::array<qf::SceneObject*, kLevelCount> buttons{};
    std::array<qf::SceneObject*, kLevelCount> badges{};
    qf::Rgba parColor{}, parLabel{}, bestColor{}, bestLabel{}, hintedColor{}, hintedLabel{};
    float parTextSize = 0.3f, bestTextSize = 0.3f; // the star's glyph is small: it may be larger

    void awake() override;
    void start() override;
    void refresh();

    // The mark of fixed level `level`, whose button this is: its best (-1: none, or the
    // button is locked) and whether that best is the level's par.
    struct Mark {
        int best = -1;
        bool atPar = false;
        bool won = false; // won at all (with no best kept: only with a hint)
    };
    static Mark markOf(qf::SceneObject& button, int level);

  private:
    // The marks' width as the scene made them: the text sizes are for that width, and a
    // mark drawn larger (a wide screen's grid) has its text larger by as much.
    float madeWidth_ = 0;
};
