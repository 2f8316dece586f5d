// Faults that used to lose something, or to say nothing, through the real programs:
// a store that cannot be read at start, a file size limit, a damaged store, a display
// that never answers, the last write at exit, two programs on one damaged store, a
// store full of keys that are not the game's, and a script that begins with a
// byte-order mark. Each time the player is told (the notice's words in the log, or a
// message), and the store holds afterwards what it should: nothing is lost.
#include "Levels.h"
#include "Program.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace durability {
namespace {

namespace fs = std::filesystem;

bool startsAny(const Outcome& out, const std::string& start) {
    for (const auto& l : out.lines)
        if (l.rfind(start, 0) == 0) return true;
    return false;
}

bool hasLine(const Outcome& out, const std::string& line) {
    return std::find(out.lines.begin(), out.lines.end(), line) != out.lines.end();
}

std::string makeStore(const std::string& path, const std::string& rows) {
    EXPECT_EQ(execSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                            "INSERT INTO prefs VALUES " +
                                rows + "; PRAGMA user_version=1;"),
              "");
    return path;
}

// The two programs a player starts: the headless runner, and the window on a private
// X server. The window keeps real time: its scripts take long steps where the game
// only waits.
enum class Kind { Headless, Window };

struct Programs {
    std::unique_ptr<Xvfb> x;
    std::string skip; // why the window cannot run here
    RunOptions make(Kind kind, const std::string& path, const std::string& script) {
        if (kind == Kind::Headless) return headless(path, script);
#ifndef QF_DESKTOP
        skip = "this build has no desktop program (no SDL2)";
        return {};
#else
        if (!x) x = std::make_unique<Xvfb>();
        if (!x->problem().empty()) skip = x->problem();
        RunOptions o = desktop(path, script, x->display());
        o.timeLimitSeconds = 120;
        return o;
#endif
    }
};

// From the title: level 1 won, and back on the level select.
std::string winLevel1(Kind k) {
    return winLevelsScript(k == Kind::Headless ? kHeadlessPace : kWindowPace, 1, 1);
}

const char* nameOf(Kind k) {
    return k == Kind::Headless ? "headless" : "window";
}

const std::string kInUse = "[error] Progress could not be saved: the file is in use.";
const std::string kFull = "[error] Progress could not be saved: the disk is full.";
const std::string kDamaged = "[error] Saved progress could not be read: the game starts afresh. "
                             "The damaged copy is kept under this name: ";
const char* kDark = "background=0.156862795,0.156862795,0.156862795,1";

// ---- A store that cannot be read at start ----

struct UnreadCase {
    const char* name;
    Kind kind;
    int storedMode;
    int taps; // touches of the mode switch while the store cannot be read
    int mode; // the mode afterwards, shown and stored
};

void PrintTo(const UnreadCase& c, std::ostream* os) {
    *os << c.name;
}

class UnreadAtStart : public ::testing::TestWithParam<UnreadCase> {};

