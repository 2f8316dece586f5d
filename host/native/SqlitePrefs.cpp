#include "SqlitePrefs.h"

#include "PlainFiles.h"

#include "host/Language.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace qf {

namespace {

namespace fs = std::filesystem;

// One statement, finalized however we leave the scope.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        rc_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr);
    }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    // SQLITE_ROW, SQLITE_DONE or the error of preparing or stepping.
    int step() {
        if (rc_ == SQLITE_OK || rc_ == SQLITE_ROW) rc_ = sqlite3_step(st_);
        return rc_;
    }
    sqlite3_stmt* get() const { return st_; }
    std::string text(int column) const {
        const auto* p = sqlite3_column_text(st_, column);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               static_cast<size_t>(sqlite3_column_bytes(st_, column)))
                 : std::string();
    }

  private:
    sqlite3_stmt* st_ = nullptr;
    int rc_ = SQLITE_OK;
};

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The errno behind an SQLite error, where the error came from the system.
int systemCause(sqlite3* db, int rc) {
    switch (rc & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return db ? sqlite3_system_errno(db) : 0;
    default:
        return 0;
    }
}

// SQLite's words, and the system's after them where it has a cause of its own
// ("unable to open database file: Permission denied").
std::string errorText(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    std::string text = msg && *msg ? std::string(msg) : std::string(sqlite3_errstr(rc));
    if (int e = systemCause(db, rc); e != 0) text += std::string(": ") + std::strerror(e);
    return text;
}

StoreHealth::Trouble troubleOf(int rc, int systemErrno) {
    switch (systemErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return StoreHealth::Trouble::Full;
    case EACCES:
    case EPERM:
    case EROFS:
        return StoreHealth::Trouble::NoAccess;
    default:
        break;
    }
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return StoreHealth::Trouble::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return StoreHealth::Trouble::NoAccess;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreHealth::Trouble::Busy;
    default:
        return StoreHealth::Trouble::Other;
    }
}

StoreHealth::Trouble troubleOf(const std::error_code& ec) {
    return troubleOf(SQLITE_ERROR, ec.category() == std::generic_category() ||
                                           ec.category() == std::system_category()
                                       ? ec.value()
                                       : 0);
}

// What SQLite or the system said, for the player: the system's words where it had any.
std::string causeOf(sqlite3* db, int rc) {
    if (int e = systemCause(db, rc); e != 0) return std::strerror(e);
    const char* msg = db ? sqlite3_errmsg(db) : nullptr;
    return msg && *msg ? std::string(msg) : std::string(sqlite3_errstr(rc));
}

// Renames without ever replacing an existing file: EEXIST when `to` is taken.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // The file system cannot rename that way; a hard link refuses a taken name too.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) return 0;
        int e = errno;
        ::unlink(to.c_str());
        return e;
    }
    if (errno == EEXIST) return EEXIST;
    // Last resort (no hard links either): check, then rename.
    std::error_code ec;
    if (fs::exists(to, ec) || ec) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void syncFolder(const fs::path& file) {
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// How SQLite treats a column of this declared type (its rules for type affinity).
enum class Affinity { Integer, Text, None, Real, Numeric };

Affinity affinityOf(std::string declared) {
    for (char& c : declared)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto has = [&](const char* part) { return declared.find(part) != std::string::npos; };
    if (has("INT")) return Affinity::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::Text;
    if (has("BLOB") || declared.empty()) return Affinity::None;
    if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::Real;
    return Affinity::Numeric;
}

std::string describeValue(sqlite3_stmt* st, int column) {
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(st, column));
        return buf;
    }
    case SQLITE_TEXT: {
        std::string s(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                      static_cast<size_t>(sqlite3_column_bytes(st, column)));
        if (s.size() > 40) s = s.substr(0, 40) + "...";
        return "'" + s + "'";
    }
    case SQLITE_BLOB:
        return "binary data";
    default:
        return "no value";
    }
}

// The store's path as SQLite must see it: a file's, never one of its own names (":memory:",
// "" for a temporary store) or an address ("file:...?mode=memory&vfs=unix-none").
std::string asFilePath(const std::string& path) {
    return path.empty() || path[0] == '/' ? path : "./" + path;
}

