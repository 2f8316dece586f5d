// Keys that stand for a touch on one of the game's buttons (U for Undo, Esc for the
// screen's way back): the game lists them, the key layer presses the first of a key's
// objects that can be touched on the screen in view, on its centre, as Enter would on
// the focused one. Nothing here knows the game.
#pragma once

#include "Input.h"

#include <span>
#include <string_view>

namespace qf {

class KeyShortcuts {
  public:
    struct Binding {
        Key key;
        std::string_view object; // a key may have several, the first that can be touched wins
    };

    // The game's constant table; it must outlive its use here (or clear()).
    void set(std::span<const Binding> bindings) { bindings_ = bindings; }
    std::span<const Binding> bindings() const { return bindings_; }
    void clear() { bindings_ = {}; }

  private:
    std::span<const Binding> bindings_;
};

} // namespace qf
