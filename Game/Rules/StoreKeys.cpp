#include "StoreKeys.h"

#include "Levels.h"

std::string StoreKeys::best(int level) {
    return "Best" + std::to_string(level);
}

std::vector<std::string> StoreKeys::bests() {
    std::vector<std::string> keys;
    for (int n = 1; n <= kLevelCount; ++n)
        keys.push_back(best(n));
    return keys;
}

std::vector<std::string> StoreKeys::all() {
    std::vector<std::string> keys{kProgress, kMode};
    for (std::string& key : bests())
        keys.push_back(std::move(key));
    return keys;
}
