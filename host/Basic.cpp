/*
 * Holds preferences in a map, draws repeatable random floats, records page requests and picks own
 * pages by language. The page openers chain: PagesInLanguage chooses a name and hands it to its
 * inner opener, while RecordingUrls filters, records and may forward. trouble() is answered back
 * along the same chain.
 */
#include "Basic.h"

#include "Language.h"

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

float SeededRandom::range(float lo, float hi) {
    // k uniform in 0 .. 2^24 inclusive, by rejection from 25 bits.
    constexpr std::uint32_t steps = 1u << 24;
    // About half of the 25-bit draws are rejected, so one call may use up several outputs of the
    // generator.
    std::uint32_t k;
    do {
        k = static_cast<std::uint32_t>(gen_()) & 0x1FFFFFFu;
    } while (k > steps);
    float frac = static_cast<float>(k) / static_cast<float>(steps);
    // Returned as it stands, because lo + (hi - lo) can round to a neighbour of hi.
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

std::string PagesInLanguage::pageIn(std::string_view page, std::string_view language) {
    constexpr std::string_view html = ".html";
    if (!isOwnPage(page) || language.empty()) return "";
    const std::string_view base = language.substr(0, language.find('-'));
    // "en-GB" is cut to "en" and stops here; "en@pseudo" has no hyphen to cut at and is caught by
    // its '@' instead.
    if (base == "en" ||
        language.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ-") != std::string_view::npos)
        return "";
    std::string named(page.substr(0, page.size() - html.size()));
    named += '.';
    named += language;
    named += html;
    return named;
}

bool PagesInLanguage::open(const std::string& url) {
    std::string page = pageIn(url, currentCatalogue().language());
    if (page.empty() || (shipped_ && !shipped_(page))) page = url;
    asked_ = url;
    opened_ = page;
    return inner_.open(page);
}

const OpenTrouble& PagesInLanguage::trouble() const {
    const OpenTrouble& t = inner_.trouble();
    trouble_ = t;
    // Only trouble about the page opened last is renamed; trouble with another url keeps its own.
    if (!opened_.empty() && t.url == opened_) trouble_.url = asked_;
    return trouble_;
}

} // namespace qf
