/*
 * Font files are first probed for at known paths under the data folders; what that leaves unfound
 * is asked of fontconfig on a detached thread. The FontLookup constructor does the probing and
 * starts the thread, answer() collects the result under a mutex, and problem() words what answer()
 * stored. The thread shares an Asked block with the lookup, held by both through shared_ptr. In
 * the arrays of two, index 0 is regular and 1 is bold. fontWithLetters stands apart: it queries
 * fontconfig on the caller's thread and returns when done.
 */
#include "FontLookup.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace qf::sdl {

namespace {

const char* weightName(int which) {
    return which ? "bold" : "regular";
}

// stat follows symbolic links, so a link to a regular file passes while a folder does not.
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
    // The `<=` lets the last entry through and still ends: "/a::/b" gives "/a" (next from 3), an
    // empty entry that is dropped (next from 4), then "/b", after which from is 7, past the size
    // of 6. Relative entries are dropped too.
    for (size_t from = 0; from <= list.size();) {
        size_t to = std::min(list.find(':', from), list.size());
        std::string dir = list.substr(from, to - from);
        if (!dir.empty() && dir[0] == '/') dirs.push_back(dir);
        from = to + 1;
    }
    return dirs;
}

// 2000 ms reads "2 s", 1500 ms reads "1500 ms".
std::string durationText(std::chrono::milliseconds d) {
    if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " s";
    return std::to_string(d.count()) + " ms";
}

} // namespace

// `wanted` is filled in before the thread starts and only read afterwards, so it needs no lock.
// The other fields are written and read under `mutex`.
struct FontLookup::Asked {
    std::mutex mutex;
    std::condition_variable done;
    bool wanted[2] = {false, false};
    bool answered = false;
    std::string file[2], problem[2];
};

namespace {

// fontconfig's best match for each weight wanted, in a configuration of its own that is
// gone again once answered: nothing of fontconfig stays in memory.
void askFontconfig(const std::string& family, FontLookup::Asked& asked) {
    // Gathered in locals so that the mutex is held just for the hand-over: a waiter whose deadline
    // passes must retake it, and would be stuck if it were held during the slow query.
    std::string file[2], problem[2];
    FcConfig* config = FcInitLoadConfigAndFonts();
    for (int which = 0; which < 2; ++which) {
        if (!asked.wanted[which]) continue;
        if (!config) {
            problem[which] = "fontconfig could not load its configuration";
            continue;
        }
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, which ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        // FcFontMatch expects both substitutions to have been made on the pattern. It then gives
        // the closest font, which may be of another family.
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config, pattern, &result);
        FcChar8* path = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
            // `path` points into `match`, so it is copied before the pattern is destroyed.
            file[which] = reinterpret_cast<const char*>(path);
            if (!readableFile(file[which])) {
                problem[which] = "fontconfig named " + file[which] + ", which cannot be read";
                file[which].clear();
            }
        } else {
            problem[which] = "fontconfig knows no font";
        }
        if (match) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    if (config) FcConfigDestroy(config);
    // What fontconfig took on this thread's heap goes back to the system with it.
    malloc_trim(0);
    std::lock_guard lock(asked.mutex);
    for (int which = 0; which < 2; ++which) {
        asked.file[which] = std::move(file[which]);
        asked.problem[which] = std::move(problem[which]);
    }
    // Set for failures as well, so a waiter gets the problem at once instead of running into its
    // deadline.
    asked.answered = true;
    asked.done.notify_all();
}

// Raised before a thread is started and lowered as its last step, so it covers lookups that have
// already been destroyed.
std::atomic<int> asking{0};

} // namespace

