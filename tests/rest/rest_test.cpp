// The game at rest lets frames pass without stepping or painting. That must change
// nothing a player or a script can see: every script under tests/ is played headless
// with rest on and with --no-rest, and what it printed (every line, the exit code)
// and what it left in the store must be the same.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Played {
    int exitCode = -1;
    std::string out, err, store;
};

std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every row of every table, in key order.
std::string dumpStore(const fs::path& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "(no store)";
    }
    std::string out;
    std::vector<std::string> tables;
    auto each = [&](const std::string& sql, auto&& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            out += "(cannot read: " + sql + ")\n";
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    each("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
         [&](sqlite3_stmt* st) {
             tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
         });
    for (const std::string& t : tables) {
        out += "[" + t + "]\n";
        each("SELECT * FROM \"" + t + "\" ORDER BY 1", [&](sqlite3_stmt* st) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* v = sqlite3_column_text(st, c);
                out += (c ? " " : "") + std::string(v ? reinterpret_cast<const char*>(v) : "NULL");
            }
            out += "\n";
        });
    }
    sqlite3_close(db);
    return out;
}

// Plays the script on the store in `dir` (kept from the play before, or new).
Played play(const fs::path& script, bool rest, const fs::path& dir) {
    fs::create_directories(dir);
    fs::path store = dir / "prefs.db", out = dir / "out", err = dir / "err";
    std::vector<std::string> args = {QF_PROGRAM,      "--headless", "--script",
                                     script.string(), "--prefs",    store.string()};
    // As the scripts' own tests run them.
    if (script.stem() == "no_ads") args.push_back("--no-ads");
    if (!rest) args.push_back("--no-rest");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Played p;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        p.err = "cannot start " + args[0];
        return p;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    p.out = readAll(out);
    p.err = readAll(err);
    p.store = dumpStore(store);
    return p;
}

std::vector<fs::path> scripts() {
    std::vector<fs::path> all;
    for (auto& e : fs::recursive_directory_iterator(fs::path(QF_SOURCE_DIR) / "tests"))
        if (e.is_regular_file() && e.path().extension() == ".qf") all.push_back(e.path());
    std::sort(all.begin(), all.end());
    return all;
}

// The keys of the store at `path`.
std::vector<std::string> storedKeys(const fs::path& path) {
    std::vector<std::string> keys;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key FROM prefs ORDER BY key", -1, &st, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return keys;
}

} // namespace

// What a script's game stored, the next start reads back: a key the game writes but
// the store's list leaves out would be lost between two runs.
TEST(Store, EveryKeyAScriptStoresIsReadOnTheNextStart) {
    fs::path work = fs::temp_directory_path() / ("qf-keys-" + std::to_string(getpid()));
    const fs::path readBack = work.string() + ".qf";
    for (const fs::path& script : scripts()) {
        fs::remove_all(work);
        play(script, true, work);
        const std::vector<std::string> keys = storedKeys(work / "prefs.db");
        if (keys.empty()) continue;
        std::string text;
        for (const std::string& k : keys)
            text += "print prefs " + k + "\n";
        std::ofstream(readBack) << text;
        const Played next = play(readBack, true, work);
        const std::string name = fs::relative(script, QF_SOURCE_DIR).string();
        for (const std::string& k : keys)
            EXPECT_EQ(next.out.find("= prefs " + k + " none"), std::string::npos)
                << name << " stores " << k << ", which the next start does not read: every key "
                << "the game keeps is declared in kStoreKeys (Game/Rules/StoreKeys.h)";
    }
    fs::remove_all(work);
    fs::remove(readBack);
}

TEST(Rest, EveryScriptPlaysTheSameWithAndWithoutRest) {
    std::vector<fs::path> all = scripts();
    ASSERT_GE(all.size(), 10u) << "the scripts under " << QF_SOURCE_DIR << "/tests";
    fs::path work = fs::temp_directory_path() / ("qf-rest-" + std::to_string(getpid()));
    for (const fs::path& script : all) {
        // One store path for both plays, so that what they print names the same file. A
        // second run plays on the store its first run left, as its own test does.
        std::string stem = script.stem().string(), first;
        const std::string second = "_second_run";
        if (stem.size() > second.size() && stem.ends_with(second))
            first = stem.substr(0, stem.size() - second.size()) + "_first_run.qf";
        auto playFresh = [&](bool rest) {
            fs::remove_all(work);
            if (!first.empty()) play(script.parent_path() / first, rest, work);
            return play(script, rest, work);
        };
        Played on = playFresh(true), off = playFresh(false);
        std::string name = fs::relative(script, QF_SOURCE_DIR).string();
        EXPECT_EQ(on.exitCode, off.exitCode) << name << "\n" << on.err << off.err;
        EXPECT_EQ(on.out, off.out) << name;
        EXPECT_EQ(on.err, off.err) << name;
        EXPECT_EQ(on.store, off.store) << name;
        EXPECT_NE(off.out + off.err, "") << name << ": said nothing";
    }
    fs::remove_all(work);
}
