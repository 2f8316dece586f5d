// The locked level buttons: a lock sign on each (a shackle over a body, at the
// button's upper right corner) while it is locked, and an answer to a touch on one:
// which level opens it, said on the level select until the next touch. A locked button
// takes no touch (the ray passes through it), so this component looks at the touches
// itself and unlocks nothing.
#pragma once

#include "Game/Rules/Levels.h"

#include "host/Scene.h"

#include <array>
#include <string>

class LockSigns : public qf::Component {
  public:
    // Scene values: slot k (0-based) is the button that winning level k + 1 opens
    // (Level2 ... LevelR), its lock's body and its shackle.
    static constexpr int kSlots = kLevelButtons - 1;
    std::array<qf::SceneObject*, kSlots> buttons{};
    std::array<qf::SceneObject*, kSlots> bodies{};
    std::array<qf::SceneObject*, kSlots> shackles{};
    qf::SceneObject* note = nullptr;       // says which level opens the one touched
    qf::SceneObject* levelsHint = nullptr; // the line the note stands in for

    void start() override;
    void update() override;
    bool hasUpdate() const override { return true; }
    bool idle() const override;

    // "Win level 3 to open level 4", "Win level 15 to open the random level"; where the
    // level that opens it is locked too, the first level still to win comes first ("Win
    // level 2 first, then level 3", "Win level 2 first, then levels 3 to 15").
    static std::string noteFor(int slot);
    // The level whose win opens slot `slot`'s button.
    static constexpr int openerOf(int slot) { return slot + 1; }

  private:
    bool locked(int slot) const;
    void showSigns();
    unsigned shownLocked_ = ~0u; // bit k: slot k's sign shows
};
