/*
 * Turns the state of the scene into speech in two ways. The engine can ask describe, available and
 * reading about one object, and they answer from the scene as it stands at that moment. update
 * instead compares the frame with what was kept of the last one (screen, board, win, open levels,
 * card, note) and says a line where they differ. awake registers the component; start finds the
 * counter, the card and the note, each of which may be absent and is checked before use. The seen
 * values are stored at the end of update, after the comparisons that need the old ones.
 */
#include "Narrator.h"

#include "Game/Play/LevelMarks.h"
#include "Game/Play/LockSigns.h"
#include "Game/Play/MoveCounter.h"
#include "Game/Play/ResultCard.h"
#include "Game/Rules/Board.h"
#include "Game/Screens/ScreenGlide.h"
#include "Scripts/LvlChanger.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

#include "host/Engine.h"

#include <algorithm>
#include <string_view>

namespace {

// True when changeNo names a board, fixed or random, and not a menu screen.
bool onBoard(int changeNo) {
    return LvlChangerTrigger::isFixedLevel(changeNo) || changeNo == LvlChangerTrigger::kRandomLevel;
}

// N_ only marks the text for translation; tr looks it up when the line is spoken.
constexpr const char* kTitleLine = N_("quadflip. Play, How to play, Exit.");

using qf::format;
using qf::tr;
using qf::trn;

// The colour's name in the player's language.
const char* colourWord(const qf::Rgba& c) {
    return tr(Narrator::colourName(c));
}

// A level button's or a board's name: "Level 7", "Random level".
std::string levelName(int level) {
    return LvlChangerTrigger::isFixedLevel(level) ? format(tr("Level {level}"), {{"level", level}})
                                                  : std::string(tr("Random level"));
}

} // namespace

// Returns the English word, which colourWord hands to tr. Lightness decides only near grey,
// otherwise the hue does: (1, 0.5, 0) has chroma 1 and hue 0.5, so 30 degrees, past red's 15 and
// below orange's 45.
const char* Narrator::colourName(const qf::Rgba& c) {
    float mx = std::max(std::max(c.r, c.g), c.b), mn = std::min(std::min(c.r, c.g), c.b);
    float light = (mx + mn) * 0.5f, chroma = mx - mn;
    // Leaving here also keeps a zero chroma, as in pure white, out of the divisions below.
    if (chroma < 0.12f) return light > 0.8f ? N_("white") : light < 0.2f ? N_("black") : N_("grey");
    // The hue in sixths of the circle, from 0 up to 6.
    float hue = mx == c.r   ? (c.g - c.b) / chroma
                : mx == c.g ? (c.b - c.r) / chroma + 2.0f
                            : (c.r - c.g) / chroma + 4.0f;
    // With red largest and blue above green the quotient is negative: (1, 0, 0.5) gives -0.5,
    // which becomes 5.5, or 330 degrees, pink.
    if (hue < 0) hue += 6.0f;
    struct Band {
        float below; // degrees
        const char* name;
    };
    // The bounds must rise, since the first one above the hue wins.
    static constexpr Band kHues[] = {{15, N_("red")},     {45, N_("orange")}, {70, N_("yellow")},
                                     {165, N_("green")},  {195, N_("teal")},  {255, N_("blue")},
                                     {290, N_("purple")}, {345, N_("pink")}};
    for (const Band& b : kHues)
        if (hue * 60.0f < b.below) return b.name;
    // Hues from 345 degrees up close the circle and are red again, like those below 15.
    return N_("red");
}

// The first choices are set here and not in start, because NextLevelFocus reads them in its own
// start and puts its names ahead of them.
void Narrator::awake() {
    qf::Accessibility& a = engine().accessibility();
    a.setDescriber(this);
    // The board's first tile, the first level, the title's Play.
    static constexpr std::string_view kFirst[] = {"quad0", "Level1", "Play", "Back"};
    a.setFirstChoices(kFirst);
}

// Looks the helpers up once and keeps plain pointers, so those objects must stay alive as long as
// they are used here. A scene without one of them leaves its pointer null.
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
        // A break is settled only once the next character is known: "Level 3 solved", a break and
        // "4 moves" get a full stop after "solved", while a next line beginning with "and" is
        // joined by the space alone.
        if (!out.empty() && out.back() == '\n') {
            out.back() = ' ';
            const char last = out.size() > 1 ? out[out.size() - 2] : '.';
            if (last != '.' && last != '!' && last != '?' && !(ch >= 'a' && ch <= 'z'))
                out.insert(out.size() - 1, 1, '.');
        }
        out += ch;
    }
    // A break at the very end has no next character to settle it, so it is dropped.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return qf::Accessibility::readable(std::move(out));
}

