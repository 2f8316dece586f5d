// The scripted runner: plays a script of input and checks against a live engine, one
// command a line. The same runner drives the headless back end, the desktop window
// and the web page; each supplies a ScriptDriver. The format is in docs/scripts.md.
#pragma once

#include "Basic.h"
#include "Callback.h"
#include "Engine.h"
#include "KeyFocus.h"
#include "NumberText.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf {

// The back end's side of a scripted run.
class ScriptDriver {
  public:
    virtual ~ScriptDriver() = default;
    virtual Engine& engine() = 0;
    // One frame with these touches (screen pixels, origin top-left, y down), as the
    // platform would deliver them: routed past any full-screen ad, stepped, drawn.
    virtual void runFrame(float dt, const std::vector<Touch>& topLeftTouches) = 0;
    // Saves what the screen shows. Returns an empty string or what went wrong.
    virtual std::string screenshot(const std::string& path) {
        return "no screen to capture: " + path;
    }
    // Screen pixels per script pixel: a script's touch and screenpoint positions are
    // in the page's CSS pixels where the screen has more device pixels than that.
    virtual float pixelRatio() const { return 1.0f; }
    // Real time in seconds from any fixed start, and a pause without a frame: for
    // `wait` (see addWaitCommand), on back ends that keep real time.
    virtual double realSeconds() { return 0; }
    virtual void pause(double) {}
    // A key going down or up, as the platform would deliver it. Escape is the back key.
    virtual void key(Key k, bool down) {
        if (k == Key::Escape) engine().setKeyHeld(KeyCode::Escape, down);
    }
    // The key goes up after the Shift or Ctrl it was pressed with was let go: its release
    // comes alone, as the platform then delivers it (Shift+U's as U's).
    virtual void keyUpAlone(Key k) { key(keyCap(k), false); }
    // The name of the object the keyboard focus is on, or empty.
    virtual std::string focused() { return ""; }
    // Where the game's screen begins in the window, in screen pixels (a window or a
    // page shows the game in a portrait frame); the runner's positions are the
    // window's. Headless: the game's screen is all there is.
    virtual void screenOrigin(float& x, float& y) const { x = y = 0; }
};

// Where the runner's text goes. The runner itself uses no streams, so that a build
// that never hands it one (the web page) links none of the stream library.
class TextOut {
  public:
    virtual ~TextOut() = default;
    virtual void write(std::string_view text) = 0;
    virtual void flush() {}
};

// Standard output, a file or a string stream as a TextOut.
class StreamOut : public TextOut {
  public:
    explicit StreamOut(std::ostream& stream) : stream_(&stream) {}
    void write(std::string_view text) override {
        stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    void flush() override { stream_->flush(); }

  private:
    std::ostream* stream_;
};

// Standard output or error through stdio, like the rest of the programs' few lines of
// text.
class StdioOut : public TextOut {
  public:
    explicit StdioOut(FILE* file) : file_(file) {}
    void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), file_); }
    void flush() override { std::fflush(file_); }

  private:
    FILE* file_;
};

// Collects everything written.
class StringOut : public TextOut {
  public:
    void write(std::string_view part) override { text.append(part); }
    std::string text;
};

// A log that prints "[info] TEXT" / "[error] TEXT" lines to the runner's output and
// remembers them for `expect log`.
class ScriptLog : public Log {
  public:
    explicit ScriptLog(TextOut& out) : out_(&out) {}
    explicit ScriptLog(std::ostream& out)
        : owned_(std::make_unique<StreamOut>(out)), out_(owned_.get()) {}
    void info(std::string_view text) override;
    void error(std::string_view text) override;
    const std::vector<LogLine>& lines() const { return lines_; }

  private:
    void write(bool error, std::string_view lead, std::string_view text);

    std::unique_ptr<TextOut> owned_;
    TextOut* out_;
    std::vector<LogLine> lines_;
};

// Runs scripts. Every command, built in or added by the game or a back end, is one
// entry of a table: its name, its argument counts, a check of its words that runs
// before anything of the script runs, and its action (a Callback: a plain function,
// or one bound to the object it acts on). `print` has a table of the same kind for the
// things it prints.
class ScriptRunner {
  public:
    // The words after a command's name (after `print WHAT` for a print), as views of
    // the script's text.
    using Args = std::span<const std::string_view>;
    // What an action is given: the runner, the words after the name, the text after
    // the name as written, and the run's exit code should it fail (2 unless the action
    // says 1).
    struct Call {
        ScriptRunner& runner;
        Args args;
        std::string_view rest;
        int& exitCode;
    };
    // A command returns an empty string on success, else what went wrong.
    using Command = Callback<std::string(const Call& call)>;
    // A print sets the text after "= " in `line`, or returns what went wrong.
    using Print = Callback<std::string(const Call& call, std::string& line)>;
    // Checks the words after the name before the script runs: "" or what is wrong.
    using Check = std::string (*)(const ScriptRunner& runner, Args args);

