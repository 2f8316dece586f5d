#include "SqlitePrefs.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>

namespace qf {

SqlitePrefs::SqlitePrefs(std::string path) : path_(std::move(path)) { open(); }

SqlitePrefs::~SqlitePrefs() {
    if (db_) sqlite3_close(db_);
}

bool SqlitePrefs::open() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        problem_ = "cannot open the store " + path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    const char* schema = "PRAGMA synchronous=FULL;"
                         "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        problem_ = "the store " + path_ + " is not readable: " + sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

int SqlitePrefs::getInt(const std::string& key, int defaultValue) {
    if (!db_) return defaultValue;
    sqlite3_stmt* st = nullptr;
    int result = defaultValue;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) result = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    return result;
}

bool SqlitePrefs::hasKey(const std::string& key) {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

void SqlitePrefs::setInt(const std::string& key, int value) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, value);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

std::string defaultPrefsPath() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        return {};
    fs::path dir = base / "quadflip";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return (dir / "prefs.db").string();
}

} // namespace qf
