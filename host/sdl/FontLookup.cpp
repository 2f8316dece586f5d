/*
 * Finds the regular and bold files of one font family. The constructor tries the usual paths in
 * each data folder and, through ask, starts an fc-match child for a weight that none of them
 * holds. Two children can run side by side, as their pipes are read only later, in answer, which
 * waits, reaps the child and keeps the result for later calls. The arrays are indexed by weight, 0
 * for regular and 1 for bold, and one deadline covers both.
 */
#include "FontLookup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qf::sdl {

namespace {

constexpr size_t kMaxAnswer = 4096; // a file name, not a stream

const char* weightName(int which) {
    return which ? "bold" : "regular";
}

bool readableFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

// The data folders of the XDG base directory rules, in their order.
std::vector<std::string> dataDirs() {
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    std::vector<std::string> dirs;
    // The bound is <= so that the last piece is taken too; with no colon left, `to` is the end and
    // `from` then passes it. Empty and relative pieces are dropped: "/a::b:/c" gives /a and /c.
    for (size_t from = 0; from <= list.size();) {
        size_t to = std::min(list.find(':', from), list.size());
        std::string dir = list.substr(from, to - from);
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
        from = to + 1;
    }
    return dirs;
}

std::string statusText(int status) {
    if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

std::string durationText(std::chrono::milliseconds d) {
    if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
    return std::to_string(d.count()) + " ms";
}

} // namespace

const FontFamily& gameFontFamily() {
    static const FontFamily family{
        "DejaVu Sans",
        {"fonts/truetype/dejavu/DejaVuSans.ttf", "fonts/dejavu-sans-fonts/DejaVuSans.ttf",
         "fonts/TTF/DejaVuSans.ttf", "fonts/dejavu/DejaVuSans.ttf"},
        {"fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "fonts/dejavu-sans-fonts/DejaVuSans-Bold.ttf",
         "fonts/TTF/DejaVuSans-Bold.ttf", "fonts/dejavu/DejaVuSans-Bold.ttf"}};
    return family;
}

FontLookup::FontLookup(FontFamily family, std::chrono::milliseconds timeout)
    : family_(std::move(family)), deadline_(std::chrono::steady_clock::now() + timeout),
      timeout_(timeout) {
    const std::vector<std::string> dirs = dataDirs();
    for (int which = 0; which < 2; ++which) {
        for (const std::string& dir : dirs) {
            for (const std::string& rel : which ? family_.bold : family_.regular) {
                std::string path = dir + "/" + rel;
                if (readableFile(path)) {
                    file_[which] = path;
                    done_[which] = true;
                    break;
                }
            }
            // The break above leaves only the list of paths; this one leaves the folders, so the
            // first folder with a readable file decides.
            if (done_[which]) break;
        }
        if (!done_[which]) ask(which);
    }
}

// On failure pid_ stays -1, so answer returns "" without waiting and the reason stays in problem_.
void FontLookup::ask(int which) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        problem_[which] = std::string("cannot ask fc-match: ") + std::strerror(errno);
        return;
    }
    std::string pattern = family_.name + ":weight=" + weightName(which);
    const char* argv[] = {"fc-match", "-f", "%{file}", pattern.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own: stopping it stops whatever it started too.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    // posix_spawnp returns the error number, so rc and not errno goes to strerror.
    int rc = posix_spawnp(&pid, "fc-match", &actions, &attr, const_cast<char**>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // While this copy of the write end is open, read would never report the end of the child's
    // output.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        problem_[which] = std::string("fc-match could not be started (") + std::strerror(rc) + ")";
        return;
    }
    pid_[which] = pid;
    out_[which] = fds[0];
}

FontLookup::~FontLookup() {
    for (int which = 0; which < 2; ++which)
        answer(which);
}

std::string FontLookup::answer(int which) {
    if (done_[which]) return file_[which];
    done_[which] = true;
    if (pid_[which] <= 0) return file_[which];
    bool late = false;
    char buf[512];
    while (true) {
        // Worked out anew each round, so neither signals nor output in small pieces extend the
        // deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            late = true;
            break;
        }
        pollfd p{out_[which], POLLIN, 0};
        // The cast above cuts off part of a millisecond: with 1.7 ms left, 1 + 1 = 2 ms are
        // waited, so a poll that times out has passed the deadline.
        int ready = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            late = ready == 0;
            break;
        }
        ssize_t n = ::read(out_[which], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the limit the pipe is still drained, so the child does not block on a full one. The
        // check comes before the append, so up to 4095 + 512 = 4607 bytes can be kept.
        if (file_[which].size() < kMaxAnswer) file_[which].append(buf, static_cast<size_t>(n));
    }
    close(out_[which]);
    // The minus sign addresses the child's whole group. The kill must come before waitpid, which
    // would otherwise wait for as long as the child runs.
    if (late) ::kill(-pid_[which], SIGKILL);
    int status = 0;
    while (::waitpid(pid_[which], &status, 0) < 0 && errno == EINTR) {
    }
    pid_[which] = -1;
    // Tested before the status, or a child stopped here would be reported as ended by a signal.
    if (late) {
        file_[which].clear();
        problem_[which] =
            "fc-match did not answer within " + durationText(timeout_) + " and was stopped";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        file_[which].clear();
        problem_[which] = "fc-match " + statusText(status);
    } else if (!readableFile(file_[which])) {
        problem_[which] = file_[which].empty()
                              ? "fc-match named no file"
                              : "fc-match named " + file_[which] + ", which cannot be read";
        file_[which].clear();
    }
    return file_[which];
}

std::string FontLookup::problem() const {
    std::string out;
    for (int which = 0; which < 2; ++which) {
        if (problem_[which].empty()) continue;
        if (!out.empty()) out += "; ";
        out += std::string("for the ") + weightName(which) + " " + family_.name + ", " +
               problem_[which];
    }
    return out;
}

} // namespace qf::sdl
