// Plain implementations of the services that need no platform: used by tests, by the
// headless runner and wherever a back end has nothing better.
#pragma once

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