// Another program holds the store so that it cannot even be read for the first seconds
// of the game. The game starts on defaults; the switch's default is never written over
// the stored mode, a mode the player chose meanwhile is; once the store is read, its
// mode, its progress (the level buttons) and its bests are in the running game.
TEST_P(UnreadAtStart, StoredValuesWinOverDefaultsAndArriveInTheGame) {
    const UnreadCase& c = GetParam();
    TempDir dir;
    const std::string path =
        makeStore(dir.file("prefs.db"),
                  "('Save', 3), ('Best1', 2), ('mode', " + std::to_string(c.storedMode) + ")");
    LockHolder lock(path, true);
    ASSERT_TRUE(lock.held());
    std::string script = "frames 5\nprint prefs mode\n";
    for (int t = 0; t < c.taps; ++t)
        script += "tap ModeSwitch\nframes 10\n";
    script += "wait 60 log the store is read: its progress and mode are applied\nframes 5\n"
              "print camera\nprint prefs mode\nprint prefs Save\nprint prefs Best1\n"
              "tap Play\nframes 200\nprint object Level4\nprint object Level5\n"
              "print object Mark1\n";
    Programs programs;
    RunOptions run = programs.make(c.kind, path, script);
    if (!programs.skip.empty()) GTEST_SKIP() << programs.skip;
    bool released = false;
    run.react = [&](const std::string& line, pid_t) {
        if (released || line.rfind(kInUse, 0) != 0) return;
        released = true;
        lock.release(std::chrono::milliseconds(500));
    };
    Outcome out = runProgram(run);
    ASSERT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_TRUE(released) << "never told that the store is in use:\n" << allLines(out);
    EXPECT_NE(out.errors.find("cannot read the store " + path), std::string::npos) << out.errors;
    // Defaults while it could not be read, the stored values once it could.
    EXPECT_TRUE(hasLine(out, "= prefs mode 0")) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs mode " + std::to_string(c.mode))) << allLines(out);
    EXPECT_EQ(allLines(out).find(kDark) != std::string::npos, c.mode == 1) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs Save 3")) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs Best1 2")) << allLines(out);
    const std::string all = allLines(out);
    EXPECT_NE(all.find("= object Level4 "), std::string::npos);
    EXPECT_NE(all.substr(all.find("= object Level4 ")).find("collider=1"), std::string::npos)
        << "level 4 is open in the stored progress:\n"
        << all;
    EXPECT_NE(all.substr(all.find("= object Level5 ")).find("collider=0"), std::string::npos);
    EXPECT_NE(all.substr(all.find("= object Mark1 ")).find("visible=1"), std::string::npos)
        << "the stored best of level 1 shows:\n"
        << all;
    EXPECT_TRUE(hasLine(out, "[info] Progress saved (" + path + ")")) << all;
    // And in the file: the stored or the chosen mode, the progress and the best kept.
    EXPECT_EQ(stored(path, "mode"), c.mode) << all;
    EXPECT_EQ(stored(path, "Save"), 3);
    EXPECT_EQ(stored(path, "Best1"), 2);
}

