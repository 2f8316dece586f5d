// The small interfaces through which the engine reaches its platform. Each back end
// (headless, desktop, web) supplies one implementation of each; the game never
// learns which one runs. Whoever builds the Engine owns these objects and keeps them
// alive for as long as the Engine lives.
#pragma once

#include "Language.h"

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

// How the store's writes fare, for telling the player. A store that cannot fail
// keeps the default: nothing waits, nothing is wrong.
struct StoreHealth {
    enum class Trouble {
        None,     // everything set so far is stored
        Full,     // no room left (a full disk, a file size limit)
        NoAccess, // the file or its folder may not be written
        Busy,     // another program holds the store
        Other,    // anything else; `cause` says what
    };
    Trouble trouble = Trouble::None;
    bool retrying = false; // values wait in memory and are written again as soon as they can be
    std::string where;     // the file (or storage) as the player knows it
    std::string cause;     // the system's own words for what went wrong
    // The stored values have not been read yet (the file could not be read at start):
    // the game runs on defaults, and only the player's own changes are kept to be
    // written. Once false, the game applies what the store holds.
    bool unread = false;
    // Where a damaged store (or stored value) was kept when a fresh one took its place
    // ("" when none was): the game starts afresh, and tells the player where the old
    // one is.
    std::string keptAside;
    // After finish(): changes made in this run are not in the store (lost with the run).
    bool lost = false;
    // Counts every change of the above, so that a watcher can compare one number a frame.
    unsigned long changes = 0;
};

// The values a key can sensibly hold, both ends included: a store reads a count beyond
// them as the nearer end, and a fewest-kept value below `least` as damaged (ignored).
struct StoreRange {
    int least = 0;
    int most = 2147483647;
};

// Integers by string key. Every set is durable when it returns, unless health()
// says otherwise: then the value is kept in memory (getInt sees it) and written at
// the next set or retry() that can reach the store.
class PrefsStore {
  public:
    virtual ~PrefsStore() = default;
    virtual int getInt(const std::string& key, int defaultValue = 0) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual bool hasKey(const std::string& key) = 0;
    virtual const StoreHealth& health() const;
    // Writes again what waits in memory (and opens the store again if it could not be
    // opened for writing). Waits for another program's lock for a moment at most.
    virtual void retry() {}
    // The end of a run: what waits in memory is written one last time, waiting for
    // another program's lock as long as a closing game may (a few seconds). Nothing is
    // written after it, so health() then says what became of every change.
    virtual void finish() { retry(); }
    // One frame's writes as one: between holdWrites() and commitWrites() a set (and a
    // retry) waits in memory (getInt sees it), and commitWrites() writes all of it in
    // one transaction, so that nothing can end the run between two of them (a win's
    // unlock and its best). The engine holds every frame's writes. A store whose writes
    // cannot be split keeps these as they are.
    virtual void holdWrites() {}
    virtual void commitWrites() {}
};

// For the end of a run: finishes the store, then says what its last write did, in one
// sentence naming the store: what the player loses and why when it failed, that all is
// saved when it got through after trouble, "" when nothing was ever wrong. In the player's
// language; `english`, where given, gets the same in English (for the log).
std::string unsavedAtExit(PrefsStore& prefs, std::string* english = nullptr);

// Uniform 32-bit floats in the closed range [lo, hi], both ends included.
class Random {
  public:
    virtual ~Random() = default;
    virtual float range(float lo, float hi) = 0;
    virtual void seed(std::uint32_t value) = 0;
};

// A page that could not be shown, for telling the player: the last one and why. An
// opener that cannot fail keeps the default: nothing went wrong.
struct OpenTrouble {
    std::string url; // the page as it was asked for
    std::string why; // the system's own words
    // Counts every failure, so that a watcher can compare one number a frame.
    unsigned long changes = 0;
};

// Opens a web page in the system browser. Implementations accept only http and
// https URLs (see isWebUrl), and the program's own pages that ship with it (see
// isOwnPage), and report whether the page was handed on.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
    // The last page that could not be shown (refused, no browser, an opener that
    // failed later on). On the main thread.
    virtual const OpenTrouble& trouble() const;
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
