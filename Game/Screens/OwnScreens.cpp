#include "OwnScreens.h"

#include <initializer_list>

namespace game {

namespace {

// One row a screen. Its objects are rows of the scene (Scenes/GameScene.cpp) placed on
// `at`, 8 world units or more from every other screen's centre, so that no view shows a
// part of another.
constexpr std::initializer_list<OwnScreen> kOwnScreens = {};

} // namespace

std::span<const OwnScreen> ownScreens() {
    return {kOwnScreens.begin(), kOwnScreens.size()};
}

} // namespace game
