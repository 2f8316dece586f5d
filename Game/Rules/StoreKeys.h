// Every key the game keeps in the store, in one place: the levels unlocked, the mode,
// and the fewest moves that won each level. The store reads these and no others.
#pragma once

#include <string>
#include <vector>

class StoreKeys {
  public:
    // The levels unlocked: a count that the store only ever raises.
    static constexpr const char* kProgress = "Save";
    // The light (0) or dark (1) mode.
    static constexpr const char* kMode = "mode";
    // The fewest moves that won level n ("Best1" ...): only ever lowered.
    static std::string best(int level);
    // Those of every level, the first level's first.
    static std::vector<std::string> bests();
    // All of the above: the progress, the mode, then the bests.
    static std::vector<std::string> all();
};
