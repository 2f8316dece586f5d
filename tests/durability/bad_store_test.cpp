// The program started on store files that are missing, empty, damaged, read-only or
// from a newer version: each time a clear message naming the file (where there is
// something to say), a game that plays to a win, and the bad file kept. The second
// start on the same path shows what the first one stored. The store's own unit tests
// (tests/native) cover the store class; these go through the program as a player's
// machine would.
#include "Program.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace durability {
namespace {

namespace fs = std::filesystem;

const char* kPlayToAWin = "tap Play\nframes 200\ntap Level1\nframes 200\ntap quad9\n"
                          "print state\nprint prefs mode\n";

// A store as the program itself writes it: progress 0 and dark mode.
void programStore(const std::string& path) {
    Outcome out = runProgram(headless(path, "prefs Save 0\nprefs mode 1\nframes 1\n"));
    ASSERT_EQ(out.exitCode, 0) << out.errors;
    ASSERT_EQ(out.errors, "quadflip: no store at " + path + " yet: a new one was started\n");
}

void sql(const std::string& path, const std::string& statements) {
    ASSERT_EQ(execSql(path, statements), "");
}

std::string garbage(size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// What is kept of the file that was there before the run.
enum class Kept {
    NothingToKeep,
    AsItWas,  // at its path, byte for byte (nothing was written into it)
    SetAside, // its bytes are in another file beside it
};

struct Case {
    const char* name;
    // Lays out the folder; returns the --prefs path.
    std::function<std::string(const TempDir&)> make;
    bool message; // a message naming the file on standard error
    Kept kept;
    bool readsMode; // the stored dark mode is read (mode=1)
    bool storesWin; // the win's progress is there on the next start
    bool readOnly = false;
};

const Case kCases[] = {
    {"missing_file", [](const TempDir& d) { return d.file("prefs.db"); }, true, Kept::NothingToKeep,
     false, true},
    {"missing_folder", [](const TempDir& d) { return d.path() + "/not/yet/prefs.db"; }, true,
     Kept::NothingToKeep, false, true},
    {"empty_file",
     [](const TempDir& d) {
         writeFile(d.file("prefs.db"), "");
         return d.file("prefs.db");
     },
     true, Kept::NothingToKeep, false, true},
    {"garbage",
     [](const TempDir& d) {
         writeFile(d.file("prefs.db"), garbage(4096));
         return d.file("prefs.db");
     },
     true, Kept::SetAside, false, true},
    {"truncated",
     [](const TempDir& d) {
         const std::string p = d.file("prefs.db");
         programStore(p);
         sql(p, "CREATE TABLE IF NOT EXISTS padding (x); INSERT INTO padding VALUES "
                "(randomblob(3000)), (randomblob(3000)), (randomblob(3000));");
         std::string bytes = readFile(p);
         writeFile(p, bytes.substr(0, bytes.size() / 2));
         return p;
     },
     true, Kept::SetAside, false, true},
    {"other_tables",
     [](const TempDir& d) {
         const std::string p = d.file("prefs.db");
         sql(p, "CREATE TABLE scores (who TEXT, points REAL); INSERT INTO scores VALUES "
                "('someone', 1.5);");
         return p;
     },
     true, Kept::SetAside, false, true},
    {"newer_version",
     [](const TempDir& d) {
         const std::string p = d.file("prefs.db");
         programStore(p);
         sql(p, "PRAGMA user_version = 99;");
         return p;
     },
     true, Kept::AsItWas, true, false},
    {"read_only",
     [](const TempDir& d) {
         const std::string p = d.file("prefs.db");
         programStore(p);
         fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         // Nor can anything be created beside it.
         fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
         return p;
     },
     true, Kept::AsItWas, true, false, true},
    {"folder_in_its_place",
     [](const TempDir& d) {
         fs::create_directory(d.file("prefs.db"));
         return d.file("prefs.db");
     },
     true, Kept::NothingToKeep, false, false},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class BadStore : public ::testing::TestWithParam<Case> {};

TEST_P(BadStore, ClearMessagePlayableGameBadFileKept) {
    const Case& c = GetParam();
    TempDir dir;
    const std::string path = c.make(dir);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string before = fs::is_regular_file(path) ? readFile(path) : "";

    RunOptions first = headless(path, kPlayToAWin);
    if (c.readOnly && geteuid() == 0) {
        // Permissions do not hold root back: the program runs as an ordinary user.
        passwd* nobody = getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "running as root and there is no user 'nobody' to be";
        first.asUser = nobody->pw_uid;
        first.asGroup = nobody->pw_gid;
    }
    Outcome out = runProgram(first);
    if (out.execFailed && first.asUser)
        GTEST_SKIP() << "the user 'nobody' cannot run " << QF_PROGRAM;
    // A run that could not store its win says so in its exit status too.
    ASSERT_EQ(out.exitCode, c.storesWin ? 0 : 3) << out.errors;

    // A clear message naming the file, or none at all.
    if (c.message) {
        EXPECT_NE(out.errors.find(path), std::string::npos)
            << "the message does not name " << path << ": " << out.errors;
        EXPECT_NE(out.errors.find("quadflip: "), std::string::npos) << out.errors;
    } else {
        EXPECT_EQ(out.errors, "");
    }

    // Playable: the winning move wins, and the game counts it.
    std::string state;
    for (const std::string& l : out.lines)
        if (l.rfind("= state ", 0) == 0) state = l;
    EXPECT_NE(state.find("won=1"), std::string::npos) << state;
    EXPECT_NE(state.find("SaveGame=1"), std::string::npos) << state;
    auto numbers = loggedNumbers(out.lines);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 0) << "the game starts from the stored or the default progress";
    // Dark mode was stored; light mode is the default (which the game may store).
    const bool dark =
        std::find(out.lines.begin(), out.lines.end(), "= prefs mode 1") != out.lines.end();
    EXPECT_EQ(dark, c.readsMode) << "the stored dark mode was " << (dark ? "" : "not ") << "read";

    // The bad file is kept.
    std::vector<std::string> names = fs::is_directory(fs::path(path).parent_path())
                                         ? filesIn(fs::path(path).parent_path().string())
                                         : std::vector<std::string>{};
    switch (c.kept) {
    case Kept::NothingToKeep:
        break;
    case Kept::AsItWas:
        EXPECT_EQ(readFile(path), before) << "the file was written into";
        break;
    case Kept::SetAside: {
        bool found = false;
        std::string all;
        for (const std::string& n : names) {
            all += " " + n;
            const std::string p = (fs::path(path).parent_path() / n).string();
            found = found || (p != path && readFile(p) == before);
        }
        EXPECT_TRUE(found) << "the bad file's bytes are nowhere beside it; files:" << all;
        break;
    }
    }
    if (std::string(c.name) == "folder_in_its_place") {
        EXPECT_TRUE(fs::is_directory(path)) << "the folder was removed";
    }

    // The next start on the same path.
    RunOptions second = headless(path, "frames 1\nprint prefs Save\n");
    second.asUser = first.asUser;
    second.asGroup = first.asGroup;
    Outcome again = runProgram(second);
    ASSERT_EQ(again.exitCode, 0) << again.errors;
    auto next = loggedNumbers(again.lines);
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(next.front(), c.storesWin ? 1 : 0)
        << (c.storesWin ? "the win was not stored" : "the win was written into the kept file");
    if (c.storesWin) {
        EXPECT_EQ(again.errors, "") << "the fresh store is not fine on its own";
    }
    if (c.kept == Kept::AsItWas) {
        EXPECT_EQ(readFile(path), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadStore, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

} // namespace
} // namespace durability
