#include "WinLight.h"

#include "host/Engine.h"

#include <algorithm>

namespace {
constexpr float kPad = 0.2f; // the light stands this much beyond the tiles, in all
} // namespace

bool WinLight::idle() const {
    const bool up = winMessage && winMessage->renderer.visible;
    if (up != shown_) return false;
    return !up || engine().reducedMotion() || t_ >= kSweep;
}

void WinLight::update() {
    qf::Renderer& light = gameObject().renderer;
    const bool up = winMessage && winMessage->renderer.visible && tiles[0] && tiles[15];
    if (up && !shown_) t_ = 0;
    shown_ = up;
    if (!up) {
        light.visible = false;
        return;
    }
    t_ += engine().deltaTime();
    // The board as it stands now (a wide screen lays it out larger): its corner tiles.
    const qf::SceneObject &first = *tiles[0], &last = *tiles[15];
    const float cell = first.renderer.width;
    const float left = first.position.x, right = last.position.x;
    const float top = first.position.y + cell / 2, bottom = last.position.y - cell / 2;
    light.height = top - bottom + kPad;
    qf::Vec3& at = gameObject().position;
    at.y = (top + bottom) / 2;
    if (engine().reducedMotion()) {
        light.width = right - left + cell + kPad; // past the corners' rounding
        at.x = (left + right) / 2;
        light.visible = true;
        return;
    }
    // From a cell's width before the first column to one past the last.
    const float p = std::min(t_ / kSweep, 1.0f);
    light.width = cell;
    at.x = left - cell + p * (right - left + 2 * cell);
    light.visible = p < 1;
}
