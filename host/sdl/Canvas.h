// Draws the painter's display list with an SDL renderer: filled rectangles, rounded
// ones (anti-aliased edges), and text lines in DejaVu Sans found through fontconfig.
// Rendered lines are kept as textures and reused while they are on screen.
#pragma once

#include "host/Painter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qf::sdl {

// The font file fontconfig picks for the family, regular or bold; "" when none.
std::string findFontFile(const std::string& family, bool bold);

// The triangles of a filled rounded rectangle with a one-pixel soft edge, for
// SDL_RenderGeometry. Exposed for tests.
struct Mesh {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};
Mesh roundedRectMesh(const PixelRect& box, float radius, SDL_Color color);

class Canvas {
  public:
    // Returns "" or what is missing (a font, TTF itself).
    std::string open(SDL_Renderer* renderer);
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
    TTF_Font* font(int pixelSize, bool bold);
    const Line* line(const std::string& text, int pixelSize, bool bold);
    void drawRect(const DrawCmd& c);
    void drawText(const DrawCmd& c);
    void evict();

    SDL_Renderer* renderer_ = nullptr;
    bool ttf_ = false;
    std::string regularFile_, boldFile_;
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::string, Line> texts_;
    long frame_ = 0;
};

} // namespace qf::sdl