    ScriptRunner(ScriptDriver& driver, ScriptLog& log, TextOut& out, TextOut& err)
        : driver_(driver), log_(log), out_(out), err_(err) {}
    ScriptRunner(ScriptDriver& driver, ScriptLog& log, std::ostream& out, std::ostream& err)
        : ownedOut_(std::make_unique<StreamOut>(out)), ownedErr_(std::make_unique<StreamOut>(err)),
          driver_(driver), log_(log), out_(*ownedOut_), err_(*ownedErr_) {}

    // Commands and prints that the game or a back end adds (a name already there is
    // replaced). `name` outlives the runner (a literal), and so does what `fn` is bound
    // to. Argument counts, then `check`, are tried before anything runs. One more than
    // kMostAdded is an error at once, on the error stream, and the runner then runs no
    // script (exit 2): false.
    bool addCommand(std::string_view name, int minArgs, int maxArgs, Command fn,
                    Check check = nullptr);
    bool addPrint(std::string_view what, int minArgs, int maxArgs, Print fn, Check check = nullptr);

    // The program's name, put before a bad line's "script:LINE: ..." as before its other
    // messages ("" by default: nothing).
    void setProgramName(std::string_view name) { programName_ = name; }
    // A value that scripts may write as ${name} anywhere in a line (the game's counts,
    // say, so that a script need not copy them): replaced before the line is read.
    // An unknown ${name} is a bad line. A whole value may be written with a whole number
    // added or taken away: ${levels-1}.
    void define(std::string_view name, std::string value);

    // Runs the whole script (a leading UTF-8 byte-order mark is passed over). 0: done (or the game
    // quit); 1: an expectation failed; 2: a bad line or a command that could not be carried out.
    int run(std::string_view scriptText);

    // Output helpers for commands.
    void emit(std::string_view lineAfterEquals);
    float timeStep() const { return dt_; }
    // At most this many frames in one run, for runs of untrusted scripts (the fuzz
    // target); running past it is an error that stops the run. Negative: no limit.
    void setFrameLimit(long frames) { frameLimit_ = frames; }
    bool quit() const { return quit_; }
    // Runs frames as `frames N` does: empty, or why it stopped.
    std::string runFrames(int n);
    // Two frames as `tap NAME` does: a finger lands on the centre of the object on
    // screen of that name, then lifts. Empty, or why it could not.
    std::string tap(std::string_view name);
    // A log line equal to `want` after the one last matched (by this or `expect log`);
    // the next search starts after it.
    bool takeLog(std::string_view want);

    // The longest line a script may have, in bytes (its newline not counted).
    static constexpr size_t kMaxLineBytes = 64 * 1024;

    // What a built-in command's word must be (ScriptRunner.cpp).
    struct Want;
    // One command or print: the built-ins say "1 argument" / "2 arguments" where
    // what is added says "argument(s)".
    struct Entry {
        std::string_view name;
        int minArgs, maxArgs; // maxArgs < 0: no upper bound
        Check check;          // may be null
        Command command;      // a command's action
        Print print;          // a print's
        const Want* wants;    // a built-in's: what each of its words must be, or null
        bool exactWording;
    };
    // How many commands and prints the game and a back end may add to one runner.
    static constexpr size_t kMostAdded = 32;

  private:
    static const Entry kCommands[];
    static const Entry kPrints[];
    bool add(const Entry& entry);
    const Entry* find(std::string_view name, bool print) const;
    std::string check(const Entry& e, const char* lead, Args args) const;
    // `print screenpoint` and `print screenbox`.
    std::string screenPlace(const Call& call, std::string& line, bool box);
    std::string objectOnScreen(std::string_view name, SceneObject*& out, bool mustBeOnScreen);
    void fail(int lineNumber, std::string_view problem);
    // The value of ${name}: defined, or NAME+N / NAME-N of a whole one.
    bool valueOf(std::string_view name, std::string& out) const;

    std::unique_ptr<TextOut> ownedOut_, ownedErr_;
    long saidShown_ = 0; // lines of the accessibility news already printed
    ScriptDriver& driver_;
    ScriptLog& log_;
    TextOut& out_;
    TextOut& err_;
    Entry added_[kMostAdded];
    size_t addedCount_ = 0;
    std::string notAdded_; // the first command or print that did not fit, if any
    std::vector<Touch> queued_;
    std::string programName_;
    std::vector<std::pair<std::string, std::string>> values_; // define()d: name, value
    float dt_ = 1.0f / 60.0f;
    long framesRun_ = 0;
    long frameLimit_ = -1;
    bool quit_ = false;
    std::string lastPrinted_;
    size_t logCursor_ = 0;
};

// `wait SECONDS log TEXT`: frames at the current step, in real time, until the game
// logs TEXT; not within SECONDS stops the run. For the headless runner and the window.
void addWaitCommand(ScriptRunner& runner, ScriptDriver& driver);

// Script text as an error message shows it: control bytes escaped (\n, \t, \xNN),
// and cut after `limit` characters with "...".
std::string shown(std::string_view text, size_t limit = 80);
void appendShown(std::string& out, std::string_view text, size_t limit);

// The place of `word` among `words` (separated by single spaces) from 0, or -1.
int wordIndex(std::string_view word, const char* words);

} // namespace qf
