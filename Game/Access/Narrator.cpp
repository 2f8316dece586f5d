#include "Narrator.h"

#include "Game/Play/LevelMarks.h"
#include "Game/Play/LockSigns.h"
#include "Game/Play/MoveCounter.h"
#include "Game/Play/ResultCard.h"
#include "Game/Rules/Board.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

#include "host/Engine.h"

#include <algorithm>
#include <string_view>

namespace {

bool onBoard(int changeNo) {
    return LvlChangerTrigger::isFixedLevel(changeNo) || changeNo == LvlChangerTrigger::kRandomLevel;
}

constexpr const char* kTitleLine = "quadflip. Play, How to play, Exit.";

// A line for the player, put together from pieces: words and numbers.
struct Line {
    std::string text;
    Line& operator<<(const char* words) {
        text += words;
        return *this;
    }
    Line& operator<<(int n) {
        text += std::to_string(n);
        return *this;
    }
};

} // namespace

const char* Narrator::colourName(const qf::Rgba& c) {
    float mx = std::max(std::max(c.r, c.g), c.b), mn = std::min(std::min(c.r, c.g), c.b);
    float light = (mx + mn) * 0.5f, chroma = mx - mn;
    if (chroma < 0.12f) return light > 0.8f ? "white" : light < 0.2f ? "black" : "grey";
    // The hue in sixths of the circle, from 0 up to 6.
    float hue = mx == c.r   ? (c.g - c.b) / chroma
                : mx == c.g ? (c.b - c.r) / chroma + 2.0f
                            : (c.r - c.g) / chroma + 4.0f;
    if (hue < 0) hue += 6.0f;
    struct Band {
        float below; // degrees
        const char* name;
    };
    static constexpr Band kHues[] = {{15, "red"},   {45, "orange"}, {70, "yellow"},  {165, "green"},
                                     {195, "teal"}, {255, "blue"},  {290, "purple"}, {345, "pink"}};
    for (const Band& b : kHues)
        if (hue * 60.0f < b.below) return b.name;
    return "red";
}

void Narrator::awake() {
    qf::Accessibility& a = engine().accessibility();
    a.setDescriber(this);
    // The board's first tile, the first level, the title's Play.
    static constexpr std::string_view kFirst[] = {"quad0", "Level1", "Play", "Back"};
    a.setFirstChoices(kFirst);
}

void Narrator::start() {
    for (const auto& o : engine().scene().objects()) {
        if (const MoveCounter* c = o->getComponent<MoveCounter>()) counter_ = c;
        if (const ResultCard* c = o->getComponent<ResultCard>()) card_ = c;
        if (const LockSigns* l = o->getComponent<LockSigns>()) lockNote_ = l->note;
    }
}

