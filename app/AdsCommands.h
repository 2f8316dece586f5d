// The runner's commands for the simulated ads SDK: ads fill|nofill, ads delay SECONDS,
// ads open ok|fail, ad close, and print ads.
#pragma once

#include "host/ScriptRunner.h"
#include "host/SimulatedAds.h"

#include <string>

namespace app {

void addAdsCommands(qf::ScriptRunner& runner, qf::ads::SimulatedAds& ads);

// "ads banner=0|1 interstitial=none|loading|ready|shown loads=N shows=N" without "= ".
std::string adsLine(const qf::ads::SimulatedAds& ads);

} // namespace app
