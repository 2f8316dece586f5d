/*
 * Converts between screen pixels and world units for an orthographic view centred on the camera's
 * object, and plays clips while the engine's sound is on.
 */
#include "Camera.h"

#include "Engine.h"

namespace qf {

float Camera::unitsPerPixel() const {
    int h = engine().screenHeight();
    // With orthographicSize 5 and a screen 1000 pixels high, a pixel is 0.01 units.
    return h > 0 ? 2.0f * orthographicSize / static_cast<float>(h) : 0.0f;
}

Ray Camera::screenPointToRay(Vec3 p) const {
    float upp = unitsPerPixel();
    float w = static_cast<float>(engine().screenWidth());
    float h = static_cast<float>(engine().screenHeight());
    Vec3 eye = gameObject().position;
    Vec3 origin{eye.x + (p.x - w * 0.5f) * upp, eye.y + (p.y - h * 0.5f) * upp, eye.z};
    return {origin, {0, 0, 1}};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    float upp = unitsPerPixel();
    float w = static_cast<float>(engine().screenWidth());
    float h = static_cast<float>(engine().screenHeight());
    Vec3 eye = gameObject().position;
    // A screen without height has no scale to divide by, so each point lands on the centre.
    if (upp <= 0) return {w * 0.5f, h * 0.5f, world.z - eye.z};
    return {(world.x - eye.x) / upp + w * 0.5f, (world.y - eye.y) / upp + h * 0.5f,
            world.z - eye.z};
}

void AudioSource::play() {
    if (engine().soundOn()) engine().audio().play(clip);
}

void AudioSource::playOneShot(const AudioClip& oneShot) {
    if (engine().soundOn()) engine().audio().play(oneShot);
}

} // namespace qf