// The store is a few pages: SQLite's memory sized for that, set once before SQLite
// starts (it refuses, harmlessly, once anything in the process has started it). No
// page cache taken ahead in one block (by default, room for 20 pages per connection)
// and no per-connection pool of small blocks: each page and object is allocated as it
// is needed. What is read and written, and when it reaches the disk, is the same.
void sizeSqliteForTheStore() {
    static const bool once = [] {
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
        sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
        sqlite3_config(SQLITE_CONFIG_URI, 0); // a path is a path (asFilePath too)
        return true;
    }();
    (void)once;
}

} // namespace

SqlitePrefs::SqlitePrefs(std::string path, Log* log, const std::vector<std::string>& counts,
                         const std::vector<std::string>& fewest,
                         const std::vector<std::string>& known,
                         const std::map<std::string, StoreRange>& ranges)
    : path_(std::move(path)), log_(log), counts_(counts.begin(), counts.end()),
      fewest_(fewest.begin(), fewest.end()), ranges_(ranges), known_(known) {
    health_.where = path_;
    health_.unread = true;
    sizeSqliteForTheStore();
    open();
    started_ = true;
}

SqlitePrefs::~SqlitePrefs() {
    // A last try for what still waits in memory, unless finish() made it already.
    if (!finished_ && !held_.empty()) flush(kWriteWaitMs);
    closeDb();
}

void SqlitePrefs::valuesRead() {
    if (!health_.unread) return;
    health_.unread = false;
    defaults_.clear();
    assumed_.clear();
    ++health_.changes;
}

int SqlitePrefs::withinRange(const std::string& key, long long value) const {
    auto r = ranges_.find(key);
    const long long most = r != ranges_.end() ? r->second.most : INT_MAX;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, most));
}

