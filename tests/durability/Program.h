// The quadflip program as a child process: a script on its standard input, its
// standard output read line by line as it is written (through a terminal, so that
// the program's output is line-buffered, or a pipe), its standard error kept, and
// SIGKILL (or another signal) at a moment the caller picks. Also: temporary folders, files and
// store inspection.
#pragma once

#include "../support/Xvfb.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace durability {

struct Outcome {
    std::vector<std::string> lines; // standard output, line by line
    std::string errors;             // standard error
    bool killed = false;            // we killed it
    bool timedOut = false;          // it ran past the time limit (and was killed)
    int exitCode = -1;              // when it exited by itself
    bool execFailed = false;        // the program could not be started
    long maxResidentKb = 0;         // the most memory it held at once
    // When it ran past the time limit: where it was then, taken before it was killed
    // (every thread's stack, by gdb, and what its open files are), for the failure's message.
    std::string hang;
};

struct RunOptions {
    std::vector<std::string> args; // after the program's name
    // A program that runs this one, with its words ("strace", "-e", ...): the program's
    // name and args follow them.
    std::vector<std::string> runner;
    std::string input;           // standard input
    std::optional<uid_t> asUser; // run as this user (and its group): only as root
    std::optional<gid_t> asGroup;
    std::vector<std::string> env; // NAME=VALUE set for the program on top of ours
    double timeLimitSeconds = 60;
    // Called for every line of standard output as it arrives; return a delay in
    // microseconds to have the program killed that long afterwards, or -1.
    std::function<long(const std::string& line)> onLine;
    // Called for every line of standard output as it arrives, with the program's
    // process id: to change the world around the program while it runs.
    std::function<void(const std::string& line, pid_t program)> react;
    // RLIMIT_FSIZE for the program (ulimit -f), with SIGXFSZ as the program finds it:
    // the program itself must keep the signal from ending it, so that a write past the
    // limit fails with EFBIG, as a full disk fails with ENOSPC.
    std::optional<unsigned long> fileSizeLimit;
    int killSignal = SIGKILL; // the signal that kill sends
    // Standard output a pipe, as when the output goes to another program or a file
    // (the program then buffers what it does not flush), instead of a terminal.
    bool outputToPipe = false;
};

Outcome runProgram(const RunOptions& options);

// `quadflip --headless --script - --prefs PATH`, the script on standard input.
RunOptions headless(const std::string& prefsPath, const std::string& script);

// `quadflip --script - --prefs PATH`: the desktop program in its window, the script
// on standard input, on the X display `display`, without sound.
RunOptions desktop(const std::string& prefsPath, const std::string& script,
                   const std::string& display);

using Xvfb = testsupport::Xvfb; // a private X server for the desktop program

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs SQL statements on a store file with plain SQLite: "" or SQLite's error.
std::string execSql(const std::string& path, const std::string& statements);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Every regular file in `dir` (not below), by name.
std::vector<std::string> filesIn(const std::string& dir);

// Runs SQLite's full integrity check on a copy of the store (and of a journal left
// beside it): "ok", or what is wrong. `save` gets the stored "Save" value (or stays empty when
// there is none).
std::string checkStore(const std::string& path, std::optional<long long>& save);

// Lines of the form "[info] N": the progress values the game logged, in order.
std::vector<int> loggedNumbers(const std::vector<std::string>& lines);

// The value stored under `key` in the store file, read with plain SQLite; none when the
// key or the file is missing.
std::optional<long long> stored(const std::string& path, const std::string& key);

// Where a running program is: every thread's stack (gdb, or eu-stack when gdb is
// missing) and its open files, as text. Bounded in time: a program that cannot be
// looked at gives a line that says so.
std::string whereIs(pid_t program);

// Everything a run printed, for a failure's message: its lines (but the per-frame
// updates), then its standard error.
std::string allLines(const Outcome& out);

// Another process holding the store's lock until told to let go: the write lock
// (others may still read), or with `exclusive` the lock that keeps readers out too,
// as a program does while it commits.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path, bool exclusive = false);
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    bool held() const { return held_; }
    // Lets go once it has held the lock for `atLeast`.
    void release(std::chrono::milliseconds atLeast = std::chrono::milliseconds(0));

  private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool held_ = false;
    std::chrono::steady_clock::time_point since_;
};

} // namespace durability
