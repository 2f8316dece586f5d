// The program on a store that fails under it while it plays: a full disk, a folder it
// may not write, another process's lock, a second program on the same file, bad
// values. Each time the player is told (the notice's words in the log), the value is
// kept, and it is in the file once the fault is gone; later changes of the same run
// land too, and nothing stored is lost.
#include "Levels.h"
#include "Program.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace durability {
namespace {

namespace fs = std::filesystem;

void sql(const std::string& path, const std::string& statements) {
    ASSERT_EQ(execSql(path, statements), "");
}

bool hasLine(const Outcome& out, const std::string& line) {
    return std::find(out.lines.begin(), out.lines.end(), line) != out.lines.end();
}

std::string savedLine(const std::string& path) {
    return "[info] Progress saved (" + path + ")";
}

// A small disk that can be filled and emptied: a tmpfs of its own where this process
// may mount one (as root), else a file size limit on the program (EFBIG for ENOSPC).
class SmallDisk {
  public:
    explicit SmallDisk(const std::string& dir) : dir_(dir) {
        mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
        if (!mounted_)
            std::cout << "[ note ] no tmpfs here (" << std::strerror(errno)
                      << "): a file size limit stands in for the full disk\n";
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    bool real() const { return mounted_; }
    void fill(RunOptions& o) {
        if (!mounted_) {
            o.fileSizeLimit = 0;
            return;
        }
        std::ofstream f(dir_ + "/filler", std::ios::binary);
        std::string block(4096, 'x');
        while (f.write(block.data(), static_cast<std::streamsize>(block.size())))
            f.flush();
    }
    void empty(pid_t program) {
        if (!mounted_) {
            rlimit none{RLIM_INFINITY, RLIM_INFINITY};
            ::prlimit(program, RLIMIT_FSIZE, &none, nullptr);
            return;
        }
        fs::remove(dir_ + "/filler");
    }

  private:
    std::string dir_;
    bool mounted_ = false;
};

// From the title: level 1 won (its one move), then the given steps.
std::string winLevel1() {
    return "tap Play\nframes 200\ntap Level1\nframes 200\ntap quad9\nframes 100\n";
}

// After the fault is gone: back to the title, dark mode, level 2 won.
std::string laterChanges() {
    return "tap Back\nframes 200\ntap ModeSwitch\nframes 10\n" +
           winLevelsScript(kHeadlessPace, 2, 2) +
           "print prefs Save\nexpect prefs Save 2\nprint prefs mode\nexpect prefs mode 1\n";
}

struct Fault {
    const char* name;
    // Makes the store (or leaves it missing) and the fault; returns the store's path.
    std::function<std::string(const TempDir&, RunOptions&, std::shared_ptr<void>& keep)> arrange;
    // Takes the fault away, on seeing the notice.
    std::function<void(std::shared_ptr<void>& keep, pid_t program, const std::string& folder)>
        clear;
    std::string notice; // the log line's start
    bool newStore = false;
};

std::string makeStore(const std::string& path) {
    sql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
              "INSERT INTO prefs VALUES('Save', 0), ('mode', 0); PRAGMA user_version=1;");
    return path;
}

const std::string kFull = "[error] Progress could not be saved: the disk is full. It will be "
                          "saved when there is room.";

const Fault kFaults[] = {
    {"disk_full_when_a_level_is_won",
     [](const TempDir& d, RunOptions& o, std::shared_ptr<void>& keep) {
         fs::create_directory(d.file("disk"));
         auto disk = std::make_shared<SmallDisk>(d.file("disk"));
         const std::string p = makeStore(d.file("disk") + "/prefs.db");
         disk->fill(o);
         keep = disk;
         return p;
     },
     [](std::shared_ptr<void>& keep, pid_t program, const std::string&) {
         static_cast<SmallDisk*>(keep.get())->empty(program);
     },
     kFull},
    {"new_store_on_a_full_disk",
     [](const TempDir& d, RunOptions& o, std::shared_ptr<void>& keep) {
         fs::create_directory(d.file("disk"));
         auto disk = std::make_shared<SmallDisk>(d.file("disk"));
         disk->fill(o);
         keep = disk;
         return d.file("disk") + "/prefs.db";
     },
     [](std::shared_ptr<void>& keep, pid_t program, const std::string&) {
         static_cast<SmallDisk*>(keep.get())->empty(program);
     },
     kFull, true},
    {"folder_not_writable",
     [](const TempDir& d, RunOptions& o, std::shared_ptr<void>&) {
         ::chmod(d.path().c_str(), 0755); // the user below may reach the folder
         fs::create_directory(d.file("locked"));
         const std::string p = makeStore(d.file("locked") + "/prefs.db");
         ::chmod(p.c_str(), 0666);
         ::chmod(d.file("locked").c_str(), 0555);
         if (geteuid() == 0) {
             passwd* nobody = getpwnam("nobody");
             if (!nobody) return std::string();
             o.asUser = nobody->pw_uid;
             o.asGroup = nobody->pw_gid;
         }
         return p;
     },
     [](std::shared_ptr<void>&, pid_t, const std::string& folder) {
         ::chmod(folder.c_str(), 0777);
     },
     "[error] Progress could not be saved: no permission. It will be saved when writing is "
     "allowed."},
    {"lock_held_by_another_process_for_5_s",
     [](const TempDir& d, RunOptions&, std::shared_ptr<void>& keep) {
         const std::string p = makeStore(d.file("prefs.db"));
         auto lock = std::make_shared<LockHolder>(p);
         if (!lock->held()) return std::string();
         keep = lock;
         return p;
     },
     [](std::shared_ptr<void>& keep, pid_t, const std::string&) {
         static_cast<LockHolder*>(keep.get())->release(std::chrono::seconds(5));
     },
     "[error] Progress could not be saved: the file is in use. It will be saved when the other "
     "program is done."},
};

void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.name;
}

