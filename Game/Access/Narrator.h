// Tells players who use a screen reader or the keyboard what they would otherwise see:
// a name for everything they can touch ("Tile, row 2, column 3, orange", "Level 4, locked:
// win level 3 to open it", "Undo" that would do nothing now), how each text reads (the
// title's letters as the game's name, the screens' titles as headings, no glyphs), where
// the keyboard focus starts on each screen and where the view comes to rest while it
// glides, and a short line for each change (the screen that arrived, a move with its
// count, an undo, a win, a level that opened). It only watches the game; it changes
// nothing in it.
#pragma once

#include "Game/Rules/Board.h"

#include "host/Accessibility.h"
#include "host/Scene.h"

#include <array>
#include <string>

class MoveCounter;
class ResultCard;
class ScreenGlide;

class Narrator : public qf::Component, public qf::Accessibility::Describer {
  public:
    // A scene value: the glide to the game's own screens, where it has any.
    const ScreenGlide* glide = nullptr;

    void awake() override;
    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    // Nothing new to say: the screen, the board, the win and the open levels are as
    // it last saw them.
    bool idle() const override;

    // The words for a tile colour of the game's palette ("orange", "blue").
    static const char* colourName(const qf::Rgba& c);
    // A person's name for a touchable object of the scene, or "" for its own label.
    std::string describe(const qf::SceneObject& o) const override;
    // Undo with nothing to undo, Hint on a solved board.
    bool available(const qf::SceneObject& o) const override;
    qf::Reading reading(const qf::SceneObject& o) const override;
    // "Hint: row 2, column 3" for tile 6.
    static std::string hintLine(int tile);
    // A label of several lines as one spoken line ("Level 3 solved. 4 moves, par 4").
    static std::string spoken(const std::string& label);

  private:
    Board board() const; // as the tiles show it
    int openLevels() const;
    std::string screenLine() const;
    int ownShown() const;         // the game's own screen in view or arriving, or -1
    bool cardShown() const;       // the result card or the ending
    std::string lockNote() const; // the answer to a touch on a locked level, while it shows

    bool seen_ = false; // the first frame has been seen
    int lastChangeNo_ = 0;
    int lastOwn_ = -1; // the game's own screen last seen (ScreenGlide::shown)
    bool wasWon_ = false;
    Board lastBoard_;
    int lastOpen_ = -1;
    int moves_ = 0;
    long layouts_ = 0; // the counter's, as last seen: a new one is no move
    long redos_ = 0;   // the counter's, as last seen
    bool wasCard_ = false;
    std::string lastNote_;
    const MoveCounter* counter_ = nullptr; // moves, par and best, where the board has them
    const ResultCard* card_ = nullptr;
    const qf::SceneObject* lockNote_ = nullptr;
};
