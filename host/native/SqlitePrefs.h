// The desktop store: integers by key in an SQLite file, every write committed to disk
// before it returns.
//
// The file is read once when the store opens; the values live in memory from then on
// and every change is written through. Whatever goes wrong with the file, the game
// keeps playing and nothing that was in the file is lost:
//   - a missing file or folder is created, an empty file becomes a fresh store;
//   - a file that is not a store of ours (garbage, a damaged database, foreign tables)
//     is moved aside to "<path>.bad-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that
//     name is taken: never over an existing file) and a fresh store takes its place;
//   - a file written by a newer quadflip is read but never written: changes last for
//     this run only;
//   - a stored value that is not a 32-bit whole number is ignored (the key reads as
//     missing) and left in the file until the game stores that key again; a count
//     below 0 reads as 0, and one above the top of its range (`ranges`) as that top;
//     a fewest-kept value below the least of its range (a best in fewer moves than can
//     win) is damage: told, ignored (the key reads as missing) and never kept over a
//     real one.
// A file replaced under the game (a copy put in its place by rename, as sync tools and
// backups do), moved or removed is found again at the write that meets it: the store
// opens what is at the path now (a fresh store when nothing is) and writes into it
// everything this run knows that it lacks, the counts and bests merged and the keys
// set in this run on top, so that nothing is lost.
// A write that fails (a full disk, a folder that may not be written, another
// program's lock held longer than a quarter of a second) keeps the value in memory;
// it is written with the next set or retry() that gets through, and health() says
// what is wrong meanwhile. A store that cannot be opened for writing (a read-only
// file, a folder that cannot be made) is the same: retry() opens it again. The store
// never gives up on a run.
// Counts (the keys given as `counts`, such as the levels unlocked) are only ever
// raised in the file: within one transaction the larger of the stored and the new
// value wins, so that a second program on the same store never lowers them. Keys
// given as `fewest` (the fewest moves that won a level) are only ever lowered the same
// way: the smaller of the stored (when 1 or more) and the new value wins. Every other
// key is last-writer-wins.
// A store that cannot be read at start (another program's exclusive lock, a file that
// may not be read for now) runs on defaults until it can: meanwhile a write that only
// stores the default the game was handed for that key is no change of the player's and
// is never written; any other write is held and written on top of what the file holds
// once it is read. health().unread says which state it is in.
// Only the keys given as `known` are read (all of them when none are given): a store
// full of other keys starts as fast as a small one and is told in bounded words.
// Each problem is told once through problem() (and the log, when one is given),
// naming the file and the system's cause.
#pragma once

#include "PlainFiles.h"

#include "host/Services.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qf {

class SqlitePrefs : public PrefsStore {
  public:
    // The layout this build reads and writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 1;

    // How long a write waits for another program's lock; a retry waits less.
    static constexpr int kWriteWaitMs = 250;
    static constexpr int kRetryWaitMs = 25;
    // How long the last write at the end of a run waits (finish()).
    static constexpr int kExitWaitMs = 2000;
    // A file up to this size gets SQLite's full integrity check when it opens; a larger
    // one (keys of others beside the game's) a check of the game's own keys only.
    static constexpr std::uintmax_t kFullCheckBytes = 1024 * 1024;

