// Where the keyboard focus goes first on the level select: the result card's Next
// button while the card shows, else the level to play next (the first open level not
// won yet; the random level once every fixed level is won). Put before the game's
// other first choices, which it keeps.
#pragma once

#include "host/Scene.h"

#include <string>
#include <string_view>
#include <vector>

class NextLevelFocus : public qf::Component {
  public:
    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override { return nextLevel() == level_; }

    // "Level4", or "LevelR" when every fixed level is won.
    static std::string nextLevel();

  private:
    void choose();
    std::vector<std::string> others_; // the game's own first choices
    std::string level_;
    std::vector<std::string_view> choices_;
};
