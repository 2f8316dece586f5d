/*
 * Puts the state of the game into words for the engine's accessibility layer, and only reads that
 * state. awake hands over describe, which words one object at a time on request. update compares
 * the board, the change number, the win text and the number of open levels with the values kept
 * from its last run and says what changed. idle compares the same four values, so a value added to
 * one belongs in the other too.
 */
#include "Narrator.h"

#include "LvlChanger.h"
#include "LvlChangerTrigger.h"
#include "LvlManager.h"
#include "MoveCounter.h"
#include "quad.h"

#include "host/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The tiles a touch on tile k flips: itself and its king-move neighbours.
unsigned flipMask(int k) {
    unsigned m = 0;
    int r = k / 4, c = k % 4;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            int rr = r + dr, cc = c + dc;
            // Row and column are tested apart so that a block does not wrap round an edge: tile 3
            // flips 2, 3, 6 and 7, not tile 4.
            if (rr >= 0 && rr < 4 && cc >= 0 && cc < 4) m |= 1u << (rr * 4 + cc);
        }
    return m;
}

// `diff` is the XOR of two boards. Equal boards give 0, which matches no mask, since each mask
// holds at least its own tile.
bool isOneMove(unsigned diff) {
    for (int k = 0; k < 16; ++k)
        if (diff == flipMask(k)) return true;
    return false;
}

bool onBoard(int changeNo) {
    return LvlChangerTrigger::isFixedLevel(changeNo) || changeNo == LvlChangerTrigger::kRandomLevel;
}

constexpr const char* kTitleLine = "quadflip. Play, How to play, Exit.";

std::string plural(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string Narrator::colourName(const qf::Rgba& c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    float light = (mx + mn) * 0.5f, chroma = mx - mn;
    // Near-greys leave here, which also keeps a zero chroma out of the divisions below.
    if (chroma < 0.12f) return light > 0.8f ? "white" : light < 0.2f ? "black" : "grey";
    float hue = 0;
    // Adding 6 before fmod keeps the hue from going negative: a red with more blue than green
    // lands just below 360.
    if (mx == c.r)
        hue = 60.0f * std::fmod((c.g - c.b) / chroma + 6.0f, 6.0f);
    else if (mx == c.g)
        hue = 60.0f * ((c.b - c.r) / chroma + 2.0f);
    else
        hue = 60.0f * ((c.r - c.g) / chroma + 4.0f);
    // The first bound that fits wins, and red takes both ends of the circle. For example,
    // kSelectedColor has a hue of about 34 and is "orange"; kDefaultColor has 216 and is "blue".
    if (hue < 15 || hue >= 345) return "red";
    if (hue < 45) return "orange";
    if (hue < 70) return "yellow";
    if (hue < 165) return "green";
    if (hue < 195) return "teal";
    if (hue < 255) return "blue";
    if (hue < 290) return "purple";
    return "pink";
}

void Narrator::awake() {
    qf::Accessibility& a = engine().accessibility();
    // The describer holds `this`, so it must not be called after this component is gone.
    a.setDescriber([this](const qf::SceneObject& o) { return describe(o); });
    // The board's first tile, the first level, the title's Play.
    a.setFirstChoices({"quad0", "Level1", "Play", "Back"});
}

void Narrator::start() {
    // If several objects carry a counter the last one is kept; the spoken lines leave out par and
    // best when there is none.
    for (const auto& o : engine().scene().objects())
        if (const MoveCounter* c = o->getComponent<MoveCounter>()) counter_ = c;
}

std::string Narrator::describe(const qf::SceneObject& o) const {
    const std::string& n = o.name;
    // The name is only a first filter; the slot in quadz gives the row and column. An object named
    // like a tile but not registered ends at the empty string.
    if (n.size() > 4 && n.compare(0, 4, "quad") == 0) {
        for (int i = 0; i < 16; ++i)
            if (LvlManager::quadz[static_cast<size_t>(i)] == &o) {
                const qf::Rgba& c = o.renderer.material.color;
                // A tile that matches sc or dc takes that colour's own word, so tiles of one side
                // are named alike; any other colour is named as it is.
                std::string colour = qf::colorsEqual(c, quad::sc)   ? colourName(quad::sc)
                                     : qf::colorsEqual(c, quad::dc) ? colourName(quad::dc)
                                                                    : colourName(c);
                // Rows and columns are spoken from 1: tile 6 is row 2, column 3.
                return "Tile, row " + std::to_string(i / 4 + 1) + ", column " +
                       std::to_string(i % 4 + 1) + ", " + colour;
            }
    }
    // Comes before the general "Level" case, which would read this name as "Level R".
    if (n == "LevelR")
        return o.collider && o.collider->enabled ? "Random level" : "Random level, locked";
    if (n.size() > 5 && n.compare(0, 5, "Level") == 0 && n != "LevelMenu")
        return "Level " + n.substr(5) + (o.collider && o.collider->enabled ? "" : ", locked");
    if (n == "ModeSwitch") {
        const qf::Camera* cam = engine().mainCamera();
        // Any background but white counts as dark, the same test NightMode uses on a touch.
        bool dark = cam && !qf::colorsEqual(cam->backgroundColor, qf::Rgba{1, 1, 1, 1});
        return dark ? "Dark mode, on" : "Dark mode, off";
    }
    if (n == "Privacy") return "Privacy policy";
    if (n == "Restart") return "Restart the level";
    return "";
}

unsigned Narrator::boardBits() const {
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i) {
        const qf::SceneObject* t = LvlManager::quadz[static_cast<size_t>(i)];
        // Bit i stands for tile i, as in BoardSolver's boards. An empty slot or a colour other
        // than sc leaves its bit clear.
        if (t && qf::colorsEqual(t->renderer.material.color, quad::sc)) bits |= 1u << i;
    }
    return bits;
}