    // Opens or creates the store at `path`. When `log` is given, every problem is also
    // written to it as an error line, including those found later by a failed write.
    explicit SqlitePrefs(std::string path, Log* log = nullptr,
                         const std::vector<std::string>& counts = {},
                         const std::vector<std::string>& fewest = {},
                         const std::vector<std::string>& known = {},
                         const std::map<std::string, StoreRange>& ranges = {});
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) override;
    const StoreHealth& health() const override { return health_; }
    void retry() override;
    void finish() override;
    void holdWrites() override { holding_ = true; }
    void commitWrites() override;

    // Everything that went wrong with the file so far, one sentence each, joined by
    // "; ". Empty while all is well. In English, as the log has it; problemSaid() is the
    // same in the player's language, for telling the player (standard error).
    std::string problem() const;
    std::string problemSaid() const;
    const std::vector<std::string>& problems() const { return problems_; }
    // Not a problem, but worth telling: the store was missing or empty and a new one
    // was started. Empty otherwise. noticeSaid(): in the player's language.
    const std::string& notice() const { return notice_; }
    const std::string& noticeSaid() const { return noticeSaid_; }
    // A sentence of the store's, in English for the log and in the player's language.
    struct Sentence {
        std::string english, said;
    };
    const std::string& path() const { return path_; }
    // True while every change so far is in the file.
    bool persistent() const { return db_ != nullptr && held_.empty(); }
    // Where a bad file was moved to when the store opened; empty if none was.
    const std::string& movedAside() const { return movedAside_; }

  private:
    enum class Verdict { Usable, Fresh, Legacy, Newer, Bad, Unreadable };
    // What the file at the path was found to be, and why when it is no good.
    struct Reading {
        Verdict verdict = Verdict::Fresh;
        int version = 0;
        std::string why;
    };
    // Opens the store in steps, each of which tells what stops it and returns false:
    void open();
    bool placeReady(FileFacts& facts);     // a place known, its folder there, no other kind of file
    bool connect();                        // SQLite's connection, set up as the store needs it
    bool read(int round, Reading& r);      // examined and its values read (Bad: to be put aside)
    bool putAside(const std::string& why); // a bad file moved aside, told
    bool keepable(const Reading& r);       // one that may be written in this run
    bool setUp(const Reading& r, bool made); // its layout made or brought up to date
    void prepareWrites();                    // the journal, durability and the write statement
    Verdict examine(std::string& why, int& version);
    // A large store's check of the game's own keys: the table read past the index and
    // through it find the same rows. False when they do not (`why` says how); true with
    // `why` set when the file could not be read.
    bool keysWhole(std::string& why);
    int loadValues(std::string& why); // an SQLite result code
    bool createSchema(bool adoptExisting, std::string& why);
    bool moveAside(std::string& why);
    void closeDb();
    void report(Sentence text);
    // The store cannot be written: told, and remembered for health().
    void unwritable(const Sentence& sentence, StoreHealth::Trouble trouble,
                    const std::string& cause, bool retrying = true);
    void flush(int waitMs);
    struct Failure {
        int rc = 0;
        int systemErrno = 0;
        std::string message;
    };
    bool writeHeld(Failure& failure);
    // The file at the path is no longer the one open (replaced by rename, moved or
    // removed): opens what is at the path now and marks what must go into it. False
    // when it cannot be opened (what this run knows then waits in memory).
    bool findFileAgain();
    // The file open is no longer the one at the path (SQLite may tell a write that
    // meets it so, or fail in another way).
    bool notAtPath() const;
    void recovered();
    void valuesRead(); // the file's values are in memory now (or it holds none)
    // A count as it may be kept: at most the top of its range.
    int withinRange(const std::string& key, long long value) const;
    Failure last_; // the last error met while opening

    std::string path_;
    Log* log_;
    std::vector<std::string> problems_;
    std::vector<std::string> problemsSaid_;
    std::string movedAside_;
    std::string notice_, noticeSaid_;
    std::map<std::string, int> values_;
    std::set<std::string> counts_;
    std::set<std::string> fewest_;
    std::map<std::string, StoreRange> ranges_;
    std::set<std::string> held_;     // set in memory, not yet in the file
    std::set<std::string> chosen_;   // set in this run (the player's, not the file's)
    std::vector<std::string> known_; // the keys read from the file; empty: all
    // Until the file is read: the defaults handed out for keys, and the keys whose
    // value in memory is only that default written back (never written to the file).
    std::map<std::string, int> defaults_;
    std::set<std::string> assumed_;
    bool finished_ = false;   // finish() made the last write
    bool holding_ = false;    // a frame's writes wait for commitWrites()
    bool setHeld_ = false;    // a set came while they waited
    bool retryAsked_ = false; // retry() came while they waited
    StoreHealth health_;
    bool permanent_ = false; // never to be written in this run (no place, a newer layout)
    bool started_ = false;   // the first open is done
    sqlite3* db_ = nullptr;
    std::pair<dev_t, ino_t> opened_{0, 0}; // the file db_ opened (device, inode)
    sqlite3_stmt* upsert_ = nullptr;
};

// Where the desktop game keeps its store: $XDG_DATA_HOME/quadflip/prefs.db when that
// variable holds an absolute path, else ~/.local/share/quadflip/prefs.db (HOME, or the
// account's home folder when HOME is unset). Empty when no home folder is known.
// Nothing is created here; the store creates the folder when it opens.
std::string defaultPrefsPath();

} // namespace qf
