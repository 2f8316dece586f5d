#include "LvlChangerTrigger.h"

#include "LvlChanger.h"
#include "LvlManager.h"
#include "TouchInput.h"
#include "quad.h"

#include "host/Engine.h"

#include <array>
#include <utility>

int LvlChangerTrigger::changeNo = 0;

std::optional<int> LvlChangerTrigger::numberFor(std::string_view name) {
    static const std::array<std::pair<std::string_view, int>, 21> table{{
        {"LevelMenu", kLevelMenu},
        {"Level1", 1},
        {"Level2", 2},
        {"Level3", 3},
        {"Level4", 4},
        {"Level5", 5},
        {"Level6", 6},
        {"Level7", 7},
        {"Level8", 8},
        {"Level9", 9},
        {"Level10", 10},
        {"Level11", 11},
        {"Level12", 12},
        {"Level13", 13},
        {"Level14", 14},
        {"Level15", kLastLevel},
        {"LevelR", kRandomLevel},
        {"Play", kPlay},
        {"How", kHowToPlay},
        {"Back", kBack},
        {"Exit", kExit},
    }};
    for (auto& [n, number] : table)
        if (n == name) return number;
    return std::nullopt;
}

bool LvlChangerTrigger::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { OnTouchDown(); });
}

void LvlChangerTrigger::OnTouchDown() {
    const std::string& name = gameObject().name;
    if (auto number = numberFor(name)) {
        changeNo = *number;
        TriggerFunction();
        if (name == "LevelMenu") engine().log().info("update on");
    }
    LvlManager::FixedUpdateKiller();
}

void LvlChangerTrigger::TriggerFunction() {
    LvlManager::StopUpdate = true;
    quad::GameStopper = true;
    LvlChanger::LvlChangerEnabler = true;
}
