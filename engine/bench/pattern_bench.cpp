// Throughput of the pattern integrals in integrand samples per second: the
// two-element integral QROMBC8(ZELTF) over a sweep of spacings in two
// planes, for a 64-element element over a ground plane (the size of the
// sample vee-dipole element), on one thread and on all.  "cold" forgets the
// element's kept gains before every sweep (the first spacing of a run),
// "warm" keeps them (every later spacing); the point-by-point integral over
// the element-by-element far field is the old way.  The sample count of a
// sweep is counted once, through a counting copy of the integrand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <thread>

#include "constants.h"
#include "current.h"
#include "element_far_field.h"
#include "field_source.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "threads.h"

namespace {

using num::D;
using num::store;

void make_element() {
    engine::reset_current_set();
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    CURRENP.set_NP(64);
    CURRENP.set_ITYPE(1);
    CURRENP.set_AK(20.958446f);
    for (int i = 0; i < 64; ++i) {
        const float t = 0.075f * static_cast<float>(i % 16) / 16.0f;
        const float z = i < 32 ? 0.075f - 0.5f * t : -(0.075f - 0.5f * t);
        CURRENP.RP(i) = {(i % 32) < 16 ? t : 0.0f, (i % 32) < 16 ? 0.0f : t, z};
        for (int k = 0; k < 3; ++k) CURRENJ.CJ(i)[k] = num::complex(0.01f * u(rng), 0.01f * u(rng));
    }
}

long samples = 0;
bool point_by_point_field = false;

// The two-element integrand point by point, counting its samples.
struct CountingZELTX {
    float phi, pi_s, phi0;
    double operator()(float theta) const {
        ++samples;
        num::complex et, ep;
        const float origin[3] = {0, 0, 0};
        const float element_phi = store(D(phi) - D(phi0));
        if (point_by_point_field)
            engine_test::element_far_field(origin, theta, element_phi, et, ep);
        else
            FFPATR(origin, theta, element_phi, et, ep);
        const double g = D(constants::GAIN_FACTOR) * D(constants::GAIN_FACTOR);
        const double G = g * (std::norm(num::D(et)) + std::norm(num::D(ep)));
        const float w = store(std::cos(D(pi_s) * std::sin(D(theta)) * std::cos(D(phi))));
        return G * D(w) * D(w) * std::sin(D(theta));
    }
};
struct CountingZELTF {
    float pi_s, phi0;
    double operator()(float phi) const {
        double S = 0.0;
        QROMBC82(CountingZELTX{phi, pi_s, phi0}, 0.0, engine::HALF_SPACE, S);
        return S;
    }
};

// Spacings 0.25 to 2.5 wavelengths in the planes 0 and 90 degrees;
// integral(pi s, phi0, S2).
template <class Integral>
void sweep(Integral integral) {
    for (float phi0 : {0.0f, 1.5707964f})
        for (int i = 1; i <= 10; ++i) {
            double S2 = 0.0;
            integral(store(D(constants::PI) * 0.25 * i), phi0, S2);
            benchmark::DoNotOptimize(S2);
        }
}

void counting_integral(float pi_s, float phi0, double& S) {
    QROMBC8(CountingZELTF{pi_s, phi0}, 0.0, 2.0 * constants::DPI, S);
}

long sweep_samples() {
    samples = 0;
    sweep(counting_integral);
    return samples;
}

void count(benchmark::State& state, long n, int threads) {
    state.counters["threads"] = threads;
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(n) * state.iterations(), benchmark::Counter::kIsRate);
}

// range(0): 1 warm, 0 cold; range(1): threads, 0 for all.
void BM_ZELTF_sweep(benchmark::State& state) {
    make_element();
    const long n = sweep_samples();
    const int saved = engine::detail::thread_count();
    const int threads = state.range(1) > 0 ? static_cast<int>(state.range(1))
                                           : static_cast<int>(std::thread::hardware_concurrency());
    engine::detail::set_thread_count(threads);
    auto run = [](float pi_s, float phi0, double& S) {
        ZELTF pair{};
        pair.pi_s = pi_s;
        pair.phi0 = phi0;
        QROMBC8(pair, 0.0, 2.0 * constants::DPI, S);
    };
    sweep(run);
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // A set that differs from the last one in one bit and back
            // again: two new copies of it, so nothing kept is used.
            state.PauseTiming();
            const float origin[3] = {0, 0, 0};
            num::complex et, ep;
            CURRENP.set_AK(std::nextafter(CURRENP.AK(), 0.0f));
            FFPATR(origin, 0.1f, 0.2f, et, ep);
            CURRENP.set_AK(20.958446f);
            state.ResumeTiming();
        }
        sweep(run);
    }
    engine::detail::set_thread_count(saved);
    count(state, n, threads);
}

void BM_ZELTF_sweep_point_by_point(benchmark::State& state) {
    make_element();
    point_by_point_field = true;
    const long n = sweep_samples();
    for (auto _ : state) sweep(counting_integral);
    point_by_point_field = false;
    count(state, n, 1);
}

}  // namespace

BENCHMARK(BM_ZELTF_sweep_point_by_point)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ZELTF_sweep)
    ->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