int FontLookup::stillAsking() {
    return asking.load();
}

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
    bool ask[2] = {false, false};
    for (int which = 0; which < 2; ++which) {
        // The folder order outranks the path order: any listed path in an earlier folder wins over
        // all those in a later one.
        for (const std::string& dir : dirs) {
            for (const std::string& rel : which ? family_.bold : family_.regular) {
                std::string path = dir + "/" + rel;
                if (readableFile(path)) {
                    file_[which] = path;
                    done_[which] = true;
                    break;
                }
            }
            if (done_[which]) break;
        }
        ask[which] = !done_[which];
    }
    // `asked_` stays null here, which is sound because both weights are done and answer() returns
    // before touching it.
    if (!ask[0] && !ask[1]) return;
    asked_ = std::make_shared<Asked>();
    asked_->wanted[0] = ask[0];
    asked_->wanted[1] = ask[1];
    // The thread holds the answer's share: one given up on may finish after the lookup.
    ++asking;
    // Captures copies and not `this`, since the lookup may be gone before the thread ends.
    std::thread([asked = asked_, name = family_.name]() mutable {
        askFontconfig(name, *asked);
        // The share is dropped before the count falls, so whoever sees 0 knows the thread no
        // longer holds the block.
        asked.reset();
        --asking;
    }).detach();
}

FontLookup::~FontLookup() = default;

FontFile fontWithLetters(const std::vector<std::uint32_t>& chars, const std::string& language,
                         bool bold, const std::string& prefer, const std::string& besides,
                         std::string* problem) {
    FontFile out, other;
    // Each failure returns through here while `out` is still empty.
    auto says = [&](std::string why) {
        if (problem) *problem = std::move(why);
        return out;
    };
    if (chars.empty()) return says("no letters were asked for");
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return says("fontconfig could not load its configuration");
    FcCharSet* wanted = FcCharSetCreate();
    for (std::uint32_t c : chars)
        FcCharSetAddChar(wanted, c);
    FcPattern* pattern = FcPatternCreate();
    if (!prefer.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(prefer.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    if (!language.empty()) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(language.c_str()));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the list untrimmed. Trimming drops fonts that add no characters to those
    // before them: if one font has the first letter and the next the second, a later font with
    // both would vanish, though it is the one wanted.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; sorted && i < sorted->nfont && out.path.empty(); ++i) {
        FcPattern* font = sorted->fonts[i];
        FcCharSet* has = nullptr;
        FcChar8* path = nullptr;
        FcBool scalable = FcFalse, color = FcFalse;
        int index = 0;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &has) != FcResultMatch ||
            !FcCharSetIsSubset(wanted, has) ||
            FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path)
            continue;
        // A font that doesn't state a property keeps the FcFalse set above: it is then refused as
        // not scalable, but accepted as not coloured.
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        FcPatternGetBool(font, FC_COLOR, 0, &color);
        if (!scalable || color) continue; // pictures, not letters to tint
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        const std::string file = reinterpret_cast<const char*>(path);
        if (!readableFile(file)) continue;
        FcChar8* family = nullptr;
        // A prefix test on the font's first family name: "DejaVu Sans" also matches "DejaVu Sans
        // Mono".
        if (!besides.empty() && FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch &&
            family && std::string(reinterpret_cast<const char*>(family)).rfind(besides, 0) == 0) {
            // The best-sorted font of the `besides` family is kept as a fallback, and the search
            // goes on for one of another family.
            if (other.path.empty()) other = {file, index};
            continue;
        }
        out = {file, index};
    }
    if (out.path.empty()) out = other;
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    FcConfigDestroy(config);
    malloc_trim(0);
    if (out.path.empty()) return says("fontconfig knows no font with all of them");
    return out;
}

std::string FontLookup::answer(int which) {
    if (done_[which]) return file_[which];
    // Marked before the wait, so giving up is final: a later call returns "" at once, even if the
    // thread has answered since.
    done_[which] = true;
    std::unique_lock lock(asked_->mutex);
    // The deadline is shared by both weights and runs from construction: with 2 s allowed, a call
    // 1.5 s in waits at most 0.5 s. The condition is tested even after the deadline, so an answer
    // already there is still taken.
    if (!asked_->done.wait_until(lock, deadline_, [&] { return asked_->answered; })) {
        problem_[which] =
            "fontconfig did not answer within " + durationText(timeout_) + " and was given up";
        return file_[which];
    }
    file_[which] = asked_->file[which];
    problem_[which] = asked_->problem[which];
    return file_[which];
}

// Reads just what answer() has stored, without waiting. Two failures are joined as "for the
// regular DejaVu Sans, ...; for the bold DejaVu Sans, ...".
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
