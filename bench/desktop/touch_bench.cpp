// Click to pixel: how long after a mouse button goes down in the X server the window
// shows what it did, in ms of real time. The button is pressed through XTest (the
// server's own input path, as a mouse's would come), and the window's pixels around
// the point are read back from the server until they differ from what they were just
// before: that is the presented frame that shows the touch.
//
//   qf_touch_bench [--runs N] [--silence S] [--tag TAG] [--server PID] --first X,Y
//                  --then X,Y --touch X,Y -- PROGRAM [ARGS...]
//
// Each run starts PROGRAM, waits for its first frame (QF_REPORT_FIRST_FRAME), then
// clicks at --first half a second later (the first touch after start: the game's first
// sound, its sound device looked for), at --then a second later, at --touch one and a
// half seconds after that (once the screen it opened has come in), and at --touch again
// after S seconds of silence (default 2.5; the sound device closes after one). Prints
// "touch_TAG_first_ms", "touch_TAG_board_ms" and "touch_TAG_silence_ms" (TAG: "none" by
// default), the medians of N runs, each with its "_spread_ms" (half the width of the
// median's 95 % interval), and "touch_TAG_worst_ms", the slowest of them all; the same
// less the time the program's main thread, or the X server's (--server: its process),
// waited for a CPU meanwhile, the longer of the two (/proc/PID/task/PID/schedstat: the
// machine's load, not the program's work), as "touch_TAG_first_own_ms" and so on,
// "touch_TAG_worst_wait_ms" (of the slowest touch) and "touch_TAG_wait_ms" (the median
// of each start's longest such wait). Each start's figures go to standard error.
// The screens are still moving then (the title's colours fade for about 12 s), so each
// touch comes between two frames the program runs anyway: the wait for the next one is
// part of what is measured.
#include "Child.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qf::bench;

struct Point {
    int x = -1, y = -1;
};

bool parsePoint(const char* text, Point& p) {
    return std::sscanf(text, "%d,%d", &p.x, &p.y) == 2 && p.x >= 0 && p.y >= 0;
}

// The top-level window whose _NET_WM_PID is `pid` (SDL sets it), or 0.
Window windowOf(Display* d, pid_t pid) {
    Atom pidAtom = XInternAtom(d, "_NET_WM_PID", True);
    if (pidAtom == None) return 0;
    Window root = DefaultRootWindow(d), parent = 0, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; ++i) {
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, kids[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32) {
            XWindowAttributes a{};
            if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid &&
                XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable)
                found = kids[i];
        }
        if (data) XFree(data);
    }
    if (kids) XFree(kids);
    return found;
}

// The window's pixels in a band around the point (a tile turning over shows first at
// its edges), as the server has them.
std::vector<char> pixelsAround(Display* d, Window w, Point p) {
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    int x0 = std::max(0, p.x - 60), y0 = std::max(0, p.y - 12);
    int x1 = std::min(a.width, p.x + 60), y1 = std::min(a.height, p.y + 12);
    std::vector<char> out;
    if (x1 <= x0 || y1 <= y0) return out;
    XImage* img = XGetImage(d, w, x0, y0, static_cast<unsigned>(x1 - x0),
                            static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!img) return out;
    out.assign(img->data, img->data + static_cast<size_t>(img->bytes_per_line) * img->height);
    XDestroyImage(img);
    return out;
}

// Milliseconds the main thread of process `pid` has waited on a run queue for a CPU so
// far (0 for no process).
double mainThreadWaitMs(pid_t pid) {
    if (pid <= 0) return 0;
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat");
    double onCpu = 0, waited = 0;
    return f >> onCpu >> waited ? waited / 1e6 : 0;
}

struct Click {
    double ms = -1;    // until the pixels changed (-1: nothing changed within a second)
    double waited = 0; // of it, the program's main thread waiting for a CPU
    double server = 0; // and the X server's (--server)
    // What the machine's load held the touch back by, at least: the longer of the two.
    double held() const { return std::max(waited, server); }
};

