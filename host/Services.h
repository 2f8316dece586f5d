// The small interfaces through which the engine reaches its platform. Each back end
// (headless, desktop, web) supplies one implementation of each; the game never
// learns which one runs. Whoever builds the Engine owns these objects and keeps them
// alive for as long as the Engine lives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qf {

class Log {
  public:
    virtual ~Log() = default;
    virtual void info(std::string_view text) = 0;
    virtual void error(std::string_view text) = 0;
};

// Integers by string key. Every set is durable when it returns.
class PrefsStore {
  public:
    virtual ~PrefsStore() = default;
    virtual int getInt(const std::string& key, int defaultValue = 0) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
};

// Uniform 32-bit floats in the closed range [lo, hi], both ends included.
class Random {
  public:
    virtual ~Random() = default;
    virtual float range(float lo, float hi) = 0;
    virtual void seed(std::uint32_t value) = 0;
};

// Opens a web page in the system browser. Implementations accept only http and
// https URLs (see isWebUrl), and the program's own pages that ship with it (see
// isOwnPage), and report whether the page was handed on.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
};

// True for an absolute http:// or https:// URL with a host and no spaces or
// control characters.
bool isWebUrl(std::string_view url);

// True for a page that ships with the program, named by its bare file name: letters,
// digits, '-', '_' and '.', not starting with '.', ending in ".html" (no folder, no
// scheme). The page opens it beside itself; the desktop from the program's own files.
bool isOwnPage(std::string_view url);

struct AudioClip {
    std::string name; // the back end's sound bank knows what each name sounds like
};

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    virtual void play(const AudioClip& clip) = 0;
};

} // namespace qf
