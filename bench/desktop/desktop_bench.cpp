// Measures a windowed program the way a player meets it: the time from starting it to
// its first presented frame (it says so on standard error when QF_REPORT_FIRST_FRAME
// is set), its idle CPU and wakeups once its screen has settled, and its peak resident
// memory; and the same of a second program (the floor) in the same run, its starts
// taking turns with the first's so that both meet the same machine.
//
//   qf_desktop_bench [--runs N] [--settle S] [--idle S] -- PROGRAM [ARGS...]
//                    [--vs FLOOR [ARGS...]]
//
// Prints "start_ms X" (median of N starts) with "start_spread_ms X" (half the width of
// that median's 95 % interval), "peak_rss_mb X", "idle_cpu_pct X" and "idle_wakeups X"
// (times a second its threads woke, summed), and with --vs the same of the floor as
// start_floor_ms, peak_rss_floor_mb, idle_cpu_floor_pct and idle_wakeups_floor; and
// "start_ratio X" with "start_ratio_spread X": the median of each pair of starts' ratio;
// "start_wait_ms X" and "start_floor_wait_ms X": how long of a start its main thread
// waited for a CPU (/proc/PID/schedstat; the machine's load, not the program).
// A program that writes "at PHASE NS" lines on standard error (NS: CLOCK_MONOTONIC
// nanoseconds) before its first frame gets "start_at_PHASE_ms X" lines (the median time
// from its start to that phase; the floor's as start_floor_at_PHASE_ms). Its memory 1.5 s
// after the first frame (smaps_rollup), the medians of the last kMemoryStarts starts:
// "rss_mb", "pss_mb" and "uss_mb" (with "pss_spread_mb", "uss_spread_mb" and
// "memory_starts"), "children" and "children_peak_rss_mb" (the programs it started, at
// their peaks), the floor's with "_floor". Where its memory is once it rests:
// "mem_GROUP_kb X" (resident kilobytes by what is mapped: /proc/PID/smaps), the floor's
// as mem_floor_GROUP_kb.
//
// With --idle-only TAG: one start of each and only the idle figures, named
// idle_wakeups_TAG, idle_wakeups_TAG_floor, idle_cpu_TAG_pct, idle_cpu_TAG_floor_pct (for
// the same measure under another environment, a sound device for one).
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Child.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace qf::bench;

double cpuSeconds(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream in(s.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && in >> field; ++i) { // fields 14 and 15: user and system time
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Times the process's threads have gone to sleep and woken since they started.
long wakeups(pid_t pid) {
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    long total = 0;
    DIR* d = opendir(dir.c_str());
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(dir + "/" + e->d_name + "/status");
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::atol(line.c_str() + 24);
    }
    closedir(d);
    return total;
}

double peakRssMb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

// The process's memory as /proc/PID/smaps_rollup sums it, in MB: resident (RSS),
// proportional (PSS: each shared page divided among the programs that map it) and unique
// (USS: the private pages, what ending the program gives back).
struct Rollup {
    double rss = -1, pss = -1, uss = -1;
};
Rollup rollup(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
    Rollup r;
    long rss = -1, pss = -1, priv = 0;
    bool any = false;
    std::string line;
    while (std::getline(f, line)) {
        auto kb = [&](const char* name) { return std::atol(line.c_str() + std::strlen(name)); };
        if (line.rfind("Rss:", 0) == 0)
            rss = kb("Rss:");
        else if (line.rfind("Pss:", 0) == 0)
            pss = kb("Pss:");
        else if (line.rfind("Private_Clean:", 0) == 0)
            priv += kb("Private_Clean:"), any = true;
        else if (line.rfind("Private_Dirty:", 0) == 0)
            priv += kb("Private_Dirty:"), any = true;
    }
    if (rss >= 0) r.rss = static_cast<double>(rss) / 1024.0;
    if (pss >= 0) r.pss = static_cast<double>(pss) / 1024.0;
    if (any) r.uss = static_cast<double>(priv) / 1024.0;
    return r;
}

// The private memory that is the program's whatever else the machine runs, in MB: every
// anonymous page and every page it changed (Private_Dirty), and the pages of its own
// file. USS also counts the unchanged pages of a shared library that no other process
// happens to map at that moment (and not those that another one maps), so it moves with
// what else runs: this does not.
double ownMb(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
    char exe[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    const std::string program = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
    long kb = 0;
    bool whole = false; // a mapping whose clean private pages count too
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
            line.find('-') < line.find(' ')) {
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode, file;
            in >> range >> perms >> offset >> dev >> inode;
            std::getline(in >> std::ws, file);
            whole = file.empty() || file[0] == '[' || file == program;
        } else if (line.rfind("Private_Dirty:", 0) == 0) {
            kb += std::atol(line.c_str() + 14);
        } else if (whole && line.rfind("Private_Clean:", 0) == 0) {
            kb += std::atol(line.c_str() + 14);
        }
    }
    return static_cast<double>(kb) / 1024.0;
}