// Presses and releases the button at the window's point; the ms until the pixels there
// differ from before the press. The pixels are read again every 0.1 ms: reading them
// without a pause would keep a core busy here and one in the X server, and the program
// would then wait for a CPU of its own (the bench's own load, not the program's).
Click click(Display* d, Window w, Point p, pid_t pid, pid_t server) {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), p.x, p.y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    XSync(d, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the motion taken in
    std::vector<char> before = pixelsAround(d, w, p);
    const double wait0 = mainThreadWaitMs(pid), server0 = mainThreadWaitMs(server);
    auto t0 = Clock::now();
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    Click out;
    while (Clock::now() - t0 < std::chrono::seconds(1)) {
        if (pixelsAround(d, w, p) != before) {
            out.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            out.waited = mainThreadWaitMs(pid) - wait0;
            out.server = mainThreadWaitMs(server) - server0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
    return out;
}

void sleepFor(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

int main(int argc, char** argv) {
    int runs = 5;
    double silence = 2.5;
    std::string tag = "none";
    Point first, then, touch;
    pid_t server = 0;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            for (int j = i + 1; j < argc; ++j)
                command.push_back(argv[j]);
            break;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "qf_touch_bench: %s needs a value\n", a.c_str());
            return 2;
        }
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--runs")
            runs = std::max(1, std::atoi(v));
        else if (a == "--silence")
            silence = std::atof(v);
        else if (a == "--tag")
            tag = v;
        else if (a == "--server")
            server = static_cast<pid_t>(std::atoi(v));
        else if (a == "--first")
            ok = parsePoint(v, first);
        else if (a == "--then")
            ok = parsePoint(v, then);
        else if (a == "--touch")
            ok = parsePoint(v, touch);
        else {
            std::fprintf(stderr, "qf_touch_bench: unknown option '%s'\n", a.c_str());
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "qf_touch_bench: %s wants X,Y in the window's pixels, not '%s'\n",
                         a.c_str(), v);
            return 2;
        }
    }
    if (command.empty() || first.x < 0 || then.x < 0 || touch.x < 0) {
        std::fprintf(stderr,
                     "usage: qf_touch_bench [--runs N] [--silence S] [--tag TAG] "
                     "[--server PID] --first X,Y --then X,Y --touch X,Y -- PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    int ev = 0, er = 0, major = 0, minor = 0;
    if (!d || !XTestQueryExtension(d, &ev, &er, &major, &minor)) {
        std::fprintf(stderr, "qf_touch_bench: no X display with XTest\n");
        return 1;
    }
    std::vector<double> firsts, boards, silences;
    std::vector<double> ownFirsts, ownBoards, ownSilences; // less the main thread's CPU waits
    double worst = 0, worstWaited = 0;
    std::vector<double> waits; // each start's most a touch waited for a CPU
    for (int r = 0; r < runs; ++r) {
        Child c = start(command);
        std::string seen;
        if (c.pid < 0 || !waitFirstFrame(c, 30, seen)) {
            std::fprintf(stderr, "qf_touch_bench: %s presented no frame\n", command[0].c_str());
            stop(c);
            return 1;
        }
        drain(c.err);
        c.err = -1;
        Window w = 0;
        for (int i = 0; i < 100 && !w; ++i) {
            w = windowOf(d, c.pid);
            if (!w) sleepFor(0.01);
        }
        if (!w) {
            std::fprintf(stderr, "qf_touch_bench: no window of %s\n", command[0].c_str());
            stop(c);
            return 1;
        }
        sleepFor(0.5);
        Click ca = click(d, w, first, c.pid, server);
        sleepFor(1.0);
        click(d, w, then, c.pid, server);
        sleepFor(1.5);
        Click cb = click(d, w, touch, c.pid, server);
        sleepFor(silence);
        Click cs = click(d, w, touch, c.pid, server);
        stop(c);
        const double a = ca.ms, b = cb.ms, s = cs.ms;
        if (a < 0 || b < 0 || s < 0) {
            std::fprintf(stderr,
                         "qf_touch_bench: a click showed nothing within a second "
                         "(first %.1f, on the board %.1f, after silence %.1f ms)\n",
                         a, b, s);
            return 1;
        }
        std::fprintf(stderr,
                     "qf_touch_bench: %s start %d: first %.2f, on the board %.2f, after silence "
                     "%.2f ms (waiting for a CPU: the program's main thread %.2f, %.2f, %.2f ms; "
                     "the X server %.2f, %.2f, %.2f ms)\n",
                     tag.c_str(), r + 1, a, b, s, ca.waited, cb.waited, cs.waited, ca.server,
                     cb.server, cs.server);
        firsts.push_back(a), boards.push_back(b), silences.push_back(s);
        ownFirsts.push_back(a - ca.held()), ownBoards.push_back(b - cb.held());
        ownSilences.push_back(s - cs.held());
        for (const Click& k : {ca, cb, cs})
            if (k.ms > worst) worst = k.ms, worstWaited = k.held();
        waits.push_back(std::max({ca.held(), cb.held(), cs.held()}));
    }
    XCloseDisplay(d);
    auto put = [&](const char* what, const std::vector<double>& v) {
        std::printf("touch_%s_%s_ms %.2f\n", tag.c_str(), what, median(v));
        std::printf("touch_%s_%s_spread_ms %.2f\n", tag.c_str(), what, spread(v));
    };
    put("first", firsts);
    put("board", boards);
    put("silence", silences);
    put("first_own", ownFirsts);
    put("board_own", ownBoards);
    put("silence_own", ownSilences);
    std::printf("touch_%s_worst_ms %.2f\n", tag.c_str(), worst);
    // Of the slowest touch, the ms its main thread waited for a CPU (the machine's load).
    std::printf("touch_%s_worst_wait_ms %.2f\n", tag.c_str(), worstWaited);
    std::printf("touch_%s_wait_ms %.2f\n", tag.c_str(), median(waits));
    return 0;
}
