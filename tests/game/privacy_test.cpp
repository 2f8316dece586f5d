// The privacy page says what the game keeps on the player's device: its list of kept
// numbers must be the store's keys, no more and no fewer, and a game played through
// every kind of progress must keep nothing the page does not name.
#include "Harness.h"

#include "Game/Rules/Levels.h"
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

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* kDeclaration = "kStoreKeys (Game/Rules/StoreKeys.h)";

// The names in the built page's list of what is kept (<ul id="kept">): the <b>NAME</b> of
// each item, and for an item of one key a level ("<b>Best1</b>, <b>Best2</b> &hellip;")
// the stem's key of every level.
std::set<std::string> keysOnPage(const std::string& page, std::string& problem) {
    const size_t from = page.find("<ul id=\"kept\">");
    const size_t to = page.find("</ul>", from);
    if (from == std::string::npos || to == std::string::npos) {
        problem = "the privacy page has no list <ul id=\"kept\"> of what is kept";
        return {};
    }
    const std::string list = page.substr(from, to - from);
    std::set<std::string> keys;
    for (size_t at = 0, li; (li = list.find("<li>", at)) != std::string::npos;) {
        const size_t end = std::min(list.find("</li>", li), list.size());
        const std::string item = list.substr(li, end - li);
        at = end;
        const size_t open = item.find("<b>"), close = item.find("</b>");
        if (open == std::string::npos || close == std::string::npos) {
            problem = "an item of the list names no key: " + item;
            continue;
        }
        std::string name = item.substr(open + 3, close - open - 3);
        if (item.find("&hellip;") == std::string::npos) {
            keys.insert(name);
            continue;
        }
        while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
        for (int n = 1; n <= kLevelCount; ++n)
            keys.insert(name + std::to_string(n));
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
    const std::set<std::string> onPage = keysOnPage(readFile(QF_PRIVACY_PAGE), problem);
    ASSERT_EQ(problem, "");
    const std::vector<std::string> list = StoreKeys::all();
    const std::set<std::string> kept(list.begin(), list.end());
    EXPECT_EQ(kept.size(), list.size()) << "a key twice in " << kDeclaration;
    EXPECT_EQ(joined(onPage), joined(kept))
        << "the built privacy page lists other keys than " << kDeclaration << " declares";
    // What the reader is told about the other parts: the mode, the progress, the bests.
    EXPECT_TRUE(kept.count("mode") && kept.count("Save") && kept.count("Best1"));
    EXPECT_TRUE(kept.count("sound")) << "the sound switch's key is not on the page";
    // The page's source leaves the list to the build: no key is written there by hand.
    const std::string source = readFile(std::string(QF_SOURCE_DIR) + "/web/privacy.html");
    EXPECT_EQ(source.find("<li><b>"), std::string::npos)
        << "web/privacy.html lists a kept key by hand; the build writes that list from "
        << kDeclaration;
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
            << key << " is stored, and " << kDeclaration
            << " does not declare it: the store will not read it back on the next start, and "
               "the privacy page does not name it";
}
