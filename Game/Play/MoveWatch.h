// Tells the move counter what a touch did: on a tile, after the tile has flipped and
// the board was checked; on the restart button and on the buttons that lay out a
// board, after they have. Stands after the object's own component.
#pragma once

#include "host/Scene.h"

class MoveCounter;

class MoveWatch : public qf::Component {
  public:
    enum class Kind { Tile, Restart, Navigation };
    Kind kind = Kind::Tile;
    int tile = -1; // Kind::Tile: which
    MoveCounter* counter = nullptr;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
