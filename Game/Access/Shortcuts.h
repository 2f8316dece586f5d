// The keys that stand for the game's buttons, on the desktop and the page: U or
// Ctrl+Z undo, Shift+U or Ctrl+Y redo, H hint, R restart, Esc the screen's way back
// (Levels on the board, Back on the level select and How to play). Each is a touch on
// that button through the key layer; where the button is not in view the key does
// nothing. On Android Esc stays the back key.
#pragma once

#include "host/Scene.h"

class Shortcuts : public qf::Component {
  public:
    void awake() override;
};
