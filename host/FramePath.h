// One frame of the game, the same for every back end. A back end translates its
// platform's events (into pointers(), or a ready-made list of touches), calls run()
// once a frame and draws picture() when the answer says it changed (or when its own
// surface needs it: exposed, resized, lost). Nothing else of a frame is decided in a
// back end.
//
//   window pixels (top-left) -> the game's screen (viewport) -> a shown full-screen ad
//   takes them, or -> engine coordinates (bottom-left, y up) -> Engine::step -> paint
//   -> the picture (the game's screen pixels, top-left) -> changed? by samePicture
#pragma once

#include "Engine.h"
#include "KeyFocus.h"
#include "Painter.h"
#include "TouchCoalescer.h"

#include <vector>

namespace qf {

// Where the game's screen lies in the platform's window, in window pixels. The one
// place that decides it: the layout is made for portrait screens from 3:4 to 9:21, so a
// wider window shows the game in the largest centred 3:4 frame, a taller one in the
// largest centred 9:21 frame, and the margins show the plain background.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Viewport&) const = default;
    bool contains(float px, float py) const {
        return px >= static_cast<float>(x) && py >= static_cast<float>(y) &&
               px < static_cast<float>(x + width) && py < static_cast<float>(y + height);
    }
};
Viewport gameViewport(int windowWidth, int windowHeight);
// The same for a scene that also has a layout for wide screens, `wideAspect` (width /
// height) wide: a window at least that wide shows the game in the largest centred frame
// of that shape; a narrower one as above. 0: no wide layout, as above.
Viewport gameViewport(int windowWidth, int windowHeight, float wideAspect);

// The smallest window, in pixels, whose game's screen draws every text of the scene
// (shown or not yet) at least `textPx` high and every touchable object at least
// `targetPx` on its shorter side, through the main camera's view as it is now. The
// camera's view has a fixed height, so the screen's height decides; the width is that of
// a 9:16 phone, which leaves a margin beside the widest row. A smaller window shows
// words that cannot be read and targets a finger misses. {0, 0} without a camera.
struct FrameSize {
    int width = 0, height = 0;
};
FrameSize legibleFrame(const Engine& engine, float textPx, float targetPx);

// What the game holds legible, in the unit in which the player sees sizes (points on
// the desktop, CSS pixels on the page): every text this high, every target this wide
// on its shorter side. The window's minimum and the page's fitted canvas both take it.
// (The text's figure is the one the painter fits texts down to: kLegibleTextPx.)
inline constexpr float kLegibleTextPoints = kLegibleTextPx;
inline constexpr float kLegibleTargetPoints = 44.0f;
// The smallest window at the game's legibility, in those units.
inline FrameSize legibleFrame(const Engine& engine) {
    return legibleFrame(engine, kLegibleTextPoints, kLegibleTargetPoints);
}

// Two pictures look the same on a screen of 8 bits a channel: the same shapes and
// texts, colours equal to a level. A fade that has slowed below a level draws nothing.
bool samePicture(const DisplayList& a, const DisplayList& b);

// What one frame tells its back end.
struct FrameResult {
    bool changed = false; // the picture is not the one of the last frame (samePicture)
    // The game is at rest: until input comes or `untilDue` seconds of game time have
    // passed, frames would change nothing, and the back end may stop running them.
    bool atRest = false;
    double untilDue = 0; // infinity: nothing is due
};

class FramePath {
  public:
    explicit FramePath(Engine& engine) : engine_(engine) {}
    FramePath(const FramePath&) = delete;
    FramePath& operator=(const FramePath&) = delete;

    Engine& engine() { return engine_; }
    // The platform's pointers, coalesced into each frame's touches by run(dt).
    TouchCoalescer& pointers() { return pointers_; }

    // The window's drawable size in pixels; the game's screen follows it (its frame:
    // gameViewport). From then on touches in the margins, and on a shown banner, reach
    // nothing, and the picture is in window pixels. Without a window size (the headless
    // runner) the game's screen is the engine's own and every touch reaches it. Returns
    // whether the game's screen changed.
    bool setWindowSize(int width, int height);
    const Viewport& viewport() const { return viewport_; }