const UnreadCase kUnreadCases[] = {
    {"headless_stored_dark_kept", Kind::Headless, 1, 0, 1},
    {"headless_dark_chosen_meanwhile", Kind::Headless, 0, 1, 1},
    {"headless_light_chosen_last", Kind::Headless, 1, 2, 0},
    {"window_stored_dark_kept", Kind::Window, 1, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnreadAtStart, ::testing::ValuesIn(kUnreadCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- A file size limit (ulimit -f) ----

class FileSizeLimit : public ::testing::TestWithParam<std::tuple<Kind, bool>> {};

// The write past the limit fails as on a full disk: told, kept, and written once the
// limit is lifted; a limit that stays says at exit, truly, that the win is lost.
TEST_P(FileSizeLimit, IsAFullDiskNotTheEnd) {
    const auto [kind, liftedParam] = GetParam();
    const bool lifted = liftedParam; // a plain name, which a lambda can capture
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 0), ('mode', 0)");
    const std::string win = winLevel1(kind);
    std::string script = win + "frames 20\n";
    if (lifted) script += "wait 60 log Progress saved (" + path + ")\n";
    script += "print prefs Save\n";
    Programs programs;
    RunOptions run = programs.make(kind, path, script);
    if (!programs.skip.empty()) GTEST_SKIP() << programs.skip;
    run.fileSizeLimit = 0;
    run.react = [&](const std::string& line, pid_t program) {
        if (!lifted || line.rfind(kFull, 0) != 0) return;
        rlimit none{RLIM_INFINITY, RLIM_INFINITY};
        ::prlimit(program, RLIMIT_FSIZE, &none, nullptr);
    };
    Outcome out = runProgram(run);
    // Not ended by the limit; a run that could not save says so in its exit status.
    EXPECT_EQ(out.exitCode, lifted ? 0 : 3) << allLines(out);
    EXPECT_TRUE(startsAny(out, kFull + " It will be saved when there is room. (" + path +
                                   ": File too large)"))
        << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs Save 1")) << allLines(out);
    if (lifted) {
        EXPECT_TRUE(hasLine(out, "[info] Progress saved (" + path + ")")) << allLines(out);
        EXPECT_EQ(stored(path, "Save"), 1);
    } else {
        EXPECT_NE(out.errors.find("progress could not be saved to " + path +
                                  " (File too large): what changed since is lost"),
                  std::string::npos)
            << out.errors;
        EXPECT_EQ(stored(path, "Save"), 0); // as the message said
    }
    std::optional<long long> save;
    EXPECT_EQ(checkStore(path, save), "ok");
}

INSTANTIATE_TEST_SUITE_P(Cases, FileSizeLimit,
                         ::testing::Combine(::testing::Values(Kind::Headless, Kind::Window),
                                            ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(nameOf(std::get<0>(p.param))) +
                                    (std::get<1>(p.param) ? "_lifted" : "_kept");
                         });

// ---- A damaged store, put aside ----

class DamagedStore : public ::testing::TestWithParam<Kind> {};

// Told in the game, not only on standard error: what happened, that the game starts
// afresh, and the name the old file is kept under; the old bytes are there, and the
// fresh store keeps the win.
TEST_P(DamagedStore, IsToldInTheGameWithWhereTheOldFileIs) {
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    const std::string junk(4096, '\x5a');
    writeFile(path, junk);
    const Kind kind = GetParam();
    const std::string win = winLevel1(kind);
    Programs programs;
    RunOptions run = programs.make(
        kind, path, "frames 3\nprint object SaveNotice\n" + win + "frames 20\nprint prefs Save\n");
    if (!programs.skip.empty()) GTEST_SKIP() << programs.skip;
    Outcome out = runProgram(run);
    ASSERT_EQ(out.exitCode, 0) << allLines(out);
    std::string aside;
    for (const std::string& f : filesIn(dir.path()))
        if (f.rfind("prefs.db.bad-", 0) == 0) aside = dir.file(f);
    ASSERT_FALSE(aside.empty()) << allLines(out);
    EXPECT_EQ(readFile(aside), junk);
    EXPECT_TRUE(hasLine(out, kDamaged + aside)) << allLines(out);
    const std::string all = allLines(out);
    EXPECT_NE(all.substr(all.find("= object SaveNotice ")).find("visible=1"), std::string::npos)
        << all;
    EXPECT_TRUE(hasLine(out, "= prefs Save 1")) << all;
    EXPECT_EQ(stored(path, "Save"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStore, ::testing::Values(Kind::Headless, Kind::Window),
                         [](const auto& p) { return std::string(nameOf(p.param)); });

// ---- A display that takes the connection and never answers ----

TEST(SilentDisplay, EndsTheWindowWithAMessageNamingIt) {
#ifndef QF_DESKTOP
    GTEST_SKIP() << "this build has no desktop program (no SDL2)";
#else
    // A TCP display: a listening socket that accepts (the system does) and says nothing.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    int number = -1;
    for (int n = 40; n < 100 && number < 0; ++n) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(6000 + n));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) number = n;
    }
    ASSERT_GE(number, 0) << "no free port for a display";
    ASSERT_EQ(::listen(listener, 8), 0);
    TempDir dir;
    const std::string path = dir.file("prefs.db");
    const std::string display = "127.0.0.1:" + std::to_string(number);
    RunOptions run = desktop(path, "frames 1\n", display);
    run.timeLimitSeconds = 60;
    Outcome out = runProgram(run);
    ::close(listener);
    EXPECT_FALSE(out.timedOut) << "the program hung on the silent display";
    EXPECT_EQ(out.exitCode, 1) << allLines(out);
    EXPECT_NE(out.errors.find("cannot open a window: the display '" + display +
                              "' took the connection but did not answer within 5 s"),
              std::string::npos)
        << out.errors;
    EXPECT_FALSE(fs::exists(path)) << "the store was touched before the window was there";
#endif
}

// ---- The last write at exit ----

class LastWrite : public ::testing::TestWithParam<std::tuple<Kind, bool>> {};

// A win that waits for another program's lock as the game ends: the message at exit
// says what the last write did, and the file agrees with it, also a moment later.
TEST_P(LastWrite, ExitMessageSaysWhatItDid) {
    const auto [kind, freedParam] = GetParam();
    const bool freed = freedParam; // a plain name, which a lambda can capture
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 0), ('mode', 0)");
    LockHolder lock(path);
    ASSERT_TRUE(lock.held());
    const std::string win = winLevel1(kind);
    Programs programs;
    RunOptions run = programs.make(kind, path, win + "frames 20\nprint prefs Save\n");
    if (!programs.skip.empty()) GTEST_SKIP() << programs.skip;
    run.react = [&](const std::string& line, pid_t) {
        // The script's last line: the program is about to end, its win still held.
        if (freed && line == "= prefs Save 1") {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            lock.release();
        }
    };
    Outcome out = runProgram(run);
    // A run that could not save says so in its exit status too.
    EXPECT_EQ(out.exitCode, freed ? 0 : 3) << allLines(out);
    EXPECT_TRUE(startsAny(out, kInUse)) << allLines(out);
    const std::string saved =
        "quadflip: progress is saved to " + path + ": the last write got through\n";
    const std::string lost = "quadflip: progress could not be saved to " + path +
                             " (database is locked): what changed since is lost with this run\n";
    EXPECT_NE(out.errors.find(freed ? saved : lost), std::string::npos) << out.errors;
    EXPECT_EQ(out.errors.find(freed ? lost : saved), std::string::npos) << out.errors;
    lock.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(stored(path, "Save"), freed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LastWrite,
                         ::testing::Combine(::testing::Values(Kind::Headless, Kind::Window),
                                            ::testing::Bool()),
                         [](const auto& p) {
                             return std::string(nameOf(std::get<0>(p.param))) +
                                    (std::get<1>(p.param) ? "_lock_freed_at_exit" : "_lock_kept");
                         });

// Every signal that asks the program to stop ends it as SIGTERM does, while a win
// waits for another program's lock: the last write is made and told ("lost with this
// run"), and the exit status says the run could not save (the window: 3; the runner
// without one: 128 + the signal).
class EndSignal : public ::testing::TestWithParam<std::tuple<Kind, int>> {};

TEST_P(EndSignal, EndsAsTermDoesAndTellsTheLastWrite) {
    const auto [kind, signal] = GetParam();
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 0), ('mode', 0)");
    LockHolder lock(path);
    ASSERT_TRUE(lock.held());
    Programs programs;
    RunOptions run =
        programs.make(kind, path,
                      winLevel1(kind) + "print prefs Save\n" +
                          (kind == Kind::Window ? "dt 0.05\n" : "") + "frames 10000000\n");
    if (!programs.skip.empty()) GTEST_SKIP() << programs.skip;
    run.killSignal = signal;
    run.timeLimitSeconds = 60;
    run.onLine = [](const std::string& line) { return line == "= prefs Save 1" ? 0L : -1L; };
    Outcome out = runProgram(run);
    ASSERT_TRUE(out.killed) << allLines(out);
    EXPECT_FALSE(out.timedOut) << allLines(out);
    EXPECT_EQ(out.exitCode, kind == Kind::Window ? 3 : 128 + signal) << allLines(out);
    EXPECT_NE(out.errors.find("quadflip: progress could not be saved to " + path +
                              " (database is locked): what changed since is lost with this run\n"),
              std::string::npos)
        << allLines(out);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSignal,
                         ::testing::Combine(::testing::Values(Kind::Headless, Kind::Window),
                                            ::testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT,
                                                              SIGPIPE)),
                         [](const auto& p) {
                             return std::string(nameOf(std::get<0>(p.param))) + "_" +
                                    sigabbrev_np(std::get<1>(p.param));
                         });

