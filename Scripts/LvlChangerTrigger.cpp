/*
 * Turns a touch on a navigation button into a change number read from the object's name.
 * OnTouchDown() stores that number in changeNo before TriggerFunction() raises the shared flags,
 * so the mover that reads both finds the new target.
 */
#include "LvlChangerTrigger.h"

#include "LvlChanger.h"
#include "LvlManager.h"
#include "TouchInput.h"
#include "quad.h"

#include "host/Engine.h"

#include <cstring>
#include <utility>

int LvlChangerTrigger::changeNo = 0;

std::optional<int> LvlChangerTrigger::numberFor(std::string_view name) {
    static constexpr std::pair<std::string_view, int> kScreens[] = {
        {"LevelMenu", kLevelMenu}, {"LevelR", kRandomLevel}, {"Play", kPlay},
        {"How", kHowToPlay},       {"Back", kBack},          {"Exit", kExit},
    };
    for (auto& [n, number] : kScreens)
        if (n == name) return number;
    // "Level1" ... "Level<kLastLevel>": the fixed levels, no leading zero.
    const size_t size = name.size();
    const char* c = name.data();
    // The size test comes first, so that memcmp and c[5] stay inside the view, which need not end
    // in a null character.
    if (size < 6 || size > 7 || std::memcmp(c, "Level", 5) != 0 || c[5] == '0') return std::nullopt;
    int n = 0;
    for (size_t i = 5; i < size; ++i) {
        if (c[i] < '0' || c[i] > '9') return std::nullopt;
        // For "Level12" n becomes 1, then 12.
        n = n * 10 + (c[i] - '0');
    }
    if (n > kLastLevel) return std::nullopt;
    return n;
}

bool LvlChangerTrigger::onMessage(std::string_view name, const qf::MessageArg&) {
    return TouchInput::whenTouchDown(name, [this] { OnTouchDown(); });
}

void LvlChangerTrigger::OnTouchDown() {
    const std::string& name = gameObject().name;
    if (auto number = numberFor(name)) {
        changeNo = *number;
        TriggerFunction();
        if (changeNo == kLevelMenu) engine().log().info("update on"); // "LevelMenu"
    }
    // Also runs when the name matched nothing and changeNo kept its old value.
    LvlManager::FixedUpdateKiller();
}

void LvlChangerTrigger::TriggerFunction() {
    LvlManager::StopUpdate = true;
    quad::GameStopper = true;
    LvlChanger::LvlChangerEnabler = true;
}
