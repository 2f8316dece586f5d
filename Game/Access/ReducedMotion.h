// Less motion, where the player asked for it (the page's prefers-reduced-motion, the
// desktop's --reduced-motion): the title's colours take their end at once, in the first
// frame, and a screen change lands in the frame after the touch (the mover finds itself
// arrived on its next step and stops as it always does). Tiles turn at once too (the
// frame path draws no turn). Without it nothing here acts, and every timing is the
// game's own.
#pragma once

#include "host/Scene.h"

class MainLerp;

class ReducedMotion : public qf::Component {
  public:
    // Scene values: the title's animation (its objects) and the screen mover's object.
    MainLerp* title = nullptr;
    qf::SceneObject* mover = nullptr;

    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override;

  private:
    bool titleDone_ = false;
};
