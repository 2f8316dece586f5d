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
//   - a read-only file, or one written by a newer quadflip, is read but never written:
//     changes last for this run only;
//   - a stored value that is not a 32-bit whole number is ignored (the key reads as
//     missing) and left in the file until the game stores that key again.
// Each of these is told once through problem() (and the log, when one is given),
// naming the file.
#pragma once

#include "host/Services.h"

#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qf {

class SqlitePrefs : public PrefsStore {
  public:
    // The layout this build reads and writes (PRAGMA user_version).
    static constexpr int kSchemaVersion = 1;

    // Opens or creates the store at `path`. When `log` is given, every problem is also
    // written to it as an error line, including those found later by a failed write.
    explicit SqlitePrefs(std::string path, Log* log = nullptr);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) override;

    // Everything that went wrong with the file so far, one sentence each, joined by
    // "; ". Empty while all is well.
    std::string problem() const;
    const std::vector<std::string>& problems() const { return problems_; }
    // Not a problem, but worth telling: the store was missing or empty and a new one
    // was started. Empty otherwise.
    const std::string& notice() const { return notice_; }
    const std::string& path() const { return path_; }
    // True while changes reach the file; false when they last for this run only.
    bool persistent() const { return db_ != nullptr; }
    // Where a bad file was moved to when the store opened; empty if none was.
    const std::string& movedAside() const { return movedAside_; }

  private:
    enum class Verdict { Usable, Fresh, Legacy, Newer, Bad, Unreadable };
    void open();
    Verdict examine(std::string& why, int& version);
    int loadValues(std::string& why); // an SQLite result code
    bool createSchema(bool adoptExisting, std::string& why);
    bool moveAside(std::string& why);
    void closeDb();
    void report(std::string text);

    std::string path_;
    Log* log_;
    std::vector<std::string> problems_;
    std::string movedAside_;
    std::string notice_;
    std::map<std::string, int> values_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// Where the desktop game keeps its store: $XDG_DATA_HOME/quadflip/prefs.db when that
// variable holds an absolute path, else ~/.local/share/quadflip/prefs.db (HOME, or the
// account's home folder when HOME is unset). Empty when no home folder is known.
// Nothing is created here; the store creates the folder when it opens.
std::string defaultPrefsPath();

} // namespace qf