void SqlitePrefs::closeDb() {
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqlitePrefs::report(Sentence text) {
    // A retry that meets the same trouble again has nothing new to tell.
    for (const auto& p : problems_)
        if (p == text.english) return;
    if (log_) log_->error(text.english);
    problems_.push_back(std::move(text.english));
    problemsSaid_.push_back(std::move(text.said));
}

void SqlitePrefs::unwritable(const Sentence& sentence, StoreHealth::Trouble trouble,
                             const std::string& cause, bool retrying) {
    closeDb();
    if (!retrying) permanent_ = true;
    const bool same =
        health_.trouble == trouble && health_.cause == cause && health_.retrying == retrying;
    if (same) return;
    report(sentence);
    health_.trouble = trouble;
    health_.cause = cause;
    health_.retrying = retrying;
    ++health_.changes;
}

void SqlitePrefs::recovered() {
    if (health_.trouble == StoreHealth::Trouble::None) return;
    health_.trouble = StoreHealth::Trouble::None;
    health_.retrying = false;
    health_.cause.clear();
    ++health_.changes;
    if (log_) log_->info("the store " + path_ + " is written again; nothing was lost");
}

namespace {

std::string joined(const std::vector<std::string>& sentences) {
    std::string all;
    for (const auto& p : sentences) {
        if (!all.empty()) all += "; ";
        all += p;
    }
    return all;
}

// How the store's messages end, when progress cannot be written for now or at all: the
// {then} of the sentences that end so.
// TRANSLATORS: the ending of the store's sentences that have {then}.
const char* const kMemoryOnly = N_("progress lasts for this run only");
// TRANSLATORS: the ending of the store's sentences that have {then}; "it" is the store.
const char* const kLater = N_("changes are kept in memory and stored as soon as it can be written");

// `words` with its {values}, in English and in the player's language; `then`, where
// given, is the ending put in for {then}.
SqlitePrefs::Sentence told(const char* words, std::initializer_list<TextArg> args,
                           const char* then = nullptr) {
    auto ending = [](std::string text, const char* with) {
        const size_t at = text.find("{then}");
        if (with && at != std::string::npos) text.replace(at, 6, with);
        return text;
    };
    return {format(ending(words, then), args),
            format(ending(tr(words), then ? tr(then) : nullptr), args)};
}

} // namespace

std::string SqlitePrefs::problem() const {
    return joined(problems_);
}

std::string SqlitePrefs::problemSaid() const {
    return joined(problemsSaid_);
}

void SqlitePrefs::open() {
    // 1. A place for the file: known, its folder made, nothing but a file at the path.
    FileFacts facts;
    if (!placeReady(facts)) return;
    // A first run, or a file that was left empty: worth a word, not a complaint.
    const bool existed = facts.error == 0;
    const bool wasEmpty = existed && facts.size == 0;
    // 2. The file read: a store of ours, or a bad file moved aside and a fresh store
    // started in its place (the second round, which only ever runs on that one).
    for (int round = 0; round < 2; ++round) {
        if (!connect()) return;
        Reading r;
        if (!read(round, r)) return;
        if (r.verdict == Verdict::Bad) {
            if (!putAside(r.why)) return;
            continue;
        }
        if (!keepable(r)) return;
        // 3. Ready to write: the layout set up, the first start told, the write prepared.
        if (!setUp(r, r.verdict == Verdict::Fresh && (round == 1 || !existed))) return;
        if (round == 0 && r.verdict == Verdict::Fresh && !started_) {
            const Sentence s =
                !existed
                    ? told(N_("no store at {path} yet: a new one was started"), {{"path", path_}})
                : wasEmpty ? told(N_("the store {path} was empty: a new one was started"),
                                  {{"path", path_}})
                           : Sentence{};
            notice_ = s.english;
            noticeSaid_ = s.said;
        }
        prepareWrites();
        return;
    }
}

bool SqlitePrefs::placeReady(FileFacts& facts) {
    if (path_.empty()) {
        valuesRead(); // there is nothing to read
        unwritable(told(N_("no place is known for the store (no XDG_DATA_HOME and no home "
                           "folder); {then}"),
                        {}, kMemoryOnly),
                   StoreHealth::Trouble::Other, "no place is known for it", false);
        return false;
    }
    if (std::string dir = parentFolder(path_); !dir.empty() && !fileFacts(dir).folder) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            unwritable(told(N_("cannot create the folder {folder} for the store {path} ({why}); "
                               "{then}"),
                            {{"folder", dir}, {"path", path_}, {"why", ec.message()}}, kLater),
                       troubleOf(ec), ec.message());
            return false;
        }
    }
    // Never hand SQLite a folder, a pipe or a device.
    facts = fileFacts(path_);
    if (facts.error == 0 && !facts.regular) {
        unwritable(told(N_("the store {path} is not a regular file; it is left as it is and "
                           "{then}"),
                        {{"path", path_}}, kLater),
                   StoreHealth::Trouble::Other, "it is not a regular file");
        return false;
    }
    return true;
}

