// Scripts that play the game's levels to their wins, for the program under test.
#pragma once

#include "../support/BoardSolver.h"

#include <array>
#include <cstdint>
#include <string>

namespace durability {

// The board level n starts from, and the touches that win it.
using board::levelBoard;
inline std::uint16_t winningTouches(std::uint16_t b) {
    return board::toAllDefault(b);
}

// How a script spends time. The desktop window keeps real time (a frame of step dt
// takes dt seconds), so its scripts take long steps where the game only waits.
struct Pace {
    std::string glide; // before the frames of a glide
    int glideFrames;   // enough for the mover to arrive
    std::string taps;  // before touches
    int returnFrames;  // enough for the return 0.6 s after a win, and its glide
};
// Glides of 0.05 s steps: like a slow phone.
inline const Pace kHeadlessPace{"dt 0.05", 80, "dt 0.05", 100};
// A step of 0.2 s puts the mover there in one frame; touches take 1 ms frames. After a
// win the game keeps returning to the level select for about 0.6 s after the first
// return (0.6 s after the win): nine long frames let that pass before the next level.
inline const Pace kWindowPace{"dt 0.2", 2, "dt 0.001", 9};

// From the title: Play, then levels first..last in order, each won and returned from.
// Levels that are still locked when their turn comes are skipped over by the game (the
// touch finds no open button), so the script suits any saved progress.
inline std::string winLevelsScript(const Pace& pace, int first = 1, int last = kLevelCount) {
    const std::string glide = pace.glide + "\nframes " + std::to_string(pace.glideFrames) + "\n";
    std::string s = pace.taps + "\ntap Play\n" + glide;
    for (int level = first; level <= last; ++level) {
        s += pace.taps + "\ntap Level" + std::to_string(level) + "\n" + glide + pace.taps + "\n";
        const std::uint16_t moves = winningTouches(levelBoard(level));
        for (int t = 0; t < 16; ++t)
            if (moves & (1u << t)) s += "tap quad" + std::to_string(t) + "\n";
        s += pace.glide + "\nframes " + std::to_string(pace.returnFrames) + "\n";
    }
    return s;
}

} // namespace durability
