/*
 * Plays a text script against a game held by a ScriptDriver, to drive it with touches, keys and
 * frames and to compare what it prints and logs with what the script expects. run() puts in the
 * ${...} values, checks the whole text, then looks up and runs its commands one line at a time. A
 * command answers with an empty string, or with the problem that ends the run. The commands share
 * the runner's state: touches wait in queued_ until runFrames() delivers them, emit() leaves the
 * line that `expect` compares, and takeLog() moves a cursor through the log. Exit codes are 0 for
 * a finished script, 1 for a failed expectation and 2 for other problems.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qf {

// The position of `word` in a list parted by single spaces, or -1. Lengths are compared before
// bytes, so "up" does not match "up-alone". The position also serves as an index into a parallel
// array: "web" in "android desktop web" gives 2, the third entry of kPlatformOf.
int wordIndex(std::string_view word, const char* words) {
    int index = 0;
    for (const char* w = words; *w; ++index) {
        const char* end = w;
        while (*end && *end != ' ')
            ++end;
        const auto length = static_cast<size_t>(end - w);
        if (length == word.size() && std::memcmp(w, word.data(), length) == 0) return index;
        // Step over the space, but stay on the terminator after the last word, so that the loop's
        // test sees it and ends.
        w = *end ? end + 1 : end;
    }
    return -1;
}

namespace {

// "LEAD TEXT" and a newline.
void writeLine(TextOut& out, std::string_view lead, std::string_view text) {
    out.write(lead);
    out.write(text);
    out.write("\n");
}

} // namespace

// The line is kept without its lead, because takeLog() compares the bare text; "[info] " and
// "[error] " go to the output alone. Lines are added at the end, which keeps the runner's cursor
// into them valid.
void ScriptLog::write(bool error, std::string_view lead, std::string_view text) {
    lines_.push_back({error, std::string(text)});
    writeLine(*out_, lead, text);
}

void ScriptLog::info(std::string_view text) {
    write(false, "[info] ", text);
}

void ScriptLog::error(std::string_view text) {
    write(true, "[error] ", text);
}

// Makes text printable on one line and bounds it to `limit` characters. An escape such as \n
// counts as the one character it stands for, so the result can be longer than `limit`. The dots
// appear when text is left over: "abcd" with a limit of 3 gives "abc...", while "abc" stays whole.
void appendShown(std::string& out, std::string_view text, size_t limit) {
    static const char hex[] = "0123456789abcdef";
    size_t used = 0;
    for (const char *p = text.data(), *end = p + text.size(); p < end; ++p) {
        if (used >= limit) {
            out += "...";
            break;
        }
        // Unsigned, since where char is signed a byte of 0x80 or more would be negative: it would
        // pass for a control character below and index `hex` out of its range.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            // Byte 0x1b becomes \x1b: the high half picks '1', the low half 'b'. The array has no
            // terminator, hence the explicit length in the append.
            const char escaped[] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            out.append(escaped, sizeof escaped);
        } else {
            out.append(p, 1);
        }
        // A character is one byte here, but the bytes of one UTF-8 character count
        // once, and a cut never falls inside one.
        if ((c & 0xc0) != 0x80 && (p + 1 >= end || (p[1] & 0xc0) != 0x80)) ++used;
    }
}

std::string shown(std::string_view text, size_t limit) {
    std::string out;
    appendShown(out, text, limit);
    return out;
}

// What a built-in command's word must be; checked before the script runs.
struct ScriptRunner::Want {
    enum Kind : unsigned char { Whole, Number, OneOf, KeyName, Any } kind;
    double lo, hi;       // Whole, Number: the range
    const char* words;   // OneOf: the words it may be, separated by spaces
    const char* problem; // what is wrong, with %s where the word goes
};

namespace {

using Entry = ScriptRunner::Entry;
using Want = ScriptRunner::Want;
using Call = ScriptRunner::Call;
using Args = ScriptRunner::Args;

// `pattern` with `word`, quoted, where it says %s: "no object named 'X'".
std::string about(const char* pattern, std::string_view word) {
    // `pattern` must hold a %s, because nothing else stops this scan. The two characters are then
    // skipped by `at + 2`, and the word is cut at 80 characters.
    const char* at = pattern;
    while (*at != '%')
        ++at;
    std::string m(pattern, static_cast<size_t>(at - pattern));
    m += "'";
    appendShown(m, word, 80);
    m += "'";
    m += at + 2;
    return m;
}

// For words that wrongWord() has already passed, so the result of the parse is not looked at here;
// numberOf() relies on the same.
long long wholeOf(std::string_view s) {
    long long v = 0;
    parseInt(s, v);
    return v;
}

float numberOf(std::string_view s) {
    float v = 0;
    parseFloat(s, v);
    return v;
}

// "" when `word` is what `want` asks for, else what is wrong.
std::string wrongWord(const Want& want, std::string_view word) {
    bool ok = true;
    long long whole = 0;
    float number = 0;
    switch (want.kind) {
    case Want::Whole:
        // The range is tested only after a successful parse. Its bounds are doubles so that one
        // Want can serve whole numbers and fractions; the limits used below are small enough for a
        // double to hold them exactly.
        ok = parseInt(word, whole) && static_cast<double>(whole) >= want.lo &&
             static_cast<double>(whole) <= want.hi;
        break;
    case Want::Number:
        // A NaN compares false with both bounds, so it is refused even where the range is
        // unbounded.
        ok = parseFloat(word, number) && number >= want.lo && number <= want.hi;
        break;
    case Want::OneOf:
        ok = wordIndex(word, want.words) >= 0;
        break;
    case Want::KeyName:
        ok = keyNamed(word).has_value();
        break;
    case Want::Any:
        break;
    }
    return ok ? std::string() : about(want.problem, word);
}

constexpr Want wantWhole(double lo, double hi, const char* problem) {
    return {Want::Whole, lo, hi, "", problem};
}
constexpr Want wantNumber(double lo, double hi, const char* problem) {
    return {Want::Number, lo, hi, "", problem};
}
constexpr Want wantOneOf(const char* words, const char* problem) {
    return {Want::OneOf, 0, 0, words, problem};
}
constexpr Want kAnyWord = {Want::Any, 0, 0, "", ""};

constexpr double kUnbounded = std::numeric_limits<double>::infinity();
constexpr const char* kPlatforms = "android desktop web";
// In the order of the words in kPlatforms, since wordIndex() on those words picks the entry. A
// platform added to one must be added at the same place in the other.
constexpr RuntimePlatform kPlatformOf[] = {RuntimePlatform::Android, RuntimePlatform::Desktop,
                                           RuntimePlatform::Web};
constexpr const char* kPhases = "began moved stationary ended cancelled canceled";
// Parallel to kPhases. Both spellings, at positions 4 and 5, lead to the same phase, so the last
// value stands here twice.
constexpr TouchPhase kPhaseOf[] = {TouchPhase::Began, TouchPhase::Moved,    TouchPhase::Stationary,
                                   TouchPhase::Ended, TouchPhase::Canceled, TouchPhase::Canceled};

constexpr Want kScreenSize = wantWhole(1, 16384, "screen size must be 1 to 16384 pixels: %s");
constexpr Want kScreen[] = {kScreenSize, kScreenSize};
constexpr Want kPlatform[] = {
    wantOneOf(kPlatforms, "unknown platform %s (android, desktop or web)")};
constexpr Want kMotion[] = {wantOneOf("reduced full", "motion must be reduced or full: %s")};
constexpr Want kDt[] = {wantNumber(0, 10, "time step must be 0 to 10 seconds: %s")};
// The upper bound is the largest 32-bit unsigned value, so the cast in the `seed` command loses
// nothing.
constexpr Want kSeed[] = {wantWhole(0, 4294967295.0, "seed must be 0 to 4294967295: %s")};
constexpr Want kFrames[] = {wantWhole(0, 10000000, "frame count must be 0 to 10000000: %s")};
constexpr Want kPosition =
    wantNumber(-kUnbounded, kUnbounded, "touch position must be a number: %s");
// One Want per argument, in the order of the words. The table needs as many entries as the
// command's maxArgs, here four, because check() indexes it by argument; the finger id is simply
// not reached when it is left out.
constexpr Want kTouch[] = {
    wantOneOf(kPhases, "unknown touch phase %s (began, moved, stationary, ended, cancelled)"),
    kPosition, kPosition, wantWhole(0, 1000, "finger id must be 0 to 1000: %s")};
constexpr Want kKey[] = {
    {Want::KeyName, 0, 0, "",
     "unknown key %s (left, right, up, down, tab, shift+tab, enter, space, escape, u, shift+u, "
     "h, r, ctrl+z, ctrl+y)"},
    wantOneOf("down up up-alone", "key state must be down, up or up-alone: %s")};
// The range of a 32-bit int, which the `prefs` command casts to. The key goes unchecked, as any
// word may name a value.
constexpr Want kPrefs[] = {kAnyWord, wantWhole(-2147483648.0, 2147483647.0,
                                               "stored value must be a 32-bit whole number: %s")};

using CommandFn = std::string (*)(const ScriptRunner::Call& call);
using PrintFn = std::string (*)(const ScriptRunner::Call& call, std::string& line);

// A maxArgs of -1 sets no upper limit. The final `true` is exactWording, which makes check()
// choose between "argument" and "arguments"; addCommand() and addPrint() pass false.
constexpr Entry builtin(std::string_view name, int minArgs, int maxArgs, const Want* wants,
                        CommandFn fn, ScriptRunner::Check test = nullptr) {
    return {name, minArgs, maxArgs, test, fn, {}, wants, true};
}

// An entry with `print` set and no command. find() tells prints from commands by that field alone.
constexpr Entry print(std::string_view what, int args, PrintFn fn) {
    return {what, args, args, nullptr, {}, fn, nullptr, true};
}

// The text after `word` in `rest`, from its first character that is not a space.
std::string_view textAfter(std::string_view rest, std::string_view word) {
    // Searches for the first place where `word` stands and keeps the spacing of what follows: "log
    // level  won" after "log" gives "level  won", with its inner two spaces. The result is a view
    // into `rest`, and is empty when the word is not there.
    const char *p = rest.data(), *end = p + rest.size();
    while (p + word.size() <= end && std::memcmp(p, word.data(), word.size()) != 0)
        ++p;
    if (p + word.size() > end) return {};
    for (p += word.size(); p < end && *p == ' ';)
        ++p;
    return std::string_view(p, static_cast<size_t>(end - p));
}

// Whether the printed line `got` holds what `want` asks. The whole line, word for word;
// or, where `want` names fields (KEY=VALUE words), its other words word for word and
// those fields among the line's, the rest of its fields ignored ("object Level2
// collider=0"); a `...` word stands for any words, none too ("card level 16 ... new 0").
bool expectationHolds(std::string_view want, std::string_view got) {
    if (want == got) return true;
    // Runs of spaces yield no empty words. The last word ends at the end of the text, as min()
    // turns a failed find into that position.
    auto split = [](std::string_view text) {
        std::vector<std::string_view> words;
        for (size_t at = 0; at <= text.size();) {
            size_t end = std::min(text.find(' ', at), text.size());
            if (end > at) words.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return words;
    };
    const std::vector<std::string_view> w = split(want), g = split(got);
    auto isField = [](std::string_view word) {
        const size_t eq = word.find('=');
        // A word that begins with '=' has no key and counts as a plain word.
        return eq != std::string_view::npos && eq > 0;
    };
    // Once a `...` is present, fields get no special treatment: they must match in their place
    // like other words, or be covered by the `...`.
    if (std::find(w.begin(), w.end(), "...") != w.end()) {
        // Word by word, `...` taking as few words as it can and more when the rest fails.
        auto match = [&](auto& self, size_t i, size_t j) -> bool {
            if (i == w.size()) return j == g.size();
            if (w[i] == "...") {
                // Tries zero words first, then one more each time. For "card level 16 ... new 0"
                // against "card level 16 best 3 new 0", taking none or one fails at "new"; taking
                // "best 3" lets the rest match. `k` may reach g.size(), so a closing `...` can
                // cover all that is left.
                for (size_t k = j; k <= g.size(); ++k)
                    if (self(self, i + 1, k)) return true;
                return false;
            }
            return j < g.size() && w[i] == g[j] && self(self, i + 1, j + 1);
        };
        return match(match, 0, 0);
    }
    // Without fields or `...` only the whole line would do, and that comparison has failed
    // already. A difference in spacing alone therefore counts as a mismatch.
    if (std::none_of(w.begin(), w.end(), isField)) return false;
    // "object Level2 collider=0" against "object Level2 visible=1 collider=0" leaves "object
    // Level2" as plain words on both sides, and then collider=0 is found among the line's words.
    // Plain words must agree in order and number; fields may stand in any order.
    std::vector<std::string_view> wantPlain, gotPlain;
    for (std::string_view word : w)
        if (!isField(word)) wantPlain.push_back(word);
    for (std::string_view word : g)
        if (!isField(word)) gotPlain.push_back(word);
    if (wantPlain != gotPlain) return false;
    for (std::string_view field : w)
        if (isField(field) && std::find(g.begin(), g.end(), field) == g.end()) return false;
    return true;
}

// The line from `at` on, split into its words (none for a blank line or a comment)
// and the text after its first word; `at` moves past it. Returns its length in bytes.
size_t splitLine(std::string_view text, size_t& at, std::vector<std::string_view>& words,
                 std::string_view& rest) {
    // The words and `rest` are views into `text`, so the text must outlive them.
    const char* p = text.data() + at;
    const char* end = p;
    while (end < text.data() + text.size() && *end != '\n')
        ++end;
    const auto length = static_cast<size_t>(end - p);
    // One more for the newline. After a last line without one, `at` ends up one past the text's
    // size, which run()'s test `at < text.size()` accepts as the end. The length is taken before a
    // closing '\r' is dropped, so it counts that byte.
    at += length + 1;
    words.clear();
    rest = {};
    if (end > p && end[-1] == '\r') --end;
    // Words are split at any of " \t\n\v\f\r"; a line of nothing but these is blank.
    auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
    auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (p < end && space(*p))
        ++p;
    // A '#' starts a comment only as the first character that is not white space; further along a
    // line it is part of a word.
    if (p == end || *p == '#') return length;
    // The text after the name: from the first space or tab on, trimmed of both.
    const char *restAt = p, *restEnd = end;
    while (restAt < end && !blank(*restAt))
        ++restAt;
    while (restAt < end && blank(*restAt))
        ++restAt;
    while (restEnd > restAt && blank(restEnd[-1]))
        --restEnd;
    rest = std::string_view(restAt, static_cast<size_t>(restEnd - restAt));
    while (p < end) {
        const char* w = p;
        while (p < end && !space(*p))
            ++p;
        words.emplace_back(w, static_cast<size_t>(p - w));
        while (p < end && space(*p))
            ++p;
    }
    return length;
}

} // namespace

// Room is limited to kMostAdded entries. When it is full, the entry is refused with a message at
// once, and notAdded_ stays set so that run() later refuses any script. Replacing an entry by
// adding its name again also takes up a new place.
bool ScriptRunner::add(const Entry& entry) {
    if (addedCount_ < kMostAdded) {
        added_[addedCount_++] = entry;
        return true;
    }
    // Only the first refused name is kept for run() to report, with "print " before it when it was
    // a print.
    if (notAdded_.empty()) {
        notAdded_ = entry.print ? "print " : "";
        notAdded_ += entry.name;
    }
    std::string m = programName_;
    if (!m.empty()) m += ": ";
    m += "the script runner holds ";
    appendInt(m, static_cast<long long>(kMostAdded));
    m += " added commands and prints, and '";
    m += entry.print ? "print " : "";
    m += entry.name;
    m += "' is one more: it cannot run scripts\n";
    err_.write(m);
    return false;
}

bool ScriptRunner::addCommand(std::string_view name, int minArgs, int maxArgs, Command fn,
                              Check test) {
    return add({name, minArgs, maxArgs, test, fn, {}, nullptr, false});
}

bool ScriptRunner::addPrint(std::string_view what, int minArgs, int maxArgs, Print fn, Check test) {
    return add({what, minArgs, maxArgs, test, {}, fn, nullptr, false});
}

void ScriptRunner::emit(std::string_view line) {
    // Kept without the "= " that the output shows, so that `expect` is written with the bare line.
    lastPrinted_ = line;
    writeLine(out_, "= ", line);
}

// A command's words have passed check() before it is called, so the handlers use positions from
// wordIndex() and parsed numbers without testing them again. What depends on the state of the run,
// such as frames already run or a scene that does not exist, is found here, as the line runs.
const ScriptRunner::Entry ScriptRunner::kCommands[] = {
    builtin("screen", 2, 2, kScreen,
            [](const Call& c) -> std::string {
                ScriptRunner& r = c.runner;
                if (r.framesRun_ > 0) return "'screen' must come before the first frame";
                r.driver_.engine().setScreenSize(static_cast<int>(wholeOf(c.args[0])),
                                                 static_cast<int>(wholeOf(c.args[1])));
                return "";
            }),
    builtin("motion", 1, 1, kMotion,
            [](const Call& c) {
                c.runner.driver_.engine().setReducedMotion(c.args[0] == "reduced");
                return std::string();
            }),
    builtin("platform", 1, 1, kPlatform,
            [](const Call& c) {
                c.runner.driver_.engine().setPlatform(
                    kPlatformOf[wordIndex(c.args[0], kPlatforms)]);
                return std::string();
            }),
    builtin("dt", 1, 1, kDt,
            [](const Call& c) {
                c.runner.dt_ = numberOf(c.args[0]);
                return std::string();
            }),
    builtin("seed", 1, 1, kSeed,
            [](const Call& c) {
                c.runner.driver_.engine().random().seed(
                    static_cast<std::uint32_t>(wholeOf(c.args[0])));
                return std::string();
            }),
    builtin("frames", 1, 1, kFrames,
            [](const Call& c) { return c.runner.runFrames(static_cast<int>(wholeOf(c.args[0]))); }),
    builtin("touch", 3, 4, kTouch,
            [](const Call& c) {
                ScriptRunner& r = c.runner;
                Touch t;
                t.phase = kPhaseOf[wordIndex(c.args[0], kPhases)];
                // From the script's pixels to the driver's. screenPlace() divides by the same
                // ratio, so a point printed by `print screenpoint` can be given to `touch` as it
                // is: at a ratio of 2, 100 in the script is 200 here.
                t.x = numberOf(c.args[1]) * r.driver_.pixelRatio();
                t.y = numberOf(c.args[2]) * r.driver_.pixelRatio();
                if (c.args.size() == 4) t.fingerId = static_cast<int>(wholeOf(c.args[3]));
                // Queued, not delivered: touches from several lines reach the game together in the
                // next frame that runs.
                r.queued_.push_back(t);
                return std::string();
            }),
    builtin("tap", 1, 1, nullptr, [](const Call& c) { return c.runner.tap(c.args[0]); }),
    builtin("key", 2, 2, kKey,
            [](const Call& c) {
                // The KeyName check has already found this name, so the optional holds a value.
                const Key k = *keyNamed(c.args[0]);
                // The words and their order are those in kKey: 0 is down, 1 up, 2 up-alone. A key
                // goes to the driver at once, whereas a touch waits for the next frame.
                const int state = wordIndex(c.args[1], "down up up-alone");
                if (state == 2)
                    c.runner.driver_.keyUpAlone(k);
                else
                    c.runner.driver_.key(k, state == 0);
                return std::string();
            }),
    builtin("prefs", 2, 2, kPrefs,
            [](const Call& c) -> std::string {
                ScriptRunner& r = c.runner;
                if (r.framesRun_ > 0) return "'prefs' must come before the first frame";
                r.driver_.engine().prefs().setInt(std::string(c.args[0]),
                                                  static_cast<int>(wholeOf(c.args[1])));
                return "";
            }),
    builtin("load", 1, 1, nullptr,
            [](const Call& c) -> std::string {
                if (!c.runner.driver_.engine().loadScene(std::string(c.args[0])))
                    return about("no scene named %s", c.args[0]);
                return "";
            }),
    builtin(
        "expect", 0, -1, nullptr,
        [](const Call& c) -> std::string {
            ScriptRunner& r = c.runner;
            // Both sides whole where they are lines of the game's usual length.
            constexpr size_t kLongest = 240;
            std::string m;
            // Two forms: `expect log TEXT` searches the log from the cursor on, while plain
            // `expect TEXT` looks at the latest printed line. A printed line whose first word is
            // "log" thus cannot be expected in the plain form.
            if (wordIndex(c.args[0], "log") == 0) {
                const std::string_view want = textAfter(c.rest, "log");
                if (r.takeLog(want)) return "";
                m = "expected the log line '";
                appendShown(m, want, kLongest);
                m += "' after the last one matched, not found";
            } else {
                if (expectationHolds(c.rest, r.lastPrinted_)) return "";
                m = "expected '";
                appendShown(m, c.rest, kLongest);
                m += "', got '";
                appendShown(m, r.lastPrinted_, kLongest);
                m += "'";
            }
            // Sets the code that run() returns, so that a failed expectation (1) can be told from
            // a script that could not be carried out (2).
            c.exitCode = 1;
            return m;
        },
        [](const ScriptRunner&, Args a) -> std::string {
            if (a.empty()) return "'expect' needs the text to expect";
            if (a.size() == 1 && wordIndex(a[0], "log") == 0)
                return "'expect log' needs the log text to expect";
            return "";
        }),
    builtin(
        "print", 0, -1, nullptr,
        [](const Call& c) {
            ScriptRunner& r = c.runner;
            // Not null here: the entry's check below looked the name up in the checking pass.
            const Entry* p = r.find(c.args[0], true);
            std::string line;
            // The print gets the words after its own name, so its args[0] is the first word after
            // WHAT. `rest` is passed unchanged and still begins with that name.
            std::string e = p->print({r, c.args.subspan(1), c.rest, c.exitCode}, line);
            if (e.empty()) r.emit(line);
            return e;
        },
        [](const ScriptRunner& r, Args a) -> std::string {
            if (a.empty()) return "'print' needs what to print";
            const Entry* p = r.find(a[0], true);
            if (!p) return about("unknown thing to print %s", a[0]);
            // Runs the print's own checks within those of `print`, so a wrong argument to a print
            // also stops the script before its first command. The lead makes the message name
            // "print prefs" and not just "prefs".
            return r.check(*p, "print ", a.subspan(1));
        }),
};

const ScriptRunner::Entry ScriptRunner::kPrints[] = {
    print("said", 0,
          [](const Call& c, std::string& line) {
              // What a screen reader would have read out since the last `print said`.
              ScriptRunner& r = c.runner;
              const Accessibility& a = r.driver_.engine().accessibility();
              line = "said";
              // A length over 4 means that something follows "said", which decides the separator:
              // two texts give "said A | B", and none gives "said nothing".
              for (const std::string& l : a.saidSince(r.saidShown_)) {
                  line += line.size() > 4 ? " | " : " ";
                  line += l;
              }
              if (line.size() == 4) line += " nothing";
              // Moves the mark past all that was said so far, so the next `print said` starts
              // after it.
              r.saidShown_ = a.saidCount();
              return std::string();
          }),
    print("focus", 0,
          [](const Call& c, std::string& line) {
              const std::string name = c.runner.driver_.focused();
              line = "focus ";
              line += name.empty() ? std::string("none") : name;
              return std::string();
          }),
    print("frame", 0,
          [](const Call& c, std::string& line) {
              line = "frame ";
              appendInt(line, c.runner.framesRun_);
              return std::string();
          }),
    print("prefs", 1,
          [](const Call& c, std::string& line) {
              PrefsStore& prefs = c.runner.driver_.engine().prefs();
              const std::string key(c.args[0]);
              line = "prefs ";
              line += key;
              // Asks for the key first so that a stored 0 prints as "0" and a missing value as
              // "none".
              if (prefs.hasKey(key)) {
                  line += " ";
                  appendInt(line, prefs.getInt(key, 0));
              } else {
                  line += " none";
              }
              return std::string();
          }),
    print("object", 1,
          [](const Call& c, std::string& line) -> std::string {
              ScriptRunner& r = c.runner;
              auto all = r.driver_.engine().scene().findAll(c.args[0]);
              if (all.empty()) return about("no object named %s", c.args[0]);
              SceneObject* o = all[0];
              // Among objects that share the name, one on the screen is preferred. The answer is
              // ignored on purpose: objectOnScreen() leaves `o` alone when it fails, so the first
              // object stays chosen.
              if (all.size() > 1) r.objectOnScreen(c.args[0], o, false);
              const Rgba& k = o->renderer.material.color;
              line = "object ";
              line += o->name;
              line += " pos=";
              // From here on the line is made of KEY=VALUE words, with no spaces inside a value,
              // so that an `expect` can name just the fields it cares about.
              appendFloats(line, {o->position.x, o->position.y, o->position.z});
              line += " color=";
              appendFloats(line, {k.r, k.g, k.b, k.a});
              line += o->renderer.visible ? " visible=1" : " visible=0";
              line += o->active ? " active=1" : " active=0";
              line += !o->collider           ? " collider=none"
                      : o->collider->enabled ? " collider=1"
                                             : " collider=0";
              return "";
          }),
    // The object's point or drawn box on the screen, in the script's pixels.
    print("screenpoint", 1,
          [](const Call& c, std::string& line) { return c.runner.screenPlace(c, line, false); }),
    print("screenbox", 1,
          [](const Call& c, std::string& line) { return c.runner.screenPlace(c, line, true); }),
};

// Commands and prints are separate sets of names, told apart by `print`: "prefs" is one of each.
// Added entries are searched before the built-in ones, so an added name hides a built-in of the
// same kind. Null when there is none.
const ScriptRunner::Entry* ScriptRunner::find(std::string_view name, bool print) const {
    // The newest first: what is added again replaces what was there.
    for (size_t i = addedCount_; i-- > 0;)
        if (static_cast<bool>(added_[i].print) == print && added_[i].name == name)
            return &added_[i];
    for (const Entry& e :
         print ? std::span<const Entry>(kPrints) : std::span<const Entry>(kCommands))
        if (e.name == name) return &e;
    return nullptr;
}

std::string ScriptRunner::screenPlace(const Call& c, std::string& line, bool box) {
    Engine& eng = driver_.engine();
    SceneObject* o = nullptr;
    std::string e = objectOnScreen(c.args[0], o, false);
    if (!e.empty()) return e;
    Camera* cam = eng.mainCamera();
    assert(cam && "an object found on screen is seen through a camera");
    Vec3 p = cam->worldToScreenPoint(o->position);
    float ratio = driver_.pixelRatio(), upp = cam->unitsPerPixel(), ox = 0, oy = 0;
    driver_.screenOrigin(ox, oy);
    float bw = 0, bh = 0;
    // Without a positive scale the size stays 0, which avoids a division by zero.
    if (box && upp > 0) {
        bw = o->renderer.width / upp;
        bh = o->renderer.height / upp;
    }
    line = box ? "screenbox " : "screenpoint ";
    line += o->name;
    // worldToScreenPoint() counts y from the bottom, the script from the top, hence height minus
    // p.y. With origin 0, ratio 2, height 800, a point at (200, 600) and a box of 100 by 40,
    // `screenbox` gives (200-50)/2 = 75, (800-600-20)/2 = 90, 50 and 20. For `screenpoint` the
    // size is 0, so the same formula gives the centre, 100 and 100.
    const float values[] = {(ox + p.x - bw * 0.5f) / ratio,
                            (oy + static_cast<float>(eng.screenHeight()) - p.y - bh * 0.5f) / ratio,
                            bw / ratio, bh / ratio};
    for (int i = 0; i < (box ? 4 : 2); ++i) {
        line += " ";
        appendFloat(line, values[i]);
    }
    return "";
}

// Checks the words after a name (after `print WHAT`: `lead` is "print ") before
// anything runs: their count, then what each must be, then the entry's own check.
std::string ScriptRunner::check(const Entry& e, const char* lead, Args args) const {
    const auto n = static_cast<long long>(args.size());
    if (n >= e.minArgs && (e.maxArgs < 0 || n <= e.maxArgs)) {
        // `wants` is null for added entries and for built-ins with a check of their own or no
        // demands, and the loop then does not run. The entry's own check comes last and may count
        // on the words having passed.
        for (size_t i = 0; e.wants && i < args.size(); ++i)
            if (std::string bad = wrongWord(e.wants[i], args[i]); !bad.empty()) return bad;
        return e.check ? e.check(*this, args) : std::string();
    }
    // "'NAME' takes 1 argument, got 0"; what the game and the back ends add says
    // "argument(s)".
    std::string m = "'";
    m += lead;
    m.append(e.name.data(), e.name.size());
    m += "' takes ";
    if (e.exactWording && e.maxArgs == 0) {
        m += "no argument";
        return m;
    }
    // `touch` with two words gives "'touch' takes 3 to 4 arguments, got 2"; equal bounds give one
    // number, as in "'dt' takes 1 argument, got 0".
    appendInt(m, e.minArgs);
    if (e.minArgs != e.maxArgs) {
        m += " to ";
        appendInt(m, e.maxArgs);
    }
    m += !e.exactWording  ? " argument(s), got "
         : e.maxArgs == 1 ? " argument, got "
                          : " arguments, got ";
    appendInt(m, n);
    return m;
}

// Presses and lifts at the object's position, in two frames, so a tap adds two to the frame count.
// The point is computed once, before the press: the lift lands on the same spot even if the object
// moves in between. Touches queued earlier go out with the press.
std::string ScriptRunner::tap(std::string_view name) {
    Engine& eng = driver_.engine();
    SceneObject* o = nullptr;
    std::string e = objectOnScreen(name, o, true);
    if (!e.empty()) return e;
    assert(eng.mainCamera() && "an object on screen is seen through a camera");
    Vec3 p = eng.mainCamera()->worldToScreenPoint(o->position);
    float ox = 0, oy = 0;
    driver_.screenOrigin(ox, oy);
    // Already in the driver's pixels, origin included, so there is no multiplication by the ratio
    // as in `touch`.
    Touch t{0, ox + p.x, oy + static_cast<float>(eng.screenHeight()) - p.y, TouchPhase::Began};
    queued_.push_back(t);
    e = runFrames(1);
    if (!e.empty()) return e;
    t.phase = TouchPhase::Ended;
    queued_.push_back(t);
    return runFrames(1);
}

std::string ScriptRunner::runFrames(int n) {
    Engine& eng = driver_.engine();
    for (int i = 0; i < n && !quit_; ++i) {
        // A negative limit means none. The test comes before the frame, so a limit of 100 lets
        // exactly 100 frames run and reports at the attempt to run one more.
        if (frameLimit_ >= 0 && framesRun_ >= frameLimit_) {
            std::string m = "the run's limit of ";
            appendInt(m, frameLimit_);
            m += " frames is reached";
            return m;
        }
        // The touches queued since the last frame, for this frame only.
        driver_.runFrame(dt_, queued_);
        // Without this the same touches would be sent again: in `frames 10` they belong to the
        // first frame alone. `frames 0` runs nothing and leaves them queued.
        queued_.clear();
        ++framesRun_;
        if (eng.quitRequested()) {
            // Ends this loop and keeps later calls from running a frame, so "quit" is printed
            // once. It is no error: the result is still empty, and run() stops by looking at
            // quit_.
            quit_ = true;
            emit("quit");
        }
    }
    return "";
}

// Finds the next log line equal to `want` and puts the cursor behind it. Lines skipped on the way
// are passed for good: after A, B, C are logged, taking C makes a later search for A fail. A miss
// leaves the cursor where it was.
bool ScriptRunner::takeLog(std::string_view want) {
    const auto& lines = log_.lines();
    for (size_t i = logCursor_; i < lines.size(); ++i)
        if (lines[i].text == want) {
            logCursor_ = i + 1;
            return true;
        }
    return false;
}

namespace {

// `wait SECONDS log TEXT` on `d`.
std::string waitForLog(ScriptDriver& d, const ScriptRunner::Call& c) {
    // The values are judged when the line runs, as addWaitCommand() registers no check; only the
    // number of words is known to be right beforehand. Writing !(seconds > 0) refuses a NaN too.
    ScriptRunner& r = c.runner;
    Args a = c.args;
    float seconds = 0;
    if (!parseFloat(a[0], seconds) || !(seconds > 0) || seconds > 600)
        return "wait must be more than 0 and at most 600 seconds: '" + std::string(a[0]) + "'";
    if (a[1] != "log") return "'wait' takes SECONDS log TEXT";
    // The text is put together from words with single spaces, so spacing in the script does not
    // count here, unlike in `expect log`.
    std::string want(a[2]);
    for (size_t i = 3; i < a.size(); ++i) {
        want += " ";
        want += a[i];
    }
    // Frames at the current step, each taking at least its step of real time, so that
    // the game's own timers run as they would for a player.
    const double begin = d.realSeconds();
    double gameTime = 0;
    // Looks before the first frame, so a line already logged behind the cursor's last match ends
    // the wait without running any.
    while (!r.takeLog(want)) {
        if (d.realSeconds() - begin > static_cast<double>(seconds) || r.quit())
            return "no log line '" + want + "' within " + std::string(a[0]) + " s";
        std::string e = r.runFrames(1);
        if (!e.empty()) return e;
        gameTime += static_cast<double>(r.timeStep());
        // Measured over the whole wait, not per frame, so slow frames are made up for by shorter
        // pauses later. With a step of 0.1 s and a first frame that took 0.02 s, the pause is 0.08
        // s.
        const double ahead = gameTime - (d.realSeconds() - begin);
        if (ahead > 0) d.pause(ahead);
    }
    return "";
}

} // namespace

void addWaitCommand(ScriptRunner& runner, ScriptDriver& driver) {
    // At least three words: the seconds, "log" and one word of text, which is why waitForLog() can
    // read a[0] to a[2] directly.
    runner.addCommand("wait", 3, 1000, ScriptRunner::Command::bind<waitForLog>(driver));
}

std::string ScriptRunner::objectOnScreen(std::string_view name, SceneObject*& out,
                                         bool mustBeOnScreen) {
    Engine& eng = driver_.engine();
    auto all = eng.scene().findAll(name);
    if (all.empty()) return about("no object named %s", name);
    Camera* cam = eng.mainCamera();
    if (!cam) return about("no camera to see %s through", name);
    float w = static_cast<float>(eng.screenWidth()), h = static_cast<float>(eng.screenHeight());
    // The first active object whose centre lies on the screen, edges included, wins. Its size and
    // renderer.visible play no part. `out` is written on success only, which callers rely on.
    for (SceneObject* o : all) {
        Vec3 p = cam->worldToScreenPoint(o->position);
        if (o->active && p.x >= 0 && p.x <= w && p.y >= 0 && p.y <= h) {
            out = o;
            return "";
        }
    }
    // Looking may name an object anywhere; a tap only one that can be touched.
    if (all.size() == 1 && !mustBeOnScreen) {
        // A single object is unambiguous, so it is accepted though off the screen or inactive.
        // Several with none on the screen are refused below.
        out = all[0];
        return "";
    }
    return about("no object named %s on screen", name);
}

void ScriptRunner::fail(int lineNumber, std::string_view problem) {
    // Sends out what was printed before the failure first, so that it comes ahead of the message
    // where both streams share a terminal.
    out_.flush();
    // What the game and the back ends say is bounded and escaped here too.
    std::string m = programName_;
    if (!m.empty()) m += ": ";
    m += "script:";
    appendInt(m, lineNumber);
    m += ": ";
    appendShown(m, problem, 600);
    m += "\n";
    err_.write(m);
}

// Replaces the value of a known name or adds a new one, so a name occurs once in values_ and the
// first match in valueOf() is the only one.
void ScriptRunner::define(std::string_view name, std::string value) {
    for (auto& [n, v] : values_)
        if (n == name) {
            v = std::move(value);
            return;
        }
    values_.emplace_back(std::string(name), std::move(value));
}

bool ScriptRunner::valueOf(std::string_view name, std::string& out) const {
    // Exact names come first, so a defined name that itself contains '+' or '-' is not taken for a
    // sum.
    for (const auto& [n, v] : values_)
        if (n == name) {
            out = v;
            return true;
        }
    // NAME+N or NAME-N: a whole value and a whole number, added ("${levels-1}").
    const size_t sign = name.find_last_of("+-");
    if (sign == std::string_view::npos || sign == 0) return false;
    long long base = 0, by = 0;
    const std::string_view digits = name.substr(sign + 1);
    // At most nine digits, and no second sign, so the number added stays below a thousand million.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos || !parseInt(digits, by))
        return false;
    std::string baseText;
    if (!valueOf(name.substr(0, sign), baseText) || !parseInt(baseText, base)) return false;
    out.clear();
    appendInt(out, name[sign] == '+' ? base + by : base - by);
    return true;
}

int ScriptRunner::run(std::string_view script) {
    if (!notAdded_.empty()) {
        // Said when it was added; a script that might lean on it does not run.
        std::string m = programName_;
        if (!m.empty()) m += ": ";
        err_.write(m + "no script runs: '" + notAdded_ + "' could not be added\n");
        return 2;
    }
    // A byte-order mark that an editor put before the first line is no part of it.
    if (script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);
    // ${name} becomes its value before any line is read; the lines stay where they were.
    std::string expanded;
    std::string_view text = script;
    if (script.find("${") != std::string_view::npos) {
        int number = 1;
        size_t at = 0;
        while (at < script.size()) {
            // A placeholder must open and close on one line. Comment lines are expanded as well,
            // so an unknown name fails there too.
            const size_t lineEnd = std::min(script.find('\n', at), script.size());
            const size_t open = script.find("${", at);
            if (open >= lineEnd) { // the rest of the line, with its newline
                const size_t next = lineEnd < script.size() ? lineEnd + 1 : lineEnd;
                expanded.append(script.substr(at, next - at));
                at = next;
                // Counted only when a line is finished, so several placeholders on one line report
                // the same number.
                ++number;
                continue;
            }
            expanded.append(script.substr(at, open - at));
            const size_t close = script.find('}', open);
            const std::string_view name = close < lineEnd
                                              ? script.substr(open + 2, close - open - 2)
                                              : script.substr(open + 2, lineEnd - open - 2);
            std::string value;
            const bool known = close < lineEnd && valueOf(name, value);
            if (!known) {
                fail(number, "unknown value '${" + std::string(name) +
                                 (close < lineEnd ? "}'" : "' (no closing })"));
                return 2;
            }
            expanded += value;
            // Goes on behind the '}' in the script, not in the expanded text: a value that
            // contains "${" itself is put in as it stands and not expanded again.
            at = close + 1;
        }
        text = expanded;
    }
    std::vector<std::string_view> words; // the line's, its name first
    std::string_view rest;
    // Twice through the text: every line is checked before any runs.
    for (bool checking : {true, false}) {
        int number = 0;
        for (size_t at = 0; at < text.size();) {
            ++number;
            // Applies to the line after its values are put in, as `text` is the expanded script by
            // now.
            if (splitLine(text, at, words, rest) > kMaxLineBytes) {
                std::string m = "the line is longer than ";
                appendInt(m, kMaxLineBytes);
                fail(number, m + " bytes");
                return 2;
            }
            if (words.empty()) continue;
            // Null is possible in the checking pass alone, where it is reported as an unknown
            // command; the second pass uses the entry without a test.
            const Entry* e = find(words[0], false);
            const Args args = Args(words).subspan(1);
            if (checking) {
                std::string bad = e ? check(*e, "", args) : about("unknown command %s", words[0]);
                if (!bad.empty()) {
                    fail(number, bad);
                    return 2;
                }
                continue;
            }
            // The code for a failure unless the command sets another through the call, as `expect`
            // does.
            int code = 2;
            std::string problem = e->command({*this, args, rest, code});
            if (!problem.empty()) {
                fail(number, problem);
                return code;
            }
            // Once the game has quit, the remaining lines are not run, expectations among them,
            // and the result is still 0.
            if (quit_) break;
        }
    }
    out_.flush();
    return 0;
}

} // namespace qf
