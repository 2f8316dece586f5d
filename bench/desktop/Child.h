// What the desktop benches share: a program started with its standard error on a pipe
// (QF_REPORT_FIRST_FRAME set, so that it says when its first frame is on the screen),
// stopped as the window's close button stops it; and the median of repetitions with
// its spread.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qf::bench {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int err = -1; // read end of its standard error
};

inline Child start(const std::vector<std::string>& command) {
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back("QF_REPORT_FIRST_FRAME=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    int rc = posix_spawnp(&c.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        c.pid = -1;
        return c;
    }
    c.err = fds[0];
    return c;
}

// Reads the child's standard error until it reports its first frame; false on a
// timeout or when it ends first. What else it says is passed on.
inline bool waitFirstFrame(const Child& c, double timeoutSec, std::string& seen) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSec);
    while (Clock::now() < deadline) {
        pollfd p{c.err, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        ssize_t n = read(c.err, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
        if (seen.find("first frame presented") != std::string::npos) return true;
    }
    std::fputs(seen.c_str(), stderr);
    return false;
}

inline void stop(Child& c) {
    if (c.pid > 0) {
        kill(c.pid, SIGTERM); // the window's close button, as SDL sees it
        for (int i = 0; i < 100; ++i) {
            if (waitpid(c.pid, nullptr, WNOHANG) == c.pid) {
                c.pid = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (c.pid > 0) {
            kill(c.pid, SIGKILL);
            waitpid(c.pid, nullptr, 0);
        }
    }
    if (c.err >= 0) close(c.err);
    c = {};
}

// Drains the child's standard error in the background so it never blocks on it.
inline void drain(int fd) {
    std::thread([fd] {
        char buf[512];
        while (read(fd, buf, sizeof buf) > 0) {
        }
    }).detach();
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Half the width of the median's 95 % interval: the sorted values from rank
// n/2 - 0.98 sqrt(n) to n/2 + 0.98 sqrt(n).
inline double spread(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    double n = static_cast<double>(v.size()), w = 0.98 * std::sqrt(n);
    size_t lo = static_cast<size_t>(std::max(0.0, std::floor(n / 2 - w)));
    size_t hi = std::min(v.size() - 1, static_cast<size_t>(std::ceil(n / 2 + w)));
    return (v[hi] - v[lo]) / 2;
}

} // namespace qf::bench
