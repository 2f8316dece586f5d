// The game's two sounds, made by our own code when the program starts: no sound
// files to ship or to lose. Mono float samples in [-1, 1].
#pragma once

#include <cstddef>
#include <vector>

namespace qf::sdl {

// A short soft "tock" for every touch: under a tenth of a second.
std::vector<float> synthTap(int sampleRate);
// A bright rising chord for a solved board: under a second.
std::vector<float> synthWin(int sampleRate);

// Adds `voice` into `mix` from `offset` on, as far as `mix` reaches, each sample
// scaled by `gain`. Returns how many samples were added.
size_t mixInto(float* mix, size_t mixLength, const std::vector<float>& voice, size_t offset,
               float gain);

// Keeps a mix of several voices inside [-1, 1] without the harsh edge of a hard clip:
// linear up to the knee, then bent smoothly towards 1.
float softLimit(float x);

} // namespace qf::sdl
