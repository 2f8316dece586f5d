// Orthographic camera and audio source: the engine's own components.
#pragma once

#include "Scene.h"
#include "Services.h"

#include <vector>

namespace qf {

struct Ray {
    Vec3 origin;
    Vec3 direction; // unit length
};

// How the painter shows one colour of the scene on a light and on a dark background.
// The scene's materials keep their own colours (the game compares them); this is only
// what the screen shows. A field with alpha 0 changes nothing.
struct Look {
    struct Face {
        Rgba fill;  // a box of this colour is filled with this
        Rgba ring;  // and ringed with this
        Rgba label; // its label, whatever the label's own colour
        Rgba text;  // text of this colour is drawn in this
    };
    Rgba color; // the scene's colour this look is for
    Face onLight, onDark;
};

// Looks along +z. Screen points are in pixels with the origin at the bottom-left
// corner and y up; the view is 2 * orthographicSize world units high.
class Camera : public Component {
  public:
    float orthographicSize = 5.0f;
    Rgba backgroundColor{0, 0, 0, 1};
    std::vector<Look> looks; // how the scene's colours are drawn; none: as they are

    Ray screenPointToRay(Vec3 screenPoint) const;
    // World point -> screen pixels (bottom-left origin).
    Vec3 worldToScreenPoint(Vec3 world) const;
    // World units per pixel at the current screen size.
    float unitsPerPixel() const;
};

// Plays through the engine's audio sink, unless the engine's sound is off.
class AudioSource : public Component {
  public:
    AudioClip clip;
    void play();
    void playOneShot(const AudioClip& oneShot);
};

} // namespace qf