// The programs a process starts (a font lookup's helpers, say) come and go within a few
// milliseconds: a watcher looks for them every millisecond and keeps each one's peak
// resident memory, so that what the start costs in all is counted.
class ChildWatch {
  public:
    explicit ChildWatch(pid_t pid) : pid_(pid), thread_([this] { watch(); }) {}
    ~ChildWatch() { stopNow(); }
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;
    // The sum of the peaks of every child seen, in MB, and how many there were.
    double peakMb() {
        stopNow();
        double mb = 0;
        for (const auto& [child, kb] : peakKb_)
            mb += static_cast<double>(kb) / 1024.0;
        return mb;
    }
    size_t count() {
        stopNow();
        return peakKb_.size();
    }

  private:
    void stopNow() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    void watch() {
        const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
        while (!stop_) {
            if (DIR* d = opendir(tasks.c_str())) {
                while (dirent* e = readdir(d)) {
                    if (e->d_name[0] == '.') continue;
                    std::ifstream kids(tasks + "/" + e->d_name + "/children");
                    pid_t child = 0;
                    while (kids >> child) {
                        std::ifstream st("/proc/" + std::to_string(child) + "/status");
                        std::string line;
                        while (std::getline(st, line))
                            if (line.rfind("VmHWM:", 0) == 0) {
                                long kb = std::atol(line.c_str() + 6);
                                long& peak = peakKb_[child];
                                peak = std::max(peak, kb);
                            }
                    }
                }
                closedir(d);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    pid_t pid_;
    std::atomic<bool> stop_ = false;
    std::map<pid_t, long> peakKb_;
    std::thread thread_;
};

// What a mapping is there for, by its file's name: the groups of the memory breakdown.
std::string memoryGroup(const std::string& file, const std::string& program) {
    auto has = [&](const char* part) { return file.find(part) != std::string::npos; };
    if (file.empty() || file[0] == '[') return has("[heap]") ? "heap" : "anonymous";
    if (file == program) return "program";
    if (has("SYSV")) return "framebuffer";
    if (has("libsqlite")) return "store";
    if (has("libfreetype") || has("libharfbuzz") || has("libglib") || has("libgraphite") ||
        has("libSDL2_ttf") || has("libfontconfig") || has("libexpat") || has("libpng") ||
        has("libbrotli") || has("libbz2") || has("libpcre") || has("/fonts/") || has("fontconfig"))
        return "text";
    if (has("libasound") || has("libpulse") || has("pulseaudio") || has("libsndfile") ||
        has("libFLAC") || has("libvorbis") || has("libogg") || has("libopus") ||
        has("libmp3lame") || has("libmpg123") || has("libasyncns") || has("alsa"))
        return "sound";
    if (has("libstdc++") || has("libgcc_s")) return "cxxruntime";
    if (has("libc.so") || has("libm.so") || has("ld-linux") || has("/locale/")) return "libc";
    if (has("libSDL2") || has("libX") || has("libxcb") || has("libxkb") || has("libwayland") ||
        has("libdecor") || has("libdbus") || has("libsystemd") || has("libgcrypt") ||
        has("libgpg") || has("liblz4") || has("liblzma") || has("libzstd") || has("libcap") ||
        has("libdrm") || has("libgbm"))
        return "window";
    return "other";
}

std::map<std::string, long> memoryByGroup(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps");
    char exe[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    std::string program = n > 0 ? std::string(exe, static_cast<size_t>(n)) : "";
    std::map<std::string, long> kb;
    std::string line, group;
    while (std::getline(f, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            kb[group] += std::atol(line.c_str() + 4);
        } else if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                   line.find('-') < line.find(' ')) {
            // "start-end perms offset dev inode   file"
            std::istringstream in(line);
            std::string range, perms, offset, dev, inode, file;
            in >> range >> perms >> offset >> dev >> inode;
            std::getline(in >> std::ws, file);
            group = memoryGroup(file, program);
        }
    }
    return kb;
}

// Milliseconds the process's main thread has waited on a run queue for a CPU so far
// (its other threads' waits overlap it, and are not on the way to the first frame).
double cpuWaitMs(pid_t pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/schedstat");
    double onCpu = 0, waited = 0;
    return f >> onCpu >> waited ? waited / 1e6 : 0;
}

struct Figures {
    std::vector<double> starts;                        // wall time
    std::vector<double> waits;                         // of which waiting for a CPU
    std::map<std::string, std::vector<double>> phases; // ms from the start
    std::map<std::string, long> memory;
    double rss = -1, cpuPct = -1, wakeupsPerSec = -1;
    // 1.5 s after the first frame, one of each for the starts that measure memory (the
    // last kMemoryStarts): the medians are reported, since one start's figure moves by
    // most of a megabyte with what the machine does meanwhile.
    std::vector<double> rss15, pss, uss, own;
    std::vector<double> childrenMb; // the peaks of the programs it started, summed
    std::vector<double> children;
};

// How many of the starts (the last ones) are also measured for memory.
constexpr int kMemoryStarts = 7;

// The "at PHASE NS" lines a program wrote before its first frame, as ms from t0.
void readPhases(const std::string& seen, Clock::time_point t0, Figures& f) {
    // steady_clock is CLOCK_MONOTONIC here; t0 in its nanoseconds:
    double t0ns = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(t0.time_since_epoch()).count());
    std::istringstream in(seen);
    std::string line;
    while (std::getline(in, line)) {
        size_t at = line.find(": at ");
        if (at == std::string::npos) continue;
        std::istringstream words(line.substr(at + 5));
        std::string phase;
        double ns = 0;
        if (words >> phase >> ns) f.phases[phase].push_back((ns - t0ns) / 1e6);
    }
}

// One start to the first presented frame; with `memory`, its memory 1.5 s after the
// first frame; with `idle`, the program then stays on, settles for `settle` seconds and
// is watched idle for `idle` seconds.
bool measure(const std::vector<std::string>& command, Figures& f, double settle, double idle,
             bool memory) {
    auto t0 = Clock::now();
    Child c = start(command);
    if (c.pid < 0) {
        std::fprintf(stderr, "qf_desktop_bench: cannot start %s\n", command[0].c_str());
        return false;
    }
    std::string seen;
    std::unique_ptr<ChildWatch> kids;
    if (memory || idle > 0) kids = std::make_unique<ChildWatch>(c.pid);
    if (!waitFirstFrame(c, 30, seen)) {
        std::fprintf(stderr, "qf_desktop_bench: %s presented no frame\n", command[0].c_str());
        stop(c);
        return false;
    }
    f.starts.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    f.waits.push_back(cpuWaitMs(c.pid));
    readPhases(seen, t0, f);
    if (memory || idle > 0) {
        drain(c.err);
        c.err = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const Rollup rest = rollup(c.pid);
        f.rss15.push_back(rest.rss);
        f.pss.push_back(rest.pss);
        f.uss.push_back(rest.uss);
        f.own.push_back(ownMb(c.pid));
        f.childrenMb.push_back(kids->peakMb());
        f.children.push_back(static_cast<double>(kids->count()));
    }
    if (idle > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(std::max(0.0, settle - 1.5)));
        double cpu0 = cpuSeconds(c.pid);
        long w0 = wakeups(c.pid);
        auto i0 = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(idle));
        double cpu1 = cpuSeconds(c.pid);
        long w1 = wakeups(c.pid);
        double wall = std::chrono::duration<double>(Clock::now() - i0).count();
        f.rss = peakRssMb(c.pid);
        f.memory = memoryByGroup(c.pid);
        f.cpuPct = (cpu1 - cpu0) / wall * 100.0;
        f.wakeupsPerSec = static_cast<double>(w1 - w0) / wall;
    }
    stop(c);
    return true;
}

