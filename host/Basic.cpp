#include "Basic.h"

#include <algorithm>

namespace qf {

std::vector<NamedInts::Entry>::iterator NamedInts::place(const std::string& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Entry& e, const std::string& k) { return e.first < k; });
}

int* NamedInts::find(const std::string& key) {
    auto it = place(key);
    return it != entries.end() && it->first == key ? &it->second : nullptr;
}

void NamedInts::set(const std::string& key, int value) {
    auto it = place(key);
    if (it != entries.end() && it->first == key) {
        it->second = value;
        return;
    }
    // At the end, then down into its place.
    const size_t at = static_cast<size_t>(it - entries.begin());
    entries.push_back({key, value});
    for (size_t i = entries.size() - 1; i > at; --i)
        std::swap(entries[i], entries[i - 1]);
}

int MemoryPrefs::getInt(const std::string& key, int defaultValue) {
    const int* v = values.find(key);
    return v ? *v : defaultValue;
}

void MemoryPrefs::setInt(const std::string& key, int value) {
    values.set(key, value);
}

bool MemoryPrefs::hasKey(const std::string& key) {
    return values.find(key) != nullptr;
}

float SeededRandom::range(float lo, float hi) {
    // k uniform in 0 .. 2^24 inclusive, by rejection from 25 bits.
    constexpr std::uint32_t steps = 1u << 24;
    std::uint32_t k;
    do {
        k = static_cast<std::uint32_t>(gen_()) & 0x1FFFFFFu;
    } while (k > steps);
    float frac = static_cast<float>(k) / static_cast<float>(steps);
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
