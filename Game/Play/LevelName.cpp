#include "LevelName.h"

#include "Scripts/LvlChangerTrigger.h"

#include <string>

namespace {

// The change numbers that lay out a board: a level to name, or the menu board (none).
bool laysOut(int n) {
    return LvlChangerTrigger::isFixedLevel(n) || n == LvlChangerTrigger::kRandomLevel ||
           n == LvlChangerTrigger::kLevelMenu;
}

} // namespace

void LevelName::update() {
    const int n = LvlChangerTrigger::changeNo;
    if (n == named_ || !laysOut(n)) return;
    named_ = n;
    qf::Renderer& r = gameObject().renderer;
    r.visible = n != LvlChangerTrigger::kLevelMenu;
    r.label = n == LvlChangerTrigger::kRandomLevel ? std::string("Random")
              : r.visible                          ? "Level " + std::to_string(n)
                                                   : std::string();
}

bool LevelName::idle() const {
    const int n = LvlChangerTrigger::changeNo;
    return n == named_ || !laysOut(n);
}
