// Opens web pages in the desktop's browser through xdg-open.
//
// Only http and https URLs are handed on (isWebUrl), and the program's own pages
// (isOwnPage): a bare page name is looked up in the folders of the program's own files
// and handed on as the file:// URL of the copy found there; no other file:// URL is
// ever opened. The program is started with
// posix_spawnp and an argument vector, so the URL reaches it as one argument and no
// shell ever reads it. The game does not wait for the browser: one reaper thread, for
// all the children, reaps each as it ends and logs an exit that is not a success, and
// a child still running after `hangAfter` (it is left to run: some openers stay until
// the browser they started is closed).
#pragma once

#include "host/Services.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace qf {

class MainThreadQueue;

class SpawnUrlOpener : public UrlOpener {
  public:
    // `program` is looked up on PATH. Refused URLs, failed starts and failure exits are
    // written to `log` as errors when one is given, a child still running after
    // `hangAfter` as information.
    explicit SpawnUrlOpener(Log* log = nullptr, std::string program = "xdg-open",
                            std::vector<std::string> pageFolders = {},
                            std::chrono::milliseconds hangAfter = std::chrono::seconds(30));
    ~SpawnUrlOpener() override; // stops the reaper; children still running are left to run
    SpawnUrlOpener(const SpawnUrlOpener&) = delete;
    SpawnUrlOpener& operator=(const SpawnUrlOpener&) = delete;

    // True when the program was started with the URL; false for a URL that is not an
    // http or https page nor one of our own pages found in `pageFolders`, or when the
    // program could not be started.
    bool open(const std::string& url) override;
    // The last page that could not be shown: refused, the program not started, or (once
    // reportOn is set, at the start of a frame) a failure exit.
    const OpenTrouble& trouble() const override { return trouble_; }

    // True when our own page `name` is in one of the page folders.
    bool hasOwnPage(const std::string& name) const {
        return !ownPageUrl(name, pageFolders_).empty();
    }

    // Where the running program's own pages are: beside it (a build), then in its
    // installed data folder, `dataFromProgram` taken from the program's folder.
    static std::vector<std::string> programPageFolders(const std::string& dataFromProgram);
    // The file:// URL of our own page `name` in the first of `folders` that holds it as
    // a regular file (the real path, percent-encoded); "" where none does.
    static std::string ownPageUrl(const std::string& name, const std::vector<std::string>& folders);

    // What the reaper finds is logged on the main thread, at the start of a frame, once
    // this is set; before, and after reportOn(nullptr), which the caller makes before
    // the queue goes, it is logged from the reaper's thread.
    void reportOn(MainThreadQueue* mainThread);

    // Waits until every child started so far has ended and been reaped; false if some
    // still run after `timeout`. What the reaper found is reported by then.
    bool waitForChildren(std::chrono::milliseconds timeout);
    // The wait status of the child reaped last (as waitpid gives it), -1 before any.
    int lastExitStatus() const;

  private:
    struct Children;
    void failed(const std::string& url, std::string why);
    OpenTrouble trouble_;
    Log* log_;
    std::string program_;
    std::vector<std::string> pageFolders_;
    std::unique_ptr<Children> children_;
};

} // namespace qf
