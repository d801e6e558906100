// Costs the pattern programs state: the Gaussian-beam directivity sums
// (1799 x 72 and 1799 pattern evaluations, each recomputing the beam's gain)
// and one near-region row of the single-precision Romberg programs.
#include <benchmark/benchmark.h>

#include "beam_models.h"

namespace {

const float K = 6.2831853f;

void BM_OvindoDirectivity(benchmark::State& state) {
    const float AE = GAUEXP(K, 30.0f, 3.0f), AH = GAUEXP(K, 40.0f, 3.0f);
    for (auto _ : state) benchmark::DoNotOptimize(pattern::ovindo_directivity(K, AE, AH).D);
}
BENCHMARK(BM_OvindoDirectivity)->Unit(benchmark::kMillisecond);

void BM_UlmethDirectivity(benchmark::State& state) {
    const float A = GAUEXP(K, 30.0f, 3.0f);
    for (auto _ : state) benchmark::DoNotOptimize(pattern::ulmeth_directivity(K, A).D);
}
BENCHMARK(BM_UlmethDirectivity)->Unit(benchmark::kMicrosecond);

// One quelbar row at s wavelengths (q = 1).
void BM_QuelbarRow(benchmark::State& state) {
    const float s = static_cast<float>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(pattern::cos_power_resistance(2.0f, s));
}
BENCHMARK(BM_QuelbarRow)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