class StoreFault : public ::testing::TestWithParam<Fault> {};

TEST_P(StoreFault, ToldKeptAndWrittenOnceTheFaultIsGone) {
    const Fault& f = GetParam();
    TempDir dir;
    RunOptions o;
    std::shared_ptr<void> keep;
    const std::string path = f.arrange(dir, o, keep);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    if (path.empty()) GTEST_SKIP() << "this machine cannot make the fault";
    const std::string folder = fs::path(path).parent_path().string();

    const std::string script =
        winLevel1() + "wait 60 log Progress saved (" + path + ")\n" + laterChanges();
    RunOptions run = headless(path, script);
    run.asUser = o.asUser;
    run.asGroup = o.asGroup;
    run.fileSizeLimit = o.fileSizeLimit;
    run.timeLimitSeconds = 120;
    bool cleared = false;
    run.react = [&](const std::string& line, pid_t program) {
        if (cleared || line.rfind(f.notice, 0) != 0) return;
        cleared = true;
        f.clear(keep, program, folder);
    };
    Outcome out = runProgram(run);
    if (out.execFailed && run.asUser) GTEST_SKIP() << "the user 'nobody' cannot run the program";

    // Told: the notice's words, naming the file, then once that it is saved.
    const std::string told = f.notice + " (" + path + ": ";
    size_t notices = 0;
    for (const auto& l : out.lines)
        if (l.rfind(told, 0) == 0) ++notices;
    EXPECT_EQ(notices, 1u) << allLines(out);
    EXPECT_TRUE(hasLine(out, savedLine(path))) << allLines(out);
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    // Nothing lost: the win that failed, and the later changes of the same run.
    EXPECT_EQ(stored(path, "Save"), 2) << allLines(out);
    EXPECT_EQ(stored(path, "mode"), 1) << allLines(out);
    std::optional<long long> save;
    EXPECT_EQ(checkStore(path, save), "ok");
    if (f.newStore) {
        // One true line on standard error, and no empty file was left meanwhile.
        EXPECT_EQ(out.errors.find("a new one was started"), std::string::npos) << out.errors;
        EXPECT_NE(out.errors.find("cannot start a new store at " + path), std::string::npos)
            << out.errors;
        EXPECT_EQ(std::count(out.errors.begin(), out.errors.end(), '\n'), 1) << out.errors;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StoreFault, ::testing::ValuesIn(kFaults),
                         [](const auto& param) { return std::string(param.param.name); });

// A new store on a full disk that stays full: one true line, and no empty file.
TEST(StoreFault, NewStoreOnADiskThatStaysFullLeavesNothing) {
    TempDir dir;
    fs::create_directory(dir.file("disk"));
    SmallDisk disk(dir.file("disk"));
    const std::string path = dir.file("disk") + "/prefs.db";
    RunOptions run = headless(path, winLevel1() + "print prefs Save\nexpect prefs Save 1\n");
    disk.fill(run);
    Outcome out = runProgram(run);
    EXPECT_EQ(out.exitCode, 3) << "a run that could not save\n" << allLines(out);
    EXPECT_EQ(out.errors.find("a new one was started"), std::string::npos) << out.errors;
    EXPECT_NE(out.errors.find("cannot start a new store at " + path + " ("), std::string::npos)
        << out.errors;
    EXPECT_NE(out.errors.find(disk.real() ? "full" : "File too large"), std::string::npos)
        << out.errors;
    // At the end, once more and then what is lost, in so many words.
    EXPECT_NE(out.errors.find("quadflip: progress could not be saved to " + path + " ("),
              std::string::npos)
        << out.errors;
    EXPECT_FALSE(fs::exists(path)) << "an empty store was left behind";
    EXPECT_FALSE(fs::exists(path + "-journal"));
}

// Two programs on one store: A starts at 0 and stops; B wins levels 1 to 5; A goes on
// and wins level 1. The file keeps B's 5, and A sees it. A's mode is the last written.
TEST(StoreFault, TwoProgramsOnOneStoreNeverLowerProgress) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"));
    // A waits for a write of its own to land (the mode, while B runs), then wins.
    LockHolder lock(path);
    ASSERT_TRUE(lock.held());
    RunOptions a =
        headless(path, "tap ModeSwitch\nframes 10\nwait 60 log Progress saved (" + path + ")\n" +
                           winLevel1() + "print prefs Save\nexpect prefs Save 5\n");
    Outcome b;
    a.react = [&](const std::string& line, pid_t program) {
        if (line.rfind("[error] Progress could not be saved", 0) != 0) return;
        ::kill(program, SIGSTOP);
        lock.release();
        b = runProgram(headless(path, winLevelsScript(kHeadlessPace, 1, 5)));
        ::kill(program, SIGCONT);
    };
    Outcome out = runProgram(a);
    EXPECT_EQ(b.exitCode, 0) << allLines(b);
    EXPECT_EQ(loggedNumbers(b.lines), (std::vector<int>{0, 1, 2, 3, 4, 5})) << allLines(b);
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_EQ(stored(path, "Save"), 5) << "A lowered B's progress";
    EXPECT_EQ(stored(path, "mode"), 1);
}

