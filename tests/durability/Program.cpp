/*
 * Runs the program under test as a child process, feeds it a script and gathers what it prints,
 * and gives tests the means to inspect, change or lock the store file it works on. The callers
 * build a RunOptions, by headless or desktop, and runProgram carries it out in one loop that reads
 * output, hands lines to the callbacks, kills when asked or when time is up, and reaps the child.
 * The store helpers open the file with SQLite directly, so their answers do not rest on the
 * program's own store code. LockHolder keeps a lock from a process of its own, steered over two
 * pipes.
 */
#include "Program.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace durability {

namespace {

// Reads errno, so it has to be called straight after the system call that failed, before anything
// else can overwrite it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

RunOptions headless(const std::string& prefsPath, const std::string& script) {
    RunOptions o;
    o.args = {"--headless", "--script", "-", "--prefs", prefsPath};
    o.input = script;
    return o;
}

RunOptions desktop(const std::string& prefsPath, const std::string& script,
                   const std::string& display) {
    RunOptions o;
    o.args = {"--script", "-", "--prefs", prefsPath};
    o.input = script;
    // These replace entries of the same name that we inherited; runProgram does the merging.
    o.env = {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
    return o;
}

// Everything that allocates is prepared before the fork; afterwards the parent writes the whole
// script, then alternates between reading output and asking whether the child has ended. It
// returns only once the child is reaped, and throws only when the setup itself fails: a program
// that could not be started comes back as execFailed.
Outcome runProgram(const RunOptions& options) {
    // `master` is our end of the program's standard output, `slave` its end.
    int master = -1, slave = -1;
    if (options.outputToPipe) {
        int p[2];
        if (pipe2(p, O_CLOEXEC) != 0) fail("pipe");
        master = p[0];
        slave = p[1];
    } else {
        // A terminal for standard output: the program's log then arrives line by line.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // grantpt and unlockpt have to succeed before the other end can be opened. The first
        // failure stops the chain, so errno still belongs to it.
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) fail("posix_openpt");
        const char* slaveName = ptsname(master);
        if (!slaveName) fail("ptsname");
        // Held open here too, so that reading never sees a hang-up before the child has
        // opened its end.
        slave = open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) fail("open pty");
        termios raw{};
        // Raw mode turns off the terminal's output processing, which would otherwise make "\r\n"
        // of each "\n", and its echo.
        if (tcgetattr(slave, &raw) == 0) {
            cfmakeraw(&raw);
            tcsetattr(slave, TCSANOW, &raw);
        }
        // The terminal belongs to whoever opened it, so a program running as another user could
        // not open it again by name. A group of -1 leaves the group as it is.
        if (options.asUser && fchown(slave, *options.asUser, static_cast<gid_t>(-1)) != 0)
            fail("fchown pty");
    }
    // Every descriptor of ours is closed on exec: runs started at once from other
    // threads fork meanwhile, and a program that inherited another's standard input
    // would keep it open, so that the other program, which reads its whole script
    // before it runs, never saw its end (two such programs waited on each other for
    // ever). dup2 gives the program its own three without the flag.
    int in[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) fail("pipe");