// The X server going away while a win waits for another program's lock: the program
// ends (Xlib ends it), and still makes its last write and says what became of it.
TEST(SmallerFaults, TheDisplayGoingAwayStillTellsTheLastWrite) {
#ifndef QF_DESKTOP
    GTEST_SKIP() << "this build has no desktop program (no SDL2)";
#else
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 0), ('mode', 0)");
    LockHolder lock(path);
    ASSERT_TRUE(lock.held());
    Programs programs;
    RunOptions run = programs.make(Kind::Window, path,
                                   winLevel1(Kind::Window) + "print prefs Save\ndt 0.05\n"
                                                             "frames 10000000\n");
    if (!programs.skip.empty()) GTEST_SKIP() << programs.skip;
    run.timeLimitSeconds = 60;
    run.react = [&](const std::string& line, pid_t) {
        if (line == "= prefs Save 1") programs.x->stop(SIGKILL);
    };
    Outcome out = runProgram(run);
    EXPECT_FALSE(out.timedOut) << allLines(out);
    EXPECT_EQ(out.exitCode, 3) << allLines(out);
    EXPECT_NE(out.errors.find("quadflip: progress could not be saved to " + path +
                              " (database is locked): what changed since is lost with this run\n"),
              std::string::npos)
        << allLines(out);