// "Save" stored below 0: read as 0 and told; a win stores 1, and the next start has
// level 2 open.
TEST(StoreFault, ProgressBelowZeroReadsAsZero) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"));
    sql(path, "UPDATE prefs SET value = -5 WHERE key = 'Save'");
    Outcome first = runProgram(headless(path, winLevel1()));
    EXPECT_EQ(first.exitCode, 0) << allLines(first);
    EXPECT_EQ(first.errors, "quadflip: the store " + path +
                                " holds counts below 0 ('Save' = -5); they are read as 0\n");
    EXPECT_EQ(loggedNumbers(first.lines), (std::vector<int>{0, 1}));
    EXPECT_EQ(stored(path, "Save"), 1);
    Outcome second = runProgram(headless(path, "tap Play\nframes 200\nprint object Level2\n"));
    EXPECT_EQ(second.errors, "");
    EXPECT_EQ(loggedNumbers(second.lines).front(), 1);
    EXPECT_NE(allLines(second).find("= object Level2 "), std::string::npos);
    EXPECT_NE(allLines(second).find("collider=1"), std::string::npos) << allLines(second);
}

// The store's file replaced under the game (a copy put in its place by rename, as sync
// tools and backups do), moved away or removed, between two wins: the next write finds
// the file at the path again and writes into it; nothing of the run is lost (the
// progress, the mode chosen, both bests), nothing is told as a failure, and the run
// ends as a good one.
TEST(StoreFault, AStoreReplacedOrRemovedUnderTheGameIsFoundAgain) {
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"replaced",
         [](const std::string& path) {
             fs::copy_file(path, path + ".new");
             fs::rename(path + ".new", path);
         }},
        {"moved away", [](const std::string& path) { fs::rename(path, path + ".old"); }},
        {"removed", [](const std::string& path) { fs::remove(path); }},
    };
    for (const auto& [name, changeOf] : cases) {
        SCOPED_TRACE(name);
        const auto change = changeOf; // a plain name, which a lambda can capture
        // The game runs on while the line is on its way here: on a busy machine it may be
        // past the second win before it is held, and the change would come after the run's
        // last write. Such a run is played again (the store tells: the second win is in it).
        std::optional<Outcome> played;
        std::optional<TempDir> dir;
        std::string path;
        for (int attempt = 0; attempt < 20 && !played; ++attempt) {
            dir.emplace();
            path = makeStore(dir->file("prefs.db"));
            RunOptions run = headless(
                path, "tap ModeSwitch\nframes 10\n" + winLevel1() + "tap Back\nframes 200\n" +
                          winLevelsScript(kHeadlessPace, 2, 2) + "print prefs Save\n");
            bool changed = false, late = false;
            run.react = [&](const std::string& line, pid_t program) {
                if (changed || line != "[info] 1") return;
                // Held still between two writes (not in the middle of one) while the file
                // changes under it.
                ::kill(program, SIGSTOP);
                for (int i = 0; i < 1000 && fs::exists(path + "-journal"); ++i) {
                    ::kill(program, SIGCONT);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    ::kill(program, SIGSTOP);
                }
                late = stored(path, "Save") == 2;
                if (!late) change(path);
                changed = true;
                ::kill(program, SIGCONT);
            };
            Outcome out = runProgram(run);
            ASSERT_TRUE(changed) << allLines(out);
            if (!late) played = std::move(out);
        }
        ASSERT_TRUE(played) << "the game was past its second win each time it was held";
        const Outcome& out = *played;
        EXPECT_EQ(out.exitCode, 0) << allLines(out);
        EXPECT_EQ(out.errors, "") << allLines(out);
        for (const std::string& l : out.lines)
            EXPECT_EQ(l.find("could not be saved"), std::string::npos) << l;
        EXPECT_TRUE(hasLine(out, "= prefs Save 2")) << allLines(out);
        EXPECT_EQ(stored(path, "Save"), 2) << allLines(out);
        EXPECT_EQ(stored(path, "mode"), 1);
        EXPECT_TRUE(stored(path, "Best1").has_value());
        EXPECT_TRUE(stored(path, "Best2").has_value());
        std::optional<long long> save;
        EXPECT_EQ(checkStore(path, save), "ok");
    }
}

