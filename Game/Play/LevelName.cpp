#include "LevelName.h"

#include "Scripts/LvlChangerTrigger.h"
#include "host/Language.h"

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
    r.label = n == LvlChangerTrigger::kRandomLevel ? std::string(qf::tr("Random"))
              : r.visible ? qf::format(qf::tr("Level {level}"), {{"level", n}})
                          : std::string();
}

bool LevelName::idle() const {
    const int n = LvlChangerTrigger::changeNo;
    return n == named_ || !laysOut(n);
}
