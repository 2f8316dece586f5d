/*
 * Chooses each badge's look by weighing the level's stored best against the solver's least count
 * and the saved progress. awake takes the width that refresh scales text by, so it has to run
 * first; start then reports impossible bests and draws. MoveCounter calls refresh again after a
 * win.
 */
#include "LevelMarks.h"

#include "Game/Rules/BoardSolver.h"
#include "MoveCounter.h"
#include "Scripts/LvlChangerTrigger.h"
#include "Scripts/LvlManager.h"

#include "host/Engine.h"

void LevelMarks::awake() {
    if (badges[0]) madeWidth_ = badges[0]->renderer.width;
}

void LevelMarks::start() {
    // Say once which stored bests cannot be: fewer moves than win the level.
    for (int n = LvlChangerTrigger::kFirstLevel; n <= LvlChangerTrigger::kLastLevel; ++n) {
        const std::string key = MoveCounter::bestKey(n);
        // storedBest gives -1 for a missing key and for too low a best alike; hasKey tells the two
        // apart.
        if (!engine().prefs().hasKey(key) || MoveCounter::storedBest(gameObject(), n) >= 0)
            continue;
        engine().log().error(key + " holds " + std::to_string(engine().prefs().getInt(key, 0)) +
                             ", fewer moves than win that level: counted as not won");
    }
    refresh();
}

LevelMarks::Mark LevelMarks::markOf(qf::SceneObject& button, int level) {
    Mark m;
    // A locked button keeps the default mark, whose won is false, so refresh hides its badge.
    if (!button.collider || !button.collider->enabled) return m;
    m.best = MoveCounter::storedBest(button, level);
    m.atPar = m.best >= 0 && m.best == BoardSolver::solve(startingBoard(level).bits()).count;
    // Level n's win opens the next button: the progress says it was won.
    m.won = m.best >= 0 || LvlManager::SaveGame >= level;
    return m;
}

void LevelMarks::refresh() {
    for (int n = LvlChangerTrigger::kFirstLevel; n <= LvlChangerTrigger::kLastLevel; ++n) {
        qf::SceneObject* button = buttons[n - 1];
        qf::SceneObject* badge = badges[n - 1];
        if (!button || !badge) continue;
        const auto [best, atPar, won] = markOf(*button, n);
        // The first badge's made width serves for all: made 0.5 wide and now 0.75, k is 1.5 and a
        // text size of 0.3 becomes 0.45.
        const float k = madeWidth_ > 0 ? badge->renderer.width / madeWidth_ : 1.0f;
        badge->renderer.visible = won;
        if (best < 0) {
            badge->renderer.label = "\xE2\x9C\x93"; // ✓
            badge->renderer.material.color = hintedColor;
            badge->renderer.labelColor = hintedLabel;
            badge->renderer.textSize = bestTextSize * k;
            continue;
        }
        badge->renderer.label = atPar ? "\xE2\x98\x85" : std::to_string(best); // ★
        badge->renderer.material.color = atPar ? parColor : bestColor;
        badge->renderer.labelColor = atPar ? parLabel : bestLabel;
        badge->renderer.textSize = (atPar ? parTextSize : bestTextSize) * k;
    }
}
