#include "Window.h"

#include "Png.h"
#include "PngRead.h"
#include "StartStamp.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

// Sanitizer builds: what the system's libraries under SDL keep until exit (D-Bus, X11,
// the sound libraries) is theirs to free, not a leak of the program's. Here, since every
// program and test that opens a window has this file.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libasound.so\n"
           "leak:libpulse\n";
}
// ...and says nothing of them as the program ends: its standard error is the player's.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

namespace qf::sdl {

namespace {

// Sets an environment variable for as long as it lives, then puts back what was there,
// so that every process the game starts later sees the player's own environment.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// While it lives, a watch on the display's answer: when `seconds` pass first, the
// program is ended with exit code 1 and a message naming the display (nothing of the
// game has started yet, so nothing is lost).
class DisplayDeadline {
  public:
    DisplayDeadline(std::string display, int seconds) {
        watch_ = std::thread([this, display = std::move(display), seconds] {
            std::unique_lock<std::mutex> lock(m_);
            if (cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) return;
            const std::string text = std::string(program_invocation_short_name) +
                                     ": cannot open a window: the display " + display +
                                     " took the connection but did not answer within " +
                                     std::to_string(seconds) + " s\n";
            (void)!::write(2, text.data(), text.size());
            std::_Exit(1);
        });
    }
    ~DisplayDeadline() {
        {
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        watch_.join();
    }
    DisplayDeadline(const DisplayDeadline&) = delete;
    DisplayDeadline& operator=(const DisplayDeadline&) = delete;

  private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread watch_;
};

// Runs `work` on a thread of its own, joined when the thread returned goes; here and now
// where no thread can be made.
std::jthread aside(const std::function<void()>& work) {
    try {
        return std::jthread(work);
    } catch (const std::system_error&) {
        work();
        return {};
    }
}

std::string envText(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Why no window is seen here, and what runs without one.
std::string unseenWhy() {
    const std::string display = envText("DISPLAY"), wayland = envText("WAYLAND_DISPLAY");
    std::string where;
    if (display.empty() && wayland.empty())
        where = "there is no display here ($DISPLAY and $WAYLAND_DISPLAY are empty)";
    else
        where = "no display answers at " + (display.empty() ? "" : "$DISPLAY '" + display + "'") +
                (display.empty() || wayland.empty() ? "" : " or ") +
                (wayland.empty() ? "" : "$WAYLAND_DISPLAY '" + wayland + "'");
    return "no window can open: " + where +
           ". --headless --script FILE plays a script without one; SDL_VIDEODRIVER=offscreen "
           "runs the window unseen";
}

} // namespace

void Window::setIcon(std::span<const std::uint8_t> png, Log* log) {
    RgbaPicture icon;
    std::string why = decodePng(png, icon);
    SDL_Surface* surface =
        why.empty() ? SDL_CreateRGBSurfaceWithFormatFrom(icon.rgba.data(), icon.width, icon.height,
                                                         32, icon.width * 4, SDL_PIXELFORMAT_RGBA32)
                    : nullptr;
    if (surface) {
        SDL_SetWindowIcon(window_, surface); // SDL keeps a copy
        SDL_FreeSurface(surface);
        return;
    }
    if (why.empty()) why = SDL_GetError();
    if (log) log->error("the window's icon could not be read: " + why);
}

void Window::setIconOnce() {
    if (icon_.empty()) return;
    setIcon(icon_, iconLog_);
    icon_ = {};
}

std::string noRealDisplay() {
    // With no display to reach, SDL settles on a driver that draws where nobody sees it,
    // and the game would play on unseen until killed. Such a driver is used only when
    // it was asked for (SDL_VIDEODRIVER, or SDL's hint of that name).
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return "";
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!name.empty() && name != "offscreen" && name != "dummy") return "";
    return unseenWhy();
}

void defaultWindowSize(const SDL_Rect* usable, int& width, int& height) {
    width = 450;
    height = 800;
    if (!usable || usable->h <= 0 || usable->w <= 0) return;
    // Leave room for the title bar and panels.
    int roomH = usable->h * 9 / 10, roomW = usable->w * 9 / 10;
    if (height > roomH) {
        height = roomH;
        width = height * 9 / 16;
    }
    if (width > roomW) {
        width = roomW;
        height = width * 16 / 9;
    }
    width = std::max(width, 180);
    height = std::max(height, 320);
}

Window::~Window() {
    canvas_.reset(); // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::string Window::open(const std::string& title, Log* log, const WindowIdentity& identity,
                         const std::function<void()>& meanwhile) {
    // Touches and the mouse each arrive once: SDL makes no mouse from a touch and no
    // touch from the mouse for us (and what it would make is dropped anyway).
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A game window must not turn the desktop's compositor off.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The class is read when SDL's video starts, from the environment (SDL 2.26); one
    // that the user set stays.
    if (!identity.windowClass.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", identity.windowClass.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", identity.windowClass.c_str(), 0);
    }
    FontLookup fonts(gameFontFamily()); // fontconfig, if asked, answers while the window opens
    canvas_ = std::make_unique<Canvas>();
    std::string textProblem;
    {
        // The game takes no typed text, so it needs no compose sequences: without this,
        // libX11 reads the whole Compose table of the locale (a third of the start).
        ScopedEnv noCompose("XCOMPOSEFILE", "/dev/null");
        std::string display = envText("DISPLAY");
        if (display.empty()) display = envText("WAYLAND_DISPLAY");
        DisplayDeadline deadline("'" + display + "'", kConnectSeconds);
        // Most of the connection's time is spent waiting for the display's answers: the
        // fonts are opened meanwhile, and the caller's work is done while the window is
        // made once a display has answered, on threads that are joined before this scope
        // ends (the environment is the same for them throughout).
        std::jthread text =
            aside([this, &fonts, &textProblem] { textProblem = canvas_->openText(fonts); });
        std::jthread other;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            std::string why = std::string("cannot open a window: ") + SDL_GetError();
            if (envText("DISPLAY").empty() && envText("WAYLAND_DISPLAY").empty())
                why += "; " + unseenWhy();
            return why;
        }
        video_ = true;
        startStamp("video");
        if (std::string why = noRealDisplay(); !why.empty()) return why;
        if (meanwhile) other = aside(meanwhile);