void print(const char* suffix, Figures& f) {
    std::printf("start%s_ms %.1f\n", suffix, median(f.starts));
    std::printf("start%s_spread_ms %.1f\n", suffix, spread(f.starts));
    std::printf("start%s_wait_ms %.1f\n", suffix, median(f.waits));
    for (const auto& [phase, ms] : f.phases)
        std::printf("start%s_at_%s_ms %.1f\n", suffix, phase.c_str(), median(ms));
    std::printf("peak_rss%s_mb %.1f\n", suffix, f.rss);
    // The memory's medians over the starts that measured it, with their spreads and count.
    std::printf("rss%s_mb %.2f\n", suffix, median(f.rss15));
    std::printf("pss%s_mb %.2f\n", suffix, median(f.pss));
    std::printf("pss%s_spread_mb %.2f\n", suffix, spread(f.pss));
    std::printf("uss%s_mb %.2f\n", suffix, median(f.uss));
    std::printf("uss%s_spread_mb %.2f\n", suffix, spread(f.uss));
    std::printf("own%s_mb %.2f\n", suffix, median(f.own));
    std::printf("own%s_spread_mb %.2f\n", suffix, spread(f.own));
    std::printf("memory%s_starts %zu\n", suffix, f.pss.size());
    std::printf("children%s %.0f\n", suffix, median(f.children));
    std::printf("children%s_peak_rss_mb %.2f\n", suffix, median(f.childrenMb));
    for (const auto& [group, kb] : f.memory)
        std::printf("mem%s_%s_kb %ld\n", suffix, group.c_str(), kb);
    std::printf("idle_cpu%s_pct %.2f\n", suffix, f.cpuPct);
    std::printf("idle_wakeups%s %.1f\n", *suffix ? "_floor" : "", f.wakeupsPerSec);
}

