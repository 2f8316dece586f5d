// The game scene, built in code: every object, position, colour and scene value.
#pragma once

#include "Game/Rules/StoreKeys.h"
#include "Game/Screens/OwnScreens.h"

#include "host/Engine.h"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace game {

inline constexpr const char* kSceneName = "GameScene";
inline constexpr int kTouchLayer = 8;
// The store keys that only ever rise (the levels unlocked), and those that only ever fall
// (the fewest moves that won each level): StoreKeys' table says which.
std::vector<std::string> risingKeys();
std::vector<std::string> fewestMovesKeys();
// Every key the game keeps (the store reads only these).
std::vector<std::string> storeKeys();
// What the counts and bests can hold (the store reads values beyond them as damage).
std::map<std::string, qf::StoreRange> storeRanges();

// The game's two tile colours.
inline constexpr qf::Rgba kDefaultColor{0.22f, 0.30f, 0.42f, 1.0f};
inline constexpr qf::Rgba kSelectedColor{0.98f, 0.62f, 0.16f, 1.0f};

// Builds the scene's objects into `scene` and ties their components together (the
// engine wakes them afterwards). False when the wiring asks for an object by a name
// that the scene does not have: the error names it, and the scene is left empty.
bool buildGameScene(qf::Scene& scene);
// The two steps of buildGameScene: the objects of the scene table, then the components
// that tie them together by their names, with the game's own screens (a test may hand
// others, whose objects it added between the two steps).
void makeGameObjects(qf::Scene& scene);
bool wireGameScene(qf::Scene& scene, std::span<const OwnScreen> screens = ownScreens());

// Every game class's class-wide fields back to their first values: before the scene
// is built, and after it is gone.
void resetGameClasses();

// A fresh run of the game on `engine`: the scene registered under its name and
// loaded, the class-wide state reset at each build and unload. Returns false if the
// scene could not be loaded, or (said in the engine's log) while the game's scene is
// live on another engine in this process: the game's shared state exists only once.
bool startGame(qf::Engine& engine);

} // namespace game
