// The desktop store on real files: values survive a reopen and a kill, and every kind
// of bad file leaves a playable game and the original bytes on disk.
#include "TempDir.h"

#include "host/Basic.h"
#include "host/Language.h"
#include "host/native/SqlitePrefs.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <ctime>
#include <deque>
#include <optional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

using qf::SqlitePrefs;

// Runs SQL on a file with plain SQLite, to build the files a store meets.
void sql(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in: " << text;
    sqlite3_free(err);
    sqlite3_close(db);
}

int userVersion(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

// A store of ours holding Save=7 and mode=1, made by the store itself.
void makeStore(const std::string& path, int keys = 0) {
    SqlitePrefs s(path);
    ASSERT_EQ(s.problem(), "");
    s.setInt("Save", 7);
    s.setInt("mode", 1);
    for (int i = 0; i < keys; ++i)
        s.setInt("filler-key-number-" + std::to_string(i), i);
}

TEST(SqlitePrefs, RoundTripAndReopen) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    const std::vector<std::pair<std::string, int>> values = {
        {"Save", 15}, {"mode", 0},         {"max", INT_MAX}, {"min", INT_MIN},    {"negative", -1},
        {"", 3},      {"with 'quote'", 4}, {"ünïcødé", 5},   {"with\nnewline", 6}};
    {
        SqlitePrefs s(path);
        EXPECT_EQ(s.problem(), "");
        EXPECT_TRUE(s.persistent());
        EXPECT_FALSE(s.hasKey("Save"));
        EXPECT_EQ(s.getInt("Save"), 0);
        EXPECT_EQ(s.getInt("Save", 42), 42);
        s.setInt("Save", 1); // overwritten below
        for (const auto& [k, v] : values)
            s.setInt(k, v);
        for (const auto& [k, v] : values) {
            EXPECT_TRUE(s.hasKey(k)) << k;
            EXPECT_EQ(s.getInt(k, 99), v) << k;
        }
    }
    SqlitePrefs again(path);
    EXPECT_EQ(again.problem(), "");
    for (const auto& [k, v] : values)
        EXPECT_EQ(again.getInt(k, 99), v) << k;
    EXPECT_FALSE(again.hasKey("never set"));
    EXPECT_EQ(again.getInt("never set", -5), -5);
    EXPECT_EQ(userVersion(path), SqlitePrefs::kSchemaVersion);
}

// A write that has returned is in the file, even when the program dies at once.
TEST(SqlitePrefs, WriteSurvivesKillRightAfter) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    for (int value : {1, 2, 15}) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SqlitePrefs s(path);
            s.setInt("Save", value);
            ::kill(::getpid(), SIGKILL);
            ::_exit(1); // not reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        SqlitePrefs s(path);
        EXPECT_EQ(s.problem(), "");
        EXPECT_EQ(s.getInt("Save", -1), value);
    }
}

// Killed at random moments in a stream of writes: every write it reported as done is
// there, and the store always opens clean (a half-done write is rolled back).
TEST(SqlitePrefs, KilledMidStreamLosesNothingAcknowledged) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    std::mt19937 rng(20261223);
    int floor = 0;
    for (int round = 0; round < 8; ++round) {
        int pipeFd[2];
        ASSERT_EQ(::pipe(pipeFd), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFd[0]);
            SqlitePrefs s(path);
            for (int v = s.getInt("counter") + 1;; ++v) {
                s.setInt("counter", v);
                s.setInt("mirror", -v);
                if (::write(pipeFd[1], &v, sizeof v) != sizeof v) ::_exit(1);
            }
        }
        ::close(pipeFd[1]);
        int acked = floor, v = 0;
        const int wanted = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int i = 0; i < wanted && ::read(pipeFd[0], &v, sizeof v) == sizeof v; ++i)
            acked = v;
        ::usleep(std::uniform_int_distribution<unsigned>(0, 3000)(rng));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(pipeFd[0]);

        SqlitePrefs s(path);
        ASSERT_EQ(s.problem(), "") << "round " << round;
        const int counter = s.getInt("counter", -1);
        EXPECT_GE(counter, acked) << "round " << round;
        // The two writes are separate commits: mirror is at most one step behind.
        const int mirror = -s.getInt("mirror", 1);
        EXPECT_TRUE(mirror == counter || mirror == counter - 1) << counter << " " << mirror;
        floor = counter;
    }
}

