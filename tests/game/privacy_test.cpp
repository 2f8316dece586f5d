// The privacy page says what the game keeps on the player's device: its list of kept
// numbers must be the store's keys, no more and no fewer, and a game played through
// every kind of progress must keep nothing the page does not name.
#include "Harness.h"

#include "Game/Rules/StoreKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string privacyPage() {
    std::ifstream in(std::string(QF_SOURCE_DIR) + "/web/privacy.html");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names in the page's list of what is kept (<ul id="kept">): each <b>NAME</b>, and
// "<b>Best1</b> &hellip; <b>Best15</b>" for the run of numbered names between the two.
std::set<std::string> keysOnPage(const std::string& page, std::string& problem) {
    const size_t from = page.find("<ul id=\"kept\">");
    const size_t to = page.find("</ul>", from);
    if (from == std::string::npos || to == std::string::npos) {
        problem = "web/privacy.html has no list <ul id=\"kept\"> of what is kept";
        return {};
    }
    const std::string list = page.substr(from, to - from);
    std::set<std::string> keys;
    // The bold names in order, each with the text that stands before it.
    struct Bold {
        std::string name, before;
    };
    std::vector<Bold> bolds;
    for (size_t at = 0, open; (open = list.find("<b>", at)) != std::string::npos;) {
        const size_t close = list.find("</b>", open);
        if (close == std::string::npos) break;
        bolds.push_back({list.substr(open + 3, close - open - 3), list.substr(at, open - at)});
        at = close + 4;
    }
    // "Best" and 15 of "Best15"; no number: -1.
    auto split = [](const std::string& name) {
        size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
            --digits;
        const int n = digits < name.size() ? std::stoi(name.substr(digits)) : -1;
        return std::pair{name.substr(0, digits), n};
    };
    auto trimmed = [](std::string s) {
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
            s.erase(s.begin());
        while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
            s.pop_back();
        return s;
    };
    for (size_t i = 0; i < bolds.size(); ++i) {
        if (i + 1 < bolds.size() && trimmed(bolds[i + 1].before) == "&hellip;") {
            const auto [stem, first] = split(bolds[i].name);
            const auto [stem2, last] = split(bolds[i + 1].name);
            if (stem != stem2 || first < 0 || last < 0)
                problem = "a run of names with two stems or no numbers: " + bolds[i].name +
                          " &hellip; " + bolds[i + 1].name;
            for (int n = first; n >= 0 && n <= last; ++n)
                keys.insert(stem + std::to_string(n));
            ++i;
            continue;
        }
        keys.insert(bolds[i].name);
    }
    return keys;
}

std::string joined(const std::set<std::string>& keys) {
    std::string s;
    for (const std::string& k : keys)
        s += (s.empty() ? "" : " ") + k;
    return s;
}

} // namespace

TEST(Privacy, ThePageNamesExactlyTheStoresKeys) {
    std::string problem;
    const std::set<std::string> onPage = keysOnPage(privacyPage(), problem);
    ASSERT_EQ(problem, "");
    const std::vector<std::string> list = StoreKeys::all();
    const std::set<std::string> kept(list.begin(), list.end());
    EXPECT_EQ(kept.size(), list.size()) << "a key twice in the store's list";
    EXPECT_EQ(joined(onPage), joined(kept));
    // What the reader is told about the other parts: the mode, the progress, the bests.
    EXPECT_TRUE(kept.count("mode") && kept.count("Save") && kept.count("Best1"));
}

// Progress of each kind a player makes: a level opened, a best, both modes. Nothing
// lands in the store under a name outside the list.
TEST(Privacy, APlayedGameKeepsOnlyTheListedKeys) {
    GameHarness g;
    ASSERT_TRUE(g.tap("ModeSwitch"));
    g.frames(30);
    ASSERT_TRUE(g.tap("Play"));
    g.frames(200);
    ASSERT_TRUE(g.tap("Level1"));
    g.frames(200);
    ASSERT_TRUE(g.tap("quad9"));
    ASSERT_TRUE(g.won());
    g.frames(240);
    ASSERT_TRUE(g.tap("Back"));
    g.frames(200);
    ASSERT_TRUE(g.tap("ModeSwitch"));
    g.frames(30);
    const std::vector<std::string> list = StoreKeys::all();
    std::set<std::string> stored;
    for (auto& [key, value] : g.prefs.values)
        stored.insert(key);
    EXPECT_TRUE(stored.count("mode") && stored.count("Save") && stored.count("Best1"))
        << joined(stored);
    for (const std::string& key : stored)
        EXPECT_NE(std::find(list.begin(), list.end(), key), list.end())
            << key << " is stored, and the privacy page does not name it";
}