bool Narrator::cardShown() const {
    return card_ && (card_->cardShown() || card_->endingShown());
}

// Empty both without a note and while it is hidden; update takes empty as nothing to say.
std::string Narrator::lockNote() const {
    return lockNote_ && lockNote_->renderer.visible ? lockNote_->renderer.label : std::string();
}

std::string Narrator::describe(const qf::SceneObject& o) const {
    const std::string& n = o.name;
    const bool open = o.collider && o.collider->enabled;
    if (n.size() > 4 && n.compare(0, 4, "quad") == 0) {
        // The name only narrows the search. Row and column come from the object's slot in quadz:
        // slot 11 is row 3, column 4.
        for (int i = 0; i < 16; ++i)
            if (LvlManager::quadz[static_cast<size_t>(i)] == &o) {
                const qf::Rgba& c = o.renderer.material.color;
                // A tile that equals one of the two tile colours is named from that constant, so
                // its word agrees with the one tilesOf16 uses for quad::sc.
                const char* colour = colourWord(qf::colorsEqual(c, quad::sc)   ? quad::sc
                                                : qf::colorsEqual(c, quad::dc) ? quad::dc
                                                                               : c);
                const bool hinted = counter_ && counter_->hintedTile() == i;
                return format(hinted ? tr("Tile, row {row}, column {column}, {colour}, hinted")
                                     : tr("Tile, row {row}, column {column}, {colour}"),
                              {{"row", i / 4 + 1}, {"column", i % 4 + 1}, {"colour", colour}});
            }
    }
    // A level button: its mark, or what opens it (the button before it in the order of
    // unlocking, which is level i for the button at i).
    for (size_t i = 0; i < LvlManager::lvlUnlock.size(); ++i) {
        if (LvlManager::lvlUnlock[i] != &o) continue;
        // Cutting five characters removes "Level", so "Level7" gives "7".
        const std::string name = n == "LevelR"
                                     ? std::string(tr("Random level"))
                                     : format(tr("Level {level}"), {{"level", n.substr(5)}});
        if (!open)
            return format(
                tr("{name}, locked: win level {opener} to open it"),
                {{"name", name}, {"opener", LockSigns::openerOf(static_cast<int>(i) - 1)}});
        // Slot i holds level i + 1. A slot that is no fixed level gets 0, and no mark is looked up
        // for it.
        const int level =
            LvlChangerTrigger::isFixedLevel(static_cast<int>(i) + 1) ? static_cast<int>(i) + 1 : 0;
        const LevelMarks::Mark m =
            level ? LevelMarks::markOf(*LvlManager::lvlUnlock[i], level) : LevelMarks::Mark{};
        // The order matters: par comes before a best count, and the hint wording is reached only
        // when no best is recorded.
        if (m.atPar) return format(tr("{name}, solved at par"), {{"name", name}});
        if (m.best >= 0)
            return format(trn("{name}, best {best} move", "{name}, best {best} moves",
                              static_cast<unsigned long>(m.best)),
                          {{"name", name}, {"best", m.best}});
        if (m.won) return format(tr("{name}, solved with a hint"), {{"name", name}});
        return name;
    }
    if (n == "ModeSwitch") {
        const qf::Camera* cam = engine().mainCamera();
        // Dark is read off the camera: a background other than white counts as dark, and without a
        // camera the switch says off.
        bool dark = cam && !qf::colorsEqual(cam->backgroundColor, qf::Rgba{1, 1, 1, 1});
        return dark ? tr("Dark mode, on") : tr("Dark mode, off");
    }
    if (n == "Next" && card_) {
        const int won = card_->result().level;
        // The last fixed level has no successor, so a win there, like one on the random level,
        // leads to the random level.
        return LvlChangerTrigger::isFixedLevel(won) && won < kLevelCount
                   ? format(tr("Next: level {level}"), {{"level", won + 1}})
                   : std::string(tr("Next: the random level"));
    }
    if (n == "SoundSwitch") return engine().soundOn() ? tr("Sound, on") : tr("Sound, off");
    if (n == "Privacy") return tr("Privacy policy");
    if (n == "Restart") return tr("Restart the level");
    return "";
}

