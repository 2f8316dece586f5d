// Opens web pages in the desktop's browser through xdg-open.
//
// Only http and https URLs are handed on (isWebUrl); the program is started with
// posix_spawnp and an argument vector, so the URL reaches it as one argument and no
// shell ever reads it. The game does not wait for the browser: a small thread per
// page waits for the child and reaps it.
#pragma once

#include "host/Services.h"

#include <chrono>
#include <memory>
#include <string>

namespace qf {

class SpawnUrlOpener : public UrlOpener {
  public:
    // `program` is looked up on PATH. Refused URLs and failed starts are written to
    // `log` as errors when one is given.
    explicit SpawnUrlOpener(Log* log = nullptr, std::string program = "xdg-open");
    ~SpawnUrlOpener() override;
    SpawnUrlOpener(const SpawnUrlOpener&) = delete;
    SpawnUrlOpener& operator=(const SpawnUrlOpener&) = delete;

    // True when the program was started with the URL; false for a URL that is not an
    // http or https page, or when the program could not be started.
    bool open(const std::string& url) override;

    // Waits until every child started so far has ended and been reaped; false if some
    // still run after `timeout`.
    bool waitForChildren(std::chrono::milliseconds timeout);
    // The wait status of the child reaped last (as waitpid gives it), -1 before any.
    int lastExitStatus() const;

  private:
    struct Children;
    Log* log_;
    std::string program_;
    std::shared_ptr<Children> children_;
};

} // namespace qf
