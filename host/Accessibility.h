// What the game tells players who do not see the screen or do not point: a name for
// each object that can be touched, where the keyboard focus goes first when a screen
// arrives, and short lines that say what changed. The game fills these in (a
// component of its own); the frame path and the back ends read them. Nothing here
// knows the game.
#pragma once

#include "Types.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf {

class SceneObject;

// How a text drawn on the screen reads: as a text, as the screen's heading (the title's
// is the game's name), or not at all (a glyph that only decorates); in its own words,
// or (empty) in those drawn.
struct Reading {
    enum class As { Text, Heading, Unread } as = As::Text;
    std::string words;
};

class Accessibility {
  public:
    // Gives a person's name for a touchable object ("Play", "Level 4, locked"); empty
    // when the game has none, then the object's own label or name stands in.
    class Describer {
      public:
        virtual std::string describe(const SceneObject& o) const = 0;
        // False where a touch on it would do nothing now (Undo with nothing to undo): it
        // is there and can be touched, and says why nothing happens.
        virtual bool available(const SceneObject& /*o*/) const { return true; }
        // How a text on the screen reads (the object whose label it is).
        virtual Reading reading(const SceneObject& o) const;

      protected:
        ~Describer() = default;
    };

    // The describer stays the game's; it must outlive its use here (or clear()).
    void setDescriber(const Describer* d) { describer_ = d; }
    std::string describe(const SceneObject& o) const;
    bool available(const SceneObject& o) const { return !describer_ || describer_->available(o); }
    Reading reading(const SceneObject& o) const {
        return describer_ ? describer_->reading(o) : Reading{};
    }

    // While the view glides to another screen: where the main camera will stand when it
    // has come to rest. What can be touched then is what the keys and the page's mirror
    // offer from the glide's first step on. None: the view stands still.
    void setArrival(std::optional<Vec3> cameraAt) { arrival_ = cameraAt; }
    const std::optional<Vec3>& arrival() const { return arrival_; }

    // Object names that take the focus first when a screen arrives, best first (the
    // game's constant list).
    void setFirstChoices(std::span<const std::string_view> names) { firstChoices_ = names; }
    std::span<const std::string_view> firstChoices() const { return firstChoices_; }

    // The game asks that the keyboard's focus go to this object (the tile a hint marks),
    // where it can be touched; taken once, after the step that asked.
    void askFocus(std::string name) { focusAsked_ = std::move(name); }
    std::string takeFocusAsked() { return std::exchange(focusAsked_, std::string()); }

    // A line for a screen reader's polite live region ("Level 3. 5 of 16 tiles orange.").
    void say(std::string line);
    // Lines said so far in this run, counted from the first; the latest few are kept.
    long saidCount() const { return saidCount_; }
    // The lines from number `from` on (those still kept), oldest first.
    std::vector<std::string> saidSince(long from) const;

    // A text as it reads: the middle dot that parts its pieces on the screen ("Moves 3 ·
    // Par 4") is a pause, an arrow that points at something ("The random level ↘") is
    // not read at all, and a multiplication sign reads as words ("320×50": 320 by 50; a
    // lone one, "tap × to close", is the close button).
    static std::string readable(std::string s);

    // Everything the game set, gone (its scene was unloaded).
    void clear();

  private:
    const Describer* describer_ = nullptr;
    std::span<const std::string_view> firstChoices_;
    std::optional<Vec3> arrival_;
    std::string focusAsked_;
    std::vector<std::string> said_; // the latest lines, the last one numbered saidCount_ - 1
    long saidCount_ = 0;
};

} // namespace qf
