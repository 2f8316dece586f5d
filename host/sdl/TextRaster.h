// Lines of text in the game's font, drawn with FreeType: each glyph at its unhinted
// advance plus the font's kerning (OpenTypeLayout, default script), rendered in 256
// levels, its coverage as the alpha of a white line; the line as tall as the font's
// ascent and descent (or its glyphs, where they reach further). No shaping library is
// loaded for it, nor what such a library pulls in.
#pragma once

#include "OpenTypeLayout.h"

#include <SDL.h>

#include <memory>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace qf::sdl {

class TextRaster {
  public:
    TextRaster() = default;
    ~TextRaster();
    TextRaster(const TextRaster&) = delete;
    TextRaster& operator=(const TextRaster&) = delete;

    // Opens the regular weight's font file ("" when it opened, else why not); the bold
    // one is opened when a bold line is first drawn (the regular one stands in for a bold
    // file that cannot be read).
    std::string open(const std::string& regularFile, const std::string& boldFile);

    // `utf8` at `size` pixels a line, white, its coverage as alpha (ARGB8888); nullptr
    // when there is nothing to draw (an empty text, a text of zero width).
    SDL_Surface* render(const std::string& utf8, int size, bool bold);

  private:
    struct Face {
        FT_FaceRec_* face = nullptr;
        bool tried = false;
        std::unique_ptr<OpenTypeLayout> layout;
        int size = 0;
        int ascent = 0, height = 0; // whole pixels
        long long xMult = 0;        // font units to 26.6 pixels, in 16.16
    };
    std::string openFace(Face& f, const std::string& file);
    bool setSize(Face& f, int size);

    FT_LibraryRec_* library_ = nullptr;
    std::string boldFile_;
    Face faces_[2];
};

} // namespace qf::sdl