std::string Narrator::spoken(const std::string& label) {
    // Lines that part a heading from what follows end as sentences; lines that wrap a
    // sentence (the next begins in lower case) join it.
    std::string out;
    for (char ch : label) {
        if (out.empty() && ch == '\n') continue;
        if (!out.empty() && out.back() == '\n') {
            out.back() = ' ';
            const char last = out.size() > 1 ? out[out.size() - 2] : '.';
            if (last != '.' && last != '!' && last != '?' && !(ch >= 'a' && ch <= 'z'))
                out.insert(out.size() - 1, 1, '.');
        }
        out += ch;
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return qf::Accessibility::readable(std::move(out));
}

bool Narrator::cardShown() const {
    return card_ && (card_->cardShown() || card_->endingShown());
}

std::string Narrator::lockNote() const {
    return lockNote_ && lockNote_->renderer.visible ? lockNote_->renderer.label : std::string();
}

std::string Narrator::describe(const qf::SceneObject& o) const {
    const std::string& n = o.name;
    const bool open = o.collider && o.collider->enabled;
    if (n.size() > 4 && n.compare(0, 4, "quad") == 0) {
        for (int i = 0; i < 16; ++i)
            if (LvlManager::quadz[static_cast<size_t>(i)] == &o) {
                const qf::Rgba& c = o.renderer.material.color;
                const char* colour = colourName(qf::colorsEqual(c, quad::sc)   ? quad::sc
                                                : qf::colorsEqual(c, quad::dc) ? quad::dc
                                                                               : c);
                Line line;
                line << "Tile, row " << i / 4 + 1 << ", column " << i % 4 + 1 << ", " << colour;
                if (counter_ && counter_->hintedTile() == i) line << ", hinted";
                return line.text;
            }
    }
    // A level button: its mark, or what opens it (the button before it in the order of
    // unlocking, which is level i for the button at i).
    for (size_t i = 0; i < LvlManager::lvlUnlock.size(); ++i) {
        if (LvlManager::lvlUnlock[i] != &o) continue;
        Line line;
        if (n == "LevelR")
            line << "Random level";
        else
            line << "Level " << n.c_str() + 5;
        if (!open)
            return (line << ", locked: win level " << LockSigns::openerOf(static_cast<int>(i) - 1)
                         << " to open it")
                .text;
        const int level =
            LvlChangerTrigger::isFixedLevel(static_cast<int>(i) + 1) ? static_cast<int>(i) + 1 : 0;
        const LevelMarks::Mark m =
            level ? LevelMarks::markOf(*LvlManager::lvlUnlock[i], level) : LevelMarks::Mark{};
        if (m.atPar)
            line << ", solved at par";
        else if (m.best >= 0)
            line << ", best " << m.best << (m.best == 1 ? " move" : " moves");
        else if (m.won)
            line << ", solved with a hint";
        return line.text;
    }
    if (n == "ModeSwitch") {
        const qf::Camera* cam = engine().mainCamera();
        bool dark = cam && !qf::colorsEqual(cam->backgroundColor, qf::Rgba{1, 1, 1, 1});
        return dark ? "Dark mode, on" : "Dark mode, off";
    }
    if (n == "Next" && card_) {
        const int won = card_->result().level;
        return LvlChangerTrigger::isFixedLevel(won) && won < kLevelCount
                   ? (Line() << "Next: level " << won + 1).text
                   : std::string("Next: the random level");
    }
    if (n == "SoundSwitch") return engine().soundOn() ? "Sound, on" : "Sound, off";
    if (n == "Privacy") return "Privacy policy";
    if (n == "Restart") return "Restart the level";
    return "";
}

bool Narrator::available(const qf::SceneObject& o) const {
    if (!counter_) return true;
    if (o.name == "Undo") return counter_->canUndo();
    if (o.name == "Hint") return counter_->canHint();
    if (o.name == "Redo") return counter_->canRedo();
    return true;
}

qf::Reading Narrator::reading(const qf::SceneObject& o) const {
    using As = qf::Reading::As;
    const std::string& n = o.name;
    // The title's letters are the game's name; each screen's title is its heading.
    if (n == "Title1") return {As::Heading, "quadflip"};
    if (n.starts_with("Title")) return {As::Unread, {}};
    if (n == "HowTitle" || n == "LevelsTitle" || n == "LevelName") return {As::Heading, {}};
    // The dot on the small board, and the marks (the level buttons' names say them). The
    // small board's tiles and the marks are numbered ("HowTile5", "Mark3"): by their prefix.
    if (n.starts_with("Mark") || n == "HowDot" ||
        (n.starts_with("HowTile") && !o.renderer.label.empty()))
        return {As::Unread, {}};
    if (n == "HowCaption")
        return {As::Text, "The tile with the dot was touched: it and its neighbours flip."};
    return {};
}

std::string Narrator::hintLine(int tile) {
    return (Line() << "Hint: row " << tile / 4 + 1 << ", column " << tile % 4 + 1).text;
}

Board Narrator::board() const {
    return Board::read(LvlManager::quadz);
}

int Narrator::openLevels() const {
    int open = 0;
    for (const qf::SceneObject* b : LvlManager::lvlUnlock)
        if (b && b->collider && b->collider->enabled) ++open;
    return open;
}

// "5 of 16 tiles orange."
static Line& tilesOf16(Line& line, int lit) {
    return line << lit << " of 16 tiles " << Narrator::colourName(quad::sc) << ".";
}

std::string Narrator::screenLine() const {
    const int n = LvlChangerTrigger::changeNo;
    Line line;
    if (onBoard(n)) {
        if (n == LvlChangerTrigger::kRandomLevel)
            line << "Random level";
        else
            line << "Level " << n;
        tilesOf16(line << ". ", board().selectedCount());
        if (counter_) line << " Par " << counter_->par() << ".";
        return line.text;
    }
    if (n == LvlChangerTrigger::kHowToPlay)
        return "How to play. Touch a tile to flip it and the tiles around it. Turn all 16 tiles "
               "to one colour to win.";
    if (n == LvlChangerTrigger::kBack) return kTitleLine;
    // The level select, from Play or after a level.
    return (line << "Levels. " << openLevels() << " of " << kLevelButtons << " open.").text;
}

bool Narrator::idle() const {
    const bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    return seen_ && LvlChangerTrigger::changeNo == lastChangeNo_ &&
           board().bits() == lastBoard_.bits() && won == wasWon_ && openLevels() == lastOpen_ &&
           cardShown() == wasCard_ && lockNote() == lastNote_;
}

void Narrator::update() {
    qf::Accessibility& a = engine().accessibility();
    const int n = LvlChangerTrigger::changeNo;
    // Where the view glides to: the keys and the page's mirror offer that screen at once.
    const qf::Vec3* to = LvlChanger::LvlChangerEnabler ? LvlChanger::targetFor(n) : nullptr;
    a.setArrival(to ? std::optional<qf::Vec3>(*to) : std::nullopt);
    const Board now = board();
    const int lit = now.selectedCount();
    if (!seen_) {
        a.say(kTitleLine); // the game opens on its title
    } else if (n != lastChangeNo_) {
        // A screen was chosen (its board is laid out already): say it while it glides in.
        a.say(screenLine());
        moves_ = 0;
    } else if (onBoard(n) && now.bits() != lastBoard_.bits()) {
        // A move flips one tile's block; anything else lays the board out anew. An undo
        // takes one off the count.
        Line line;
        const long layouts = counter_ ? counter_->layouts() : layouts_;
        const long redos = counter_ ? counter_->redos() : redos_;
        if (now.oneTouchFrom(lastBoard_) && layouts == layouts_) {
            const int count = counter_ ? counter_->moves() : moves_ + 1;
            if (count < moves_)
                line << "Undone: move " << moves_ << ", " << lit << " " << colourName(quad::sc);
            else if (redos != redos_)
                line << "Redone: move " << count << ", " << lit << " " << colourName(quad::sc);
            else {
                line << "Move " << count << ": " << lit << " " << colourName(quad::sc);
                if (counter_) line << ", par " << counter_->par();
            }
            moves_ = count;
        } else {
            moves_ = 0;
            tilesOf16(line << "The board is laid out again. ", lit);
        }
        a.say(std::move(line.text));
    }
    const bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    if (won && !wasWon_) {
        const int moves = counter_ ? counter_->moves() : moves_;
        Line line;
        line << "Solved in " << moves << (moves == 1 ? " move" : " moves");
        if (counter_) {
            line << ", par " << counter_->par();
            if (counter_->best() >= 0) line << ", best " << counter_->best();
        }
        a.say(std::move((line << "!").text));
    }
    const int open = openLevels();
    if (seen_ && open > lastOpen_) {
        const qf::SceneObject* b = LvlManager::lvlUnlock[static_cast<size_t>(open - 1)];
        if (b) a.say(describe(*b) + " is open.");
    }
    // The result card or the ending, once each time it shows; the answer to a touch on a
    // locked level, once each time it changes.
    const bool card = cardShown();
    if (card && !wasCard_)
        a.say(spoken(card_->endingShown() ? card_->ending->renderer.label
                                          : card_->card->renderer.label));
    const std::string note = lockNote();
    if (!note.empty() && note != lastNote_) a.say(note + ".");
    wasCard_ = card;
    lastNote_ = note;
    lastOpen_ = open;
    if (counter_) {
        layouts_ = counter_->layouts();
        redos_ = counter_->redos();
    }
    lastChangeNo_ = n;
    wasWon_ = won;
    lastBoard_ = now;
    seen_ = true;
}