bool Narrator::available(const qf::SceneObject& o) const {
    // Without a counter nothing tells whether a button would act, so all are offered.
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
    // Title1 has already returned, so the remaining letters stay silent and the name is not
    // spelled out after it.
    if (n.starts_with("Title")) return {As::Unread, {}};
    if (n == "HowTitle" || n == "LevelsTitle" || n == "LevelName") return {As::Heading, {}};
    if (glide)
        for (const OwnScreen& s : glide->screens)
            if (n == s.heading) return {As::Heading, {}};
    // The dot on the small board, and the marks (the level buttons' names say them). The
    // small board's tiles and the marks are numbered ("HowTile5", "Mark3"): by their prefix.
    if (n.starts_with("Mark") || n == "HowDot" ||
        (n.starts_with("HowTile") && !o.renderer.label.empty()))
        return {As::Unread, {}};
    if (n == "HowCaption")
        return {As::Text, tr("The tile with the dot was touched: it and its neighbours flip.")};
    return {};
}

std::string Narrator::hintLine(int tile) {
    return format(tr("Hint: row {row}, column {column}"),
                  {{"row", tile / 4 + 1}, {"column", tile % 4 + 1}});
}

Board Narrator::board() const {
    return Board::read(LvlManager::quadz);
}

int Narrator::openLevels() const {
    int open = 0;
    // The same test of an enabled collider by which describe tells an open button from a locked
    // one.
    for (const qf::SceneObject* b : LvlManager::lvlUnlock)
        if (b && b->collider && b->collider->enabled) ++open;
    return open;
}

// The board told by its tiles of the chosen colour: "Level 7. 5 of 16 tiles orange. Par 4."
enum class Told { Screen, ScreenPar, LaidOut };
// Each wording uses only the values it names: LaidOut shows neither screen nor par, and Screen
// leaves out the par, so the defaults never reach the player.
static std::string tilesOf16(Told told, int lit, const std::string& screen = {}, int par = 0) {
    const char* words = told == Told::Screen ? tr("{screen}. {lit} of 16 tiles {colour}.")
                        : told == Told::ScreenPar
                            ? tr("{screen}. {lit} of 16 tiles {colour}. Par {par}.")
                            : tr("The board is laid out again. {lit} of 16 tiles {colour}.");
    return format(
        words, {{"screen", screen}, {"lit", lit}, {"colour", colourWord(quad::sc)}, {"par", par}});
}

std::string Narrator::screenLine() const {
    const int n = LvlChangerTrigger::changeNo;
    if (onBoard(n)) {
        const std::string name = levelName(n);
        const int lit = board().selectedCount();
        return counter_ ? tilesOf16(Told::ScreenPar, lit, name, counter_->par())
                        : tilesOf16(Told::Screen, lit, name);
    }
    if (n == LvlChangerTrigger::kHowToPlay)
        return tr("How to play. Touch a tile to flip it and the tiles around it. Turn all 16 tiles "
                  "to one colour to win.");
    if (n == LvlChangerTrigger::kBack) return tr(kTitleLine);
    // The level select, from Play or after a level.
    return format(tr("Levels. {open} of {count} open."),
                  {{"open", openLevels()}, {"count", kLevelButtons}});
}

int Narrator::ownShown() const {
    return glide ? glide->shown() : -1;
}

// Has to test every state whose change update speaks about; one left out here could change unsaid
// while the component counts as idle. seen_ keeps it busy until the opening line is out.
bool Narrator::idle() const {
    const bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    return seen_ && LvlChangerTrigger::changeNo == lastChangeNo_ && ownShown() == lastOwn_ &&
           board().bits() == lastBoard_.bits() && won == wasWon_ && openLevels() == lastOpen_ &&
           cardShown() == wasCard_ && lockNote() == lastNote_;
}

