#include "LvlChangerTrigger.h"

#include "LvlChanger.h"
#include "LvlManager.h"
#include "quad.h"

#include "host/Engine.h"

#include <array>
#include <utility>

int LvlChangerTrigger::changeNo = 0;

std::optional<int> LvlChangerTrigger::numberFor(std::string_view name) {
    static const std::array<std::pair<std::string_view, int>, 21> table{{
        {"LevelMenu", 0}, {"Level1", 1},   {"Level2", 2},   {"Level3", 3},   {"Level4", 4},
        {"Level5", 5},    {"Level6", 6},   {"Level7", 7},   {"Level8", 8},   {"Level9", 9},
        {"Level10", 10},  {"Level11", 11}, {"Level12", 12}, {"Level13", 13}, {"Level14", 14},
        {"Level15", 15},  {"LevelR", 999}, {"Play", 777},   {"How", 666},    {"Back", 888},
        {"Exit", 333},
    }};
    for (auto& [n, number] : table)
        if (n == name) return number;
    return std::nullopt;
}

bool LvlChangerTrigger::onMessage(std::string_view name, const qf::MessageArg&) {
    if (name != "OnTouchDown") return false;
    OnTouchDown();
    return true;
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
