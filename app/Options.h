// Command-line options of the quadflip program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool noAds = false;
    bool noRest = false;               // every frame steps and paints, even when nothing moves
    bool reducedMotion = false;        // glides and fades at their end at once, tiles turn at once
    bool verbose = false;              // a played window prints the engine's log
    std::string script;                // "" none, "-" standard input
    std::string prefs;                 // "" the default place
    std::optional<std::uint32_t> seed; // random source seed, for replays
    std::optional<double> adCap;       // game seconds between interstitials; 0 no cap
};

// Fills `out`; on a bad command line returns what is wrong, naming the option, in one
// line. GNU style: `--seed=5` or `--seed 5`, `--` ends the options.
std::string parseOptions(int argc, char** argv, Options& out);
// The options told; `scriptsDoc` names the script format's document.
std::string usage(const std::string& scriptsDoc = "docs/scripts.md");

} // namespace app
