// Runs the quadflip program as a player's machine would: in a window on an X server
// of the test's own (Xvfb, started once per test process), with a script, capturing
// what it prints.
#pragma once

#include <map>
#include <string>
#include <vector>

// The X display the window tests use: a private Xvfb when one is installed, else the
// session's own display. Empty, with `why` filled in, when there is neither.
std::string testDisplay(std::string& why);

struct GameRun {
    int exitCode = -1; // -1: did not end by itself
    std::string out, err;
    // The "= ..." answers in order, without the "= ".
    std::vector<std::string> answers() const;
    // The answer that starts with `prefix` (the first one), or "".
    std::string answer(const std::string& prefix) const;
};

struct GameOptions {
    std::vector<std::string> args; // after the program name
    // Added to the test's environment (which has GSETTINGS_BACKEND=memory: the desktop's
    // settings as they come).
    std::map<std::string, std::string> env;
    std::vector<std::string> unset; // then taken out of it
    bool headless = false;          // no display needed
    // A played game (no script) as the developer runs it, with --verbose (the engine's log
    // on stdout), unless this is a player's start.
    bool player = false;
};

// A scratch folder that is removed with the object.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Writes `script` to a file in `dir` and runs the program on it (no script: the game
// as a player starts it).
GameRun runGame(const ScratchDir& dir, const std::string& script, const GameOptions& options = {},
                int timeoutSeconds = 90);

// Starts the program and returns its process id; its output goes to files in `dir`.
int startGame(const ScratchDir& dir, const std::string& script, const GameOptions& options);
// Waits for it; reads what it printed. Sends SIGKILL after the timeout.
GameRun finishGame(const ScratchDir& dir, int pid, int timeoutSeconds);