void printIdle(const std::string& tag, const Figures& game, const Figures& floor, bool vs) {
    std::printf("idle_wakeups_%s %.1f\n", tag.c_str(), game.wakeupsPerSec);
    std::printf("idle_cpu_%s_pct %.2f\n", tag.c_str(), game.cpuPct);
    if (!vs) return;
    std::printf("idle_wakeups_%s_floor %.1f\n", tag.c_str(), floor.wakeupsPerSec);
    std::printf("idle_cpu_%s_floor_pct %.2f\n", tag.c_str(), floor.cpuPct);
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double settle = 8, idle = 5;
    std::vector<std::string> command, floor;
    std::string idleTag;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            std::vector<std::string>* into = &command;
            for (int j = i + 1; j < argc; ++j) {
                if (std::string(argv[j]) == "--vs")
                    into = &floor;
                else
                    into->push_back(argv[j]);
            }
            break;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "qf_desktop_bench: %s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--runs")
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--settle")
            settle = std::atof(argv[++i]);
        else if (a == "--idle-only")
            idleTag = argv[++i];
        else if (a == "--idle")
            idle = std::max(0.5, std::atof(argv[++i]));
        else {
            std::fprintf(stderr, "qf_desktop_bench: unknown option '%s'\n", a.c_str());
            return 2;
        }
    }
    if (command.empty()) {
        std::fprintf(stderr, "usage: qf_desktop_bench [--runs N] [--settle S] [--idle S] -- "
                             "PROGRAM [ARGS...] [--vs FLOOR [ARGS...]]\n");
        return 2;
    }

    Figures game, empty;
    if (!idleTag.empty()) runs = 1;
    // Starts taking turns, the floor first: neither gets a warmer machine.
    for (int r = 0; r < runs; ++r) {
        bool last = r == runs - 1, memory = idleTag.empty() && r >= runs - kMemoryStarts;
        // The empty window has nothing to settle.
        if (!floor.empty() &&
            !measure(floor, empty, std::min(settle, 1.0), last ? idle : 0, memory))
            return 1;
        if (!measure(command, game, settle, last ? idle : 0, memory)) return 1;
    }
    if (!idleTag.empty()) {
        printIdle(idleTag, game, empty, !floor.empty());
        return 0;
    }
    print("", game);
    if (!floor.empty()) {
        print("_floor", empty);
        std::vector<double> ratios;
        for (size_t i = 0; i < game.starts.size() && i < empty.starts.size(); ++i)
            ratios.push_back(game.starts[i] / empty.starts[i]);
        std::printf("start_ratio %.3f\nstart_ratio_spread %.3f\n", median(ratios), spread(ratios));
    }
    return 0;
}
