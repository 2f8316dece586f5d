// SIGKILL right after a win, at random moments, many times over: every progress value
// the game logged as stored is there when the program next starts, and the store is
// never left unreadable. The kill lands a random time after a randomly chosen win's log
// line, so it meets the program anywhere from idle frames to the middle of the next
// win's write. Once with the headless runner, once with the desktop program in its
// window on a private Xvfb (same store code, the window's own frame loop).
//   QF_DURABILITY_RUNS=N          headless runs (default 40)
//   QF_DURABILITY_DESKTOP_RUNS=N  desktop runs (default 6: the window keeps real time)
//   QF_DURABILITY_SEED=S          the random moments (default fixed; shown on failure)
#include "Levels.h"
#include "Program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace durability {
namespace {

long envOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && std::atol(v) > 0 ? std::atol(v) : fallback;
}

struct Setup {
    int runs;
    int mostWinsBeforeKill; // the kill comes after 1 to this many wins of a run
    long mostDelayMicros;   // and this long after that win's line, at most
    std::function<RunOptions(const std::string& store, const std::string& script)> program;
    Pace pace;
};

void killAfterWins(const Setup& setup) {
    const auto seed = static_cast<std::uint32_t>(envOr("QF_DURABILITY_SEED", 20261223));
    std::mt19937 rng(seed);
    SCOPED_TRACE("QF_DURABILITY_SEED=" + std::to_string(seed));

    TempDir dir;
    const std::string store = dir.file("prefs.db");
    int logged = 0;    // the highest progress any run of this store logged as stored
    int lastStart = 0; // what the last run started with
    int kills = 0, stores = 0, cycles = 1, journals = 0;
    for (int run = 0; run < setup.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", store " + std::to_string(cycles));
        if (logged >= kLevelCount - 1) {
            // Everything is open (or one win short): start over on a fresh store.
            for (const std::string& f : filesIn(dir.path()))
                std::filesystem::remove(dir.file(f));
            logged = lastStart = 0;
            ++cycles;
        }
        int start = -1, wins = 0, killAfter = 0;
        // From the first level not yet logged as won: the one before it is open. (If
        // the kill came between a win's write and its log line, that level is played
        // again and opens nothing new.)
        RunOptions o = setup.program(store, winLevelsScript(setup.pace, logged + 1, kLevelCount));
        o.onLine = [&](const std::string& line) -> long {
            auto n = loggedNumbers({line});
            if (n.empty()) return -1;
            if (start < 0) {
                // The progress read at start; wait for one of the wins still to come.
                start = n[0];
                int most = std::clamp(kLevelCount - start, 1, setup.mostWinsBeforeKill);
                killAfter = std::uniform_int_distribution<int>(1, most)(rng);
                return -1;
            }
            if (++wins < killAfter) return -1;
            return std::uniform_int_distribution<long>(0, setup.mostDelayMicros)(rng);
        };
        Outcome out = runProgram(o);
        ASSERT_FALSE(out.execFailed) << "could not start " << QF_PROGRAM;
        ASSERT_FALSE(out.timedOut) << "the program did not finish in time";
        ASSERT_GE(start, 0) << "the program logged no progress at start:\n"
                            << (out.lines.empty() ? "(no output)" : out.lines.front()) << "\n"
                            << out.errors;
        // The first start tells that it starts a new store; nothing else may be said.
        std::string complaints = out.errors;
        const std::string firstStart =
            "quadflip: no store at " + store + " yet: a new one was started\n";
        if (complaints.rfind(firstStart, 0) == 0) complaints.erase(0, firstStart.size());
        EXPECT_EQ(complaints.find(store), std::string::npos)
            << "the program complained about its store: " << out.errors;

        // What this start read holds everything logged before; at most one more win
        // may have been stored and not yet logged when the kill came.
        EXPECT_GE(start, logged) << "a logged progress value was lost";
        EXPECT_LE(start, logged + 1);
        EXPECT_GE(start, lastStart) << "progress fell";
        // Everything this run logged: one more level per win, in order.
        auto all = loggedNumbers(out.lines);
        for (size_t i = 1; i < all.size(); ++i)
            EXPECT_EQ(all[i], start + static_cast<int>(i)) << "win " << i << " of this run";
        logged = std::max({logged, start, all.back()});
        lastStart = start;
        stores += static_cast<int>(all.size()) - 1;
        kills += out.killed;

        // The file itself: whole, and holding at least what was logged. A journal beside
        // it means the kill came in the middle of a write.
        journals += std::filesystem::exists(store + "-journal");
        std::optional<long long> saved;
        EXPECT_EQ(checkStore(store, saved), "ok") << "the store is damaged";
        ASSERT_TRUE(saved.has_value() || logged == 0) << "the store holds no progress";
        if (saved) {
            EXPECT_GE(*saved, logged);
            EXPECT_LE(*saved, logged + 1);
        }
        for (const std::string& f : filesIn(dir.path()))
            EXPECT_TRUE(f == "prefs.db" || f == "prefs.db-journal") << "unexpected file " << f;
    }
    // One last start reads what the last run left.
    Outcome last = runProgram(setup.program(store, "frames 1\n"));
    auto read = loggedNumbers(last.lines);
    ASSERT_FALSE(read.empty()) << last.errors;
    EXPECT_GE(read[0], logged);
    std::cout << "[ kills    ] " << setup.runs << " runs, " << kills << " killed, " << stores
              << " progress values logged as stored, " << journals
              << " kills in the middle of a write, " << cycles << " fresh stores\n";
    EXPECT_GT(kills, setup.runs / 2) << "most runs should end by the kill, not by themselves";
}