int Narrator::openLevels() const {
    int open = 0;
    for (const qf::SceneObject* b : LvlManager::lvlUnlock)
        if (b && b->collider && b->collider->enabled) ++open;
    return open;
}

std::string Narrator::screenLine() const {
    const int n = LvlChangerTrigger::changeNo;
    const std::string selected = colourName(quad::sc);
    if (onBoard(n)) {
        int lit = std::popcount(boardBits());
        std::string name =
            n == LvlChangerTrigger::kRandomLevel ? "Random level" : "Level " + std::to_string(n);
        std::string line = name + ". " + std::to_string(lit) + " of 16 tiles " + selected + ".";
        if (counter_) line += " Par " + std::to_string(counter_->par()) + ".";
        return line;
    }
    if (n == LvlChangerTrigger::kHowToPlay)
        return "How to play. Touch a tile to flip it and the tiles around it. Turn all 16 tiles "
               "to one colour to win.";
    if (n == LvlChangerTrigger::kBack) return kTitleLine;
    // The level select, from Play or after a level.
    return "Levels. " + std::to_string(openLevels()) + " of 16 open.";
}

bool Narrator::idle() const {
    const bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    // Until the first update has run, seen_ is false and this is not idle, so the title line gets
    // said.
    return seen_ && LvlChangerTrigger::changeNo == lastChangeNo_ && boardBits() == lastBoard_ &&
           won == wasWon_ && openLevels() == lastOpen_;
}

void Narrator::update() {
    qf::Accessibility& a = engine().accessibility();
    const int n = LvlChangerTrigger::changeNo;
    // Read once, so that the comparisons and the stored value below refer to the same board.
    const unsigned board = boardBits();
    if (!seen_) {
        a.say(kTitleLine); // the game opens on its title
    } else if (n != lastChangeNo_) {
        // A screen was chosen (its board is laid out already): say it while it glides in.
        a.say(screenLine());
        // The count starts again with each screen.
        moves_ = 0;
    } else if (onBoard(n) && board != lastBoard_) {
        // A move flips one tile's block; anything else lays the board out anew.
        if (isOneMove(board ^ lastBoard_)) {
            ++moves_;
            a.say(std::to_string(std::popcount(board)) + " " + colourName(quad::sc));
        } else {
            moves_ = 0;
            a.say("The board is laid out again. " + std::to_string(std::popcount(board)) +
                  " of 16 tiles " + colourName(quad::sc) + ".");
        }
    }
    const bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    // Speaks only on the change from not won to won, not on each update while the text stays
    // visible.
    if (won && !wasWon_) {
        // The counter's own number is preferred; moves_ stands in when the scene has no counter.
        std::string line =
            "Solved in " + plural(counter_ ? counter_->moves() : moves_, "move", "moves");
        if (counter_) {
            line += ", par " + std::to_string(counter_->par());
            // A negative best is left out of the line.
            if (counter_->best() >= 0) line += ", best " + std::to_string(counter_->best());
        }
        a.say(line + "!");
    }
    const int open = openLevels();
    // The first update has no earlier count to compare with, so levels already open then are not
    // announced.
    if (seen_ && open > lastOpen_) {
        // Relies on the buttons opening in slot order: going from 3 open to 4 names slot 3. If
        // several open at once, only the last is named.
        const qf::SceneObject* b = LvlManager::lvlUnlock[static_cast<size_t>(open - 1)];
        if (b) a.say(describe(*b) + " is open.");
    }
    // Stored after all the comparisons; earlier, the changes would be lost before they were
    // spoken.
    lastOpen_ = open;
    lastChangeNo_ = n;
    wasWon_ = won;
    lastBoard_ = board;
    seen_ = true;
}
