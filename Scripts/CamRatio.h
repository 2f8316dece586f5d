// Fits the main camera's size to the screen's aspect ratio when the scene starts.
#pragma once

#include "host/Scene.h"

class CamRatio : public qf::Component {
  public:
    void start() override;
    // 3.6 below an aspect of 1.5 (narrower screens), else 3.2.
    static float sizeFor(int width, int height);
};
