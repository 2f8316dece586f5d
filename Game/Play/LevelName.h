// Names the level on the board screen ("Level 7", "Random"), from the change number;
// the component's own object is the name. Nothing shows for the menu board.
#pragma once

#include "host/Scene.h"

class LevelName : public qf::Component {
  public:
    void start() override { update(); }
    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override;

  private:
    int named_ = -1; // the change number the name was made for
};
