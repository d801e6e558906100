// Throughput of the reaction (POWCOL) and the near field (NFPATR) in kernel
// pairs per second, against the element-by-element loop over GREJC, GRHJC
// and CMTMUL that they replace.  POWCOL on one thread and on all (its
// receiving elements shared out); the near field single-threaded.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "current.h"
#include "farfield_kernel.h"
#include "io.h"
#include "kernel_field.h"
#include "limit_loop.h"
#include "nearfield.h"
#include "threads.h"
#include "vector3.h"

namespace {

constexpr int CHANNEL = 20;

// A horn-like aperture of n elements on a square grid of a few wavelengths,
// both moment kinds (kind 0) or electric only (kind 1), saved to the current
// file on CHANNEL and loaded as the set.
void make_set(int n, int kind) {
    engine::reset_current_set();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    CURRENP.set_NP(n);
    CURRENP.set_ITYPE(kind);
    CURRENP.set_AK(209.5845f);  // 10 GHz
    float pitch = 0.0075f;   // a quarter wavelength
    for (int i = 0; i < n; ++i) {
        CURRENP.RP(i) = {pitch * (i % side), pitch * (i / side), 0.001f * u(rng)};
        for (int k = 0; k < 3; ++k) {
            CURRENJ.CJ(i)[k] = num::complex(u(rng), u(rng));
            // An electric-only set has no magnetic moments (as the vee
            // dipoles' files), so the reaction forms E . J alone.
            CURRENM.CM(i)[k] = kind == 1 ? num::complex(0.0f, 0.0f) : num::complex(u(rng), u(rng));
        }
    }
    std::string name = "/tmp/reaction_bench_" + std::to_string(n) + "_" + std::to_string(kind) + ".cur";
    std::remove(name.c_str());
    io::open_direct(CHANNEL, name, engine::CURRENT_RECORD_BYTES);
    CURSAV(CHANNEL);
}

const float IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float ORIGIN[3] = {0, 0, 0};

// range(2): threads, 0 for all the processor has.
void BM_POWCOL(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    make_set(n, static_cast<int>(state.range(1)));
    const int saved = engine::detail::thread_count();
    const int threads = state.range(2) > 0 ? static_cast<int>(state.range(2))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    engine::detail::set_thread_count(threads);
    float off[3] = {0.1f, 0.02f, 0.0f};
    // One reaction of the set on itself; its pairs.
    auto once = [&] {
        benchmark::DoNotOptimize(POWCOL(CHANNEL, off, IDENTITY, ORIGIN));
        return static_cast<double>(n) * n;
    };
    double fastest = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        once();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        fastest = std::min(fastest, took.count());
    }
    const double pairs = static_cast<double>(n) * n * static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["pairs_per_s"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate);
    state.counters["fastest_per_s"] = static_cast<double>(n) * n / fastest;
    // Fraction of the one-core limit of the running build's mix
    // (limit_loop.h: AVX-512 where the processor has it, else AVX2) times
    // the threads, timed pair by pair beside the limit loop.
    if (engine::detail::avx2_available()) {
        const bool wide = engine::detail::avx512_available();
        state.counters["of_limit"] = state.range(1) == 1
                                         ? limit::paired_fraction<limit::REACTION_ELECTRIC>(once, wide, threads)
                                         : limit::paired_fraction<limit::REACTION_BOTH>(once, wide, threads);
    }
    engine::detail::set_thread_count(saved);
}

// The near field at one point of a set of range(0) elements of kind
// range(1), by `field`.
template <class Field>
void time_field(benchmark::State& state, Field field) {
    int n = static_cast<int>(state.range(0));
    make_set(n, static_cast<int>(state.range(1)));
    float p[3] = {0.11f, 0.03f, 0.02f};
    num::complex E[3], H[3];
    for (auto _ : state) {
        field(p, E, H);
        benchmark::DoNotOptimize(E);
    }
    state.counters["pairs_per_s"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_NFPATR(benchmark::State& state) {
    time_field(state, [](const float* p, num::complex* E, num::complex* H) { NFPATR(ORIGIN, p, E, H); });
}

void BM_straightforward_NFPATR(benchmark::State& state) { time_field(state, engine_test::kernel_field); }

}  // namespace

BENCHMARK(BM_POWCOL)
    ->Args({400, 1, 1})->Args({400, 1, 0})
    ->Args({2000, 1, 1})->Args({2000, 1, 0})
    ->Args({2000, 0, 1})->Args({2000, 0, 0})
    ->Args({1017, 0, 1})->Args({1017, 0, 0})
    ->Args({8000, 0, 1})->Args({8000, 0, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NFPATR)->Args({30000, 1})->Args({30000, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_straightforward_NFPATR)->Args({30000, 1})->Args({30000, 0})->Unit(benchmark::kMicrosecond);

// The processor's limit for each kernel's instruction mix (limit_loop.h),
// in lanes per second: reaction pairs per second, far-field element
// evaluations per second.  The kernel benchmarks report their fraction of
// it as the counter "of_limit".
namespace {

template <const limit::Mix& M>
void BM_limit(benchmark::State& state) {
    if (!engine::detail::avx2_available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const long groups = 10000;
    for (auto _ : state) benchmark::DoNotOptimize(limit::run<M>(groups));
    state.counters["lanes_per_s"] =
        benchmark::Counter(4.0 * static_cast<double>(groups) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["instructions_per_group"] = M.total();
}

template <const limit::Mix& M>
void BM_wide_limit(benchmark::State& state) {
    if (!engine::detail::avx512_available()) {
        state.SkipWithError("no AVX-512 on this processor");
        return;
    }
    const long groups = 10000;
    for (auto _ : state) benchmark::DoNotOptimize(limit::run_wide<M>(groups));
    state.counters["lanes_per_s"] =
        benchmark::Counter(8.0 * static_cast<double>(groups) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["instructions_per_group"] = M.total();
}

}  // namespace

BENCHMARK_TEMPLATE(BM_wide_limit, limit::REACTION_ELECTRIC)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_wide_limit, limit::REACTION_BOTH)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_wide_limit, limit::FAR_ELECTRIC)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_wide_limit, limit::FAR_BOTH)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_limit, limit::REACTION_ELECTRIC)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_limit, limit::REACTION_BOTH)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_limit, limit::FAR_ELECTRIC)->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_limit, limit::FAR_BOTH)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
