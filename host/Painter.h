// What a frame looks like, decided once for every back end: the visible objects seen
// through the main camera, then the ads on top, as a short list of primitives in
// screen pixels (origin top-left, y down). Back ends draw these and nothing else.
#pragma once

#include "Types.h"

#include <cmath>
#include <cstddef>

#include <string>
#include <vector>

namespace qf {

class Engine;
class SceneObject;

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const {
        return px >= x && px <= x + w && py >= y && py <= y + h;
    }
    bool operator==(const PixelRect&) const = default;
};

// A text is drawn this high (its font size) for each pixel of its line's height.
inline constexpr float kTextOfLine = 0.72f;
// The smallest a text is set to fit its box (pixels of font size): smaller is not read.
// The game's one figure for a legible text (kLegibleTextPoints in FramePath.h is it too,
// in the player's unit, and the page fits its texts down to it).
inline constexpr float kLegibleTextPx = 12.0f;

// How wide a back end draws a line of text (pixels) at a font size of `size` pixels: its
// own measure, so that a text too wide for its box (a longer language) is set smaller,
// down to kLegibleTextPx, and below that wrapped at its spaces, never cut.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    virtual float width(const std::string& text, float size, bool bold) const = 0;
    // Fits `label` (lines parted by '\n', drawn at font size `size`) to a box `boxWidth`
    // wide and `boxHeight` high: false where every line is `boxWidth` wide or less, and
    // nothing changes; else `size` becomes the size it is set at and `fitted` its lines
    // (parted by '\n'), each `room` wide or less where a size of kLegibleTextPx allows.
    // (TextFit.cpp: only a back end that measures links it.)
    virtual bool fit(const std::string& label, float boxWidth, float room, float boxHeight,
                     bool bold, float& size, std::string& fitted) const;
};

struct DrawCmd {
    enum class Kind { Rect, Text } kind = Kind::Rect;
    PixelRect box;
    Rgba color;
    float radius = 0;   // Rect: corner radius
    std::string text;   // Text: one line, centred in box
    float textSize = 0; // Text: line height in pixels
    bool bold = false;
    // Text: the object whose label it is (none: drawn by the ads), while that scene lives.
    const SceneObject* source = nullptr;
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
    static constexpr float kNarrowest = 0.4f; // of the tile's width, halfway through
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
    std::vector<Turn> turns_; // one per key, each key once
    size_t next_ = 0;         // where the next apply() looks first
    float step_ = 0;          // the latest frame's time step
};

DisplayList paint(const Engine& engine);
// The same into `out`, reusing what it holds: painting a picture like the last one
// into the list that held it allocates nothing. With `motion`, the turns of changed
// tiles in it.
void paint(const Engine& engine, DisplayList& out, FlipMotion* motion = nullptr);

// Density-independent pixel size on this screen (a 360 dp wide phone).
float dpScale(int screenWidth, int screenHeight);

// std::round, exactly (halves away from zero), without a call into the maths library.
inline float nearest(float x) {
    if (!(std::fabs(x) < 8388608.0f)) return x;        // already whole (or not a number)
    float t = static_cast<float>(static_cast<int>(x)); // towards zero; x - t is exact
    if (std::fabs(x - t) >= 0.5f) t += x < 0 ? -1.0f : 1.0f;
    return t;
}

// Fills a display list in place: the commands and their texts reuse what the list held
// before, so that painting the same picture again allocates nothing. The painter hands
// one to whatever draws over the game (the ads SDK's overlay).
class Emitter {
  public:
    explicit Emitter(DisplayList& out) : out_(out) {}
    DrawCmd& next() {
        if (n_ == out_.cmds.size()) out_.cmds.emplace_back();
        out_.cmds[n_].source = nullptr;
        return out_.cmds[n_++];
    }
    void push(const DrawCmd& c) { next() = c; }
    // A box, filled in place (no text to copy).
    void rect(const PixelRect& box, const Rgba& color, float radius) {
        DrawCmd& c = next();
        c.kind = DrawCmd::Kind::Rect;
        c.box = box;
        c.color = color;
        c.radius = radius;
        c.text.clear();
        c.textSize = 0;
        c.bold = false;
    }
    void finish() { out_.cmds.resize(n_); }

  private:
    DisplayList& out_;
    size_t n_ = 0;
};

} // namespace qf