#endif
}

// ---- Smaller ones ----

// Two programs started at once on one damaged store: each says what it did with a
// cause that is never empty, both play, and the fresh store keeps the win.
TEST(SmallerFaults, TwoProgramsOnADamagedStoreNeverGiveAnEmptyCause) {
    const std::string script = "tap Play\nframes 200\ntap Level1\nframes 200\ntap quad9\n"
                               "frames 20\nprint prefs Save\n";
    for (int pair = 0; pair < 20; ++pair) {
        TempDir dir;
        const std::string path = dir.file("prefs.db");
        writeFile(path, std::string(8192, '\x33'));
        // A watchdog of its own: a program still running after 20 s (a run takes well
        // under a second) is looked at, every thread's stack and its open files, before
        // it is stopped, and the failure says which one it was and where it hung.
        RunOptions run = headless(path, script);
        run.timeLimitSeconds = 20;
        Outcome a, b;
        std::thread other([&] { b = runProgram(run); });
        a = runProgram(run);
        other.join();
        for (const Outcome* o : {&a, &b}) {
            const char* which = o == &a ? "the first program" : "the second program";
            EXPECT_FALSE(o->timedOut) << which << " of pair " << pair + 1 << " hung, " << o->hang;
            EXPECT_EQ(o->exitCode, 0) << allLines(*o);
            EXPECT_EQ(o->errors.find("()"), std::string::npos) << o->errors;
            EXPECT_TRUE(hasLine(*o, "= prefs Save 1")) << allLines(*o);
        }
        EXPECT_EQ(stored(path, "Save"), 1) << allLines(a) << allLines(b);
        if (::testing::Test::HasFailure()) break;
    }
}

// A store that holds many keys of no one's beside the game's (some megabytes): read at
// once, told in a bounded message (only the game's own keys are looked at, and checked),
// and every key of no one's is still there afterwards.
TEST(SmallerFaults, StoreFullOfUnknownKeysStartsAsASmallOne) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 2), ('mode', 1)");
    ASSERT_EQ(execSql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 200000) INSERT INTO prefs SELECT 'other' || i, "
                            "'not a number ' || i FROM n;"
                            "INSERT INTO prefs VALUES ('Best3', 'none at all');"),
              "");
    Outcome out = runProgram(
        headless(path, "print prefs Save\nprint prefs mode\nprint prefs other7\nprint prefs Best3\n"
                       "tap ModeSwitch\nframes 10\nprint prefs mode\n"));
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs Save 2")) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs mode 1")) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs other7 none")) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs Best3 none")) << allLines(out);
    EXPECT_EQ(out.errors, "quadflip: the store " + path +
                              " holds values that are not 32-bit whole numbers ('Best3' = 'none "
                              "at all'); those keys are treated as missing\n");
    EXPECT_EQ(stored(path, "mode"), 0);
    // Nothing of anyone else's went: the other keys are all there.
    EXPECT_EQ(execSql(path, "CREATE TABLE counted AS SELECT count(*) AS n FROM prefs WHERE key "
                            "LIKE 'other%'; INSERT INTO prefs SELECT 'others', n FROM counted"),
              "");
    EXPECT_EQ(stored(path, "others"), 200000);
}

