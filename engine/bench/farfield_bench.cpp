// Throughput of the far field of the set in element evaluations per second
// (one element at one direction): the element-by-element loop over VGREJF
// and VGRHJF against FFPATR (one direction per call) and the vectorised far
// field over the kept copy of the set (a stage of directions per call), on
// its baseline, AVX2 and AVX-512 builds.  Single-threaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "current.h"
#include "farfield.h"
#include "element_far_field.h"
#include "farfield_kernel.h"
#include "limit_loop.h"

namespace {

// A set of n elements spread over a few wavelengths at 1 GHz with moments of
// the kind given (0 both, 1 electric, 2 magnetic).
void make_far_set(int n, int kind) {
    engine::reset_current_set();
    std::mt19937 rng(4321);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    CURRENP.set_NP(n);
    CURRENP.set_ITYPE(kind);
    CURRENP.set_AK(20.958446f);
    for (int i = 0; i < n; ++i) {
        CURRENP.RP(i) = {0.3f * u(rng), 0.3f * u(rng), 0.1f * (1.0f + u(rng))};
        for (int k = 0; k < 3; ++k) {
            CURRENJ.CJ(i)[k] = num::complex(u(rng), u(rng));
            CURRENM.CM(i)[k] = num::complex(300.0f * u(rng), 300.0f * u(rng));
        }
    }
}

// The directions of one theta stage of a pattern integral: 256 points.
constexpr int DIRECTIONS = 256;
void stage_directions(std::vector<float>& th, std::vector<float>& ph) {
    th.resize(DIRECTIONS);
    ph.assign(DIRECTIONS, 0.7f);
    for (int d = 0; d < DIRECTIONS; ++d) th[d] = num::store(1.570796327 * (d + 0.5) / DIRECTIONS);
}

void count_evaluations(benchmark::State& state, int n) {
    state.counters["evals_per_s"] = benchmark::Counter(static_cast<double>(n) * DIRECTIONS * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

template <void (*Field)(const float*, float, float, num::complex&, num::complex&)>
void BM_one_direction(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    make_far_set(n, static_cast<int>(state.range(1)));
    std::vector<float> th, ph;
    stage_directions(th, ph);
    const float origin[3] = {0, 0, 0};
    for (auto _ : state) {
        for (int d = 0; d < DIRECTIONS; ++d) {
            num::complex et, ep;
            Field(origin, th[d], ph[d], et, ep);
            benchmark::DoNotOptimize(et);
            benchmark::DoNotOptimize(ep);
        }
    }
    count_evaluations(state, n);
}

template <void (*Kernel)(const engine::detail::FarSet&, const float*, const float*, int, num::complex*,
                         num::complex*)>
void BM_far_fields(benchmark::State& state) {
    if (Kernel == engine::detail::far_fields_avx2 && !engine::detail::avx2_available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    if (Kernel == engine::detail::far_fields_avx512 && !engine::detail::avx512_available()) {
        state.SkipWithError("no AVX-512 on this processor");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    make_far_set(n, static_cast<int>(state.range(1)));
    std::vector<float> th, ph;
    stage_directions(th, ph);
    std::vector<num::complex> et(DIRECTIONS), ep(DIRECTIONS);
    const float origin[3] = {0, 0, 0};
    // One stage of directions; its element evaluations.  The copy is
    // checked against the set on every call, as the pattern routines do
    // once per stage.
    auto once = [&] {
        Kernel(engine::detail::far_set(CURRENP, origin), th.data(), ph.data(), DIRECTIONS, et.data(), ep.data());
        benchmark::DoNotOptimize(et.data());
        benchmark::ClobberMemory();
        return static_cast<double>(n) * DIRECTIONS;
    };
    double fastest = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    count_evaluations(state, n);
    state.counters["fastest_per_s"] = static_cast<double>(n) * DIRECTIONS / fastest;
    // Fraction of the one-core limit of the build's mix (limit_loop.h),
    // timed pair by pair beside the limit loop.
    const bool wide = Kernel == engine::detail::far_fields_avx512 ||
                      (Kernel == engine::detail::far_fields && engine::detail::avx512_available());
    if (Kernel != engine::detail::far_fields_baseline && engine::detail::avx2_available()) {
        state.counters["of_limit"] = state.range(1) == 1 ? limit::paired_fraction<limit::FAR_ELECTRIC>(once, wide, 1)
                                                         : limit::paired_fraction<limit::FAR_BOTH>(once, wide, 1);
    }
}

}  // namespace

// 64 elements: the sample vee-dipole element (N2 = 8); 400: N2 = 50; 30000:
// a full set.
#define FAR_SETS ->Args({64, 1})->Args({64, 0})->Args({400, 1})->Args({30000, 0})->Unit(benchmark::kMicrosecond)
BENCHMARK_TEMPLATE(BM_one_direction, engine_test::element_far_field) FAR_SETS;
BENCHMARK_TEMPLATE(BM_one_direction, FFPATR) FAR_SETS;
BENCHMARK_TEMPLATE(BM_far_fields, engine::detail::far_fields) FAR_SETS;
BENCHMARK_TEMPLATE(BM_far_fields, engine::detail::far_fields_baseline) FAR_SETS;
BENCHMARK_TEMPLATE(BM_far_fields, engine::detail::far_fields_avx2) FAR_SETS;
BENCHMARK_TEMPLATE(BM_far_fields, engine::detail::far_fields_avx512) FAR_SETS;