// What a bad or unusual file should come to.
enum class Outcome {
    Fresh,        // no problem; a working store at the path
    MovedAside,   // problem; the file moved beside, a fresh store at the path
    KeptReadOnly, // problem; the old values are used, the file is never changed
    KeptNewer,    // the same, for a file of a newer version
    KeptUnusable, // problem; defaults, the file is left as it is
    NoFile,       // problem; defaults in memory, no file can be made
};

struct BadFile {
    const char* name;
    std::function<void(const TempDir&, std::string& path)> setup;
    Outcome outcome;
    int save;                  // what "Save" reads as after opening, -1 for missing
    const char* mentions = ""; // a word the problem must hold, beyond the path
};

std::ostream& operator<<(std::ostream& os, const BadFile& c) {
    return os << c.name;
}

// (Compared with EXPECT_TRUE(a == b) below: a failure should not print 4 KB of it.)
const std::string garbage = [] {
    std::string s = "this is not a database, just a note\n";
    for (int i = 0; i < 4000; ++i)
        s += static_cast<char>((i * 7919) % 251);
    return s;
}();

std::string truncatedStore(const std::string& path, double keep) {
    makeStore(path, 300);
    std::string bytes = readBytes(path);
    bytes.resize(static_cast<size_t>(static_cast<double>(bytes.size()) * keep));
    writeBytes(path, bytes);
    return bytes;
}

const BadFile kBadFiles[] = {
    {"Garbage", [](const TempDir&, std::string& p) { writeBytes(p, garbage); }, Outcome::MovedAside,
     -1, "not a quadflip store"},
    {"TruncatedToHalf", [](const TempDir&, std::string& p) { truncatedStore(p, 0.5); },
     Outcome::MovedAside, -1},
    {"TruncatedInsideHeader", [](const TempDir&, std::string& p) { truncatedStore(p, 0.002); },
     Outcome::MovedAside, -1},
    {"DamagedPage",
     [](const TempDir&, std::string& p) {
         makeStore(p, 300);
         std::string bytes = readBytes(p);
         for (size_t i = 4096 + 8; i < 4096 + 600; ++i)
             bytes[i] = '\x5a';
         writeBytes(p, bytes);
     },
     Outcome::MovedAside, -1},
    {"ForeignTables",
     [](const TempDir&, std::string& p) {
         sql(p,
             "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 3);");
     },
     Outcome::MovedAside, -1, "scores"},
    {"OurVersionWithoutTable",
     [](const TempDir&, std::string& p) {
         sql(p, "PRAGMA user_version=1; CREATE TABLE other(x);");
     },
     Outcome::MovedAside, -1},
    {"PrefsTableOfOtherColumns",
     [](const TempDir&, std::string& p) {
         sql(p, "PRAGMA user_version=1; CREATE TABLE prefs(name TEXT PRIMARY KEY, val INTEGER);");
     },
     Outcome::MovedAside, -1},
    // Layouts that would not give back what is written: "007" read back as 7, 5 as '5'.
    {"PrefsKeyOfIntegerType",
     [](const TempDir&, std::string& p) {
         sql(p, "PRAGMA user_version=1; CREATE TABLE prefs(key INTEGER PRIMARY KEY, value INT);");
     },
     Outcome::MovedAside, -1},
    {"PrefsValueOfTextType",
     [](const TempDir&, std::string& p) {
         sql(p, "PRAGMA user_version=1; CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT);");
     },
     Outcome::MovedAside, -1},
    {"PrefsIsAView",
     [](const TempDir&, std::string& p) {
         sql(p, "PRAGMA user_version=1; CREATE VIEW prefs AS SELECT 'Save' AS key, 3 AS value;");
     },
     Outcome::MovedAside, -1},
    {"EmptyFile", [](const TempDir&, std::string& p) { writeBytes(p, ""); }, Outcome::Fresh, -1},
    {"MissingFile", [](const TempDir&, std::string&) {}, Outcome::Fresh, -1},
    {"MissingFolders", [](const TempDir& d, std::string& p) { p = d / "a/b/c/prefs.db"; },
     Outcome::Fresh, -1},
    {"FolderCannotBeMade",
     [](const TempDir& d, std::string& p) {
         writeBytes(d / "plainfile", "x");
         p = d / "plainfile/quadflip/prefs.db";
     },
     Outcome::NoFile, -1, "folder"},
    {"PathIsAFolder", [](const TempDir&, std::string& p) { fs::create_directory(p); },
     Outcome::NoFile, -1, "not a regular file"},
    {"StoreOfEarlierBuild", // our table, before the version was written
     [](const TempDir&, std::string& p) {
         sql(p, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                "INSERT INTO prefs VALUES('Save', 4);");
     },
     Outcome::Fresh, 4},
    {"NewerVersion",
     [](const TempDir&, std::string& p) {
         makeStore(p);
         sql(p, "PRAGMA user_version=2; ALTER TABLE prefs ADD COLUMN changed INTEGER;");
     },
     Outcome::KeptNewer, 7, "newer"},
    {"NewerVersionOtherLayout",
     [](const TempDir&, std::string& p) {
         sql(p, "PRAGMA user_version=9; CREATE TABLE settings(k, v); INSERT INTO settings "
                "VALUES('Save', 3);");
     },
     Outcome::KeptUnusable, -1, "newer"},
    {"ReadOnlyFile",
     [](const TempDir&, std::string& p) {
         makeStore(p);
         ::chmod(p.c_str(), 0444);
     },
     Outcome::KeptReadOnly, 7, "read-only"},
};

