// The win seen on the board: in the 0.6 s between the winning move and the return to the
// level select, a band of light sweeps across the tiles, column by column, drawn over
// them (the tiles keep their colours: they are the game's state). With less motion asked
// for, a still light over the whole board instead, for as long as the win shows.
#pragma once

#include "Game/Rules/Board.h"

#include "host/Scene.h"

class WinLight : public qf::Component {
  public:
    static constexpr float kSweep = 0.45f; // seconds from the first column to past the last
    // Scene values: the tiles, and the win message whose showing is the win.
    Board::Tiles tiles{};
    qf::SceneObject* winMessage = nullptr;

    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override;

  private:
    bool shown_ = false; // the win message was up in the last update
    float t_ = 0;        // since it came up
};
