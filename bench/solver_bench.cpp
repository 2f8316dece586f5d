// The board solver alone: one call on each of a spread of boards (the fewest touches
// and which tiles), and the hint, which solves once more.
#include "Game/Rules/BoardSolver.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

void BM_SolveBoard(benchmark::State& state) {
    std::uint32_t b = 0x9E37u;
    for (auto _ : state) {
        b = b * 40503u + 1u; // a new board every call
        benchmark::DoNotOptimize(BoardSolver::solve(static_cast<BoardSolver::Bits>(b >> 8)));
    }
}
BENCHMARK(BM_SolveBoard);

void BM_HintTile(benchmark::State& state) {
    std::uint32_t b = 0x9E37u;
    for (auto _ : state) {
        b = b * 40503u + 1u;
        benchmark::DoNotOptimize(BoardSolver::hintTile(static_cast<BoardSolver::Bits>(b >> 8)));
    }
}
BENCHMARK(BM_HintTile);

} // namespace