class BadFileTest : public ::testing::TestWithParam<BadFile> {};

// A language whose every text is the English one in marks: what the player is told shows
// it, the log does not.
class Marked : public qf::Catalogue {
  public:
    const char* text(const char* msgid) const override {
        return said_.emplace_back("\u00ab" + std::string(msgid) + "\u00bb").c_str();
    }

  private:
    mutable std::deque<std::string> said_;
};

TEST_P(BadFileTest, TellsNamesFileKeepsBytesAndPlays) {
    const BadFile& c = GetParam();
    Marked marked;
    qf::CatalogueInUse inUse(&marked);
    TempDir dir;
    std::string path = dir / "prefs.db";
    c.setup(dir, path);
    std::string before;
    if (fs::is_regular_file(path)) before = readBytes(path);

    auto check = [&] {
        qf::BufferLog log;
        SqlitePrefs s(path, &log);
        const std::string problem = s.problem();
        if (c.outcome == Outcome::Fresh) {
            EXPECT_EQ(problem, "");
            EXPECT_TRUE(s.persistent());
        } else {
            EXPECT_NE(problem.find(path), std::string::npos) << problem;
            EXPECT_NE(problem.find(c.mentions), std::string::npos) << problem;
            // The player reads the same in the catalogue's words, the log the English.
            const std::string said = s.problemSaid();
            EXPECT_EQ(said.rfind("\u00ab", 0), 0u) << said;
            EXPECT_NE(said.find(path), std::string::npos) << said;
            EXPECT_EQ(problem.find("\u00ab"), std::string::npos) << problem;
            if (problem.find("stored as soon as it can be written") != std::string::npos) {
                EXPECT_NE(said.find("\u00abchanges are kept in memory"), std::string::npos)
                    << "the ending in the catalogue's words too: " << said;
            }
            ASSERT_EQ(log.lines.size(), s.problems().size());
            ASSERT_FALSE(log.lines.empty());
            EXPECT_TRUE(log.lines[0].error);
        }
        EXPECT_EQ(s.getInt("Save", -1), c.save);
        EXPECT_EQ(s.getInt("absent", 42), 42);

        // Play on: changes are seen in this run, whatever the file can take.
        s.setInt("Save", 11);
        s.setInt("mode", 0);
        EXPECT_EQ(s.getInt("Save"), 11);
        EXPECT_TRUE(s.hasKey("mode"));
        EXPECT_EQ(s.problems().size(), c.outcome == Outcome::Fresh ? 0u : 1u)
            << "said once: " << s.problem();
    };
    if (c.outcome == Outcome::KeptReadOnly)
        runUnprivileged(dir.path(), check);
    else
        check();

    // The original bytes are still on disk (a store that is adopted changes in place),
    // and what sits at the path reopens clean.
    if (!before.empty() && c.outcome != Outcome::Fresh) {
        auto where = findFileWithBytes(dir.path(), before);
        ASSERT_TRUE(where) << "the original bytes are gone";
        bool keptInPlace = c.outcome == Outcome::KeptReadOnly || c.outcome == Outcome::KeptNewer ||
                           c.outcome == Outcome::KeptUnusable;
        if (keptInPlace) {
            EXPECT_EQ(where->string(), path);
        }
        if (c.outcome == Outcome::MovedAside) {
            EXPECT_EQ(where->string().rfind(path + ".bad-", 0), 0u) << *where;
        }
    }
    // (Root could write to the read-only file, so that one is not reopened here.)
    if (c.outcome == Outcome::NoFile || c.outcome == Outcome::KeptReadOnly) return;
    SqlitePrefs reopened(path);
    switch (c.outcome) {
    case Outcome::Fresh:
    case Outcome::MovedAside:
        EXPECT_EQ(reopened.problem(), "");
        EXPECT_EQ(reopened.getInt("Save", -1), 11);
        EXPECT_EQ(userVersion(path), SqlitePrefs::kSchemaVersion);
        break;
    default: // the untouched file tells the same story again
        EXPECT_NE(reopened.problem(), "");
        EXPECT_EQ(reopened.getInt("Save", -1), c.save);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(SqlitePrefs, BadFileTest, ::testing::ValuesIn(kBadFiles),
                         [](const auto& param) { return std::string(param.param.name); });

// A folder that takes no new files: the store reads, but the first write cannot be
// committed. That is said once, the game plays on in memory, and the file is intact.
TEST(SqlitePrefs, WriteThatCannotBeCommittedIsToldOnce) {
    TempDir dir;
    const fs::path sub = dir.path() / "locked";
    fs::create_directory(sub);
    const std::string path = (sub / "prefs.db").string();
    makeStore(path);
    const std::string before = readBytes(path);
    ::chmod(sub.c_str(), 0555);
    runUnprivileged(dir.path(), [&] {
        qf::BufferLog log;
        SqlitePrefs s(path, &log);
        EXPECT_EQ(s.problem(), "");
        EXPECT_EQ(s.getInt("Save"), 7);
        s.setInt("Save", 8);
        s.setInt("Save", 9);
        s.setInt("other", 1);
        EXPECT_EQ(s.getInt("Save"), 9);
        EXPECT_EQ(s.getInt("other"), 1);
        EXPECT_FALSE(s.persistent());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].text.find(path), std::string::npos) << log.lines[0].text;
        EXPECT_NE(log.lines[0].text.find("'Save'"), std::string::npos) << log.lines[0].text;
    });
    EXPECT_EQ(readBytes(path), before);
}

