// The scripted runner's driver for the real window: the script's touches become SDL
// finger events, pushed into the window's own event queue so that they travel the
// same path as a player's; frames are paced in real time, so a replay looks as it
// played. Adds the runner commands `window resize|minimize|restore|close`,
// `print window` and `print screenshot PATH`.
#pragma once

#include "Window.h"

#include "host/ScriptRunner.h"

namespace qf::sdl {

// The touch id of the fingers a script puts on the screen.
inline constexpr SDL_TouchID kScriptTouchId = 0x51460001;

class WindowDriver : public ScriptDriver {
  public:
    WindowDriver(Window& window, Engine& engine);
    Engine& engine() override { return engine_; }
    void runFrame(float dt, const std::vector<Touch>& topLeftTouches) override;
    std::string screenshot(const std::string& path) override;
    // The frames already keep real time; a pause waits with the window still answering.
    double realSeconds() override;
    void pause(double seconds) override;
    // A script's key becomes an SDL key event in the window's queue, as a player's.
    void key(Key k, bool down) override;
    // Its Shift or Ctrl goes up first (a key event of its own), then the key, no modifier held.
    void keyUpAlone(Key k) override;
    std::string focused() override { return window_.focused(); }
    void screenOrigin(float& x, float& y) const override {
        x = static_cast<float>(window_.viewport().x);
        y = static_cast<float>(window_.viewport().y);
    }

    void addCommands(ScriptRunner& runner);
    // Sees the events the window passes on (the program's own, e.g. audio devices).
    void setEventHook(std::function<void(const SDL_Event&)> hook) { hook_ = std::move(hook); }

  private:
    // One SDL key event in the window's queue, taken at once.
    void push(bool down, SDL_Keycode sym, Uint16 mod);
    void inject(const std::vector<Touch>& touches);
    std::string windowCommand(ScriptRunner::Args args);
    // The actions of `window ...`, `print window` and `print screenshot PATH`.
    std::string windowAction(const ScriptRunner::Call& c) { return windowCommand(c.args); }
    std::string printWindow(const ScriptRunner::Call& c, std::string& line);
    std::string printScreenshot(const ScriptRunner::Call& c, std::string& line);
    void pace(float dt);

    Window& window_;
    Engine& engine_;
    Uint32 cancelEvent_ = 0;
    Uint64 nextFrame_ = 0;
    std::function<void(const SDL_Event&)> hook_;
    bool started_ = false; // a frame has run
};

} // namespace qf::sdl
