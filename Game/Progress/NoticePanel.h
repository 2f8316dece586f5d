// How the game's notices look and where they stand: a rounded box over every screen,
// dark words on pale yellow (pale on dark brown in dark mode), its lines filling the
// width the view has. It never covers a button, nor comes near one: it takes the
// highest gap between the screen's buttons (and above the banner) that it fits in; where
// none holds it whole, its first line or phrase alone (what happened) in the highest
// that holds that. The save notice and the word that a page could not be opened both
// wear it; when both show, the one placed second keeps clear of the first as of a button.
#pragma once

#include "host/Scene.h"

#include <string>

class NoticePanel {
  public:
    // The words; a tab marks where a line too wide for the view breaks first.
    void setLabel(std::string label);
    // Puts `panel` (a rounded box) in the view as it is now, and dresses it. `above`: the
    // panel of a notice placed before this one in the frame; while it shows, this one
    // keeps the least room from it that it keeps from a button.
    void place(qf::SceneObject& panel, const qf::SceneObject* above = nullptr);

  private:
    // The top edge (world y) of a notice of this size: the highest gap between the top
    // of the view, the buttons (and `above`, if shown) and the banner that it fits in,
    // else the largest; `room` gets that gap's height.
    static float clearOfButtons(const qf::Engine& engine, const qf::SceneObject* above, float x,
                                float width, float height, float top, float upp, float& room);
    std::string label_;
    // The label laid out whole, its first line and its first phrase, and their lines.
    static constexpr int kForms = 3;
    std::string laid_[kForms];
    int lines_[kForms] = {1, 1, 1};
    float room_ = 0; // a line's width in text heights, as the label is laid out (0: anew)
};
