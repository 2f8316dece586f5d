// Draws the painter's display list with an SDL renderer: filled rectangles, rounded
// ones (anti-aliased edges), and text lines in DejaVu Sans (see FontLookup).
// Rendered lines are kept as textures and reused while they are on screen.
#pragma once

#include "FontLookup.h"
#include "TextRaster.h"

#include "host/Painter.h"

#include <SDL.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::sdl {

// A filled rounded rectangle in parts that any SDL renderer draws fast and exactly:
// flat rectangles for the most of it, and for each corner a quarter of an
// anti-aliased disc (a cached texture) copied into its square. Exposed for tests.
struct RoundedRect {
    int radius = 0;               // of the corner discs; 0: no corners
    std::vector<SDL_FRect> fills; // the flat parts
    SDL_FRect corners[4]{};       // where the quarter discs go: TL, TR, BL, BR
    SDL_Rect quarters[4]{};       // which quarter of the disc texture each one is
};
RoundedRect roundedRect(const PixelRect& box, float radius);
// How much of the pixel (x, y) of a 2r x 2r square the disc of radius r centred in it
// covers, from 0 to 1 (sampled 4 x 4 within the pixel).
float discCoverage(int r, int x, int y);

class Canvas {
  public:
    // Returns "" or what is missing (a font, or FreeType itself).
    std::string open(SDL_Renderer* renderer, FontLookup& fonts);
    ~Canvas();
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void draw(const DisplayList& list);
    // The renderer lost its textures (a device reset): the lines are rendered anew.
    void dropTextures();
    size_t cachedTexts() const { return texts_.size(); }

  private:
    struct Line {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        long lastUsed = 0;
    };
    const Line* line(const std::string& text, int pixelSize, bool bold);
    SDL_Texture* disc(int radius);
    void drawRect(const DrawCmd& c);
    void drawText(const DrawCmd& c);
    void evict();

    SDL_Renderer* renderer_ = nullptr;
    std::string regularFile_, boldFile_;
    TextRaster text_;
    std::map<std::string, Line> texts_;
    std::map<int, SDL_Texture*> discs_;
    long frame_ = 0;
};

} // namespace qf::sdl
