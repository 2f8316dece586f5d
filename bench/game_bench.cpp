// The whole game scene, at rest on a level board: one idle frame, and one frame in
// which a finger lands on a tile (ray cast over every collider, the tile and its
// neighbours flip, the board is checked, the tap sound plays).
#include "BenchWorld.h"

#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

#include <benchmark/benchmark.h>

namespace {

void BM_GameIdleFrame(benchmark::State& state) {
    qfbench::GameRun run;
    if (!run.ok || !run.openLevel(1)) {
        state.SkipWithError("the game did not come to rest on level 1");
        return;
    }
    for (auto _ : state)
        run.step();
    if (!run.atRest()) state.SkipWithError("something moved during the idle frames");
}
BENCHMARK(BM_GameIdleFrame);

// The same with the simulated ads SDK ticked every frame, as the programs run it: what
// the stand-in SDK adds (a real SDK is not ticked by the engine).
void BM_GameIdleFrameSimulatedAds(benchmark::State& state) {
    qfbench::GameRun run(true);
    if (!run.ok || !run.openLevel(1)) {
        state.SkipWithError("the game did not come to rest on level 1");
        return;
    }
    for (auto _ : state)
        run.step();
}
BENCHMARK(BM_GameIdleFrameSimulatedAds);

// Tile 0 of level 1 flips four tiles and never wins, so every touch finds a live
// board: the frames alternate between two boards.
void BM_GameTouchOnTile(benchmark::State& state) {
    qfbench::GameRun run;
    qf::Touch down;
    if (!run.ok || !run.openLevel(1) || !run.touchOn("quad0", qf::TouchPhase::Began, down)) {
        state.SkipWithError("the game did not come to rest on level 1");
        return;
    }
    const std::vector<qf::Touch> touches{down};
    const long playsBefore = run.quiet.audio.plays;
    for (auto _ : state)
        run.step(touches);
    if (run.quiet.audio.plays - playsBefore != static_cast<long>(state.iterations()) ||
        !quad::GameStopper || (LvlManager::DText && LvlManager::DText->renderer.visible))
        state.SkipWithError("a touch did not land on a live tile");
}
BENCHMARK(BM_GameTouchOnTile);

} // namespace
