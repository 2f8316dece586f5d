#include "ResultCard.h"

#include "Game/Rules/BoardSolver.h"
#include "MoveCounter.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"
#include "host/Language.h"

namespace {

// The level manager's return comes 0.6 s after each frame of the win, and its last one
// a little after that: the card waits until they have all come.
constexpr double kReturnsDone = 0.7;

void setShown(qf::SceneObject* o, bool shown) {
    if (o) o->active = shown;
}

// One more phrase of a line of phrases parted by dots: "4 moves · par 3 · best 4".
void addPhrase(std::string& text, const char* words, const char* name = nullptr, int n = 0) {
    if (!text.empty()) text += " \xC2\xB7 ";
    text += name ? qf::format(words, {{name, n}}) : std::string(words);
}

} // namespace

void ResultCard::start() {
    hide();
    savedBefore_ = LvlManager::SaveGame;
}

bool ResultCard::cardShown() const {
    return card && card->active;
}

bool ResultCard::endingShown() const {
    return ending && ending->active;
}

void ResultCard::update() {
    if (hideNext_) {
        hideNext_ = false;
        hide();
    }
    const bool won = winMessage && winMessage->renderer.visible;
    const double now = engine().time();
    if (won && !wasWon_ && counter) {
        // The winning step: what the move counter made of it.
        result_ = {counter->level(), counter->moves(),      counter->par(),
                   counter->best(),  counter->wonNewBest(), counter->hints() > 0};
        ending_ = result_.level == kLevelCount && savedBefore_ < kLevelCount &&
                  LvlManager::SaveGame >= kLevelCount;
        pending_ = true;
        hide();
    }
    if (won)
        wonUntil_ = now;
    else
        savedBefore_ = LvlManager::SaveGame;
    wasWon_ = won;

    const int screen = LvlChangerTrigger::changeNo;
    const bool onLevels = screen == LvlChangerTrigger::kLevelMenu;
    if (cardShown() || endingShown()) {
        bool touched = false;
        for (const qf::Touch& t : engine().touches())
            touched = touched || t.phase == qf::TouchPhase::Began;
        // Hidden after this step, so that the touch still reaches what it landed on.
        if (touched || !onLevels) hideNext_ = true;
    }
    if (!pending_ || won) return;
    if (!onLevels) {
        pending_ = false; // the player went on before it could show
    } else if (now - wonUntil_ >= kReturnsDone && !engine().ads().coversGame()) {
        pending_ = false;
        show();
    }
}

bool ResultCard::idle() const {
    if (hideNext_) return false;
    return !pending_ ||
           (engine().time() - wonUntil_ >= kReturnsDone && engine().ads().coversGame());
}

void ResultCard::show() {
    if (ending_ && ending) {
        ending->renderer.label = endingText();
        setShown(ending, true);
        return;
    }
    if (card) card->renderer.label = cardText();
    setShown(card, true);
    setShown(next, true);
    setShown(levelsHint, false);
}

void ResultCard::hide() {
    setShown(card, false);
    setShown(next, false);
    setShown(ending, false);
    setShown(levelsHint, true);
}

std::string ResultCard::cardText() const {
    const Result& r = result_;
    const std::string name = LvlChangerTrigger::isFixedLevel(r.level)
                                 ? qf::format(qf::tr("Level {level}"), {{"level", r.level}})
                                 : std::string(qf::tr("Random level"));
    std::string text = qf::format(r.newBest ? qf::tr("{name} solved: a new best!")
                                  : r.hint  ? qf::tr("{name} solved with a hint")
                                            : qf::tr("{name} solved"),
                                  {{"name", name}});
    std::string counts;
    addPhrase(counts, qf::trn("{moves} move", "{moves} moves", static_cast<unsigned long>(r.moves)),
              "moves", r.moves);
    addPhrase(counts, qf::tr("par {par}"), "par", r.par);
    // A new best is these moves: said once, in the first line.
    if (r.best >= 0 && !r.newBest) addPhrase(counts, qf::tr("best {best}"), "best", r.best);
    return text + "\n" + counts;
}

std::string ResultCard::endingText() const {
    int atPar = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        const int best = MoveCounter::storedBest(gameObject(), n);
        if (best >= 0 && best == BoardSolver::solve(startingBoard(n).bits()).count) ++atPar;
    }
    return qf::format(qf::trn("All {count} levels solved!", "All {count} levels solved!",
                              static_cast<unsigned long>(kLevelCount)),
                      {{"count", kLevelCount}}) +
           "\n" +
           qf::format(qf::trn("{count} of them at par.", "{count} of them at par.",
                              static_cast<unsigned long>(atPar)),
                      {{"count", atPar}}) +
           "\n" + qf::tr("The random level ↘\ndeals a new board\nevery time.");
}

void ResultCard::openNext() {
    // The button after the won level's: the random level's after the last fixed one.
    const int level = result_.level;
    const int index = LvlChangerTrigger::isFixedLevel(level) ? level : kLevelCount;
    qf::SceneObject* target =
        index >= 0 && index < kLevelButtons ? levelButtons[static_cast<size_t>(index)] : nullptr;
    hide();
    if (!target || !target->collider || !target->collider->enabled) return;
    qf::sendNamedMessage(*target, TouchInput::kTouchDown, target->position);
}