struct BadValue {
    const char* key;
    const char* literal; // as SQL
};

// Values another program (or a hand edit) may leave in the table.
TEST(SqlitePrefs, ValuesThatAreNotIntsReadAsMissing) {
    const BadValue bad[] = {{"text", "'abc'"},
                            {"real", "3.5"},
                            {"above", "2147483648"},
                            {"below", "-2147483649"},
                            {"huge", "9223372036854775807"},
                            {"blob", "x'00ff'"}};
    TempDir dir;
    const std::string path = dir / "prefs.db";
    makeStore(path);
    for (const auto& b : bad)
        sql(path, std::string("INSERT INTO prefs VALUES('") + b.key + "', " + b.literal + ")");
    sql(path, "INSERT INTO prefs VALUES('edge', 2147483647)");
    {
        SqlitePrefs s(path);
        ASSERT_EQ(s.problems().size(), 1u) << s.problem();
        EXPECT_NE(s.problem().find(path), std::string::npos);
        for (const auto& b : bad) {
            EXPECT_FALSE(s.hasKey(b.key)) << b.key;
            EXPECT_EQ(s.getInt(b.key, -7), -7) << b.key;
            EXPECT_NE(s.problem().find(std::string("'") + b.key + "'"), std::string::npos)
                << b.key << " not named in: " << s.problem();
        }
        EXPECT_EQ(s.getInt("Save"), 7);
        EXPECT_EQ(s.getInt("edge"), INT_MAX);
        EXPECT_TRUE(s.persistent());
        for (const auto& b : bad)
            s.setInt(b.key, 5); // the game stores them anew
    }
    SqlitePrefs s(path);
    EXPECT_EQ(s.problem(), "");
    for (const auto& b : bad)
        EXPECT_EQ(s.getInt(b.key), 5) << b.key;
}

