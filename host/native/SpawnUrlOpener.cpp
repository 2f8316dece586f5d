/*
 * Starts an outside program for each page to show and follows it from a background thread. open()
 * settles the URL, spawns the program and adds the child to Children::running; the reaper thread,
 * started with the first child, polls that list with waitpid and takes out what has ended. The
 * list and the reaper's other changing state are guarded by Children::mutex, while trouble_ has no
 * lock and is changed only by failed(), called from open() directly or through the main thread's
 * queue. The destructor stops and joins the reaper before Children goes.
 */
#include "SpawnUrlOpener.h"

#include "InstallDirs.h"
#include "PlainFiles.h"

#include "host/Engine.h"

#include <algorithm>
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

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Whole seconds read as seconds, anything else as milliseconds: 30000 gives "30 s", 1500 gives
// "1500 ms".
std::string seconds(milliseconds d) {
    if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
    return std::to_string(d.count()) + " ms";
}

std::string ending(int status) {
    if (WIFEXITED(status)) return "ended with exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    return "ended with wait status " + std::to_string(status);
}

} // namespace

// The children still running, and the one thread that reaps them. Every child is
// waited for by its own id: other children of the program are none of its business.
struct SpawnUrlOpener::Children {
    struct Child {
        pid_t pid;
        std::string url;
        std::string asked; // as the game asked for it
        Clock::time_point started;
        bool late = false;
    };
    Log* log = nullptr;
    SpawnUrlOpener* opener = nullptr; // told of failure exits on the main thread
    std::string program;
    milliseconds hangAfter{};
    std::mutex mutex;
    std::condition_variable changed; // a child came, or the opener is going
    std::condition_variable ended;   // a child was reaped
    std::vector<Child> running;
    // Set by open() with each new child and cleared by reap(); it cuts the current pause short and
    // starts the polling again at 10 ms.
    bool fresh = false;
    bool stopping = false;
    int lastStatus = -1;
    MainThreadQueue* mainThread = nullptr;
    std::thread reaper;

    // Under `mutex`: the line reaches the log before the child leaves `running`. A
    // failure (`url` given) reaches the opener's trouble() on the main thread.
    void report(bool error, std::string text, const std::string& url = {},
                const std::string& why = {}) {
        // The closure owns copies of the texts, because the child's entry may be erased before it
        // runs. Without a queue only the log hears of a failure: calling failed() here would
        // change trouble_ from the reaper's thread.
        if (mainThread) {
            mainThread->post([l = log, o = opener, error, text = std::move(text), url, why] {
                if (l) error ? l->error(text) : l->info(text);
                if (!url.empty()) o->failed(url, why);
            });
        } else if (log) {
            error ? log->error(text) : log->info(text);
        }
    }

    void reap() {
        std::unique_lock<std::mutex> lock(mutex);
        // Children mostly end within moments; one that stays is looked at less often.
        milliseconds pause{10};
        while (!stopping) {
            if (running.empty()) {
                changed.wait(lock, [&] { return stopping || !running.empty(); });
                continue;
            }
            if (fresh) pause = milliseconds{10};
            fresh = false;
            const Clock::time_point now = Clock::now();
            bool gone = false;
            for (auto it = running.begin(); it != running.end();) {
                int status = 0;
                pid_t r = ::waitpid(it->pid, &status, WNOHANG);
                // ECHILD means there is no such child left to wait for, so its status is unknown:
                // the entry is dropped without a report and lastStatus stays as it was. A result
                // of 0 means the child still runs.
                if (r == it->pid || (r < 0 && errno == ECHILD)) {
                    if (r == it->pid) {
                        lastStatus = status;
                        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                            report(true,
                                   "could not open '" + it->url + "': " + program + " " +
                                       ending(status),
                                   it->asked, program + " " + ending(status));
                    }
                    it = running.erase(it);
                    gone = true;
                    continue;
                }
                if (!it->late && now - it->started >= hangAfter) {
                    it->late = true;
                    report(false, program + " for '" + it->url + "' is still running after " +
                                      seconds(hangAfter) +
                                      "; the game goes on without waiting for it");
                }
                ++it;
            }
            if (gone) ended.notify_all();
            // The wait gives up the mutex, so open() can add a child meanwhile. With no new child
            // the pauses go 10, 20, 40, 80, 160, 320 and then 500 ms, which is also about how late
            // an exit may be noticed.
            changed.wait_for(lock, pause, [&] { return stopping || fresh; });
            pause = std::min(pause * 2, milliseconds{500});
        }
    }
};