// A win is one write: its unlock ("Save") and its best ("Best1") in one transaction,
// so that a kill at any of the store's commits (strace ends the program as it deletes
// the journal, which is where SQLite commits) leaves both or neither, never the unlock
// without its best.
TEST(KillAfterWin, AWinIsStoredWholeOrNotAtAll) {
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no strace here (bash scripts/setup-deps.sh core installs it)";
    for (int commit : {1, 2, 3}) {
        SCOPED_TRACE("killed at commit " + std::to_string(commit));
        TempDir dir;
        const std::string store = dir.file("prefs.db");
        ASSERT_EQ(execSql(store, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT "
                                 "NULL); INSERT INTO prefs VALUES ('Save', 0); "
                                 "PRAGMA user_version=1;"),
                  "");
        RunOptions o = headless(store, winLevelsScript(kHeadlessPace, 1, 2));
        o.runner = {"strace",
                    "-f",
                    "-qq",
                    "-o",
                    "/dev/null",
                    "-e",
                    "trace=unlink",
                    "-e",
                    "inject=unlink:signal=SIGKILL:when=" + std::to_string(commit)};
        Outcome out = runProgram(o);
        ASSERT_FALSE(out.timedOut) << allLines(out);
        std::optional<long long> save;
        ASSERT_EQ(checkStore(store, save), "ok");
        // As the next start finds it: a journal left by the kill played back.
        ASSERT_EQ(execSql(store, "SELECT count(*) FROM prefs"), "");
        ASSERT_EQ(stored(store, "Save"), save);
        for (int level : {1, 2})
            EXPECT_EQ(save.value_or(0) >= level,
                      stored(store, "Best" + std::to_string(level)).has_value())
                << "Save " << save.value_or(0) << ", level " << level << "\n"
                << allLines(out);
    }
}

TEST(KillAfterWin, HeadlessRunnerKeepsEveryLoggedValue) {
    killAfterWins({static_cast<int>(envOr("QF_DURABILITY_RUNS", 40)), kLevelCount, 12000,
                   [](const std::string& store, const std::string& script) {
                       return headless(store, script);
                   },
                   kHeadlessPace});
}

TEST(KillAfterWin, DesktopProgramKeepsEveryLoggedValue) {
#ifndef QF_DESKTOP
    GTEST_SKIP() << "this build has no desktop program (no SDL2)";
#else
    Xvfb x;
    if (!x.problem().empty()) GTEST_SKIP() << x.problem();
    // Frames keep real time here: fewer, shorter runs, the kill soon after a win (a
    // frame lasts up to 0.2 s, so a delay of up to 0.3 s still lands anywhere).
    killAfterWins({static_cast<int>(envOr("QF_DURABILITY_DESKTOP_RUNS", 6)), 2, 300000,
                   [display = x.display()](const std::string& store, const std::string& script) {
                       RunOptions o = desktop(store, script, display);
                       o.timeLimitSeconds = 120;
                       return o;
                   },
                   kWindowPace});
#endif
}

} // namespace
} // namespace durability
