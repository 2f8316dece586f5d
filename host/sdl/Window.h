// The desktop window: an SDL window and renderer, the canvas that draws the game's
// display list, and the input that becomes the engine's touches. The program's loop
// (or the scripted runner) calls pump() and frame() once per frame; a frame is drawn
// and presented only when what it shows has changed, or the window needs it.
#pragma once

#include "Canvas.h"
#include "PointerInput.h"

#include "host/FramePath.h"

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qf::sdl {

// The window's default size in points: 450 x 800 when the screen has room, else the
// largest 9:16 size that fits `usable` (the display's usable area) with a margin.
void defaultWindowSize(const SDL_Rect* usable, int& width, int& height);

// After SDL's video has started: "" when its driver shows windows to someone, or
// chosen on purpose (SDL_VIDEODRIVER); else why no window can be seen here.
std::string noRealDisplay();

// What ties a window to its program's menu entry: the window's class (WM_CLASS on X11,
// the application id on Wayland; the desktop entry's StartupWMClass) and its icon (a
// PNG). Empty: SDL's defaults (the program's file name, no icon).
struct WindowIdentity {
    std::string windowClass;
    std::span<const std::uint8_t> iconPng;
};

class Window {
  public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // How long the display may take to answer while the window opens. A display that
    // takes the connection and then says nothing (a stuck X server, a TCP display that
    // does not reply) ends the program with exit code 1 and a message naming it: the
    // system's libraries would wait for it for ever.
    static constexpr int kConnectSeconds = 5;
    // Opens the window and its renderer. Returns "" or what went wrong; what went wrong
    // but was got round (a font face looked for in vain) goes to `log`. While the display
    // answers, the text's fonts are opened on a thread of its own; once one has answered,
    // `meanwhile` (when given) runs on another while the window is made. Both are done
    // when open returns; `meanwhile` is not run when no display answers.
    std::string open(const std::string& title, Log* log = nullptr,
                     const WindowIdentity& identity = {},
                     const std::function<void()>& meanwhile = {});
    // The engine the window shows and feeds; its screen size follows the window.
    void attach(Engine& engine);
    // How the window draws text wide, for the engine's painter (Services::textMeasure);
    // none before open().
    const TextMeasure* textMeasure() const;

    // Handles every waiting event: input for the engine, resizes, exposes, the close
    // button. `other` sees each event the window has no use for.
    void pump(const std::function<void(const SDL_Event&)>& other = {});
    // One frame of the engine with this frame's touches (the one frame path); redrawn
    // when the picture changed or the window needs it.
    // Says whether the game is now at rest (and until when).
    FrameResult frame(float dt);
    // Time that passed with no frames while the game was at rest.
    void pass(double seconds);
    // Off: every frame steps and paints (see FramePath::setRest).
    void setRest(bool on);

    bool closed() const { return closed_; }
    bool minimized() const { return minimized_; }
    WindowGeometry geometry() const;
    // The drawable size in pixels that the engine sees.
    int pixelWidth() const { return geometry().pixelWidth; }
    int pixelHeight() const { return geometry().pixelHeight; }
    // Where the game's screen lies in the window (the portrait frame).
    Viewport viewport() const { return frame_ ? frame_->viewport() : Viewport{}; }

    // The smallest the window may be, in points (see keepLegible); {0, 0} before the
    // game's first frame, or when none is kept.
    FrameSize minimumSize() const { return minimum_; }
    // Off: the window keeps no minimum size (a script that makes it stand for a phone's
    // screen, which may be smaller). Before the first frame; one already kept is let go.
    void keepMinimum(bool on);

    // Asks for a drawable of this many pixels and waits (a little) for the window to
    // follow; below the minimum size, the minimum (as a player's drag stops there).
    // Returns "" or why the window has another size.
    std::string resizeToPixels(int w, int h);
    // Draws the current frame again and saves it as a PNG. Returns "" or the problem.
    std::string screenshot(const std::string& path);

    SDL_Window* sdlWindow() const { return window_; }
    Uint32 id() const { return window_ ? SDL_GetWindowID(window_) : 0; }
    PointerInput& pointerInput() { return pointerInput_; }
    long presents() const { return presents_; }
    // The keyboard focus of the game shown (none before attach).
    std::string focused() const { return frame_ ? frame_->focus().focused() : std::string(); }
    bool firstPresentDone() const { return presents_ > 0; }

  private:
    // The window's icon (_NET_WM_ICON on X11) from a PNG; a picture that cannot be read
    // is said in `log`, and the window goes without.
    void setIcon(std::span<const std::uint8_t> png, Log* log);
    // The icon given to open(), once a first picture has been shown.
    void setIconOnce();
    void windowEvent(const SDL_WindowEvent& e);
    void keyEvent(const SDL_KeyboardEvent& e);
    void syncScreenSize();
    // Every text at least 12 points high and every target 44 points: the minimum size,
    // worked out from the scene once its camera is set (and again for a new scene).
    void keepLegible();
    void draw(const DisplayList& list);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool video_ = false;
    std::unique_ptr<Canvas> canvas_;
    PointerInput pointerInput_;
    std::unique_ptr<FramePath> frame_;
    bool dirty_ = true;
    bool rest_ = true;
    bool closed_ = false;
    bool minimized_ = false;
    long presents_ = 0;
    std::span<const std::uint8_t> icon_; // set once the first picture is shown
    Log* iconLog_ = nullptr;
    FrameSize minimum_;
    const Scene* minimumFor_ = nullptr;
    bool minimumWide_ = false; // kept for the scene's wide layout (a window wider than tall)
    bool keepMinimum_ = true;
};

} // namespace qf::sdl
