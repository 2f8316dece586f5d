// The hint button: marks a tile of a shortest way to win from the board as it is.
#pragma once

#include "host/Scene.h"

class MoveCounter;

class HintButton : public qf::Component {
  public:
    MoveCounter* counter = nullptr;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
