// The regular and bold files of a font family. The places where systems usually keep
// them are looked at first (under each of $XDG_DATA_DIRS, by default /usr/local/share
// and /usr/share), so where the family is installed the usual way no process is
// started at all. A weight found in none of them is asked of fontconfig's fc-match, in
// a child process: fontconfig's configuration and caches never take up the game's
// memory, and started at once, the answer comes while the window opens. A child that
// has not answered within the time allowed is stopped, and the lookup says so.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qf::sdl {

struct FontFamily {
    std::string name; // as fontconfig knows it, e.g. "DejaVu Sans"
    // Paths below a data folder, e.g. "fonts/truetype/dejavu/DejaVuSans.ttf".
    std::vector<std::string> regular, bold;
};

// The game's text face, DejaVu Sans, where Debian, Fedora and Arch put it.
const FontFamily& gameFontFamily();

class FontLookup {
  public:
    explicit FontLookup(FontFamily family,
                        std::chrono::milliseconds timeout = std::chrono::seconds(2));
    ~FontLookup(); // stops a child still running
    FontLookup(const FontLookup&) = delete;
    FontLookup& operator=(const FontLookup&) = delete;

    // The file of each weight; "" for one not found. Waits for fc-match (at most until
    // the time allowed, counted from construction) when it was asked.
    std::string regular() { return answer(0); }
    std::string bold() { return answer(1); }
    const std::string& family() const { return family_.name; }
    // What went wrong with fc-match for the weights asked of it, "" when nothing did.
    // Complete once both weights have been answered.
    std::string problem() const;

  private:
    std::string answer(int which);
    void ask(int which);
    FontFamily family_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds timeout_;
    int pid_[2] = {-1, -1};
    int out_[2] = {-1, -1};
    bool done_[2] = {false, false};
    std::string file_[2];
    std::string problem_[2];
};

} // namespace qf::sdl
