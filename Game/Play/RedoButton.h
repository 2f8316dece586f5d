// The redo button: makes again the last touch that Undo took back, by touching that
// tile again through the tile's own handling and board check. A new move forgets what
// was taken back.
#pragma once

#include "host/Scene.h"

class MoveCounter;

class RedoButton : public qf::Component {
  public:
    MoveCounter* counter = nullptr;

    bool onMessage(std::string_view name, const qf::MessageArg& arg) override;
};
