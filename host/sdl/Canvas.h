// Draws the painter's display list with an SDL renderer: filled rectangles, rounded
// ones (anti-aliased edges), and text lines in DejaVu Sans and the fonts of other
// scripts (see TextRaster). Each line is centred in its box; the lines of a paragraph
// read right to left (the lines of one label, stacked) are right-aligned, the paragraph
// centred. Rendered lines are kept as textures and reused while they are on screen.
#pragma once

#include "FontLookup.h"
#include "TextRaster.h"

#include "host/Painter.h"
#include "host/Services.h"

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

class Canvas : public TextMeasure {
  public:
    // Returns "" or what is missing (a font, or FreeType itself). What the text's layout
    // gets round (a font drawn without its layout, letters no font has) goes to `log`.
    std::string open(SDL_Renderer* renderer, FontLookup& fonts, Log* log = nullptr);
    // The same in two steps. openText opens the fonts and readies their layout
    // (TextRaster::prepare); it needs no renderer, so it may run on a thread of its own
    // while the window opens, as long as nothing else uses the canvas meanwhile (what the
    // layout gets round is kept for the log). Then attach gives it its renderer and log.
    std::string openText(FontLookup& fonts);
    void attach(SDL_Renderer* renderer, Log* log);
    ~Canvas();
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void draw(const DisplayList& list);
    // The renderer lost its textures (a device reset): the lines are rendered anew.
    void dropTextures();
    size_t cachedTexts() const { return texts_.size(); }
    // How wide a line is drawn at a font size, in pixels: the painter's measure for
    // setting a text that is too wide for its box smaller (the renderer is not needed).
    float width(const std::string& text, float size, bool bold) const override;

  private:
    struct Line {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool rightToLeft = false;
        long lastUsed = 0;
    };
    const Line* line(const std::string& text, int pixelSize, bool bold);
    SDL_Texture* disc(int radius);
    void drawRect(const DrawCmd& c);
    // At `left` (window pixels) when given, else centred in its box.
    void drawText(const DrawCmd& c, const Line* l, const float* left = nullptr);
    size_t drawParagraph(const DisplayList& list, size_t first);
    void evict();

    SDL_Renderer* renderer_ = nullptr;
    std::string regularFile_, boldFile_;
    mutable TextRaster text_;            // (measuring shapes a line, as drawing does)
    std::vector<std::string> heldNotes_; // said by openText, for attach's log
    std::map<std::string, Line> texts_;
    std::map<int, SDL_Texture*> discs_;
    mutable std::map<std::string, int> widths_; // measured lines, by size, weight and text
    long frame_ = 0;
};

} // namespace qf::sdl
