// The desktop program: the game in an SDL2 window, played by mouse or finger, or a
// script played through that window (--script without --headless).
#pragma once

#include "Options.h"

namespace app {

int runDesktop(const Options& opt);

} // namespace app
