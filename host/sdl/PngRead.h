// Reads 8-bit RGB or RGBA PNG pictures (any filter, not interlaced), with zlib: the
// window's icon as the build draws it, and what the tests look at.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qf::sdl {

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4, rows top to bottom
};

// Returns "" or what is wrong with the bytes.
std::string decodePng(std::span<const std::uint8_t> bytes, RgbaPicture& out);

} // namespace qf::sdl
