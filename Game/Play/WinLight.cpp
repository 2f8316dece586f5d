#include "WinLight.h"

#include "host/Engine.h"

namespace {
constexpr float kInset = 0.14f; // of the tile's width on each side: its ring stays as it is
} // namespace

bool WinLight::idle() const {
    const bool up = winMessage && winMessage->renderer.visible;
    if (up != shown_) return false;
    return !up || engine().reducedMotion() || t_ >= kStart + 4 * kStep;
}

void WinLight::update() {
    const bool up = winMessage && winMessage->renderer.visible;
    if (up && !shown_) t_ = 0;
    shown_ = up;
    if (up) t_ += engine().deltaTime();
    const bool still = engine().reducedMotion();
    // The column lit now: -1 none yet, 4 past the last.
    const int column = t_ < kStart ? -1 : static_cast<int>((t_ - kStart) / kStep);
    for (int i = 0; i < Board::kTiles; ++i) {
        qf::SceneObject* light = lights[static_cast<size_t>(i)];
        const qf::SceneObject* tile = tiles[static_cast<size_t>(i)];
        if (!light || !tile) continue;
        qf::Renderer& r = light->renderer;
        r.visible = up && (still || i % 4 == column);
        // On the tile's face as the tile stands now (a wide screen lays the board out larger).
        r.width = r.height = tile->renderer.width * (1 - 2 * kInset);
        light->position.x = tile->position.x;
        light->position.y = tile->position.y;
    }
}
