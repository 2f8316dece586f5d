// The desktop store: integers by key in an SQLite file, every write committed before
// it returns. A file that is not a store of ours is moved aside (never overwritten)
// and the game starts from defaults.
#pragma once

#include "host/Services.h"

#include <string>

struct sqlite3;

namespace qf {

class SqlitePrefs : public PrefsStore {
  public:
    // Opens or creates the store at `path`. On trouble `problem()` says what went
    // wrong, naming the file, and the store keeps working in memory or on a fresh file.
    explicit SqlitePrefs(std::string path);
    ~SqlitePrefs() override;
    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) override;
    void setInt(const std::string& key, int value) override;
    bool hasKey(const std::string& key) override;

    const std::string& problem() const { return problem_; }
    const std::string& path() const { return path_; }

  private:
    bool open();
    std::string path_;
    std::string problem_;
    sqlite3* db_ = nullptr;
};

// $XDG_DATA_HOME/quadflip/prefs.db, else ~/.local/share/quadflip/prefs.db; the folder is
// created when missing. Empty when neither variable is set.
std::string defaultPrefsPath();

} // namespace qf