// The same large store (past the size that gets SQLite's full check at the start)
// whose key index sends "Save" to another row: still found damaged, put aside whole,
// told, and a fresh store takes the win.
TEST(SmallerFaults, LargeStoreWithAWrongKeyIndexIsFoundDamaged) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 3), ('mode', 1)");
    ASSERT_EQ(execSql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 100000) INSERT INTO prefs SELECT 'other' || i, i FROM n;"
                            // The columns' order turned round under the index built for it.
                            "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = 'CREATE "
                            "TABLE prefs (value INTEGER NOT NULL, key TEXT PRIMARY KEY)' WHERE "
                            "name = 'prefs';"),
              "");
    ASSERT_GT(fs::file_size(path), 1024u * 1024u);
    const std::string before = readFile(path);
    Outcome out = runProgram(headless(path, winLevel1(Kind::Headless) + "print prefs Save\n"));
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_NE(out.errors.find("(damaged: the index of its keys sends 'Save' to another row)"),
              std::string::npos)
        << out.errors;
    std::string aside;
    for (const std::string& f : filesIn(dir.path()))
        if (f.rfind("prefs.db.bad-", 0) == 0) aside = dir.file(f);
    ASSERT_FALSE(aside.empty()) << allLines(out);
    EXPECT_EQ(readFile(aside), before);
    EXPECT_TRUE(hasLine(out, kDamaged + aside)) << allLines(out);
    EXPECT_EQ(stored(path, "Save"), 1);
}

// The same large store with one byte of its key index changed ('Save' reads 'Sava'
// there, the table's row is whole): the index no longer finds "Save", and a win would
// add a second "Save" row beside it. Found damaged at the start as a small store is:
// put aside whole, told, and the fresh store takes the win.
TEST(SmallerFaults, LargeStoreWithOneByteOfItsIndexChangedIsFoundDamaged) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"), "('Save', 3), ('mode', 1)");
    ASSERT_EQ(execSql(path, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                            "WHERE i < 100000) INSERT INTO prefs SELECT 'other' || i, i FROM n;"),
              "");
    ASSERT_GT(fs::file_size(path), 1024u * 1024u);
    // Of the places that hold "Save", the one that is the index's: changed there, the
    // table still holds the key and the index finds it no more.
    const std::string whole = readFile(path);
    bool damaged = false;
    for (size_t at = whole.find("Save"); at != std::string::npos && !damaged;
         at = whole.find("Save", at + 1)) {
        std::string bytes = whole;
        bytes[at + 3] = 'a';
        writeFile(path, bytes);
        // (abs() of the smallest integer is an error: the statement fails unless the
        // table, read past the index, holds the key once.)
        damaged = stored(path, "Save") == std::nullopt &&
                  execSql(path, "SELECT CASE WHEN (SELECT count(*) FROM prefs NOT INDEXED "
                                "WHERE key = 'Save') = 1 THEN 1 ELSE "
                                "abs(-9223372036854775807 - 1) END") == "";
    }
    ASSERT_TRUE(damaged) << "no copy of 'Save' in the index";
    const std::string before = readFile(path);
    Outcome out = runProgram(headless(path, winLevel1(Kind::Headless) + "print prefs Save\n"));
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_NE(out.errors.find("(damaged: the index of its keys does not find 'Save')"),
              std::string::npos)
        << out.errors;
    std::string aside;
    for (const std::string& f : filesIn(dir.path()))
        if (f.rfind("prefs.db.bad-", 0) == 0) aside = dir.file(f);
    ASSERT_FALSE(aside.empty()) << allLines(out);
    EXPECT_EQ(readFile(aside), before);
    EXPECT_TRUE(hasLine(out, kDamaged + aside)) << allLines(out);
    std::optional<long long> save;
    EXPECT_EQ(checkStore(path, save), "ok");
    EXPECT_EQ(save, 1);
}

// A script saved with a byte-order mark before its first line runs as without it.
TEST(SmallerFaults, ByteOrderMarkBeforeTheScriptIsPassedOver) {
    TempDir dir;
    Outcome out = runProgram(headless(dir.file("prefs.db"), "\xEF\xBB\xBFprint prefs Save\n"
                                                            "tap Play\nframes 5\n"));
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_TRUE(hasLine(out, "= prefs Save none")) << allLines(out);
}

} // namespace
} // namespace durability
