// Bad input to the scripted runner, through the real program: script files that are
// no scripts, lines and scripts without end, text that would upset a terminal, a
// screenshot aimed at something that is not a file, and a run stopped by a signal.
#include "Program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace durability {
namespace {

namespace fs = std::filesystem;

RunOptions scriptFile(const std::string& path) {
    RunOptions o;
    o.args = {"--headless", "--script", path};
    o.timeLimitSeconds = 60;
    return o;
}

struct FileCase {
    const char* name;
    // Makes the thing to pass as --script FILE in `d`; returns its path.
    std::string (*make)(const TempDir& d);
    const char* why; // what the message says of it
    bool unreadable = false;
};

const FileCase kFileCases[] = {
    {"folder",
     [](const TempDir& d) {
         fs::create_directory(d.file("play.qf"));
         return d.file("play.qf");
     },
     "it is a folder, not a regular file or a pipe"},
    {"device", [](const TempDir&) { return std::string("/dev/zero"); },
     "it is a device, not a regular file or a pipe"},
    {"missing", [](const TempDir& d) { return d.file("no-such.qf"); }, "No such file or directory"},
    {"unreadable",
     [](const TempDir& d) {
         writeFile(d.file("secret.qf"), "frames 1\nprint frame\n");
         chmod(d.file("secret.qf").c_str(), 0);
         return d.file("secret.qf");
     },
     "Permission denied", true},
};

class ScriptFileRefused : public ::testing::TestWithParam<FileCase> {};

TEST_P(ScriptFileRefused, ExitTwoNamingItNothingRun) {
    const FileCase& c = GetParam();
    TempDir dir;
    const std::string path = c.make(dir);
    RunOptions o = scriptFile(path);
    if (c.unreadable && geteuid() == 0) {
        // Permissions do not hold root back: the program runs as an ordinary user.
        passwd* nobody = getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "running as root and there is no user 'nobody' to be";
        chmod(dir.path().c_str(), 0755);
        o.asUser = nobody->pw_uid;
        o.asGroup = nobody->pw_gid;
    }
    Outcome out = runProgram(o);
    if (out.execFailed && o.asUser) GTEST_SKIP() << "the user 'nobody' cannot run " << QF_PROGRAM;
    EXPECT_EQ(out.exitCode, 2) << out.errors;
    EXPECT_EQ(out.errors, "quadflip: script: cannot read '" + path + "': " + c.why + "\n");
    EXPECT_TRUE(out.lines.empty()) << out.lines.front();
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFileRefused, ::testing::ValuesIn(kFileCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ScriptFile, ANamedPipeIsReadToItsEnd) {
    TempDir dir;
    const std::string fifo = dir.file("play.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream f(fifo); // waits for the program to open its end
        f << "frames 3\nprint frame\nexpect frame 3\n";
    });
    Outcome out = runProgram(scriptFile(fifo));
    writer.join();
    EXPECT_EQ(out.exitCode, 0) << out.errors;
    EXPECT_EQ(out.lines.back(), "= frame 3");
}

// A script of one endless line, and one of endless short lines: each refused when it
// passes its bound, long before the whole file would be in memory.
TEST(ScriptFile, LinesAndScriptsWithoutEndAreRefusedEarly) {
    TempDir dir;
    const size_t size = 100u << 20;
    struct Case {
        const char* name;
        std::string line; // repeated to fill `size` bytes
        std::string error;
    } cases[] = {
        {"one line", std::string(1 << 20, 'x'),
         "quadflip: script:1: the line is longer than 65536 bytes (in '" + dir.file("one line") +
             "')\n"},
        {"short lines", "frames 1\n",
         "quadflip: script: cannot read '" + dir.file("short lines") +
             "': it is longer than 4194304 bytes\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        {
            std::ofstream f(path, std::ios::binary);
            for (size_t written = 0; written < size; written += c.line.size())
                f << c.line;
        }
        Outcome out = runProgram(scriptFile(path));
        EXPECT_EQ(out.exitCode, 2) << c.name << ": " << out.errors;
        EXPECT_EQ(out.errors, c.error) << c.name;
        EXPECT_TRUE(out.lines.empty()) << c.name;
        // Far less than the 100 MB file (sanitizer builds need some 40 MB of their own).
        EXPECT_LT(out.maxResidentKb, 80 * 1024) << c.name;
        fs::remove(path);
    }
}

// A bad line's text is shown cut and with its control bytes escaped, on standard
// input as from a file.
TEST(ScriptFile, EchoedTextIsCutAndEscaped) {
    const std::string word = "\x1b]0;owned\x07" + std::string(300, 'z');
    for (const char* where : {"file", "standard input"}) {
        TempDir dir;
        RunOptions o;
        if (std::string(where) == "file") {
            writeFile(dir.file("bad.qf"), "frames 1\nframes " + word + "\n");
            o = scriptFile(dir.file("bad.qf"));
        } else {
            o.args = {"--headless", "--script", "-"};
            o.input = "frames 1\nframes " + word + "\n";
        }
        Outcome out = runProgram(o);
        EXPECT_EQ(out.exitCode, 2) << where;
        EXPECT_EQ(out.errors,
                  "quadflip: script:2: frame count must be 0 to 10000000: '\\x1b]0;owned\\x07" +
                      std::string(80 - 10, 'z') + "...'\n")
            << where;
    }
}

// The same for the program's own options.
TEST(ScriptFile, AnUnknownOptionIsShownCutAndEscaped) {
    RunOptions o;
    o.args = {"--\x1b[2J" + std::string(200, 'q')};
    Outcome out = runProgram(o);
    EXPECT_EQ(out.exitCode, 2);
    EXPECT_EQ(out.errors, "quadflip: unknown option '--\\x1b[2J" + std::string(80 - 6, 'q') +
                              "...' (quadflip --help lists the options)\n");
}

// --prefs names a file, always: SQLite's own names for a store in memory and its
// addresses (which can turn off locking, or keep a store in memory) are refused before
// anything runs, with the value named, and nothing is made anywhere.
TEST(ScriptFile, PrefsIsAlwaysAFilePath) {
    TempDir dir;
    const std::string store = dir.file("m.db");
    for (const std::string& value : {std::string(":memory:"), "file:" + store + "?mode=memory",
                                     "file:" + store + "?vfs=unix-none", "FILE:" + dir.file("x/y"),
                                     std::string("file:m.db")}) {
        Outcome out = runProgram(headless(value, "prefs Save 3\nframes 1\n"));
        EXPECT_EQ(out.exitCode, 2) << value << "\n" << allLines(out);
        EXPECT_NE(out.errors.find("option --prefs needs the path of a file, not '" + value + "'"),
                  std::string::npos)
            << out.errors;
        EXPECT_TRUE(filesIn(dir.path()).empty() && fs::is_empty(dir.path())) << value;
        EXPECT_FALSE(fs::exists("file:")) << value;
    }
}

// Stopped by Ctrl-C or a termination request while its output goes to a pipe, the
// run leaves every line it printed, and the store as it was.
TEST(ScriptRun, ASignalLosesNoPrintedLine) {
    for (int signal : {SIGINT, SIGTERM}) {
        TempDir dir;
        const std::string store = dir.file("prefs.db");
        RunOptions o = headless(store, "prefs Save 4\nframes 2\nprint prefs Save\n"
                                       "print frame\nframes 10000000\nframes 10000000\n");
        o.outputToPipe = true;
        o.killSignal = signal;
        o.timeLimitSeconds = 120;
        o.onLine = [](const std::string& line) { return line == "= frame 2" ? 0L : -1L; };
        Outcome out = runProgram(o);
        ASSERT_FALSE(out.timedOut) << "the printed lines never arrived (signal " << signal << ")";
        EXPECT_TRUE(out.killed);
        // The printed lines in order (the game's log may go on until the signal lands).
        auto at = [&](const std::string& line) {
            return std::find(out.lines.begin(), out.lines.end(), line) - out.lines.begin();
        };
        const auto prefs = at("= prefs Save 4"), frame = at("= frame 2");
        EXPECT_LT(prefs, frame) << "signal " << signal;
        EXPECT_LT(frame, static_cast<long>(out.lines.size())) << "signal " << signal;
        std::optional<long long> save;
        EXPECT_EQ(checkStore(store, save), "ok") << "signal " << signal;
        EXPECT_EQ(save, 4) << "signal " << signal;
    }
}

// `print screenshot PATH` in the window writes a new file or replaces a regular one,
// and leaves anything else of that name as it was.
TEST(ScriptRun, AScreenshotGoesOnlyToAFile) {
#ifndef QF_DESKTOP
    GTEST_SKIP() << "this build has no desktop program (no SDL2)";
#else
    Xvfb x;
    if (!x.problem().empty()) GTEST_SKIP() << x.problem();
    TempDir dir;
    fs::create_directory(dir.file("shots"));
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    writeFile(dir.file("old.png"), "not a picture yet");
    // A device of our own where we may make one: a faulty build run as root must not
    // replace the machine's /dev/null. Anyone else cannot replace it anyway.
    std::string device = "/dev/null";
    if (geteuid() == 0) {
        device = dir.file("null");
        ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0) << strerror(errno);
    }
    struct Case {
        std::string path;
        const char* refusal; // nullptr: written
        fs::file_type kind;  // what stands there afterwards
    } cases[] = {
        {device, "it is a device", fs::file_type::character},
        {dir.file("pipe"), "it is a pipe", fs::file_type::fifo},
        {dir.file("shots"), "it is a folder", fs::file_type::directory},
        {dir.file("new.png"), nullptr, fs::file_type::regular},
        {dir.file("old.png"), nullptr, fs::file_type::regular},
    };
    for (const Case& c : cases) {
        RunOptions o = desktop(dir.file("prefs.db"), "frames 2\nprint screenshot " + c.path + "\n",
                               x.display());
        Outcome out = runProgram(o);
        ASSERT_FALSE(out.timedOut) << c.path;
        if (c.refusal) {
            EXPECT_EQ(out.exitCode, 2) << c.path;
            EXPECT_NE(out.errors.find("quadflip: script:2: cannot write " + c.path + ": " +
                                      c.refusal + ", not a regular file\n"),
                      std::string::npos)
                << out.errors;
        } else {
            EXPECT_EQ(out.exitCode, 0) << c.path << ": " << out.errors;
            EXPECT_EQ(readFile(c.path).substr(0, 8), "\x89PNG\r\n\x1a\n") << c.path;
        }
        EXPECT_EQ(fs::symlink_status(c.path).type(), c.kind) << c.path;
        EXPECT_FALSE(fs::exists(c.path + ".part")) << c.path;
    }
#endif
}

} // namespace
} // namespace durability