        SDL_Rect usable{};
        int w = 450, h = 800;
        defaultWindowSize(SDL_GetDisplayUsableBounds(0, &usable) == 0 ? &usable : nullptr, w, h);
        window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return std::string("cannot create the window: ") + SDL_GetError();
        startStamp("window");
        if (text.joinable()) text.join();
        if (other.joinable()) other.join();
        startStamp("joined");
    }
    // The icon is for the desktop's task bar and switcher, not for the window's first
    // picture: it is read and set once that picture is shown (draw), as is the window's
    // minimum size (frame).
    icon_ = identity.iconPng;
    iconLog_ = log;
    // The game draws a few flat shapes and lines of text, and only when they change:
    // SDL's software renderer does that in about a millisecond at the default size,
    // starts sooner than a GL context and keeps no GL driver in memory. SDL's own
    // SDL_RENDER_DRIVER (e.g. opengl) picks another renderer; the frame rate is kept by
    // the program's own sleep either way, since some renderers claim vsync and don't.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer_) {
        // No plain framebuffer here (some Wayland set-ups): let SDL choose.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1", SDL_HINT_OVERRIDE);
        renderer_ =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) return std::string("cannot draw in the window: ") + SDL_GetError();
    startStamp("renderer");
    canvas_->attach(renderer_, log);
    // Found all the same (the bold face stands in for itself with the regular one).
    if (textProblem.empty() && log && !fonts.problem().empty()) log->error(fonts.problem());
    return textProblem;
}

const TextMeasure* Window::textMeasure() const {
    return canvas_.get();
}

void Window::attach(Engine& engine) {
    frame_ = std::make_unique<FramePath>(engine);
    frame_->setRest(rest_);
    syncScreenSize();
    dirty_ = true;
}

WindowGeometry Window::geometry() const {
    WindowGeometry g;
    if (!window_) return g;
    SDL_GetWindowSize(window_, &g.width, &g.height);
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &g.pixelWidth, &g.pixelHeight);
    g.width = std::max(g.width, 1);
    g.height = std::max(g.height, 1);
    return g;
}