    // With runner {"strace", "-f"} and args {"--headless"} the command becomes strace -f
    // QF_PROGRAM --headless; without a runner the program comes first. cargv holds pointers into
    // these strings, so argv must not change once cargv is filled.
    std::vector<std::string> argv = options.runner;
    argv.push_back(QF_PROGRAM);
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    // The environment is made before the fork: between fork and exec a child of a
    // process with threads may only make calls that take no lock.
    std::vector<std::string> env;
    // An inherited entry gives way to one of the same name: DISPLAY=:0 is dropped when the options
    // bring DISPLAY=:7, so the program never sees two.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& mine : options.env)
            replaced = replaced || mine.substr(0, mine.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    // An option without '=' is not added, yet the loop above has already dropped the inherited
    // variable of that name: "TMPDIR" alone unsets it.
    for (const std::string& e : options.env)
        if (e.find('=') != std::string::npos) env.push_back(e);
    std::vector<char*> cenv;
    for (auto& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(slave, 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], err[0], err[1], slave, master})
            close(fd);
        if (options.asUser) {
            // Groups go first and the user last: after setuid the process no longer has the right
            // to change its groups. Without asGroup the user's number serves as the group's.
            gid_t g = options.asGroup.value_or(*options.asUser);
            if (setgroups(0, nullptr) != 0 || setgid(g) != 0 || setuid(*options.asUser) != 0)
                _exit(126);
        }
        if (options.fileSizeLimit) {
            // As a shell leaves it: a signal that ends the program unless it says otherwise.
            signal(SIGXFSZ, SIG_DFL);
            // Only the soft limit is lowered.
            rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit), RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        // The program is started by its path as given, while a runner may be a bare word such as
        // strace, which execvpe looks up in PATH.
        if (options.runner.empty())
            execve(cargv[0], cargv.data(), cenv.data());
        else
            execvpe(cargv[0], cargv.data(), cenv.data());
        // Reached only when exec failed. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which would otherwise run or be flushed twice.
        _exit(127);
    }
    close(in[0]);
    close(err[1]);
    // The runner reads the whole script before it runs anything.
    size_t done = 0;
    // A pipe may take only part of a long script, so the rest is offered again from `done`. Output
    // is not read during this loop, which therefore relies on the program reading all its input
    // before it prints much.
    while (done < options.input.size()) {
        ssize_t n = write(in[1], options.input.data() + done, options.input.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The end of input: the program waits for it before it runs the script.
    close(in[1]);
    // Without this, drain would block in read as soon as the pipe is empty, and neither the time
    // limit nor the exit would be noticed.
    fcntl(err[0], F_SETFL, O_NONBLOCK);

    Outcome out;
    std::string pending;
    const auto start = std::chrono::steady_clock::now();
    // Microseconds to wait before the kill; negative as long as no line has asked for one.
    long killIn = -1;
    int status = 0;
    bool exited = false;
    // Takes whatever is there now and stops at the first read that gives nothing, be it an empty
    // pipe, its end or an error.
    auto drain = [&](int fd, std::string& into) {
        char buf[4096];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0)
                into.append(buf, static_cast<size_t>(n));
            else
                return;
        }
    };
    fcntl(master, F_SETFL, O_NONBLOCK);
    while (!exited) {
        pollfd fds[2] = {{master, POLLIN, 0}, {err[0], POLLIN, 0}};
        // Waits at most 5 ms, so that a silent program is still checked for its exit and its time
        // limit.
        poll(fds, 2, 5);
        drain(master, pending);
        drain(err[0], out.errors);
        size_t nl;
        // Only whole lines are handed on: from "ab\ncd" the line "ab" goes out and "cd" waits for
        // the rest. Once a line has asked for the kill, later ones stay in `pending` and reach
        // out.lines after the loop, without callbacks. For the line that asks, react is still
        // called, before the kill.
        while (killIn < 0 && (nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.lines.push_back(line);
            if (options.onLine) killIn = options.onLine(line);
            if (options.react) options.react(line, pid);
        }
        if (killIn >= 0 && !out.killed) {
            std::this_thread::sleep_for(std::chrono::microseconds(killIn));
            kill(pid, options.killSignal);
            out.killed = true;
        }
        if (!out.killed && std::chrono::steady_clock::now() - start >
                               std::chrono::duration<double>(options.timeLimitSeconds)) {
            // whereIs needs the process alive, so it comes before the SIGKILL.
            out.hang = "pid " + std::to_string(pid) + ", still running after " +
                       std::to_string(options.timeLimitSeconds) + " s:\n" + whereIs(pid);
            kill(pid, SIGKILL);
            out.killed = out.timedOut = true;
        }
        rusage usage{};
        // Returns 0 while the child runs. wait4 rather than waitpid, because it also reports the
        // resource use of this one child, whatever other runs go on in the same process.
        pid_t r = wait4(pid, &status, WNOHANG, &usage);
        if (r == pid) {
            exited = true;
            out.maxResidentKb = usage.ru_maxrss;
        }
    }
    // What was written between the last read and the exit is still waiting in the descriptors.
    drain(master, pending);
    drain(err[0], out.errors);
    // Lines written before the end but not handed on yet: the program wrote them, so
    // they count. A last line without its newline counts only when nobody killed it.
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.lines.push_back(line);
    }
    if (!out.killed && !pending.empty()) out.lines.push_back(pending);
    close(master);
    close(slave);
    close(err[0]);
    // A program ended by a signal keeps exitCode -1. 126 is the child's own failure to set itself
    // up, 127 a failed exec.
    if (WIFEXITED(status)) {
        out.exitCode = WEXITSTATUS(status);
        out.execFailed = out.exitCode == 127 || out.exitCode == 126;
    }
    return out;
}

// mkdtemp writes the unique name over the X's in place, hence the writable string. An empty TMPDIR
// counts as unset.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/qf-durability-XXXXXX";
    if (!mkdtemp(tmpl.data())) fail("mkdtemp");
    path_ = tmpl;
}

// The error_code forms keep a failed clean-up from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    // A read-only test may have left the folder without write permission.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

// Creates the file when it is missing, so a test can also build a store from nothing with it.
std::string execSql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        std::string e = db ? sqlite3_errmsg(db) : "out of memory";
        // A handle must be closed even when opening failed; its message is copied out first.
        sqlite3_close(db);
        return "cannot open " + path + ": " + e;
    }
    char* err = nullptr;
    int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &err);
    std::string e = rc == SQLITE_OK ? "" : err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    sqlite3_close(db);
    return e;
}

// A file that cannot be opened reads as "", just like an empty one.
std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A folder that cannot be opened gives an empty list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file(ec)) names.push_back(e.path().filename().string());
    return names;
}