bool SqlitePrefs::connect() {
    const int rc = sqlite3_open_v2(asFilePath(path_).c_str(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = errorText(db_, rc), cause = causeOf(db_, rc);
        unwritable(told(N_("cannot open the store {path} ({why}); {then}"),
                        {{"path", path_}, {"why", why}}, kLater),
                   troubleOf(rc, systemCause(db_, rc)), cause);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Which file this is, to know it again when a write fails (it may have been
    // replaced, moved or removed under the game since).
    struct stat st {};
    opened_ = ::stat(path_.c_str(), &st) == 0 ? std::pair{st.st_dev, st.st_ino}
                                              : std::pair<dev_t, ino_t>{0, 0};
    sqlite3_busy_timeout(db_, kWriteWaitMs);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_exec(db_, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
    return true;
}

bool SqlitePrefs::read(int round, Reading& r) {
    r.verdict = examine(r.why, r.version);
    // Another program that met the same bad file may have started the fresh store
    // first: then it is ours too.
    if (round == 1 && r.verdict != Verdict::Fresh && r.verdict != Verdict::Usable) {
        std::string why = r.why;
        if (why.empty())
            why = r.verdict == Verdict::Newer ? "a newer quadflip wrote it meanwhile"
                                              : "another program changed it meanwhile";
        unwritable(told(N_("the fresh store {path} could not be started ({why}); {then}"),
                        {{"path", path_}, {"why", why}}, kLater),
                   StoreHealth::Trouble::Other, why);
        return false;
    }
    if (r.verdict != Verdict::Usable && r.verdict != Verdict::Legacy && r.verdict != Verdict::Newer)
        return true;
    const int rc = loadValues(r.why);
    if (rc == SQLITE_OK) {
        valuesRead();
    } else if (r.verdict != Verdict::Newer) {
        r.verdict = isDamage(rc) ? Verdict::Bad : Verdict::Unreadable;
    } else {
        unwritable(told(N_("the store {path} was written by a newer quadflip (store version "
                           "{version}, this one knows {known}) and its values cannot be read "
                           "here ({why}); the game starts from defaults, the file is left as it "
                           "is and {then}"),
                        {{"path", path_},
                         {"version", r.version},
                         {"known", kSchemaVersion},
                         {"why", r.why}},
                        kMemoryOnly),
                   StoreHealth::Trouble::Other, "the store was written by a newer quadflip", false);
        return false;
    }
    return true;
}

bool SqlitePrefs::putAside(const std::string& why) {
    closeDb();
    values_.clear();
    std::string moveError;
    if (!moveAside(moveError)) {
        unwritable(told(N_("the store {path} is not a quadflip store ({why}) and could not be "
                           "moved aside ({error}); the game starts from defaults, the file is "
                           "left as it is and {then}"),
                        {{"path", path_}, {"why", why}, {"error", moveError}}, kLater),
                   troubleOf(SQLITE_ERROR, last_.systemErrno), moveError);
        return false;
    }
    report(told(N_("the store {path} is not a quadflip store ({why}); it was moved to {aside} "
                   "and a fresh store was started with default values"),
                {{"path", path_}, {"why", why}, {"aside", movedAside_}}));
    health_.keptAside = movedAside_;
    ++health_.changes;
    return true;
}

bool SqlitePrefs::keepable(const Reading& r) {
    switch (r.verdict) {
    case Verdict::Newer:
        unwritable(told(N_("the store {path} was written by a newer quadflip (store version "
                           "{version}, this one knows {known}); its values are used, but "
                           "nothing is written to it: the file is left as it is and changes "
                           "last for this run only"),
                        {{"path", path_}, {"version", r.version}, {"known", kSchemaVersion}}),
                   StoreHealth::Trouble::Other, "the store was written by a newer quadflip", false);
        return false;
    case Verdict::Unreadable:
        values_.clear();
        unwritable(told(N_("cannot read the store {path} ({why}); the game starts from "
                           "defaults, the file is left as it is and {then}"),
                        {{"path", path_}, {"why", r.why}}, kLater),
                   troubleOf(last_.rc, last_.systemErrno), last_.message);
        return false;
    case Verdict::Fresh:
        values_.clear(); // nothing stored: what waits is put back on top
        valuesRead();
        break;
    case Verdict::Usable:
    case Verdict::Legacy:
    case Verdict::Bad:
        break;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        unwritable(told(N_("the store {path} is read-only; its values are used, and {then}"),
                        {{"path", path_}}, kLater),
                   StoreHealth::Trouble::NoAccess, "the file is read-only");
        return false;
    }
    return true;
}

bool SqlitePrefs::setUp(const Reading& r, bool made) {
    std::string why;
    if (r.verdict == Verdict::Usable || createSchema(r.verdict == Verdict::Legacy, why))
        return true;
    const StoreHealth::Trouble trouble = troubleOf(last_.rc, last_.systemErrno);
    const std::string cause = last_.message;
    closeDb();
    // A new store that could not be started leaves nothing behind.
    if (made) {
        std::error_code gone;
        if (fs::file_size(path_, gone) == 0 && !gone) fs::remove(path_, gone);
        fs::remove(path_ + "-journal", gone);
    }
    unwritable(told(made ? N_("cannot start a new store at {path} ({why}); {then}")
                         : N_("cannot set up the store {path} ({why}); {then}"),
                    {{"path", path_}, {"why", why}}, kLater),
               trouble, cause);
    return false;
}

void SqlitePrefs::prepareWrites() {
    // Each write is its own transaction; EXTRA also syncs the folder once the journal is
    // gone, so a commit survives a power cut as well as a kill.
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=EXTRA", nullptr, nullptr,
                 nullptr);
    const int rc = sqlite3_prepare_v2(db_,
                                      "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                      "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                      -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) {
        const std::string cause = causeOf(db_, rc);
        unwritable(told(N_("cannot write to the store {path} ({why}); {then}"),
                        {{"path", path_}, {"why", errorText(db_, rc)}}, kLater),
                   troubleOf(rc, systemCause(db_, rc)), cause);
    }
}

SqlitePrefs::Verdict SqlitePrefs::examine(std::string& why, int& version) {
    auto failed = [&](int rc) {
        why = errorText(db_, rc);
        last_ = {rc, systemCause(db_, rc), causeOf(db_, rc)};
        return isDamage(rc) ? Verdict::Bad : Verdict::Unreadable;
    };
    {
        Statement st(db_, "PRAGMA user_version");
        int rc = st.step();
        if (rc != SQLITE_ROW) return failed(rc);
        version = sqlite3_column_int(st.get(), 0);
    }
    // A store as the game writes it is a few pages: it gets the full check. A larger
    // one holds keys of others too; its size must not slow the start, so only the
    // game's own keys are checked below, and SQLite finds damage in what it reads.
    const FileFacts facts = fileFacts(path_);
    const bool fullCheck =
        known_.empty() || facts.error != 0 || !facts.regular || facts.size <= kFullCheckBytes;
    if (fullCheck) {
        // integrity_check, not quick_check: only the full check compares the key index
        // with the table, and a store whose index disagrees would send a write of one
        // key into another key's row.
        Statement st(db_, "PRAGMA integrity_check");
        int rc = st.step();
        if (rc != SQLITE_ROW) return failed(rc);
        if (std::string first = st.text(0); first != "ok") {
            why = "damaged: " + first;
            return Verdict::Bad;
        }
    }
    std::set<std::string> objects;
    bool prefsIsTable = false;
    {
        Statement st(db_, "SELECT name, type FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' "
                          "ESCAPE '\\' ORDER BY name");
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            objects.insert(st.text(0));
            if (st.text(0) == "prefs" && st.text(1) == "table") prefsIsTable = true;
        }
        if (rc != SQLITE_DONE) return failed(rc);
    }
    // Our one table: prefs(key TEXT PRIMARY KEY, value INTEGER). The column types must
    // keep what we write as we wrote it: a text key stays text, an integer stays one.
    bool keyOk = false, valueOk = false;
    int primaryColumns = 0;
    if (prefsIsTable) {
        Statement st(db_, "PRAGMA table_info(prefs)");
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            const std::string name = st.text(1);
            const Affinity type = affinityOf(st.text(2));
            const bool pk = sqlite3_column_int(st.get(), 5) != 0;
            if (pk) ++primaryColumns;
            if (name == "key")
                keyOk = pk && (type == Affinity::Text || type == Affinity::None);
            else if (name == "value")
                valueOk = type == Affinity::Integer || type == Affinity::Numeric ||
                          type == Affinity::None;
        }
        if (rc != SQLITE_DONE) return failed(rc);
    }
    const bool prefsOk = keyOk && valueOk && primaryColumns == 1;
    if (prefsOk && !fullCheck && !keysWhole(why)) return Verdict::Bad;
    if (!why.empty()) return failed(last_.rc);

    if (version > kSchemaVersion) {
        why.clear();
        return Verdict::Newer;
    }
    if (version < 0) {
        why = "unknown store version " + std::to_string(version);
        return Verdict::Bad;
    }
    if (version == 0 && objects.empty()) return Verdict::Fresh;
    if (prefsOk && (version == kSchemaVersion || objects.size() == 1))
        return version == kSchemaVersion ? Verdict::Usable : Verdict::Legacy;
    if (!objects.count("prefs")) {
        std::string names;
        for (const auto& n : objects)
            names += (names.empty() ? "" : ", ") + n;
        why = objects.empty() ? "it has no prefs table" : "it holds other tables: " + names;
    } else if (!prefsOk) {
        why = "its prefs table is not laid out as key and value";
    } else {
        why = "it holds other tables beside prefs";
    }
    return Verdict::Bad;
}

bool SqlitePrefs::keysWhole(std::string& why) {
    // The game's keys as the table holds them, read past the index...
    std::string list;
    for (size_t i = 0; i < known_.size(); ++i)
        list += (i ? ",?" : "?") + std::to_string(i + 1);
    Statement scan(
        db_, ("SELECT rowid, key FROM prefs NOT INDEXED WHERE key IN (" + list + ")").c_str());
    for (size_t i = 0; i < known_.size(); ++i)
        sqlite3_bind_text(scan.get(), static_cast<int>(i + 1), known_[i].data(),
                          static_cast<int>(known_[i].size()), SQLITE_STATIC);
    auto failed = [&](int rc) {
        why = errorText(db_, rc);
        last_ = {rc, systemCause(db_, rc), causeOf(db_, rc)};
        return !isDamage(rc); // damage is a bad store; anything else is told by the caller
    };
    std::map<std::string, sqlite3_int64> inTable;
    int rc;
    while ((rc = scan.step()) == SQLITE_ROW) {
        if (!inTable.emplace(scan.text(1), sqlite3_column_int64(scan.get(), 0)).second) {
            why = "damaged: its table holds '" + scan.text(1) + "' twice";
            return false;
        }
    }
    if (rc != SQLITE_DONE) return failed(rc);
    // ...and as the index finds them: the same rows, or the index is damaged (a write
    // of one key would land in another's row, or add a second row for it).
    Statement byKey(db_, "SELECT rowid FROM prefs WHERE key = ?1");
    for (const std::string& key : known_) {
        sqlite3_reset(byKey.get());
        sqlite3_bind_text(byKey.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        rc = sqlite3_step(byKey.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return failed(rc);
        const auto row = inTable.find(key);
        if (rc == SQLITE_DONE && row != inTable.end()) {
            why = "damaged: the index of its keys does not find '" + key + "'";
            return false;
        }
        if (rc == SQLITE_ROW &&
            (row == inTable.end() || row->second != sqlite3_column_int64(byKey.get(), 0))) {
            why = "damaged: the index of its keys sends '" + key + "' to another row";
            return false;
        }
    }
    return true;
}

bool SqlitePrefs::createSchema(bool adoptExisting, std::string& why) {
    std::string sql = "BEGIN IMMEDIATE;";
    if (!adoptExisting)
        sql += "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    sql += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
    // The first write to a new file gets the same durability as every later one.
    sqlite3_exec(db_, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return true;
    last_ = {rc, systemCause(db_, rc), causeOf(db_, rc)};
    why = errorText(db_, rc);
    sqlite3_free(err);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

int SqlitePrefs::loadValues(std::string& why) {
    values_.clear();
    // The game's own keys, one lookup each; every key when none were named.
    std::string sql = "SELECT key, value FROM prefs";
    if (!known_.empty()) {
        sql += " WHERE key IN (";
        for (size_t i = 0; i < known_.size(); ++i)
            sql += (i ? ",?" : "?") + std::to_string(i + 1);
        sql += ")";
    }
    Statement st(db_, sql.c_str());
    for (size_t i = 0; i < known_.size(); ++i)
        sqlite3_bind_text(st.get(), static_cast<int>(i + 1), known_[i].data(),
                          static_cast<int>(known_[i].size()), SQLITE_STATIC);
    std::string ignored, below, above, tooFew;
    auto add = [](std::string& list, const std::string& item) {
        list += (list.empty() ? "" : ", ") + item;
    };
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        std::string key = st.text(0);
        if (sqlite3_column_type(st.get(), 1) == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st.get(), 1);
            const auto range = ranges_.find(key);
            if (v < 0 && v >= INT_MIN && counts_.count(key)) {
                values_[key] = 0;
                add(below, "'" + key + "' = " + std::to_string(v));
                continue;
            }
            if (counts_.count(key) && v > 0 && v <= INT_MAX && withinRange(key, v) < v) {
                values_[key] = withinRange(key, v);
                add(above, "'" + key + "' = " + std::to_string(v) + ", read as " +
                               std::to_string(values_[key]));
                continue;
            }
            if (fewest_.count(key) && range != ranges_.end() && v >= 1 && v < range->second.least) {
                values_.erase(key);
                add(tooFew, "'" + key + "' = " + std::to_string(v) + ", at least " +
                                std::to_string(range->second.least));
                continue;
            }
            if (v >= INT_MIN && v <= INT_MAX) {
                values_[key] = static_cast<int>(v);
                continue;
            }
        }
        values_.erase(key);
        if (!ignored.empty()) ignored += ", ";
        ignored += "'" + key + "' = " + describeValue(st.get(), 1);
    }
    if (rc != SQLITE_DONE) {
        why = errorText(db_, rc);
        last_ = {rc, systemCause(db_, rc), causeOf(db_, rc)};
        values_.clear();
        return rc;
    }
    if (!ignored.empty())
        report(told(N_("the store {path} holds values that are not 32-bit whole numbers "
                       "({values}); those keys are treated as missing"),
                    {{"path", path_}, {"values", ignored}}));
    if (!below.empty())
        report(told(N_("the store {path} holds counts below 0 ({values}); they are read as 0"),
                    {{"path", path_}, {"values", below}}));
    if (!above.empty())
        report(told(N_("the store {path} holds counts above their top ({values})"),
                    {{"path", path_}, {"values", above}}));
    if (!tooFew.empty())
        report(told(N_("the store {path} holds values below their least ({values}), which "
                       "cannot be: they are treated as damaged and ignored"),
                    {{"path", path_}, {"values", tooFew}}));
    return SQLITE_OK;
}

bool SqlitePrefs::moveAside(std::string& why) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path_ + ".bad-" + stamp;
    std::string aside;
    int err = EEXIST;
    for (int n = 1; n <= 1000 && err == EEXIST; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        err = renameNoReplace(path_, aside);
    }
    if (err != 0) {
        why = std::strerror(err);
        last_ = {SQLITE_ERROR, err, why};
        return false;
    }
    movedAside_ = aside;
    // A journal left beside the bad file belongs to it: it goes along, or SQLite would
    // play it back into the fresh store.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ec;
        if (fs::exists(path_ + suffix, ec)) renameNoReplace(path_ + suffix, aside + suffix);
    }
    syncFolder(fs::path(path_));
    return true;
}

int SqlitePrefs::getInt(const std::string& key, int defaultValue) {
    auto it = values_.find(key);
    if (it != values_.end()) return it->second;
    if (health_.unread) defaults_[key] = defaultValue;
    return defaultValue;
}

bool SqlitePrefs::hasKey(const std::string& key) {
    return values_.count(key) != 0;
}

void SqlitePrefs::setInt(const std::string& key, int value) {
    if (health_.unread) {
        // The default the game was handed, written back: no choice of the player's, and
        // it must not win over what the file holds once it can be read.
        auto d = defaults_.find(key);
        if (d != defaults_.end() && d->second == value && !held_.count(key)) {
            values_[key] = value;
            assumed_.insert(key);
            return;
        }
        assumed_.erase(key);
    }
    if (counts_.count(key)) value = withinRange(key, value);
    chosen_.insert(key);
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !held_.count(key)) return; // stored
    values_[key] = value;
    held_.insert(key);
    if (holding_)
        setHeld_ = true;
    else
        flush(kWriteWaitMs);
}