// A bad file moves to a name of its own: never onto an earlier bad file, and its
// journal goes with it instead of being played into the fresh store.
TEST(SqlitePrefs, MovingAsideNeverOverwrites) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    std::vector<std::pair<std::string, std::string>> decoys;
    const std::time_t now = std::time(nullptr);
    for (int s = 0; s < 3; ++s) {
        std::time_t t = now + s;
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        decoys.push_back({path + ".bad-" + stamp, "decoy " + std::to_string(s)});
        writeBytes(decoys.back().first, decoys.back().second);
    }
    std::vector<std::string> asides;
    for (const std::string& bytes :
         std::vector<std::string>{garbage, "second bad file", "third bad file"}) {
        writeBytes(path, bytes);
        writeBytes(path + "-journal", "journal of " + bytes);
        SqlitePrefs s(path);
        ASSERT_FALSE(s.movedAside().empty()) << s.problem();
        EXPECT_NE(s.problem().find(s.movedAside()), std::string::npos) << s.problem();
        EXPECT_TRUE(readBytes(s.movedAside()) == bytes) << "the bad file's bytes changed";
        // SQLite may judge the journal while reading the bad file; whatever is left of
        // it goes along, never into the fresh store.
        EXPECT_FALSE(fs::exists(path + "-journal"));
        EXPECT_EQ(s.problems().size(), 1u) << s.problem();
        asides.push_back(s.movedAside());
    }
    for (const auto& [name, bytes] : decoys)
        EXPECT_EQ(readBytes(name), bytes) << name;
    EXPECT_EQ(std::set<std::string>(asides.begin(), asides.end()).size(), asides.size());
}

TEST(SqlitePrefs, DefaultPathFollowsXdgThenHome) {
    struct Case {
        const char* xdg; // nullptr: unset
        const char* home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data/me", "/home/me", "/data/me/quadflip/prefs.db"},
        {"relative/data", "/home/me", "/home/me/.local/share/quadflip/prefs.db"},
        {"", "/home/me", "/home/me/.local/share/quadflip/prefs.db"},
        {nullptr, "/home/me", "/home/me/.local/share/quadflip/prefs.db"},
        {nullptr, "/home/me/", "/home/me/.local/share/quadflip/prefs.db"},
    };
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            ::setenv(name, v->c_str(), 1);
        else
            ::unsetenv(name);
    };
    const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const auto& c : cases) {
        if (c.xdg)
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(fs::path(qf::defaultPrefsPath()).lexically_normal().string(), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
        EXPECT_FALSE(fs::exists("/data/me")); // only a name; nothing is made
    }
    // No HOME: the account's own home folder.
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    const std::string fallback = qf::defaultPrefsPath();
    EXPECT_FALSE(fallback.empty());
    EXPECT_NE(fallback.find("/.local/share/quadflip/prefs.db"), std::string::npos) << fallback;
    restore("XDG_DATA_HOME", xdg);
    restore("HOME", home);
}

} // namespace

