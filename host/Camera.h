// Orthographic camera and audio source: the engine's own components.
#pragma once

#include "Scene.h"
#include "Services.h"

namespace qf {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
};

// Looks along +z. Screen points are in pixels with the origin at the bottom-left
// corner and y up; the view is 2 * orthographicSize world units high.
class Camera : public Component {
  public:
    float orthographicSize = 5.0f;
    Rgba backgroundColor{0, 0, 0, 1};

    Ray screenPointToRay(Vec3 screenPoint) const;
    // World point -> screen pixels (bottom-left origin).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // World units per pixel at the current screen size.
    float unitsPerPixel() const;
};

class AudioSource : public Component {
  public:
    AudioClip clip;
    void play();
    void playOneShot(const AudioClip& oneShot);
};

} // namespace qf
