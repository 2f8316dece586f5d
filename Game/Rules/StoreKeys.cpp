/*
 * Derives the lists of store keys and the limits of their values from kStoreKeys and the level
 * table. The public lists differ only in the filter they pass to keysOf(), so a new row in the
 * table reaches them without a change here.
 */
#include "StoreKeys.h"

#include "BoardSolver.h"
#include "Levels.h"

#include <string_view>

namespace {

constexpr bool named(const StoreKey& key, std::string_view name) {
    // Compares the characters; == on the two pointers would compare addresses.
    return std::string_view(key.name) == name;
}

constexpr bool declared(std::string_view name, bool perLevel, StoreKey::Change change) {
    for (const StoreKey& key : kStoreKeys)
        if (named(key, name)) return key.perLevel == perLevel && key.change == change;
    return false;
}
// Renaming a row, or changing its perLevel or change field, without its constant here stops the
// build.
static_assert(declared(StoreKeys::kProgress, false, StoreKey::Change::Rises) &&
                  declared(StoreKeys::kMode, false, StoreKey::Change::Any) &&
                  declared(StoreKeys::kSound, false, StoreKey::Change::Any) &&
                  declared(StoreKeys::kBest, true, StoreKey::Change::Falls),
              "StoreKeys' names stand for rows of kStoreKeys, as these say");

// Every key of the rows that `want` takes, a per-level row once for each level.
template <class Want> std::vector<std::string> keysOf(Want want) {
    std::vector<std::string> keys;
    for (const StoreKey& key : kStoreKeys) {
        if (!want(key)) continue;
        if (!key.perLevel) {
            keys.emplace_back(key.name);
            continue;
        }
        // Levels count from 1, so with 15 levels the "Best" row yields "Best1" to "Best15" and
        // all() returns 18 keys.
        for (int n = 1; n <= kLevelCount; ++n)
            keys.push_back(key.name + std::to_string(n));
    }
    return keys;
}

} // namespace

std::string StoreKeys::best(int level) {
    return kBest + std::to_string(level);
}

std::vector<std::string> StoreKeys::bests() {
    return keysOf([](const StoreKey& k) { return named(k, kBest); });
}

std::vector<std::string> StoreKeys::all() {
    return keysOf([](const StoreKey&) { return true; });
}

std::vector<std::string> StoreKeys::rising() {
    return keysOf([](const StoreKey& k) { return k.change == StoreKey::Change::Rises; });
}

std::vector<std::string> StoreKeys::falling() {
    return keysOf([](const StoreKey& k) { return k.change == StoreKey::Change::Falls; });
}

std::map<std::string, qf::StoreRange> StoreKeys::ranges() {
    std::map<std::string, qf::StoreRange> r;
    r[kProgress] = {0, kLevelCount};
    // Only the lower limit is set here. It is the solver's count for the level's starting board,
    // so editing a level's pattern can move the limit of its stored best.
    for (int n = 1; n <= kLevelCount; ++n)
        r[best(n)].least = BoardSolver::solve(startingBoard(n).bits()).count;
    return r;
}