void Window::syncScreenSize() {
    if (!frame_) return;
    WindowGeometry g = geometry();
    if (frame_->setWindowSize(g.pixelWidth, g.pixelHeight)) dirty_ = true;
}

static std::optional<Key> keyOf(const SDL_KeyboardEvent& e) {
    switch (e.keysym.sym) {
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_TAB:
        return (e.keysym.mod & KMOD_SHIFT) ? Key::ShiftTab : Key::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return Key::Enter;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: // a keyboard's own Back key
        return Key::Escape;
    default:
        break;
    }
    // The letters that stand for buttons: U, Shift+U, H, R; Ctrl+Z and Ctrl+Y. A letter's
    // release is taken whatever the modifiers are by then (Ctrl let go before Z, say): the
    // game knows which press it ends (keyCap).
    const bool up = e.type == SDL_KEYUP;
    const bool ctrl = e.keysym.mod & (KMOD_CTRL | KMOD_GUI), shift = e.keysym.mod & KMOD_SHIFT;
    if (up) {
        switch (e.keysym.sym) {
        case SDLK_u:
            return Key::U;
        case SDLK_h:
            return Key::H;
        case SDLK_r:
            return Key::R;
        case SDLK_z:
            return Key::CtrlZ;
        case SDLK_y:
            return Key::CtrlY;
        default:
            return std::nullopt;
        }
    }
    if (e.keysym.mod & KMOD_ALT) return std::nullopt;
    switch (e.keysym.sym) {
    case SDLK_u:
        if (ctrl) return std::nullopt;
        return shift ? Key::ShiftU : Key::U;
    case SDLK_h:
        if (ctrl) return std::nullopt;
        return Key::H;
    case SDLK_r:
        if (ctrl) return std::nullopt;
        return Key::R;
    case SDLK_z:
        if (!ctrl) return std::nullopt;
        return Key::CtrlZ;
    case SDLK_y:
        if (!ctrl) return std::nullopt;
        return Key::CtrlY;
    default:
        return std::nullopt;
    }
}

void Window::keyEvent(const SDL_KeyboardEvent& e) {
    std::optional<Key> k = keyOf(e);
    if (!k) return;
    // A held arrow or Tab walks on; a held Enter, Space, Escape or letter is one press.
    bool walks = *k <= Key::ShiftTab;
    if (e.repeat && !(walks && e.type == SDL_KEYDOWN)) return;
    frame_->key(*k, e.type == SDL_KEYDOWN);
}

void Window::windowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        syncScreenSize();
        dirty_ = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        dirty_ = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        minimized_ = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimized_ = false;
        syncScreenSize();
        dirty_ = true;
        break;
    case SDL_WINDOWEVENT_CLOSE:
        closed_ = true;
        break;
    default:
        break;
    }
}

void Window::pump(const std::function<void(const SDL_Event&)>& other) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (frame_ && pointerInput_.handle(e, geometry(), frame_->pointers())) continue;
        switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            windowEvent(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (frame_) keyEvent(e.key);
            break;
        case SDL_RENDER_TARGETS_RESET:
            dirty_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone with the old device: render the texts anew.
            if (canvas_) canvas_->dropTextures();
            dirty_ = true;
            break;
        default:
            if (other) other(e);
            break;
        }
    }
}

void Window::draw(const DisplayList& list) {
    canvas_->draw(list);
    if (presents_ == 0) startStamp("drawn");
    SDL_RenderPresent(renderer_);
    if (presents_++ > 0) return;
    // Measurement hook for bench/desktop: the moment the first frame is on the screen.
    if (std::getenv("QF_REPORT_FIRST_FRAME")) {
        std::fputs("quadflip: first frame presented\n", stderr);
        std::fflush(stderr);
    }
    setIconOnce();
}

