// Playing without pointing: the keys move a focus over the objects that can be
// touched on the screen in view, and Enter or Space touches the focused one on its
// centre, as a finger would, through the same frame path. The focus ring shows only
// once a key has been used; a touch of a finger or the mouse hides it again.
#pragma once

#include "Input.h"
#include "Painter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qf {

class Engine;
class SceneObject;

// One object a touch can reach on the screen in view, in the game's screen pixels
// (origin top-left, y down).
struct Touchable {
    const SceneObject* object = nullptr;
    PixelRect box;        // its collider's area on the screen
    float cx = 0, cy = 0; // its centre: where a touch for it lands
    bool enabled = true;  // false: there, but a touch would pass through (a locked button)
    bool onPanel = false; // one of the controls of a panel that covers others (Cover)
};

// Every active object with a collider whose centre is on the screen, in reading
// order (rows from the top, each from the left). Disabled ones only when asked. While
// the view glides to another screen (Accessibility::arrival), those of that screen,
// where they are now.
// What a panel (the result card, the ending) covers is left out; the panels' own controls
// come first.
std::vector<Touchable> touchablesInView(const Engine& engine, bool withDisabled);

// Where an item is read from: its centre and height (screen pixels, y down), whether it
// goes before the rest (a covering panel's), and its place in the list it came from.
struct ReadAt {
    float cx = 0, cy = 0, h = 0;
    bool first = false;
    size_t index = 0;
};
// Reading order, as the screen is read, the items put `first` before the others: by rows
// from the top; items whose centres lie within half a height of a row's first one share
// its row, and a row reads from the left. Items at the same height (or place in a row)
// keep the order they came in.
void readingOrder(std::vector<ReadAt>& items);

// A panel over the screen: an object drawn as a box, opaque, taking touches (its collider),
// over some smaller object whose centre it holds. What it covers is out of the keys' and
// the screen readers' reach while it shows.
struct Cover {
    const SceneObject* object = nullptr;
    int layer = 0;
    size_t order = 0;                     // its place in the scene, from 1
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // its box, world units
    bool over = false;                    // it lies over something
    // o (at `order` in the scene) is drawn under it and its centre lies in it, o smaller.
    bool covers(const SceneObject& o, size_t orderOfO) const;
    enum class Place { Clear, Under, OnPanel };
};
// The panels of the screen now (the objects of every screen: what is in view is sorted
// out by the caller).
std::vector<Cover> covers(const Engine& engine);
// Under a panel, on one (the panel itself, or drawn over it within its box), or clear.
Cover::Place placeAmong(const Engine& engine, const std::vector<Cover>& over, const SceneObject& o);
// How far (screen pixels, x right, y down) the view has still to glide: what is drawn at
// (x, y) now will stand at (x - dx, y - dy). Zero while the view stands still.
void arrivalShift(const Engine& engine, float& dx, float& dy);

class KeyFocus {
  public:
    // What a key asks of the frame: nothing, or a touch at a point of the screen.
    struct Press {
        bool down = false;
        float x = 0, y = 0; // screen pixels, top-left
    };

    // A key went down or up. Returns a touch to begin (Enter/Space down on a focused
    // object) or to end (its key up), or nothing.
    std::optional<Press> key(const Engine& engine, Key k, bool down);
    // Moves the focus to this object of the screen in view (one of touchablesInView, not
    // a locked one), as a screen reader's own focus asks, and shows the ring.
    void focusOn(const Touchable& t);
    // After each step: when another screen is on its way (what can be touched, seen
    // from where the view comes to rest, is new), the focus goes to its first choice.
    // The focus the game asked for (Accessibility::askFocus) is taken then.
    void afterStep(Engine& engine);
    // A finger or the mouse touched the screen: the ring hides until the next key.
    void pointerUsed() { ringShown_ = false; }

    // The focused object's name, or empty.
    const std::string& focused() const { return focused_; }
    bool ringShown() const { return ringShown_ && !focused_.empty(); }
    // The ring around the focused object, drawn over the picture.
    void paintRing(const Engine& engine, DisplayList& picture) const;
    // The objects in view moved in the last step: one more step before rest.
    bool settling() const { return arriving_; }
    // Whether a key has been used in this run (the focus is kept up to date from then).
    bool engaged() const { return engaged_; }

  private:
    void focusFirst(const std::vector<Touchable>& all, const Engine& engine);
    // A key that stands for a button: its touch, or nothing when none is in view.
    std::optional<Press> shortcut(const Engine& engine, Key k);
    // From `from`, one of `all` (the objects that can be touched now), the way of k.
    void move(const std::vector<Touchable>& all, const Touchable& from, Key k);

    std::string focused_;
    bool ringShown_ = false;
    bool engaged_ = false;
    bool pressed_ = false; // Enter or Space is holding a touch down
    Key pressedBy_ = Key::Enter;
    Press lastPress_;       // where the key's touch landed
    bool arriving_ = false; // what can be touched moved in the last step
    bool chosen_ = false;   // the player put the focus there (not focusFirst)
    std::vector<Touchable> last_;
};

} // namespace qf