TEST(SqlitePrefs, AMissingOrEmptyStoreIsToldAsANewStart) {
    TempDir dir;
    {
        qf::SqlitePrefs missing(dir / "deep/er/prefs.db");
        EXPECT_EQ(missing.problem(), "");
        EXPECT_EQ(missing.notice(),
                  "no store at " + (dir / "deep/er/prefs.db") + " yet: a new one was started");
        missing.setInt("Save", 2);
    }
    {
        qf::SqlitePrefs again(dir / "deep/er/prefs.db");
        EXPECT_EQ(again.notice(), "");
        EXPECT_EQ(again.getInt("Save", 0), 2);
    }
    std::ofstream(dir / "empty.db").close();
    qf::SqlitePrefs empty(dir / "empty.db");
    EXPECT_EQ(empty.problem(), "");
    EXPECT_EQ(empty.notice(),
              "the store " + (dir / "empty.db") + " was empty: a new one was started");
    EXPECT_TRUE(empty.persistent());
}

namespace {

std::optional<long long> storedValue(const std::string& path, const char* key) {
    sqlite3* db = nullptr;
    std::optional<long long> v;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
        SQLITE_OK) {
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return v;
}

} // namespace

// Two stores on one file, as two windows of the game: a count is only ever raised
// (the one behind takes the other's higher value), every other key is the last write.
TEST(SqlitePrefs, CountsAreOnlyRaisedOtherKeysAreLastWriterWins) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    qf::SqlitePrefs a(path, nullptr, {"Save"});
    qf::SqlitePrefs b(path, nullptr, {"Save"});
    b.setInt("Save", 5);
    a.setInt("Save", 1);
    EXPECT_EQ(storedValue(path, "Save"), 5);
    EXPECT_EQ(a.getInt("Save"), 5) << "the one behind sees the other's progress";
    a.setInt("Save", 6);
    EXPECT_EQ(storedValue(path, "Save"), 6);
    a.setInt("mode", 1);
    b.setInt("mode", 0);
    EXPECT_EQ(storedValue(path, "mode"), 0);
    EXPECT_EQ(a.problem(), "");
    EXPECT_EQ(b.problem(), "");
}

// Another connection holds the write lock: the write waits a quarter of a second at
// most, is kept and told once; the next set and the retry after the lock is gone
// write everything that waited.
TEST(SqlitePrefs, AWriteThatMeetsALockIsKeptAndLandsLater) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    makeStore(path);
    qf::BufferLog log;
    qf::SqlitePrefs s(path, &log, {"Save"});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    s.setInt("Save", 8);
    EXPECT_EQ(s.health().trouble, qf::StoreHealth::Trouble::Busy);
    EXPECT_TRUE(s.health().retrying);
    EXPECT_EQ(s.health().where, path);
    const unsigned long told = s.health().changes;
    s.setInt("mode", 0);
    s.retry();
    EXPECT_EQ(s.health().changes, told) << "the same trouble is told once";
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text.find(path), std::string::npos) << log.lines[0].text;
    EXPECT_NE(log.lines[0].text.find("locked"), std::string::npos) << log.lines[0].text;
    EXPECT_EQ(s.getInt("Save"), 8);
    EXPECT_EQ(storedValue(path, "Save"), 7);
    EXPECT_FALSE(s.persistent());

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    s.retry();
    EXPECT_EQ(s.health().trouble, qf::StoreHealth::Trouble::None);
    EXPECT_GT(s.health().changes, told);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(storedValue(path, "Save"), 8);
    EXPECT_EQ(storedValue(path, "mode"), 0);
}

// The fewest moves that won a level, kept by two stores on one file: only ever lowered
// (a stored value below 1 is no best and gives way).
TEST(SqlitePrefs, FewestMovesAreOnlyLowered) {
    TempDir dir;
    const std::string path = dir / "prefs.db";
    qf::SqlitePrefs a(path, nullptr, {}, {"Best2"});
    qf::SqlitePrefs b(path, nullptr, {}, {"Best2"});
    b.setInt("Best2", 4);
    a.setInt("Best2", 9);
    EXPECT_EQ(storedValue(path, "Best2"), 4);
    EXPECT_EQ(a.getInt("Best2"), 4);
    a.setInt("Best2", 3);
    EXPECT_EQ(storedValue(path, "Best2"), 3);
    sql(path, "UPDATE prefs SET value = 0 WHERE key = 'Best2'");
    b.setInt("Best2", 5);
    EXPECT_EQ(storedValue(path, "Best2"), 5);
}
