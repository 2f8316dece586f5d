// Puts what the store holds into the running game once it can be read, when it could
// not be at start (another program held it, the file could not be read for a while):
// the mode, the sound switch, the levels unlocked and the marks of the levels won, as a fresh start
// would have shown them. Until then the game ran on defaults.
#pragma once

#include "host/Scene.h"

class NightMode;
class LevelMarks;
class SoundSwitch;

class StoredProgress : public qf::Component {
  public:
    NightMode* night = nullptr;
    LevelMarks* marks = nullptr;
    SoundSwitch* sound = nullptr;

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    // Nothing to do once the store has been read, or while it is not tried again.
    bool idle() const override;

  private:
    bool waiting_ = false; // the store is still unread
};
