// Every key the game keeps in the store, declared once in kStoreKeys with what the
// privacy page tells the player of it. The store reads these and no others, the stores'
// rules (a count that only rises, a best that only falls) come from here, and the
// privacy page's list of what is kept is written from this table when the game is built
// (scripts/privacy-page.cmake reads its rows: keep one row a line, as below).
#pragma once

#include "host/Services.h"

#include <map>
#include <string>
#include <vector>

struct StoreKey {
    // How the stores treat its value: as written, only ever raised, only ever lowered.
    enum class Change { Any, Rises, Falls };
    const char* name; // the key; a per-level key's stem ("Best": "Best1", "Best2" ...)
    bool perLevel;    // one key for each fixed level
    Change change;    // what a store keeps when a write would go the other way
    const char* kept; // what the privacy page says it is, after the key's name
};

// The store's keys, in the order the privacy page lists them and the store reads them.
// clang-format off
inline constexpr StoreKey kStoreKeys[] = {
    {"Save", false, StoreKey::Change::Rises, "how many levels you have opened"},
    {"mode", false, StoreKey::Change::Any, "dark (1) or light (0) mode, written each time the game starts (light, 0, at its first start, before you have chosen) and each time you touch the dark/light switch"},
    {"sound", false, StoreKey::Change::Any, "whether the sound is on (1) or off (0), written only when you touch the sound switch"},
    {"Best", true, StoreKey::Change::Falls, "the fewest moves that won each level, kept only for levels you have won without a hint"},
};
// clang-format on

class StoreKeys {
  public:
    // The code's names for rows of kStoreKeys (a compile-time check holds them to it).
    // The levels unlocked: a count that the store only ever raises.
    static constexpr const char* kProgress = "Save";
    // The light (0) or dark (1) mode.
    static constexpr const char* kMode = "mode";
    // The sound switch: on (1, also when missing) or off (0).
    static constexpr const char* kSound = "sound";
    // The stem of the fewest moves that won each level: only ever lowered.
    static constexpr const char* kBest = "Best";
    // The fewest moves that won level n ("Best1" ...): only ever lowered.
    static std::string best(int level);
    // Those of every level, the first level's first.
    static std::vector<std::string> bests();
    // Every key the table declares, a per-level key once for each level, in its order.
    static std::vector<std::string> all();
    // Those that the stores only ever raise, and those they only ever lower.
    static std::vector<std::string> rising();
    static std::vector<std::string> falling();
    // What each count and best can hold: the progress from 0 to the level count (every
    // button open), a level's best no fewer moves than its par.
    static std::map<std::string, qf::StoreRange> ranges();
};