std::string checkStore(const std::string& path, std::optional<long long>& save) {
    save.reset();
    // A copy, journal included: opening it plays back a journal left by a kill, as the
    // next start of the program would, while the program still finds the file as the
    // kill left it.
    namespace fs = std::filesystem;
    TempDir scratch;
    const std::string copy = scratch.file("store");
    std::error_code ec;
    if (!fs::copy_file(path, copy, ec)) return "cannot copy the store: " + ec.message();
    // SQLite finds a journal by the database's name plus the suffix, so the copies must keep the
    // suffix.
    for (const char* suffix : {"-journal", "-wal"})
        if (fs::exists(path + suffix, ec)) fs::copy_file(path + suffix, copy + suffix, ec);
    sqlite3* db = nullptr;
    // Playing back a journal writes to the database, hence READWRITE; without the CREATE flag a
    // missing copy is an error instead of a new empty store.
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string e = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return "cannot open: " + e;
    }
    std::string verdict;
    sqlite3_stmt* st = nullptr;
    // The check gives one row "ok", or a row for each problem, of which only the first is
    // returned.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        verdict = t ? reinterpret_cast<const char*>(t) : "";
    } else {
        verdict = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    // The value is read only from a store that passed. If there is no prefs table, the prepare
    // fails, `save` stays empty and the verdict is still "ok".
    if (verdict == "ok" && sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Save'", -1,
                                              &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) save = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return verdict;
}

// "[info] 12" gives 12; "[info] level 3" and "[info] -1" are passed over, since only digits may
// follow the prefix.
std::vector<int> loggedNumbers(const std::vector<std::string>& lines) {
    std::vector<int> out;
    for (const std::string& l : lines) {
        if (l.rfind("[info] ", 0) != 0) continue;
        std::string v = l.substr(7);
        if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos) continue;
        out.push_back(std::atoi(v.c_str()));
    }
    return out;
}

// Reads the file itself, not a copy as checkStore does, and opens it read-only, so a missing file
// is not created.
std::optional<long long> stored(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<long long> v;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
}

std::string whereIs(pid_t program) {
    const std::string pid = std::to_string(program);
    std::string text;
    auto run = [&](const std::string& command) {
        std::string got;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                got.append(buf, n);
            pclose(p);
        }
        return got;
    };
    // gdb's own errors are thrown away and only thread and frame lines pass the grep, so an empty
    // result means no stacks and eu-stack gets its turn. Each tool has 30 s, so both together may
    // take about a minute.
    std::string stacks = run("timeout 30 gdb -nx -batch -p " + pid +
                             " -ex 'set pagination off' -ex 'thread apply all bt' 2>/dev/null"
                             " | grep -E '^(Thread|#)'");
    if (stacks.empty()) stacks = run("timeout 30 eu-stack -p " + pid + " 2>&1");
    text += stacks.empty() ? "(no stacks: neither gdb nor eu-stack could attach)\n" : stacks;
    text += "open files:\n";
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/" + pid + "/fd", ec)) {
        // An error of its own for each link: a file closed in the meantime shows an empty target
        // and the listing goes on.
        std::error_code lec;
        text += "  " + e.path().filename().string() + " -> " +
                fs::read_symlink(e.path(), lec).string() + "\n";
    }
    return text;
}

std::string allLines(const Outcome& out) {
    std::string s;
    for (const auto& l : out.lines)
        if (l.find("update o") == std::string::npos) s += l + "\n";
    s += "stderr:\n" + out.errors;
    if (!out.hang.empty()) s += "\nhung: " + out.hang;
    return s;
}

// The database is opened in the child, after the fork, because an SQLite connection must not be
// carried across one. The constructor returns only when the child has answered, so held() is
// settled by then.
LockHolder::LockHolder(const std::string& path, bool exclusive) {
    int ready[2], go[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(go, O_CLOEXEC) != 0) fail("pipe");
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        close(go[1]);
        sqlite3* db = nullptr;
        char ok = 'n';
        if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE", nullptr, nullptr,
                         nullptr) == SQLITE_OK)
            ok = 'y';
        (void)!write(ready[1], &ok, 1);
        // Waits for release's byte. The read also ends if the parent dies, because the child
        // closed its own copy of the writing end, so the lock does not outlive the test.
        char c;
        (void)!read(go[0], &c, 1);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(0);
    }
    close(ready[1]);
    close(go[0]);
    go_ = go[1];
    char ok = 'n';
    // A child that died before answering gives end of file, which counts as not held.
    held_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
    since_ = std::chrono::steady_clock::now();
}

// The time counts from when the constructor learned the answer: release(300 ms) called 100 ms
// later sleeps another 200. Waiting for the child to exit means the lock is gone on return.
// Clearing pid_ makes a second call, such as the destructor's, do nothing.
void LockHolder::release(std::chrono::milliseconds atLeast) {
    if (pid_ <= 0) return;
    std::this_thread::sleep_until(since_ + atLeast);
    (void)!write(go_, "x", 1);
    close(go_);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace durability