// A stored best in fewer moves than can win its level is damage: told, ignored, and
// the next real win stores its best over it (it no longer blocks every best to come).
TEST(StoreFault, ABestBelowParIsDamageAndARealOneReplacesIt) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"));
    const int par = board::touchCount(board::shortestWin(levelBoard(4)));
    const int moves = board::touchCount(winningTouches(levelBoard(4))); // the script's win
    ASSERT_GE(par, 2);
    sql(path, "UPDATE prefs SET value = 3 WHERE key = 'Save'; INSERT INTO prefs VALUES ('Best4', " +
                  std::to_string(par - 1) + ")");
    Outcome out = runProgram(headless(path, winLevelsScript(kHeadlessPace, 4, 4)));
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_NE(out.errors.find("the store " + path + " holds values below their least ('Best4' = " +
                              std::to_string(par - 1) + ", at least " + std::to_string(par) +
                              "), which cannot be: they are treated as damaged and ignored"),
              std::string::npos)
        << out.errors;
    EXPECT_EQ(stored(path, "Best4"), moves) << allLines(out);
    EXPECT_EQ(stored(path, "Save"), 4);
}

// A count stored beyond what the game can reach (the largest number it can hold) is
// read as its top where it is read: told, every level open, nothing overflows (the
// sanitizer build stops at a signed overflow), and the file keeps what it holds.
TEST(StoreFault, ProgressAboveItsTopReadsAsTheTop) {
    TempDir dir;
    const std::string path = makeStore(dir.file("prefs.db"));
    sql(path, "UPDATE prefs SET value = 2147483647 WHERE key = 'Save'");
    Outcome out = runProgram(headless(path, winLevel1() + "print prefs Save\n"));
    EXPECT_EQ(out.exitCode, 0) << allLines(out);
    EXPECT_EQ(out.errors, "quadflip: the store " + path +
                              " holds counts above their top ('Save' = 2147483647, read as " +
                              std::to_string(kLevelCount) + ")\n");
    EXPECT_TRUE(hasLine(out, "= prefs Save " + std::to_string(kLevelCount))) << allLines(out);
    EXPECT_EQ(loggedNumbers(out.lines), std::vector<int>{kLevelCount});
    EXPECT_EQ(stored(path, "Save"), 2147483647);
}

// Errors carry the system's own cause, not only SQLite's "unable to open database file".
TEST(StoreFault, MessagesCarryTheSystemsCause) {
    TempDir dir;
    struct Case {
        std::string path;
        const char* cause;
        bool unprivileged;
    };
    fs::create_directory(dir.file("private"));
    ::chmod(dir.file("private").c_str(), 0700);
    const Case cases[] = {
        {dir.file(std::string(300, 'n') + ".db"), "File name too long", false},
        {dir.file("private") + "/prefs.db", "Permission denied", true},
    };
    for (const Case& c : cases) {
        RunOptions run = headless(c.path, winLevel1());
        if (c.unprivileged) {
            if (geteuid() != 0) continue;
            passwd* nobody = getpwnam("nobody");
            if (!nobody) continue;
            run.asUser = nobody->pw_uid;
            run.asGroup = nobody->pw_gid;
        }
        Outcome out = runProgram(run);
        if (out.execFailed) continue;
        EXPECT_EQ(out.exitCode, 3) << "a run that could not save\n" << allLines(out);
        EXPECT_NE(out.errors.find(c.path), std::string::npos) << out.errors;
        EXPECT_NE(out.errors.find(c.cause), std::string::npos) << out.errors;
        bool told = false;
        for (const auto& l : out.lines)
            told = told || (l.rfind("[error] Progress could not be saved", 0) == 0 &&
                            l.find(c.cause) != std::string::npos);
        EXPECT_TRUE(told) << allLines(out);
    }
}

} // namespace
} // namespace durability