    // Frames at rest let the clock pass without stepping or painting (on by default;
    // off, every frame steps and paints, as a check that rest changes nothing).
    void setRest(bool on) { rest_ = on; }
    bool rest() const { return rest_; }
    // Time that passed while the back end ran no frames, the game at rest: its clock
    // moves on by that much, nothing else happens (when the game was not at rest
    // after all, nothing at all happens).
    void pass(double seconds);

    // One frame with the touches the pointers made since the last one.
    FrameResult run(float dt);
    // One frame with these touches (window pixels, origin top-left, y down).
    FrameResult run(float dt, const std::vector<Touch>& windowTouches);
    // Paints the engine as it is now, without a step (a surface that was resized).
    FrameResult repaint();
    // A key went down or up (platform key repeats already dropped for Enter and Space).
    // Escape is the back key; the others move the focus or touch the focused object.
    void key(Key k, bool down);
    // A screen reader's focus went to this object of the screen in view (one of
    // touchablesInView, not a locked one): the keyboard's goes there too.
    void focusOn(const Touchable& t) {
        stale_ = true; // the ring moves: the next frame paints
        focus_.focusOn(t);
    }
    // A screen reader activated this object (one of touchablesInView, not a locked one):
    // the focus goes there and Enter touches it, after the keys still waiting; nothing
    // happens if it has left the screen by then.
    void touchObject(const Touchable& t);
    const KeyFocus& focus() const { return focus_; }

    // The latest picture: what the window should show (window pixels).
    const DisplayList& picture() const { return picture_; }
    // The same with every tile's turn over: what the game shows once nothing moves
    // (what a screenshot saves).
    DisplayList settledPicture() const;

  private:
    // Window pixels to the game's screen pixels (both top-left).
    Touch toScreen(Touch t) const;
    // The game's screen pixels to window pixels, nothing outside the frame.
    void toWindow(DisplayList& picture) const;
    // A step of dt would change nothing, and nothing outside the engine asks for a paint.
    bool canRest(float dt) const;
    FrameResult restResult() const;
    // The pointers' presses since the last look hide the focus ring, in the order they
    // came among the keys (a key after a click shows the ring again).
    void notePointerPresses();
    // One frame with these touches; `pointed`: their presses hide the ring (already
    // noted when they came from the pointers).
    FrameResult step(float dt, const std::vector<Touch>& windowTouches, bool pointed);

    // The keyboard's finger: a touch on the focused object while Enter or Space is down.
    void keyTouches(std::vector<Touch>& touches);
    struct WaitingKey {
        Key key;
        bool down;
        unsigned target; // the uid of the object it is meant for, or 0: the focused one
    };
    void handleKey(const WaitingKey& w);
    // The keys that waited behind a touch, once that has reached the game.
    void takeWaitingKeys();

    Engine& engine_;
    TouchCoalescer pointers_;
    unsigned long pointerPresses_ = 0;
    KeyFocus focus_;
    std::vector<Touch> keyQueue_; // the keyboard's finger, the game's screen pixels
    bool keyHeld_ = false;
    Touch keyAt_;
    std::vector<WaitingKey> waiting_; // keys that came while a key's touch was on its way
    Viewport viewport_;
    int windowWidth_ = 0, windowHeight_ = 0;
    float wideAspect_ = 0; // the engine's, as the frame was last fitted to it
    // Fits the game's screen to the window and the scene's layouts; whether it changed.
    bool fitScreen();
    FlipMotion flips_;
    bool framed_ = false; // a window size was given
    DisplayList picture_;
    DisplayList scratch_;        // the next picture is painted here
    std::vector<Touch> touches_; // this frame's, in engine coordinates
    bool rest_ = true;
    bool stale_ = true;        // the picture does not show the engine as it is
    ads::AdOverlay overlay_{}; // the ads as the picture shows them
};

} // namespace qf
