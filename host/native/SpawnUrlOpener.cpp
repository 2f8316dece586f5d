#include "SpawnUrlOpener.h"

#include "InstallDirs.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace qf {

// Shared with the reaper threads, which may outlive the opener.
struct SpawnUrlOpener::Children {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    int lastStatus = -1;
};

SpawnUrlOpener::SpawnUrlOpener(Log* log, std::string program, std::vector<std::string> pageFolders)
    : log_(log), program_(std::move(program)), pageFolders_(std::move(pageFolders)),
      children_(std::make_shared<Children>()) {}

std::vector<std::string> SpawnUrlOpener::programPageFolders(const std::string& dataFromProgram) {
    std::string program = programPath();
    if (program.empty()) return {};
    return {std::filesystem::path(program).parent_path().string(),
            installedDir(program, dataFromProgram)};
}

std::string SpawnUrlOpener::ownPageUrl(const std::string& name,
                                       const std::vector<std::string>& folders) {
    if (!isOwnPage(name)) return "";
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::error_code ec;
        std::filesystem::path page =
            std::filesystem::canonical(std::filesystem::path(folder) / name, ec);
        if (ec || !std::filesystem::is_regular_file(page, ec) || ec) continue;
        std::string url = "file://";
        for (unsigned char c : page.string()) {
            bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' || c == '.' ||
                         c == '~';
            if (plain) {
                url += static_cast<char>(c);
            } else {
                const char* hex = "0123456789ABCDEF";
                url += '%';
                url += hex[c >> 4];
                url += hex[c & 15];
            }
        }
        return url;
    }
    return "";
}

// Reaper threads are detached and hold their own share of `children_`.
SpawnUrlOpener::~SpawnUrlOpener() = default;

bool SpawnUrlOpener::open(const std::string& asked) {
    std::string url = asked;
    if (isOwnPage(asked)) {
        url = ownPageUrl(asked, pageFolders_);
        if (url.empty()) {
            if (log_)
                log_->error("not opening '" + asked +
                            "': the game's own page is not beside the program nor installed");
            return false;
        }
    } else if (!isWebUrl(url)) {
        if (log_) log_->error("not opening '" + url + "': only http and https pages are opened");
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The browser gets no input from our terminal, and starts with ordinary signal
    // handling whatever the game blocked or ignored.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGUSR1, SIGUSR2})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string arg0 = program_, arg1 = url;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = -1;
    int err = posix_spawnp(&pid, program_.c_str(), &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        if (log_)
            log_->error("cannot open '" + url + "': " + program_ + " could not be started (" +
                        std::strerror(err) + ")");
        return false;
    }

    {
        std::lock_guard<std::mutex> lock(children_->mutex);
        ++children_->running;
    }
    std::thread([pid, children = children_] {
        int status = -1;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> lock(children->mutex);
        children->lastStatus = status;
        --children->running;
        children->ended.notify_all();
    }).detach();
    return true;
}

bool SpawnUrlOpener::waitForChildren(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(children_->mutex);
    return children_->ended.wait_for(lock, timeout, [&] { return children_->running == 0; });
}

int SpawnUrlOpener::lastExitStatus() const {
    std::lock_guard<std::mutex> lock(children_->mutex);
    return children_->lastStatus;
}

} // namespace qf
