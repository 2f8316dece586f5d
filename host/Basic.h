// Plain implementations of the services that need no platform: used by tests, by the
// headless runner and wherever a back end has nothing better.
#pragma once

#include "Callback.h"
#include "Services.h"

#include <map>
#include <random>
#include <string>
#include <vector>

namespace qf {

class MemoryPrefs : public PrefsStore {
  public:
    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) override;
    std::map<std::string, int> values;
};

// Mersenne Twister, mapped onto the closed range by our own code so that a seed
// replays the same draws on every platform.
class SeededRandom : public Random {
  public:
    explicit SeededRandom(std::uint32_t seed = 5489u) : gen_(seed) {}
    float range(float lo, float hi) override;
    void seed(std::uint32_t value) override { gen_.seed(value); }

  private:
    std::mt19937 gen_;
};

class RecordingAudio : public AudioSink {
  public:
    void play(const AudioClip& clip) override { played.push_back(clip.name); }
    std::vector<std::string> played;
};

// Remembers the pages it was asked to open instead of opening them.
class RecordingUrls : public UrlOpener {
  public:
    bool open(const std::string& url) override;
    // What `forward` could not show, when it is set (the pages refused here are a
    // setting's fault, in `refused`).
    const OpenTrouble& trouble() const override;
    std::vector<std::string> opened;
    std::vector<std::string> refused;
    UrlOpener* forward = nullptr; // when set, each page recorded is handed on to it too
};

// Opens the program's own pages in the player's language: while the current catalogue
// speaks a language other than English, an own page "NAME.html" is asked of `inner` as
// "NAME.TAG.html" ("privacy.de.html", "privacy.pt-BR.html") where `shipped` says that page
// is there (no `shipped`: every language's is); English, and a language for testing only
// ("en@pseudo"), get the page as asked. Web pages pass as they are. Its trouble names
// the page as the game asked for it.
class PagesInLanguage : public UrlOpener {
  public:
    using Shipped = Callback<bool(const std::string& page)>;
    explicit PagesInLanguage(UrlOpener& inner, Shipped shipped = {})
        : inner_(inner), shipped_(shipped) {}
    bool open(const std::string& url) override;
    const OpenTrouble& trouble() const override;
    // "NAME.TAG.html" for an own page in `language`; "" where English or a testing
    // language reads the page as it is, or `page` is not an own page.
    static std::string pageIn(std::string_view page, std::string_view language);

  private:
    UrlOpener& inner_;
    Shipped shipped_;
    std::string asked_, opened_; // the last own page asked for, and what was opened for it
    mutable OpenTrouble trouble_;
};

struct LogLine {
    bool error;
    std::string text;
};

class BufferLog : public Log {
  public:
    void info(std::string_view text) override { lines.push_back({false, std::string(text)}); }
    void error(std::string_view text) override { lines.push_back({true, std::string(text)}); }
    std::vector<LogLine> lines;
};

} // namespace qf
