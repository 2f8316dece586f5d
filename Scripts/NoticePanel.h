// How the game's notices look and where they stand: a rounded box over every screen,
// dark words on pale yellow (pale on dark brown in dark mode), its lines filling the
// width the view has. It never covers a button, nor comes near one: it takes the
// highest gap between the screen's buttons (and above the banner) that it fits in. The
// save notice and the word that a page could not be opened both wear it.
#pragma once

#include "host/Scene.h"

#include <string>

class NoticePanel {
  public:
    // The words; a tab marks where a line too wide for the view breaks first.
    void setLabel(std::string label);
    // Puts `panel` (a rounded box) in the view as it is now, and dresses it.
    void place(qf::SceneObject& panel);

  private:
    // The top edge (world y) of a notice of this size: the highest gap between the top
    // of the view, the buttons and the banner that it fits in, else the largest; `room`
    // gets that gap's height.
    static float clearOfButtons(const qf::Engine& engine, float x, float width, float height,
                                float top, float upp, float& room);
    std::string label_;
    int lines_ = 1;  // lines of the label as laid out
    float room_ = 0; // a line's width in text heights, as the label is laid out (0: anew)
};
