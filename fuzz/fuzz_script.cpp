// Arbitrary text as a script for the headless runner, against the real game scene:
// the runner must refuse or play it, never crash, hang or leak. A run is capped at
// kFrameLimit frames, so that "frames 10000000" costs no more than a short script.
#include "Scenes/GameScene.h"
#include "app/AdsCommands.h"
#include "app/GameCommands.h"

#include "host/Basic.h"
#include "host/ScriptRunner.h"
#include "host/SimulatedAds.h"
#include "host/headless/HeadlessDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {
constexpr long kFrameLimit = 1000;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qf::StringOut out, err;
    qf::ScriptLog log(out);
    qf::MemoryPrefs prefs;
    qf::SeededRandom random(1);
    qf::RecordingAudio audio;
    qf::RecordingUrls urls;
    // As the headless program has it: the ads SDK answers from its own thread, and
    // interstitials fill only when the script asks.
    qf::ads::SimulatedAds ads(qf::ads::SimulatedAdsOptions::scripted(true));
    qf::Engine engine({&log, &prefs, &random, &audio, &urls, &ads}, qf::RuntimePlatform::Desktop,
                      1080, 1920);
    qf::HeadlessDriver driver(engine);
    qf::ScriptRunner runner(driver, log, out, err);
    runner.setFrameLimit(kFrameLimit);
    game::addGameCommands(runner, {&engine, &audio, &urls});
    app::addAdsCommands(runner, ads);
    if (!game::startGame(engine)) __builtin_trap();
    const int code = runner.run(text);
    // 0 done, 1 an expectation failed, 2 a bad line: nothing else.
    if (code < 0 || code > 2) __builtin_trap();
    return 0;
}