SpawnUrlOpener::SpawnUrlOpener(Log* log, std::string program, std::vector<std::string> pageFolders,
                               milliseconds hangAfter)
    : log_(log), program_(std::move(program)), pageFolders_(std::move(pageFolders)),
      children_(std::make_unique<Children>()) {
    children_->log = log_;
    children_->opener = this;
    children_->program = program_;
    children_->hangAfter = hangAfter;
}

std::vector<std::string> SpawnUrlOpener::programPageFolders(const std::string& dataFromProgram) {
    std::string program = programPath();
    if (program.empty()) return {};
    return {parentFolder(program), installedDir(program, dataFromProgram)};
}

std::string SpawnUrlOpener::ownPageUrl(const std::string& name,
                                       const std::vector<std::string>& folders) {
    if (!isOwnPage(name)) return "";
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        std::error_code ec;
        // canonical() fails on a missing file, which sends the search to the next folder. Its
        // result is absolute, so the URL gets its third slash from the path itself.
        std::filesystem::path page =
            std::filesystem::canonical(std::filesystem::path(folder) / name, ec);
        if (ec || !std::filesystem::is_regular_file(page, ec) || ec) continue;
        std::string url = "file://";
        // Bytes are taken as unsigned so that the shift below gives 0 to 15. A space (0x20)
        // becomes %20, and a UTF-8 letter is encoded byte by byte, as C3 A9 to %C3%A9.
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

SpawnUrlOpener::~SpawnUrlOpener() {
    {
        // Set under the mutex, so the reaper cannot miss it between testing its condition and
        // going to sleep. The join must come before the members go, since the thread works on
        // *children_.
        std::lock_guard<std::mutex> lock(children_->mutex);
        children_->stopping = true;
    }
    children_->changed.notify_all();
    if (children_->reaper.joinable()) children_->reaper.join();
}

void SpawnUrlOpener::reportOn(MainThreadQueue* mainThread) {
    // report() runs under the same mutex, so once reportOn(nullptr) returns, the reaper posts
    // nothing more to the old queue.
    std::lock_guard<std::mutex> lock(children_->mutex);
    children_->mainThread = mainThread;
}

bool SpawnUrlOpener::open(const std::string& asked) {
    std::string url = asked;
    if (isOwnPage(asked)) {
        url = ownPageUrl(asked, pageFolders_);
        if (url.empty()) {
            if (log_)
                log_->error("not opening '" + asked +
                            "': the game's own page is not beside the program nor installed");
            failed(asked, "the game's own copy of it is missing");
            return false;
        }
    } else if (!isWebUrl(url)) {
        if (log_) log_->error("not opening '" + url + "': only http and https pages are opened");
        failed(asked, "only web pages are opened");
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
    // The mask and the default set take effect only with these flags. Both matter because a
    // blocked or ignored signal stays so across exec.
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
        failed(asked, program_ + " could not be started (" + std::strerror(err) + ")");
        return false;
    }

    Children& c = *children_;
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.running.push_back({pid, url, asked, Clock::now()});
        c.fresh = true;
        // The new thread's first act is to take this mutex, so it finds the child already listed.
        // Later calls reuse the one thread.
        if (!c.reaper.joinable()) c.reaper = std::thread([&c] { c.reap(); });
    }
    c.changed.notify_all();
    return true;
}

// The count goes up even when the same page fails for the same reason again, so a reader can tell
// a repeat from old news.
void SpawnUrlOpener::failed(const std::string& url, std::string why) {
    trouble_.url = url;
    trouble_.why = std::move(why);
    ++trouble_.changes;
}

bool SpawnUrlOpener::waitForChildren(milliseconds timeout) {
    std::unique_lock<std::mutex> lock(children_->mutex);
    // The wait releases the mutex, which lets the reaper erase entries; with no child running it
    // returns true at once.
    return children_->ended.wait_for(lock, timeout, [&] { return children_->running.empty(); });
}

// The raw status needs the WIFEXITED family to be read: on Linux an exit with 1 shows here as 256.
int SpawnUrlOpener::lastExitStatus() const {
    std::lock_guard<std::mutex> lock(children_->mutex);
    return children_->lastStatus;
}

} // namespace qf
