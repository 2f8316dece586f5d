// The browser back end: a canvas drawn with the 2D context, the page's touch and
// mouse events, requestAnimationFrame frames, WebAudio, localStorage and new tabs.
// The JavaScript half lives in web_lib.js.
#pragma once

#include "host/Basic.h"
#include "host/FramePath.h"
#include "host/KeyFocus.h"
#include "host/Language.h"

#include <map>
#include <string>
#include <vector>

namespace qf::web {

// The game's log on the browser console. While a script runs, its lines also go to
// the script's own log.
class ConsoleLog : public Log {
  public:
    void info(std::string_view text) override;
    void error(std::string_view text) override;
    Log* also = nullptr;
    // On the console: the developer's page's log. The player's page shows none of it
    // (what concerns the player is told in the game; the store's troubles on the console
    // apart).
    bool shown = true;
};

// localStorage as the integer store, under the game's own keys. A value that is not
// a 32-bit whole number is reported on the console, moved to another key so that
// nothing is lost, and read as missing; a count below 0 reads as 0. A set that the
// browser refuses (its quota, say) is kept in memory, told through health() and
// written again at the next set or retry(). Counts (the levels unlocked) are only
// ever raised, and the fewest moves only lowered, so that a second tab never undoes
// another's progress.
class LocalStoragePrefs : public PrefsStore {
  public:
    explicit LocalStoragePrefs(std::vector<std::string> counts = {},
                               std::vector<std::string> fewest = {});
    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) override;
    const StoreHealth& health() const override { return health_; }
    void retry() override;

  private:
    bool read(const std::string& key, int& out);
    void flush();
    static bool has(const std::vector<std::string>& keys, const std::string& key);
    std::vector<std::string> counts_;
    std::vector<std::string> fewest_; // only ever lowered (the fewest moves)
    std::map<std::string, int> held_; // refused by the browser, not yet stored
    // The defaults handed out for keys whose stored value could not be read.
    std::map<std::string, int> defaults_;
    std::vector<std::string> chosen_; // set by the player while they could not be read
    bool unread_ = false;             // the last read was refused
    StoreHealth health_;
};

// The tap and win sounds, synthesised with WebAudio once the first touch has let
// the page make sound. What was played is remembered too, for `print sounds`.
class WebAudio : public RecordingAudio {
  public:
    void play(const AudioClip& clip) override;
};

// Opens http(s) pages in a new tab, with no way back to this page (noopener), and
// remembers them for `print opened`.
class NewTabUrls : public RecordingUrls {
  public:
    bool open(const std::string& url) override;
};

// The catalogue of the language the page chose (index.html: ?lang=, else the browser's
// languages), made at build time from the game's po/LL.po (scripts/web-languages.py) and
// fetched before the game starts, so that its first picture is in that language. The page
// holds its texts; their words are here, in one block, for as long as the page lives.
class PageCatalogue : public Catalogue {
  public:
    // Takes the page's catalogue: true when the game speaks its language (the page's lang
    // and dir follow), false for English (chosen, or no catalogue could be had).
    bool load();
    const char* text(const char* msgid) const override;
    const char* plural(const char* singular, const char* pluralForm,
                       unsigned long n) const override;
    std::string_view language() const override { return tag_; }
    bool rightToLeft() const override { return rightToLeft_; }

  private:
    char* words_ = nullptr; // the page's catalogue lives as long as the page
    char tag_[24] = "en";
    bool rightToLeft_ = false;
};

// Runs the engine in the page: one frame per animation frame, with the real time
// step, drawn only when the picture changed. Scripts run through the same frames.
// Over the canvas lies a mirror for screen readers: a button for each object that
// can be touched, the screen's texts, and a polite live region for what changed.
// The developer's page drives it from scripts through WebScriptDriver.
class WebHost {
  public:
    explicit WebHost(Engine& engine) : frame_(engine) {}
    Engine& engine() { return frame_.engine(); }
    // One frame, as the page runs it: touches in device pixels from the top-left.
    void runFrame(float dt, const std::vector<Touch>& topLeftTouches);
    // Device pixels per CSS pixel.
    float pixelRatio() const { return pixelRatio_; }
    // Where the game's frame begins on the canvas, in device pixels.
    void screenOrigin(float& x, float& y) const {
        x = static_cast<float>(frame_.viewport().x);
        y = static_cast<float>(frame_.viewport().y);
    }
    // A key: the page's focus follows the game's in the same call.
    void key(Key k, bool down);
    std::string focused() const { return frame_.focus().focused(); }
    // The page's control for the object of this id (SceneObject::uid; 0 a full-screen
    // ad's close button): activated (a screen reader's click) or, when `activate` is
    // false, focused.
    void mirrored(int id, bool activate);

    // Sizes the canvas, listens to the page and starts the frames.
    void start();
    TouchCoalescer& fingers() { return frame_.pointers(); }
    void fitCanvas();
    // One animation frame: -1 for another, else the milliseconds the page may run
    // none (the game at rest; infinity: until an event).
    double animationFrame(double nowMs);
    long redraws() const { return redraws_; }

  private:
    void afterFrame(const FrameResult& result);
    void draw();
    void mirror();
    // The id of the control that should have the page's focus, or -1.
    int focusedId();
    void syncFocus();
    FramePath frame_;
    long said_ = 0; // the live region's lines already said
    bool drawn_ = false;
    bool mirrorLater_ = false; // the picture is drawn, its mirror waits for the next frame
    bool ended_ = false;
    bool covered_ = false; // a full-screen ad covers the game, as the page was told
    static constexpr double kFrame = 1.0 / 60.0; // an ordinary frame's step
    double lastFrameMs_ = -1;
    bool resting_ = false; // the page runs no frames until an event or a deadline
    float pixelRatio_ = 1;
    long redraws_ = 0;
};

} // namespace qf::web
