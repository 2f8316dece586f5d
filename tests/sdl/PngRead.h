// Reads the PNG files the window saves (8-bit RGB or RGBA, any filter), with the window's
// own reader: what the tests look at is what any PNG viewer would show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// Returns "" or what is wrong with the file.
std::string readPng(const std::string& path, Picture& out);
std::string decodePng(const std::vector<std::uint8_t>& bytes, Picture& out);
