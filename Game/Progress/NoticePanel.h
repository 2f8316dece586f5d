// How the game's notices look and where they stand: a rounded box over every screen,
// dark words on pale yellow (pale on dark brown in dark mode), its lines filling the
// width the view has (on a wide screen at the wide layout's least text size). It never
// covers a button, nor comes near one, and where it can it covers nothing drawn at all
// (the title's letters, a screen's words): it takes the highest gap between those (and
// above the banner) that it fits in; where none holds it whole, its first line or phrase
// alone (what happened) in the highest that holds that; where none holds even that, the
// gaps between the buttons alone. The save notice and the word that a page could not be opened both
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
    // The page's (NoticePanel.cpp): the top edge of a notice of this size, between the
    // buttons alone; `room` gets that gap's height.
    static float clearOfButtons(const qf::Engine& engine, const qf::SceneObject* above, float x,
                                float width, float height, float top, float upp, float& room);
    // What the notice keeps off: everything drawn under it; the buttons and the boxes
    // (not words); or the buttons alone.
    enum class Cover { Nothing, NoBox, NoButton };
    // A box the notice keeps off (world units), the least room round it included.
    struct Keep {
        float left, right, lower, upper;
    };
    static constexpr int kMost = 96;
    // The boxes the notice keeps off between the view's `top` and `bottom` (the banner's
    // top), `gap` round each (`out` holds kMost); how many.
    static int keptOff(const qf::SceneObject& panel, Cover keep, const qf::SceneObject* above,
                       float top, float bottom, float gap, Keep* out);
    // The wider of the view's sides left and right of every box in it (between `left` and
    // `right`; a box whose room alone, `gap`, reaches in is not): its centre and width,
    // where it is wide enough for a notice.
    static bool freeSide(const Keep* off, int n, float left, float right, float gap, float& x,
                         float& width);
    // The top edge (world y) of a notice of this size at `x`: the highest gap between the
    // top of the view, the boxes beside it and `bottom` that it fits in, else the
    // largest; `room` gets that gap's height.
    static float clearOf(const Keep* off, int n, float x, float width, float height, float top,
                         float bottom, float& room);

    // The label laid out whole, its first line and its first phrase, and their lines, for
    // a line `room` text heights wide (0: anew).
    static constexpr int kForms = 3;
    struct Laid {
        float room = 0;
        std::string text[kForms];
        int lines[kForms] = {1, 1, 1};
    };
    // Laid out for a panel `width` wide, its words `line` high (again where it changes).
    const Laid& laidOut(float width, float line);

    std::string label_;
    Laid laid_;
};
