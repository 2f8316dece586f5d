/*
 * Sets the main camera's orthographic size from the screen's aspect ratio.
 */
#include "CamRatio.h"

#include "host/Engine.h"

float CamRatio::sizeFor(int width, int height) {
    // The casts keep the fraction: 1440 by 960 gives 1.5, hence 3.2.
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    return aspect < 1.5f ? 3.6f : 3.2f; // no number (0 / 0) compares false: 3.2
}

void CamRatio::start() {
    qf::Camera* cam = engine().mainCamera();
    if (!cam) return;
    cam->orthographicSize = sizeFor(engine().screenWidth(), engine().screenHeight());
}
