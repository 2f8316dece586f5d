// The scripted runner: plays a script of input and checks against a live engine, one
// command a line. The same runner drives the headless back end, the desktop window
// and the web page; each supplies a ScriptDriver. The format is in docs/scripts.md.
#pragma once

#include "Basic.h"
#include "Engine.h"
#include "KeyFocus.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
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
    std::unique_ptr<TextOut> owned_;
    TextOut* out_;
    std::vector<LogLine> lines_;
};

// Runs scripts. Every command, built in or added by the game or a back end, is one
// entry of one table: its name, its argument counts, a check of its words that runs
// before anything of the script runs, and its action. `print` has a table of the same
// kind for the things it prints.
class ScriptRunner {
  public:
    using Args = std::vector<std::string>;
    // A command returns an empty string on success, else what went wrong.
    using Command = std::function<std::string(const Args& args)>;
    // A print returns the text after "= " in `line`, or an error.
    using Print = std::function<std::string(const Args& args, std::string& line)>;
    // Checks the words after the name before the script runs: "" or what is wrong.
    using Check = std::function<std::string(const Args& args)>;

    ScriptRunner(ScriptDriver& driver, ScriptLog& log, TextOut& out, TextOut& err);
    ScriptRunner(ScriptDriver& driver, ScriptLog& log, std::ostream& out, std::ostream& err)
        : ownedOut_(std::make_unique<StreamOut>(out)), ownedErr_(std::make_unique<StreamOut>(err)),
          driver_(driver), log_(log), out_(*ownedOut_), err_(*ownedErr_) {
        addBuiltins();
    }

    // Commands and prints that the game or a back end adds (a name already there is
    // replaced). Argument counts, then `check`, are tried before anything runs.
    void addCommand(const std::string& name, int minArgs, int maxArgs, Command fn,
                    Check check = {});
    void addPrint(const std::string& what, int minArgs, int maxArgs, Print fn, Check check = {});

    // Runs the whole script. 0: done (or the game quit); 1: an expectation failed;
    // 2: a bad line or a command that could not be carried out.
    int run(const std::string& scriptText);

    // Output helpers for commands.
    void emit(const std::string& lineAfterEquals);
    float timeStep() const { return dt_; }
    // At most this many frames in one run, for runs of untrusted scripts (the fuzz
    // target); running past it is an error that stops the run. Negative: no limit.
    void setFrameLimit(long frames) { frameLimit_ = frames; }
    bool quit() const { return quit_; }
    // Runs frames as `frames N` does: empty, or why it stopped.
    std::string runFrames(int n);
    // A log line equal to `want` after the one last matched (by this or `expect log`);
    // the next search starts after it.
    bool takeLog(const std::string& want);

    // The longest line a script may have, in bytes (its newline not counted).
    static constexpr size_t kMaxLineBytes = 64 * 1024;

  private:
    struct Line {
        int number;
        std::string name; // the first word
        Args args;        // the words after it
        std::string rest; // text after the first word
    };
    // What an action is given: the words after the name, the text after the name as
    // written, and the run's exit code should it fail (2 unless the action says 1).
    struct Call {
        ScriptRunner& runner;
        const Args& args;
        const std::string& rest;
        int& exitCode;
    };
    using Action = std::function<std::string(const Call& call)>;
    using Test = std::function<std::string(const ScriptRunner& runner, const Args& args)>;
    using Printer =
        std::function<std::string(ScriptRunner& runner, const Args& args, std::string& line)>;
    struct Entry {
        int minArgs, maxArgs; // maxArgs < 0: no upper bound
        Test check;           // may be empty
        Action action;
        bool exactWording; // the built-ins say "1 argument" / "2 arguments"
    };
    struct PrintEntry {
        int minArgs, maxArgs;
        Test check;
        Printer fn;
        bool exactWording;
    };
    // The built-ins are plain functions, which keeps the page's code small.
    void addBuiltins();
    void builtin(const std::string& name, int minArgs, int maxArgs,
                 std::string (*test)(const ScriptRunner&, const Args&),
                 std::string (*action)(const Call&));
    void builtinPrint(const std::string& what, int minArgs, int maxArgs,
                      std::string (*fn)(ScriptRunner&, const Args&, std::string&));
    std::string check(const Line& line) const;
    std::string checkPrint(const Args& args) const;
    static std::string textAfter(const std::string& rest, const std::string& word);
    std::string objectOnScreen(const std::string& name, SceneObject*& out, bool mustBeOnScreen);
    void fail(int lineNumber, const std::string& problem);

    std::unique_ptr<TextOut> ownedOut_, ownedErr_;
    long saidShown_ = 0; // lines of the accessibility news already printed
    ScriptDriver& driver_;
    ScriptLog& log_;
    TextOut& out_;
    TextOut& err_;
    std::map<std::string, Entry> commands_;
    std::map<std::string, PrintEntry> prints_;
    std::vector<Touch> queued_;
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

std::string formatFloat(float v);
// Parses a whole decimal number / float; false when the text is not one.
bool parseInt(const std::string& s, long long& out);
bool parseFloat(const std::string& s, float& out);

} // namespace qf
