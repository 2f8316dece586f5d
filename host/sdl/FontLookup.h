// The regular and bold files of a font family. The places where systems usually keep
// them are looked at first (under each of $XDG_DATA_DIRS, by default /usr/local/share
// and /usr/share), so where the family is installed the usual way fontconfig is never
// loaded. A weight found in none of them is asked of fontconfig, in this process but on a
// thread of its own started at once, so that the answer comes while the window opens. An
// answer that has not come within the time allowed is given up, and the lookup says so.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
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

struct FontFile {
    std::string path; // "" for none
    int index = 0;    // the face within a collection (.ttc)
};

// A font with outlines for every one of `chars` (code points), for text in `language`
// (a fontconfig language such as "ar" or "ja"; "" for none), in the bold weight or the
// regular one: the first of those fontconfig sorts for them (the family `prefer` first,
// where it is installed, then the system's sans-serif fonts) that has them all, and not of
// a family whose name begins with `besides` where another has them (a script's own font
// before the game's face and its siblings, which have a few letters of many scripts). Asked of a
// configuration loaded for the question and gone with its answer, so that fontconfig takes no
// memory between questions. When none has them all, `problem` says so.
FontFile fontWithLetters(const std::vector<std::uint32_t>& chars, const std::string& language,
                         bool bold, const std::string& prefer = "", const std::string& besides = "",
                         std::string* problem = nullptr);

class FontLookup {
  public:
    explicit FontLookup(FontFamily family,
                        std::chrono::milliseconds timeout = std::chrono::seconds(2));
    ~FontLookup();
    FontLookup(const FontLookup&) = delete;
    FontLookup& operator=(const FontLookup&) = delete;

    // The file of each weight; "" for one not found. Waits for fontconfig (at most until
    // the time allowed, counted from construction) when it was asked.
    std::string regular() { return answer(0); }
    std::string bold() { return answer(1); }
    const std::string& family() const { return family_.name; }
    // What went wrong with fontconfig for the weights asked of it, "" when nothing did.
    // Complete once both weights have been answered.
    std::string problem() const;

    // How many lookups are still at work on their threads, given up on or not: a program
    // or a test that wants none running as it ends waits for 0.
    static int stillAsking();

    struct Asked; // what the lookup thread shares with the lookup

  private:
    std::string answer(int which);
    FontFamily family_;
    std::chrono::steady_clock::time_point deadline_;
    std::chrono::milliseconds timeout_;
    std::shared_ptr<Asked> asked_; // null: nothing asked of fontconfig
    bool done_[2] = {false, false};
    std::string file_[2];
    std::string problem_[2];
};

} // namespace qf::sdl
