// The whole game scene, at rest on a level board: one idle frame, and one frame in
// which a finger lands on a tile (ray cast over every collider, the tile and its
// neighbours flip, the board is checked, the tap sound plays).
#include "Allocations.h"
#include "BenchWorld.h"

#include "Scripts/LvlManager.h"
#include "Scripts/quad.h"

#include <benchmark/benchmark.h>

#include <algorithm>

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

// ---- the frame the programs run: the frame path ----

// Heap allocations per iteration, as a counter beside the time.
class AllocationsPerFrame {
  public:
    explicit AllocationsPerFrame(benchmark::State& state) : state_(state) {}
    ~AllocationsPerFrame() {
        double n = static_cast<double>(qfbench::allocations() - start_);
        state_.counters["allocs"] = n / static_cast<double>(std::max<long>(state_.iterations(), 1));
    }
    AllocationsPerFrame(const AllocationsPerFrame&) = delete;
    AllocationsPerFrame& operator=(const AllocationsPerFrame&) = delete;

  private:
    benchmark::State& state_;
    long start_ = qfbench::allocations();
};

// The idle frame on level 1 as the programs run it: the game is at rest, so the frame
// path lets it pass (no step, no paint). With rest off (the breakdown): step, paint
// and the comparison with the picture shown.
void BM_FrameIdle(benchmark::State& state) {
    qfbench::GameRun run;
    if (!run.ok || !run.openLevel(1)) {
        state.SkipWithError("the game did not come to rest on level 1");
        return;
    }
    run.path.setRest(state.range(0) != 0);
    run.frame();
    bool atRest = true;
    {
        AllocationsPerFrame count(state);
        for (auto _ : state) {
            qf::FrameResult r = run.frame();
            atRest = atRest && (r.atRest || !run.path.rest());
            benchmark::DoNotOptimize(r);
        }
    }
    if (!atRest || !run.atRest()) state.SkipWithError("something moved during the idle frames");
}
BENCHMARK(BM_FrameIdle)->ArgName("rest")->Arg(1)->Arg(0);

// A finger landing on tile 0 of level 1, through the frame path: window pixels to the
// game's screen, step, paint, and a picture that changed (every other frame's board).
void BM_FrameTouch(benchmark::State& state) {
    qfbench::GameRun run;
    qf::Touch down;
    if (!run.ok || !run.openLevel(1) || !run.touchOn("quad0", qf::TouchPhase::Began, down)) {
        state.SkipWithError("the game did not come to rest on level 1");
        return;
    }
    const std::vector<qf::Touch> touches{run.inWindow(down)};
    run.frame(touches);
    long changed = 0;
    const long playsBefore = run.quiet.audio.plays;
    {
        AllocationsPerFrame count(state);
        for (auto _ : state)
            changed += run.frame(touches).changed ? 1 : 0;
    }
    if (run.quiet.audio.plays - playsBefore != static_cast<long>(state.iterations()) ||
        changed != static_cast<long>(state.iterations()))
        state.SkipWithError("a touch did not land on a live tile, or was not drawn");
}
BENCHMARK(BM_FrameTouch);

} // namespace
