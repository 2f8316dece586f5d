/*
 * Gives the tests PNG pixels as plain RGB, using the host's decoder and dropping alpha; an empty
 * string means success, anything else is the error.
 */
#include "PngRead.h"

#include "host/sdl/PngRead.h"

#include <fstream>
#include <iterator>

std::string decodePng(const std::vector<std::uint8_t>& bytes, Picture& out) {
    qf::sdl::RgbaPicture picture;
    std::string e = qf::sdl::decodePng(bytes, picture);
    out.width = picture.width;
    out.height = picture.height;
    // Cleared before the error check, so a failed decode leaves no earlier pixels behind.
    out.rgb.clear();
    if (!e.empty()) return e;
    // Four bytes per pixel become three: 16 bytes of RGBA give 12.
    out.rgb.reserve(picture.rgba.size() / 4 * 3);
    for (size_t i = 0; i < picture.rgba.size(); i += 4)
        out.rgb.insert(out.rgb.end(), picture.rgba.begin() + static_cast<long>(i),
                       picture.rgba.begin() + static_cast<long>(i) + 3);
    return "";
}

std::string readPng(const std::string& path, Picture& out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return "cannot read " + path;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                    std::istreambuf_iterator<char>());
    std::string e = decodePng(bytes, out);
    return e.empty() ? "" : path + ": " + e;
}
