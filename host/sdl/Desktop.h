// What a desktop program needs around its window, with no game in it: the runner's
// text and a played game's log on stdio, and the window's frame loop. The programs in
// app/ put the game in it.
#pragma once

#include "SdlAudio.h"
#include "Window.h"

#include "host/Callback.h"
#include "host/ScriptRunner.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>

namespace qf::sdl {

// The log of a game as a player runs it: the developer's (--verbose), one line each,
// flushed, on standard output; else nothing (what concerns the player is told in the
// game, or by the program itself at its start and exit).
class StdoutLog : public Log {
  public:
    explicit StdoutLog(bool shown = true) : shown_(shown) {}
    void info(std::string_view text) override { line("[info] ", text); }
    void error(std::string_view text) override { line("[error] ", text); }

  private:
    void line(const char* level, std::string_view text) const;
    bool shown_;
};

// The window's other events that the sound wants: its output device went away, or
// the sound thread has something to say in the log.
void audioEvent(SdlAudio& audio, const SDL_Event& e);

// Plays the engine in the window until the window closes or the game quits: the
// engine's target frame rate (60 when it sets none) kept by sleeping, a key, button or
// finger press waking it to run the frame that shows it at once, each frame's time
// step measured, sound on once the first frame is on the screen (the device opened by
// the first sound that plays); at
// rest, no frames at all: it sleeps until input comes or something is due. `shown` is
// called once, right after the first frame is on the screen (what the first picture need
// not wait for).
// Returns the program's exit code.
int play(Window& window, Engine& engine, SdlAudio& audio, Callback<void()> shown = {});

} // namespace qf::sdl