FrameResult Window::frame(float dt) {
    if (!frame_ || !canvas_) return {};
    syncScreenSize();
    FrameResult r = frame_->run(dt);
    const bool first = presents_ == 0;
    if (first) startStamp("stepped");
    // The minimum size is a hint for the window manager that costs a round trip to the
    // display: the first picture is shown before it is given (a window found smaller is
    // enlarged then, and drawn again in the next frame).
    if (!first) keepLegible();
    // Minimized: nothing to see, redrawn when restored.
    if (!minimized_ && (r.changed || dirty_)) {
        draw(frame_->picture());
        dirty_ = false;
    }
    if (first) {
        keepLegible();
        if (minimum_.height <= 0) SDL_SetWindowMinimumSize(window_, 180, 320);
    }
    return r;
}

void Window::keepMinimum(bool on) {
    keepMinimum_ = on;
    if (on || !window_) return;
    minimum_ = {};
    minimumFor_ = nullptr;
    SDL_SetWindowMinimumSize(window_, 180, 320);
}

void Window::keepLegible() {
    const Engine& engine = frame_->engine();
    // Measured after a frame: a scene with a wide layout has laid its objects out for the
    // screen's shape by then, and a wide screen has a minimum of its own.
    if (!keepMinimum_ || !engine.hasScene() || !engine.mainCamera() ||
        (&engine.scene() == minimumFor_ && engine.wideScreen() == minimumWide_))
        return;
    minimumFor_ = &engine.scene();
    minimumWide_ = engine.wideScreen();
    // In points, the unit in which the player sees sizes: on a HiDPI screen a point has
    // several pixels, and the texts and targets are that many times larger in pixels.
    FrameSize m = legibleFrame(engine);
    if (m.height <= 0) return;
    if (minimumWide_) // as wide as the wide frame at that height
        m.width = static_cast<int>(std::ceil(static_cast<float>(m.height) * engine.wideAspect()));
    minimum_ = m;
    SDL_SetWindowMinimumSize(window_, m.width, m.height);
    syncScreenSize(); // SDL enlarges a smaller window at once
}

void Window::pass(double seconds) {
    if (frame_) frame_->pass(seconds);
}

void Window::setRest(bool on) {
    rest_ = on;
    if (frame_) frame_->setRest(on);
}

std::string Window::resizeToPixels(int w, int h) {
    WindowGeometry g = geometry();
    // Points from pixels at the window's own scale (HiDPI screens have several pixels a point).
    double sx = static_cast<double>(g.pixelWidth) / g.width;
    double sy = static_cast<double>(g.pixelHeight) / g.height;
    w = std::max(w, static_cast<int>(std::lround(minimum_.width * sx)));
    h = std::max(h, static_cast<int>(std::lround(minimum_.height * sy)));
    if (g.pixelWidth == w && g.pixelHeight == h) return "";
    SDL_SetWindowSize(window_, static_cast<int>(std::lround(w / sx)),
                      static_cast<int>(std::lround(h / sy)));
    for (int waited = 0; waited < 2000; waited += 10) {
        pump();
        g = geometry();
        if (g.pixelWidth == w && g.pixelHeight == h) break;
        SDL_Delay(10);
    }
    syncScreenSize();
    dirty_ = true;
    if (g.pixelWidth == w && g.pixelHeight == h) return "";
    return "the window is " + std::to_string(g.pixelWidth) + "x" + std::to_string(g.pixelHeight) +
           " pixels, not " + std::to_string(w) + "x" + std::to_string(h) +
           " (the window manager decides)";
}

std::string Window::screenshot(const std::string& path) {
    if (!renderer_ || !canvas_) return "no window to capture: " + path;
    WindowGeometry g = geometry();
    // The back buffer is undefined after a present: draw the frame again and read it
    // before presenting. A tile still turning over is saved turned.
    canvas_->draw(frame_ ? frame_->settledPicture() : DisplayList{});
    std::vector<std::uint8_t> rgb(static_cast<size_t>(g.pixelWidth) *
                                  static_cast<size_t>(g.pixelHeight) * 3);
    int read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                                    g.pixelWidth * 3);
    SDL_RenderPresent(renderer_);
    ++presents_;
    setIconOnce();
    if (read != 0) return "cannot read the window's pixels for " + path + ": " + SDL_GetError();
    return writePng(path, g.pixelWidth, g.pixelHeight, rgb);
}

} // namespace qf::sdl
