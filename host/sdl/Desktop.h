// The desktop program: the game in an SDL2 window, played by mouse or finger, or a
// script played through that window (--script without --headless).
#pragma once

#include "app/Options.h"

namespace qf::sdl {

int runDesktop(const app::Options& opt);

} // namespace qf::sdl
