// The game scene, built in code: every object, position, colour and scene value.
#pragma once

#include "host/Engine.h"

namespace game {

inline constexpr const char* kSceneName = "GameScene";
inline constexpr int kTouchLayer = 8;

// The game's two tile colours.
inline constexpr qf::Rgba kDefaultColor{0.22f, 0.30f, 0.42f, 1.0f};
inline constexpr qf::Rgba kSelectedColor{0.98f, 0.62f, 0.16f, 1.0f};

// Builds the scene's objects into `scene` (the engine wakes them afterwards).
void buildGameScene(qf::Scene& scene);

// Every game class's class-wide fields back to their first values.
void initGameClasses();

// A fresh run of the game on `engine`: class-wide state reset, the scene registered
// under its name, and loaded. Returns false if the scene could not be loaded.
bool startGame(qf::Engine& engine);

} // namespace game
