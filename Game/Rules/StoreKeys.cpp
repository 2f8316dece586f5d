#include "StoreKeys.h"

#include "Levels.h"

#include <string_view>

namespace {

constexpr bool named(const StoreKey& key, std::string_view name) {
    return std::string_view(key.name) == name;
}
static_assert(named(kStoreKeys[0], "Save") && named(kStoreKeys[1], "mode") &&
                  named(kStoreKeys[2], "Best") && kStoreKeys[2].perLevel,
              "StoreKeys' names stand for these rows of kStoreKeys");

// Every key of the rows that `want` takes, a per-level row once for each level.
template <class Want> std::vector<std::string> keysOf(Want want) {
    std::vector<std::string> keys;
    for (const StoreKey& key : kStoreKeys) {
        if (!want(key)) continue;
        if (!key.perLevel) {
            keys.emplace_back(key.name);
            continue;
        }
        for (int n = 1; n <= kLevelCount; ++n)
            keys.push_back(key.name + std::to_string(n));
    }
    return keys;
}

} // namespace

std::string StoreKeys::best(int level) {
    return kStoreKeys[2].name + std::to_string(level);
}

std::vector<std::string> StoreKeys::bests() {
    return keysOf([](const StoreKey& k) { return named(k, kStoreKeys[2].name); });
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
