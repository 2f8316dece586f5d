// The undo button: takes back the last touch on a tile by touching that tile again
// (a flip is its own inverse), through the tile's own handling and board check.
#pragma once

#include "host/Scene.h"

class MoveCounter;

class UndoButton : public qf::Component {
  public:
    MoveCounter* counter = nullptr;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