void Narrator::update() {
    qf::Accessibility& a = engine().accessibility();
    const int n = LvlChangerTrigger::changeNo;
    // Where the view glides to: the keys and the page's mirror offer that screen at once.
    const qf::Vec3* to = LvlChanger::LvlChangerEnabler ? LvlChanger::targetFor(n)
                         : glide                       ? glide->arriving()
                                                       : nullptr;
    // The empty value clears the earlier target once neither glide gives one.
    a.setArrival(to ? std::optional<qf::Vec3>(*to) : std::nullopt);
    const Board now = board();
    const int lit = now.selectedCount();
    const int own = ownShown();
    if (!seen_) {
        a.say(tr(kTitleLine)); // the game opens on its title
    } else if (own >= 0 && own != lastOwn_) {
        // One of the game's own screens was chosen: its line, while it glides in.
        a.say(tr(glide->screens[static_cast<size_t>(own)].line));
    } else if (n != lastChangeNo_ || own != lastOwn_) {
        // A screen was chosen (its board is laid out already): say it while it glides in.
        a.say(screenLine());
        moves_ = 0;
    } else if (onBoard(n) && now.bits() != lastBoard_.bits()) {
        // A move flips one tile's block; anything else lays the board out anew. An undo
        // takes one off the count.
        std::string line;
        // Without a counter the kept value stands in for the current one, so this test never sees
        // a difference.
        const long layouts = counter_ ? counter_->layouts() : layouts_;
        const long redos = counter_ ? counter_->redos() : redos_;
        // One touch's difference is not proof of a move: a fresh layout may differ from the old
        // board by just one block, and then only the changed layouts count shows it.
        if (now.oneTouchFrom(lastBoard_) && layouts == layouts_) {
            const int count = counter_ ? counter_->moves() : moves_ + 1;
            // A falling count marks an undo: from 5 to 4 it says "Undone: move 5", the move taken
            // back, and moves_ becomes 4. A redo raises the count as a move does, so its own
            // counter has to tell the two apart.
            const char* said = count < moves_    ? tr("Undone: move {move}, {lit} {colour}")
                               : redos != redos_ ? tr("Redone: move {move}, {lit} {colour}")
                               : counter_        ? tr("Move {move}: {lit} {colour}, par {par}")
                                                 : tr("Move {move}: {lit} {colour}");
            line = format(said, {{"move", count < moves_ ? moves_ : count},
                                 {"lit", lit},
                                 {"colour", colourWord(quad::sc)},
                                 {"par", counter_ ? counter_->par() : 0}});
            moves_ = count;
        } else {
            moves_ = 0;
            line = tilesOf16(Told::LaidOut, lit);
        }
        a.say(std::move(line));
    }
    const bool won = LvlManager::DText && LvlManager::DText->renderer.visible;
    // Spoken only in the frame where the text appears; it must be seen hidden again before another
    // win is told.
    if (won && !wasWon_) {
        const int moves = counter_ ? counter_->moves() : moves_;
        const int par = counter_ ? counter_->par() : 0, best = counter_ ? counter_->best() : -1;
        // trn settles the plural in this part alone, so the sentence around it needs no second
        // form.
        const std::string solved = format(trn("Solved in {moves} move", "Solved in {moves} moves",
                                              static_cast<unsigned long>(moves)),
                                          {{"moves", moves}});
        // A negative best means none is recorded, and the line then stops at the par.
        a.say(format(!counter_  ? tr("{solved}!")
                     : best < 0 ? tr("{solved}, par {par}!")
                                : tr("{solved}, par {par}, best {best}!"),
                     {{"solved", solved}, {"par", par}, {"best", best}}));
    }
    const int open = openLevels();
    // In the first frame lastOpen_ is still -1 and any count would sound like a level just opened;
    // seen_ prevents that.
    if (seen_ && open > lastOpen_) {
        // The count serves as the index: with 4 open, slot 3 is named. This relies on buttons
        // opening in slot order.
        const qf::SceneObject* b = LvlManager::lvlUnlock[static_cast<size_t>(open - 1)];
        if (b) a.say(format(tr("{name} is open."), {{"name", describe(*b)}}));
    }
    // The result card or the ending, once each time it shows; the answer to a touch on a
    // locked level, once each time it changes.
    const bool card = cardShown();
    // cardShown is true only with a card_, so it can be followed here. The ending's text wins when
    // both show.
    if (card && !wasCard_)
        a.say(spoken(card_->endingShown() ? card_->ending->renderer.label
                                          : card_->card->renderer.label));
    const std::string note = lockNote();
    // A hidden note leaves lastNote_ empty, so the same words are said again when it reappears.
    if (!note.empty() && note != lastNote_) a.say(format(tr("{note}."), {{"note", note}}));
    wasCard_ = card;
    lastNote_ = note;
    lastOpen_ = open;
    // Kept only now, since the move above had to be judged against the earlier counts.
    if (counter_) {
        layouts_ = counter_->layouts();
        redos_ = counter_->redos();
    }
    lastChangeNo_ = n;
    lastOwn_ = own;
    wasWon_ = won;
    lastBoard_ = now;
    seen_ = true;
}
