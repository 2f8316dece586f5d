// What the game tells players who do not see the screen or do not point: a name for
// each object that can be touched, where the keyboard focus goes first when a screen
// arrives, and short lines that say what changed. The game fills these in (a
// component of its own); the frame path and the back ends read them. Nothing here
// knows the game.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qf {

class SceneObject;

class Accessibility {
  public:
    // A person's name for a touchable object ("Play", "Level 4, locked"); empty when
    // the game has none, then the object's own label or name stands in.
    using Describer = std::function<std::string(const SceneObject&)>;

    void setDescriber(Describer d) { describer_ = std::move(d); }
    std::string describe(const SceneObject& o) const;

    // Object names that take the focus first when a screen arrives, best first.
    void setFirstChoices(std::vector<std::string> names) { firstChoices_ = std::move(names); }
    const std::vector<std::string>& firstChoices() const { return firstChoices_; }

    // A line for a screen reader's polite live region ("Level 3. 5 of 16 tiles orange.").
    void say(std::string line);
    // Lines said so far in this run, counted from the first; the latest few are kept.
    long saidCount() const { return saidCount_; }
    // The lines from number `from` on (those still kept), oldest first.
    std::vector<std::string> saidSince(long from) const;

    // Everything the game set, gone (its scene was unloaded).
    void clear();

  private:
    Describer describer_;
    std::vector<std::string> firstChoices_;
    std::vector<std::string> said_; // the latest lines, the last one numbered saidCount_ - 1
    long saidCount_ = 0;
};

} // namespace qf
