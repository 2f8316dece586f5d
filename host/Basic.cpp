/*
 * Keeps preferences in memory, draws repeatable random numbers from a seed, and records page
 * requests before any forwarding.
 */
#include "Basic.h"

#include <algorithm>

namespace qf {

int MemoryPrefs::getInt(const std::string& key, int defaultValue) {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
}

void MemoryPrefs::setInt(const std::string& key, int value) {
    values[key] = value;
}

bool MemoryPrefs::hasKey(const std::string& key) {
    return values.contains(key);
}

// The mask gives 0 to 33554431; drawing again above 16777216 keeps each k equally likely, where a
// modulo would favour some.
float SeededRandom::range(float lo, float hi) {
    // k uniform in 0 .. 2^24 inclusive, by rejection from 25 bits.
    constexpr std::uint32_t steps = 1u << 24;
    std::uint32_t k;
    do {
        k = static_cast<std::uint32_t>(gen_()) & 0x1FFFFFFu;
    } while (k > steps);
    float frac = static_cast<float>(k) / static_cast<float>(steps);
    // Returned as it is, because lo + (hi - lo) may round to a neighbour of hi.
    if (k == steps) return hi;
    return lo + (hi - lo) * frac;
}

bool RecordingUrls::open(const std::string& url) {
    if (!isWebUrl(url) && !isOwnPage(url)) {
        refused.push_back(url);
        return false;
    }
    opened.push_back(url);
    return forward ? forward->open(url) : true;
}

const OpenTrouble& RecordingUrls::trouble() const {
    return forward ? forward->trouble() : UrlOpener::trouble();
}

} // namespace qf