void SqlitePrefs::retry() {
    if (holding_)
        retryAsked_ = true;
    else
        flush(kRetryWaitMs);
}

void SqlitePrefs::commitWrites() {
    holding_ = false;
    const bool set = setHeld_, retrying = retryAsked_;
    setHeld_ = retryAsked_ = false;
    // As each set and retry would have, but once: a set waits as a set does.
    if (set)
        flush(kWriteWaitMs);
    else if (retrying)
        flush(kRetryWaitMs);
}

void SqlitePrefs::finish() {
    if (!held_.empty() || !db_) flush(kExitWaitMs);
    finished_ = true;
    health_.lost = !held_.empty();
}

void SqlitePrefs::flush(int waitMs) {
    if (!db_) {
        if (permanent_) return;
        // Opened again from the file; what waits in memory goes on top of it.
        std::map<std::string, int> waiting;
        for (const auto& key : held_)
            waiting[key] = values_[key];
        open();
        for (const auto& [key, value] : waiting)
            values_[key] = value;
        if (!db_) return;
    }
    if (held_.empty()) {
        recovered();
        return;
    }
    sqlite3_busy_timeout(db_, waitMs);
    Failure failure;
    bool written = writeHeld(failure);
    // A file replaced again meanwhile (a sync tool at work) is looked for a few times.
    for (int again = 0; !written && again < 3 &&
                        (failure.rc == SQLITE_READONLY_DBMOVED || notAtPath()) && findFileAgain();
         ++again) {
        sqlite3_busy_timeout(db_, waitMs);
        written = writeHeld(failure);
    }
    if (db_) sqlite3_busy_timeout(db_, kWriteWaitMs);
    if (written) {
        held_.clear();
        recovered();
        return;
    }
    std::string keys;
    for (const auto& key : held_)
        keys += (keys.empty() ? "'" : ", '") + key + "'";
    std::string why = failure.message;
    const std::string cause = failure.systemErrno ? std::strerror(failure.systemErrno) : why;
    if (failure.systemErrno) why += std::string(": ") + cause;
    const StoreHealth::Trouble trouble = troubleOf(failure.rc, failure.systemErrno);
    if (health_.trouble == trouble && health_.cause == cause) return; // told already
    report(told(N_("cannot write {keys} to the store {path} ({why}); the values are kept in "
                   "memory and written again until they are stored"),
                {{"keys", keys}, {"path", path_}, {"why", why}}));
    health_.trouble = trouble;
    health_.cause = cause;
    health_.retrying = true;
    ++health_.changes;
}

