/*
 * Starts the program as a child process, with its output sent to files in a scratch folder, and
 * turns those files and the exit status into a GameRun. startGame and finishGame share only the
 * folder and the process id, so the same ScratchDir has to live until finishGame has read the
 * files. runGame does both in one call, while a test that needs to act on the running game calls
 * the two halves itself.
 */
#include "GameProcess.h"

#include "../support/Xvfb.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string d;
    while (std::getline(dirs, d, ':'))
        if (!d.empty() && access((d + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

} // namespace

// An installed Xvfb takes precedence even if it reports a problem: DISPLAY is looked at only when
// Xvfb is not on PATH.
std::string testDisplay(std::string& why) {
    if (onPath("Xvfb")) {
        // One for the whole test process, gone when it ends.
        static testsupport::Xvfb server("2400x2400x24");
        why = server.problem();
        return server.display();
    }
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return d;
    why = "the window tests need Xvfb (bash scripts/setup-deps.sh desktop) or a display";
    return "";
}

std::vector<std::string> GameRun::answers() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("= ", 0) == 0) lines.push_back(line.substr(2));
    return lines;
}

// The prefix is compared after "= " has been cut off, so a printed "= prefs a none" is found with
// "prefs a".
std::string GameRun::answer(const std::string& prefix) const {
    for (const std::string& a : answers())
        if (a.rfind(prefix, 0) == 0) return a;
    return "";
}

ScratchDir::ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qf-sdl-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    // If it fails, path stays empty and the destructor removes nothing.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path = buf.data();
}

ScratchDir::~ScratchDir() {
    if (!path.empty() && !std::getenv("QF_KEEP_TEST_FILES")) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
}

int startGame(const ScratchDir& dir, const std::string& script, const GameOptions& options) {
    std::vector<std::string> args = {QF_PROGRAM};
    if (options.headless) args.push_back("--headless");
    if (!script.empty()) {
        std::string scriptPath = dir.file("play.qf");
        // The temporary stream closes at the end of this statement, so the script is on disk
        // before the child starts.
        std::ofstream(scriptPath) << script;
        args.push_back("--script");
        args.push_back(scriptPath);
    } else if (!options.player) {
        args.push_back("--verbose");
    }
    args.insert(args.end(), options.args.begin(), options.args.end());

    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        // Splitting at the first '=' keeps later ones in the value: A=b=c becomes A with "b=c".
        size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    if (!options.headless) {
        std::string why;
        env["DISPLAY"] = testDisplay(why);
        env.erase("WAYLAND_DISPLAY");
    }
    // The desktop's settings as they come (animations on), whatever the machine running
    // the tests has chosen; a test that wants others names them.
    env["GSETTINGS_BACKEND"] = "memory";
    // The order matters: a test's values override the defaults set above, and unset comes last, so
    // it removes even those.
    for (auto& [k, v] : options.env)
        env[k] = v;
    for (const std::string& k : options.unset)
        env.erase(k);

    std::vector<std::string> envStrings;
    for (auto& [k, v] : env)
        envStrings.push_back(k + "=" + v);
    // These arrays point into the strings of args and envStrings, so neither vector may change
    // from here until the spawn.
    std::vector<char*> argv, envp;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // finishGame opens these same two names. O_TRUNC means that a second run in the folder
    // replaces the first one's output.
    std::string outPath = dir.file("stdout"), errPath = dir.file("stderr");
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

GameRun finishGame(const ScratchDir& dir, int pid, int timeoutSeconds) {
    GameRun run;
    // Besides reporting a failed start, this keeps -1 away from kill and waitpid, where it would
    // mean many processes instead of one.
    if (pid <= 0) {
        run.err = "could not start " QF_PROGRAM;
        return run;
    }
    int status = 0;
    bool ended = false;
    // Twenty polls of 50 ms make a second, so a timeout of 90 gives up after 1800 polls.
    for (int waited = 0; waited < timeoutSeconds * 20; ++waited) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        usleep(50000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        // Collects the killed child, so no zombie is left and its output is complete before it is
        // read. exitCode stays -1.
        waitpid(pid, &status, 0);
    } else if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // As a shell reports it: death by signal 11 gives 139.
        run.exitCode = 128 + WTERMSIG(status);
    }
    run.out = slurp(dir.file("stdout"));
    run.err = slurp(dir.file("stderr"));
    return run;
}

GameRun runGame(const ScratchDir& dir, const std::string& script, const GameOptions& options,
                int timeoutSeconds) {
    return finishGame(dir, startGame(dir, script, options), timeoutSeconds);
}
