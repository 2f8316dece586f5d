/*
 * Turns each step of a script into SDL events and window calls, so that the Window under test does
 * the work itself. Touches are only queued, and runFrame's pump delivers them just before the
 * frame that should see them; a key is queued and pumped within the same call. runFrame ties the
 * rest together: it matches the window's size to the engine's, injects, pumps, then draws and
 * waits. The window commands change the same Window between frames and answer with an empty string
 * or a message for the script.
 */
#include "WindowDriver.h"

#include <cstdio>

namespace qf::sdl {

WindowDriver::WindowDriver(Window& window, Engine& engine) : window_(window), engine_(engine) {
    cancelEvent_ = SDL_RegisterEvents(1);
    // SDL answers -1 when it has no event numbers left. 0 then stands for "no cancel event", which
    // inject tests before it sends one.
    if (cancelEvent_ == static_cast<Uint32>(-1)) cancelEvent_ = 0;
    window_.pointerInput().setCancelEvent(cancelEvent_, kScriptTouchId);
}

void WindowDriver::inject(const std::vector<Touch>& touches) {
    WindowGeometry g = window_.geometry();
    for (const Touch& t : touches) {
        SDL_Event e{};
        if (t.phase == TouchPhase::Canceled) {
            if (!cancelEvent_) continue;
            e.type = cancelEvent_;
            // SDL's finger events have no cancelled phase, so the finger's id travels in a user
            // event's code field instead.
            e.user.code = t.fingerId;
            SDL_PushEvent(&e);
            continue;
        }
        // A held finger that does not move sends nothing: the window reports it
        // stationary by itself.
        if (t.phase == TouchPhase::Stationary) continue;
        // Canceled and Stationary have left the loop by now, so what is neither Began nor Moved is
        // a lifted finger.
        e.type = t.phase == TouchPhase::Began   ? SDL_FINGERDOWN
                 : t.phase == TouchPhase::Moved ? SDL_FINGERMOTION
                                                : SDL_FINGERUP;
        e.tfinger.timestamp = SDL_GetTicks();
        e.tfinger.touchId = kScriptTouchId;
        e.tfinger.fingerId = t.fingerId;
        // Finger positions are fractions of the window; the script's are drawable pixels.
        e.tfinger.x = t.x / static_cast<float>(g.pixelWidth);
        // In a drawable 800 pixels high, a touch at y = 400 is sent as 0.5.
        e.tfinger.y = t.y / static_cast<float>(g.pixelHeight);
        e.tfinger.pressure = 1.0f;
        e.tfinger.windowID = window_.id();
        SDL_PushEvent(&e);
    }
}

void WindowDriver::push(bool down, SDL_Keycode sym, Uint16 mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = window_.id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    // The scancode is looked up from the key in the current keyboard layout, so the two fields of
    // the event agree.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    // Taken at once, as a key between two frames is: the next line of the script sees it.
    window_.pump(hook_);
}

namespace {
// A key and its Shift or Ctrl form share one symbol: Tab and ShiftTab both give SDLK_TAB, and
// modOf tells them apart.
SDL_Keycode symOf(Key k) {
    SDL_Keycode sym = SDLK_ESCAPE;
    switch (k) {
    case Key::Left:
        sym = SDLK_LEFT;
        break;
    case Key::Right:
        sym = SDLK_RIGHT;
        break;
    case Key::Up:
        sym = SDLK_UP;
        break;
    case Key::Down:
        sym = SDLK_DOWN;
        break;
    case Key::Tab:
    case Key::ShiftTab:
        sym = SDLK_TAB;
        break;
    case Key::Enter:
        sym = SDLK_RETURN;
        break;
    case Key::Space:
        sym = SDLK_SPACE;
        break;
    case Key::Escape:
        sym = SDLK_ESCAPE;
        break;
    case Key::U:
    case Key::ShiftU:
        sym = SDLK_u;
        break;
    case Key::H:
        sym = SDLK_h;
        break;
    case Key::R:
        sym = SDLK_r;
        break;
    case Key::CtrlZ:
        sym = SDLK_z;
        break;
    case Key::CtrlY:
        sym = SDLK_y;
        break;
    }
    return sym;
}

// Gives at most one modifier bit. keyUpAlone compares the result for equality, so a key with two
// modifiers would match neither of its tests.
Uint16 modOf(Key k) {
    return k == Key::ShiftTab || k == Key::ShiftU ? KMOD_LSHIFT
           : k == Key::CtrlZ || k == Key::CtrlY   ? KMOD_LCTRL
                                                  : KMOD_NONE;
}
} // namespace

void WindowDriver::key(Key k, bool down) {
    push(down, symOf(k), modOf(k));
}

void WindowDriver::keyUpAlone(Key k) {
    // For CtrlZ this sends left Ctrl up, then z up with no modifier. Each push pumps, so the
    // window has handled the first before the second is queued.
    const Uint16 mod = modOf(k);
    if (mod == KMOD_LSHIFT) push(false, SDLK_LSHIFT, KMOD_NONE);
    if (mod == KMOD_LCTRL) push(false, SDLK_LCTRL, KMOD_NONE);
    push(false, symOf(k), KMOD_NONE);
}

void WindowDriver::pace(float dt) {
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 now = SDL_GetPerformanceCounter();
    // 0 means no frame has been paced yet. Being late by up to a tenth of a second keeps the old
    // schedule, and the next frames wait less until they have caught up.
    if (nextFrame_ == 0 || now > nextFrame_ + freq / 10) nextFrame_ = now; // late: start over
    // The deadline moves on from the last deadline, not from now, so the time a frame's work takes
    // is not added to its length.
    nextFrame_ += static_cast<Uint64>(static_cast<double>(dt) * static_cast<double>(freq));
    // The test also keeps the unsigned subtraction from wrapping. With dt = 1/60 and 5 ms of work,
    // about 11.67 ms remain and 11 are asked for; the lost fraction does not build up, since the
    // next deadline ignores it.
    if (nextFrame_ > now) SDL_Delay(static_cast<Uint32>((nextFrame_ - now) * 1000 / freq));
}

double WindowDriver::realSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

void WindowDriver::pause(double seconds) {
    SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

void WindowDriver::runFrame(float dt, const std::vector<Touch>& topLeftTouches) {
    // The engine's size differs from the game's screen in the window only when the
    // script set it (`screen W H`): the window takes that size, and the game its frame.
    const Viewport v = window_.viewport();
    if (engine_.screenWidth() != v.width || engine_.screenHeight() != v.height) {
        // Sized by the script, the window stands for a device's screen, which may be
        // smaller than the window's own minimum: none is kept in this run.
        if (!started_) window_.keepMinimum(false);
        // A size the window could not take is reported, and the script still runs on.
        std::string e = window_.resizeToPixels(engine_.screenWidth(), engine_.screenHeight());
        if (!e.empty()) std::fprintf(stderr, "quadflip: %s\n", e.c_str());
    }
    started_ = true;
    // The touches come after the resize, because inject divides by the window's present size, and
    // before the pump, which hands them to this frame.
    inject(topLeftTouches);
    window_.pump(hook_);
    if (window_.closed()) {
        engine_.quit(); // the runner stops after this frame, as the program would
        return;
    }
    window_.frame(dt);
    pace(dt);
}

std::string WindowDriver::screenshot(const std::string& path) {
    return window_.screenshot(path);
}

std::string WindowDriver::windowCommand(ScriptRunner::Args a) {
    const std::string what(a[0]);
    SDL_Window* w = window_.sdlWindow();
    // a[0] is the action itself and is not counted: "resize 450" has one argument where two are
    // expected.
    auto expectArgs = [&](size_t n) -> std::string {
        if (a.size() - 1 == n) return "";
        return "'window " + what + "' takes " + std::to_string(n) + " argument(s)";
    };
    // Asks the window manager; where there is none (a bare X server) the window is
    // told what a window manager would have told it.
    auto stateChange = [&](bool minimized, Uint8 event) {
        // The minimized flag is read after each pump, for up to 30 rounds of 10 ms. A window
        // already in the wanted state returns after the first.
        for (int waited = 0; waited < 300; waited += 10) {
            window_.pump(hook_);
            if (window_.minimized() == minimized) return;
            SDL_Delay(10);
        }
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window_.id();
        e.window.event = event;
        SDL_PushEvent(&e);
        window_.pump(hook_);
    };
    if (what == "resize") {
        if (auto e = expectArgs(2); !e.empty()) return e;
        long long ww = 0, hh = 0;
        // The range is checked on the wide integers, before they are narrowed to int for the
        // resize.
        if (!parseInt(a[1], ww) || !parseInt(a[2], hh) || ww < 1 || hh < 1 || ww > 16384 ||
            hh > 16384)
            return "window size must be 1 to 16384 pixels: '" + std::string(a[1]) + " " +
                   std::string(a[2]) + "'";
        return window_.resizeToPixels(static_cast<int>(ww), static_cast<int>(hh));
    }
    if (what == "minimize" || what == "minimise") {
        if (auto e = expectArgs(0); !e.empty()) return e;
        SDL_MinimizeWindow(w);
        stateChange(true, SDL_WINDOWEVENT_MINIMIZED);
        return "";
    }
    if (what == "restore") {
        if (auto e = expectArgs(0); !e.empty()) return e;
        SDL_RestoreWindow(w);
        stateChange(false, SDL_WINDOWEVENT_RESTORED);
        return "";
    }
    if (what == "close") {
        if (auto e = expectArgs(0); !e.empty()) return e;
        // What the window's close button sends.
        SDL_Event e{};
        e.type = SDL_QUIT;
        // Only queued here: the next pump takes it, and runFrame then finds the window closed and
        // quits the engine.
        SDL_PushEvent(&e);
        return "";
    }
    return "unknown window command '" + what + "' (resize, minimize, restore, close)";
}

std::string WindowDriver::printWindow(const ScriptRunner::Call&, std::string& line) {
    const Window& w = window_;
    // Gives, for example, "window 450x800 minimized=0 presents=12".
    line = "window " + std::to_string(w.pixelWidth()) + "x" + std::to_string(w.pixelHeight()) +
           " minimized=" + (w.minimized() ? "1" : "0") +
           " presents=" + std::to_string(w.presents());
    return std::string();
}

std::string WindowDriver::printScreenshot(const ScriptRunner::Call& c, std::string& line) {
    const std::string path(c.args[0]);
    std::string e = screenshot(path);
    // The line is filled in only once the picture is saved; otherwise the problem is returned and
    // the line stays as it was.
    if (e.empty()) line = "screenshot " + path;
    return e;
}

void WindowDriver::addCommands(ScriptRunner& runner) {
    using Command = ScriptRunner::Command;
    using Print = ScriptRunner::Print;
    // One to three words: the action and, for resize, a width and a height. windowCommand checks
    // the exact number for each action.
    runner.addCommand("window", 1, 3, Command::bind<&WindowDriver::windowAction>(*this));
    runner.addPrint("window", 0, 0, Print::bind<&WindowDriver::printWindow>(*this));
    runner.addPrint("screenshot", 1, 1, Print::bind<&WindowDriver::printScreenshot>(*this));
}

} // namespace qf::sdl
