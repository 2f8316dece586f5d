// What a frame looks like, decided once for every back end: the visible objects seen
// through the main camera, then the ads on top, as a short list of primitives in
// screen pixels (origin top-left, y down). Back ends draw these and nothing else.
#pragma once

#include "Types.h"

#include <string>
#include <vector>

namespace qf {

class Engine;

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
    bool operator==(const PixelRect&) const = default;
};

struct DrawCmd {
    enum class Kind { Rect, Text } kind = Kind::Rect;
    PixelRect box;
    Rgba color;
    float radius = 0;   // Rect: corner radius
    std::string text;   // Text: one line, centred in box
    float textSize = 0; // Text: line height in pixels
    bool bold = false;
    bool operator==(const DrawCmd& o) const;
};

struct DisplayList {
    Rgba background{0, 0, 0, 1};
    std::vector<DrawCmd> cmds;
    bool operator==(const DisplayList& o) const;
    bool operator!=(const DisplayList& o) const { return !(*this == o); }
};

// Shows a change of colour of the boxes that ask for it (Renderer::flips) as a tile
// turning over: for kDuration seconds the box narrows to nothing in its old colour and
// widens again in its new one. Only the picture moves: the object has its new colour
// at once, and nothing moves while no colour changes.
class FlipMotion {
  public:
    static constexpr float kDuration = 0.12f;
    // Game time passes.
    void advance(float dt);
    // A tile is still turning: the picture will change without the engine.
    bool moving() const;
    // The colour and box to draw for the object `key`, whose colour now is `color`.
    void apply(const void* key, Rgba& color, PixelRect& box);

  private:
    struct Turn {
        const void* key;
        Rgba shown, from;
        float t;
    };
    std::vector<Turn> turns_;
};

DisplayList paint(const Engine& engine);
// The same into `out`, reusing what it holds: painting a picture like the last one
// into the list that held it allocates nothing. With `motion`, the turns of changed
// tiles in it.
void paint(const Engine& engine, DisplayList& out, FlipMotion* motion = nullptr);

// Density-independent pixel size on this screen (a 360 dp wide phone).
float dpScale(int screenWidth, int screenHeight);
// The banner's place at the bottom of the screen, and the shown interstitial's close button.
PixelRect bannerRect(int screenWidth, int screenHeight);
PixelRect adCloseRect(int screenWidth, int screenHeight);

} // namespace qf