bool SqlitePrefs::notAtPath() const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return errno == ENOENT;
    return std::pair{st.st_dev, st.st_ino} != opened_;
}

bool SqlitePrefs::findFileAgain() {
    // Everything this run knows, and what the file at the path now holds: the counts and
    // bests are merged by the write (raise-only, lower-only), the player's own choices of
    // this run go on top, and whatever the new file lacks is written back into it.
    const std::map<std::string, int> known = values_;
    closeDb();
    open();
    const bool reopened = db_ != nullptr;
    for (const auto& [key, value] : known) {
        const bool mine = held_.count(key) || chosen_.count(key);
        const bool merged = counts_.count(key) || fewest_.count(key);
        if (!reopened || mine || merged || !values_.count(key)) {
            values_[key] = value;
            held_.insert(key);
        }
    }
    if (reopened && log_)
        log_->info("the store " + path_ +
                   " was replaced or removed while the game ran: it is opened again from its "
                   "path, and what this run knows is written to it");
    return reopened;
}

bool SqlitePrefs::writeHeld(Failure& failure) {
    auto failed = [&](int rc) {
        failure = {rc, systemCause(db_, rc), sqlite3_errmsg(db_)};
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    // One transaction for all that waits; IMMEDIATE takes the write lock before the
    // counts are read, so that no other program writes between the read and the write.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    for (const auto& key : held_) {
        int value = values_[key];
        const bool count = counts_.count(key) != 0, fewest = fewest_.count(key) != 0;
        if (count || fewest) {
            Statement st(db_, "SELECT value FROM prefs WHERE key = ?1");
            sqlite3_bind_text(st.get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_TRANSIENT);
            rc = st.step();
            if (rc == SQLITE_ROW) {
                if (sqlite3_column_type(st.get(), 0) == SQLITE_INTEGER) {
                    sqlite3_int64 stored = sqlite3_column_int64(st.get(), 0);
                    const auto range = ranges_.find(key);
                    const long long least =
                        range != ranges_.end() ? std::max(1, range->second.least) : 1;
                    if (count && stored > value) value = std::max(value, withinRange(key, stored));
                    if (fewest && stored >= least && stored < value)
                        value = static_cast<int>(stored);
                }
            } else if (rc != SQLITE_DONE) {
                return failed(rc);
            }
            values_[key] = value; // another program's better value is this one's too
        }
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(upsert_, 2, value);
        rc = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (rc != SQLITE_DONE) return failed(rc);
    }
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    return true;
}

std::string defaultPrefsPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h && *h) {
            home = h;
        } else {
            long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
            std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
            passwd pw{};
            passwd* found = nullptr;
            if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
                found->pw_dir && *found->pw_dir)
                home = found->pw_dir;
        }
        if (home.empty()) return {};
        base = joinPath(home, ".local/share");
    }
    return joinPath(joinPath(base, "quadflip"), "prefs.db");
}

} // namespace qf
