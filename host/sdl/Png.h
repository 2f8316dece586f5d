// PNG files of what the window shows: 8-bit RGB, one zlib stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qf::sdl {

// `rgb` holds height rows of width * 3 bytes, top row first. Returns "" or what went wrong.
std::string writePng(const std::string& path, int width, int height,
                     const std::vector<std::uint8_t>& rgb);

// The PNG bytes alone (for tests and for writePng).
std::vector<std::uint8_t> encodePng(int width, int height, const std::vector<std::uint8_t>& rgb);

} // namespace qf::sdl
