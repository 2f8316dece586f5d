#include "ResultCard.h"

#include "Game/Rules/BoardSolver.h"
#include "MoveCounter.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"
#include "Scripts/TouchInput.h"

#include "host/Engine.h"

namespace {

// The level manager's return comes 0.6 s after each frame of the win, and its last one
// a little after that: the card waits until they have all come.
constexpr double kReturnsDone = 0.7;

void setShown(qf::SceneObject* o, bool shown) {
    if (o) o->active = shown;
}

void addCount(std::string& text, const char* words, int n) {
    text += words;
    text += std::to_string(n);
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
    std::string text = LvlChangerTrigger::isFixedLevel(r.level) ? "Level " + std::to_string(r.level)
                                                                : std::string("Random level");
    text += r.newBest ? ": new best!" : r.hint ? " solved with a hint" : " solved";
    text += "\n";
    addCount(text, "", r.moves);
    text += r.moves == 1 ? " move" : " moves";
    addCount(text, " \xC2\xB7 par ", r.par);
    if (r.best >= 0) addCount(text, " \xC2\xB7 best ", r.best);
    return text;
}

std::string ResultCard::endingText() const {
    int atPar = 0;
    for (int n = 1; n <= kLevelCount; ++n) {
        const int best = MoveCounter::storedBest(gameObject(), n);
        if (best >= 0 && best == BoardSolver::solve(startingBoard(n).bits()).count) ++atPar;
    }
    std::string text;
    addCount(text, "All ", kLevelCount);
    text += " levels solved!\n";
    addCount(text, "", atPar);
    text += " of them at par.\n";
    text += "The random level \xE2\x86\x98\ndeals a new board\nevery time.";
    return text;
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
