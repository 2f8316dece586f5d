// The win seen on the board: in the 0.6 s between the winning move and the return to the
// level select, once the move's tiles have turned, a light runs across the tiles, column
// by column, drawn over their faces (the tiles keep their colours, which are the game's
// state, and their rings: each tile stands out from the background as before). With less
// motion asked for, a still light on every tile while the win shows.
#pragma once

#include "Game/Rules/Board.h"

#include "host/Scene.h"

class WinLight : public qf::Component {
  public:
    // After the winning move's tiles have turned (0.12 s), each of the four columns lit
    // for kStep seconds in turn: done 0.55 s after the move.
    static constexpr float kStart = 0.15f, kStep = 0.1f;
    // Scene values: the tiles, the win message whose showing is the win, and the lights,
    // one a tile (the component sits on the first).
    Board::Tiles tiles{};
    qf::SceneObject* winMessage = nullptr;
    Board::Tiles lights{};

    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override;

  private:
    bool shown_ = false; // the win message was up in the last update
    float t_ = 0;        // since it came up
};
