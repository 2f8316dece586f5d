// A private X server for tests that open real windows, gone with this object.
// -displayfd lets the server pick a free display itself, so parallel tests never race
// for one. `problem()` says why there is none.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Starts the server as a child process and blocks until it writes its display number down a pipe,
// so the display can be used once construction returns. The failures handled here do not throw:
// they leave display() empty and fill problem(). The destructor stops the child and reaps it.
extern char** environ;

namespace testsupport {

class Xvfb {
  public:
    explicit Xvfb(const std::string& screen = "1280x1024x24") {
        int fds[2];
        if (pipe(fds) != 0) {
            problem_ = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                              screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            problem_ = std::string(
                           "cannot start Xvfb (bash scripts/setup-deps.sh desktop installs it): ") +
                       std::strerror(rc);
            pid_ = -1;
            close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            problem_ = "Xvfb did not say which display it serves";
            return;
        }
        display_ = ":" + number;
    }
    ~Xvfb() { stop(); }
    // Ends the server now, as a display that goes away does (SIGKILL: no goodbye to
    // its clients).
    void stop(int signal = SIGTERM) {
        if (pid_ > 0) {
            kill(pid_, signal);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }
    const std::string& problem() const { return problem_; }

  private:
    pid_t pid_ = -1;
    std::string display_, problem_;
};

} // namespace testsupport
