// The window's icon: the game's one picture (QF_ICON_SVG) drawn as a PNG at build time
// and carried in the program (the build writes WindowIcon.cpp).
#pragma once

#include <cstdint>
#include <span>

namespace app {

std::span<const std::uint8_t> windowIconPng();

} // namespace app
