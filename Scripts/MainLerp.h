// The title screen's staggered fade of five objects to the selected tile colour.
#pragma once

#include "host/Routine.h"
#include "host/Scene.h"

class MainLerp : public qf::Component {
  public:
    qf::SceneObject* g1 = nullptr;
    qf::SceneObject* g2 = nullptr;
    qf::SceneObject* g3 = nullptr;
    qf::SceneObject* g4 = nullptr;
    qf::SceneObject* g5 = nullptr;

    void start() override;

  private:
    qf::DelayedRoutine lerping();
    qf::DelayedRoutine lerping2();
    qf::DelayedRoutine lerping3();
    qf::DelayedRoutine lerping4();
    // One step of `c` toward the selected colour by this frame's time step.
    qf::Rgba stepped(const qf::Rgba& c) const;
};
