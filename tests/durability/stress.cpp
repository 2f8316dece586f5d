// Games started together on one store, in every state that makes them wait for each
// other, again and again: a run of its own (tests/durability/stress.sh), not a test of
// the suite. A game that runs past the time limit is a hang: every game of that group
// is looked at (stacks and open files) before it is stopped, and the group is printed.
//
//   durability_stress [--groups N] [--sizes 2,3] [--states damaged,locked,replaced,missing]
//                     [--parallel P] [--limit SECONDS]
//
// Prints one line per state and size (groups, hangs, other failures) and exits 1 when
// any group hung or failed.
#include "Program.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace durability;

namespace {

const std::string kScript = "tap Play\nframes 200\ntap Level1\nframes 200\ntap quad9\n"
                            "frames 20\nprint prefs Save\n";

std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

bool printed(const Outcome& out, const std::string& line) {
    for (const auto& l : out.lines)
        if (l == line) return true;
    return false;
}

// A store of ours holding "Save" = 0, written with plain SQLite.
void makeStore(const std::string& path) {
    execSql(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                  "INSERT INTO prefs VALUES ('Save', 0); PRAGMA user_version=1;");
}

struct Tally {
    long groups = 0, hangs = 0, failures = 0;
};

// One group: `size` games at once on one store in `state`. "" when all went well,
// else what went wrong, with every game's output (and where a hung one was).
std::string runGroup(const std::string& state, int size, double limit, bool& hung) {
    TempDir dir;
    std::string path = dir.file("prefs.db");
    // The lock is held from this process (LockHolder forks, and a fork of a process
    // with threads may not use SQLite): the games are other processes all the same.
    sqlite3* lock = nullptr;
    std::atomic<bool> done{false};
    std::thread changer;
    if (state == "damaged") {
        writeFile(path, std::string(8192, '\x33'));
    } else if (state == "locked") {
        makeStore(path);
        sqlite3_open(path.c_str(), &lock);
        sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    } else if (state == "replaced") {
        makeStore(path);
        // As a sync tool does: a copy put in its place by rename, over and over.
        changer = std::thread([&] {
            namespace fs = std::filesystem;
            while (!done) {
                std::error_code ec;
                fs::copy_file(path, path + ".n", fs::copy_options::overwrite_existing, ec);
                fs::rename(path + ".n", path, ec);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    } else if (state == "missing") {
        path = dir.file("not/yet/prefs.db");
    } else {
        std::fprintf(stderr, "durability_stress: unknown state '%s'\n", state.c_str());
        std::exit(2);
    }
    std::vector<Outcome> outs(static_cast<size_t>(size));
    std::vector<std::thread> games;
    for (int i = 0; i < size; ++i)
        games.emplace_back([&, i] {
            RunOptions o = headless(path, kScript);
            o.timeLimitSeconds = limit;
            outs[static_cast<size_t>(i)] = runProgram(o);
        });
    if (lock) {
        // Long enough that every game meets it, short enough that they all play on.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(lock);
    }
    for (auto& g : games)
        g.join();
    done = true;
    if (changer.joinable()) changer.join();

    std::string report;
    hung = false;
    for (size_t i = 0; i < outs.size(); ++i) {
        const Outcome& o = outs[i];
        std::string wrong;
        if (o.timedOut) {
            hung = true;
            wrong = "hung";
        } else if (o.exitCode != 0) {
            wrong = "exit code " + std::to_string(o.exitCode);
        } else if (!printed(o, "= prefs Save 1")) {
            wrong = "no '= prefs Save 1'";
        }
        if (!wrong.empty())
            report += "game " + std::to_string(i + 1) + " of " + std::to_string(size) + ": " +
                      wrong + "\n" + allLines(o) + "\n";
    }
    if (!report.empty()) {
        // The others of the group, for what they held.
        for (size_t i = 0; i < outs.size(); ++i)
            if (outs[i].hang.empty()) report += "game " + std::to_string(i + 1) + " ended.\n";
    }
    return report.empty() ? ""
                          : "state " + state + ", " + std::to_string(size) + " games\n" + report;
}

} // namespace

int main(int argc, char** argv) {
    long groups = 1000;
    std::vector<std::string> sizes{"2", "3"};
    std::vector<std::string> states{"damaged", "locked", "replaced", "missing"};
    int parallel = 2;
    double limit = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--groups")
            groups = std::atol(v.c_str());
        else if (a == "--sizes")
            sizes = split(v);
        else if (a == "--states")
            states = split(v);
        else if (a == "--parallel")
            parallel = std::atoi(v.c_str());
        else if (a == "--limit")
            limit = std::atof(v.c_str());
        else {
            std::fprintf(stderr, "durability_stress: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }
    std::vector<std::pair<std::string, int>> kinds;
    for (const auto& st : states)
        for (const auto& sz : sizes)
            kinds.emplace_back(st, std::atoi(sz.c_str()));
    std::map<std::pair<std::string, int>, Tally> tally;
    std::mutex m;
    std::atomic<long> next{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int w = 0; w < parallel; ++w)
        workers.emplace_back([&] {
            for (long n; (n = next++) < groups;) {
                const auto& kind = kinds[static_cast<size_t>(n) % kinds.size()];
                bool hung = false;
                const std::string report = runGroup(kind.first, kind.second, limit, hung);
                std::lock_guard<std::mutex> hold(m);
                Tally& t = tally[kind];
                ++t.groups;
                if (hung)
                    ++t.hangs;
                else if (!report.empty())
                    ++t.failures;
                if (!report.empty()) std::printf("---- group %ld: %s", n + 1, report.c_str());
                std::fflush(stdout);
            }
        });
    for (auto& w : workers)
        w.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long hangs = 0, failures = 0;
    for (const auto& [kind, t] : tally) {
        std::printf("%-9s %d games: %5ld groups, %ld hung, %ld failed\n", kind.first.c_str(),
                    kind.second, t.groups, t.hangs, t.failures);
        hangs += t.hangs;
        failures += t.failures;
    }
    std::printf("%ld groups in %.0f s, %d at once: %ld hung, %ld failed\n", groups, seconds,
                parallel, hangs, failures);
    return hangs + failures == 0 ? 0 : 1;
}
