#include "NextLevelFocus.h"

#include "Game/Rules/Levels.h"
#include "Scripts/LvlManager.h"

#include "host/Engine.h"

std::string NextLevelFocus::nextLevel() {
    // Level n's win raises the progress to n: the one after the progress is the next.
    // (Compared before adding: the progress may hold any stored number.)
    const int progress = LvlManager::SaveGame;
    return progress >= 0 && progress < kLevelCount ? "Level" + std::to_string(progress + 1)
                                                   : std::string("LevelR");
}

void NextLevelFocus::start() {
    for (std::string_view name : engine().accessibility().firstChoices())
        others_.emplace_back(name);
    choose();
}

void NextLevelFocus::update() {
    if (nextLevel() != level_) choose();
}

void NextLevelFocus::choose() {
    level_ = nextLevel();
    choices_.clear();
    choices_.push_back("Next");
    choices_.push_back(level_);
    for (const std::string& name : others_)
        choices_.push_back(name);
    engine().accessibility().setFirstChoices(choices_);
}
