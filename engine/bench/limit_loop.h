// The processor's limit for a kernel's instruction mix, for the kernel
// benchmarks to report the fraction of it that a kernel reaches.
//
// Method: the kernel's AVX2 build is run once under valgrind's callgrind,
// which counts every instruction it executes; the counts, sorted into the
// kinds below and divided by the groups of four lanes the run formed (four
// reaction pairs; one element at four far-field directions), are the MIX
// tables here (engine/bench/instruction_mix.py prints them for a build).
// The limit loop issues the same number of instructions of each kind per
// group, spread evenly through the loop body, with no instruction reading
// the result of another: every instruction reads only loop-invariant
// registers and writes a register or memory slot that nothing reads.  So
// nothing waits on a latency and the loop runs at the rate at which the
// processor's units can issue that mix; the time it takes per group is the
// least time any code with the kernel's instructions could take.  An
// arithmetic instruction that reads memory (mul_mem, add_mem) reads it
// here too; a broadcast from memory counts as a load.  The limit is
// measured on one core.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

namespace limit {

// MUL_SINGLE and ADD_SINGLE: single-precision multiplies and adds (or
// subtracts) of a group's lanes.
enum Kind {
    MUL, MUL_MEM, ADD, ADD_MEM, SQRT, DIV, WIDEN, NARROW, LOGIC, INTEGER, COMPARE, BLEND, SHUFFLE, LOAD, STORE, SCALAR,
    MUL_SINGLE, ADD_SINGLE, KINDS
};

// Instructions of each kind per group of four lanes.
struct Mix {
    int n[KINDS];
    constexpr int total() const {
        int t = 0;
        for (int k = 0; k < KINDS; ++k) t += n[k];
        return t;
    }
};

// The mixes of the AVX2 builds (engine/bench/instruction_mix.py, rounded):
// the reaction with electric moments on both sides (the vee dipoles,
// BM_POWCOL/400/1/1) and with both kinds on both sides (the horns,
// BM_POWCOL/2000/0/1), and the far field of electric moments
// (BM_far_fields/400/1) and of both kinds (BM_far_fields/64/0) at the
// directions of one stage.  Their function names for instruction_mix.py:
// 'reaction_avx2<true, false, true, false>', 'reaction_avx2<true, true,
// true, true>' and 'engine::detail::far_fields_avx2('.
// Kinds in the order of enum Kind.
constexpr Mix REACTION_ELECTRIC = {{49, 33, 48, 11, 1, 1, 10, 0, 14, 5, 3, 3, 2, 40, 19, 17, 0, 0}};
constexpr Mix REACTION_BOTH = {{145, 35, 113, 16, 1, 1, 16, 0, 16, 5, 3, 3, 4, 82, 38, 15, 0, 0}};
constexpr Mix FAR_ELECTRIC = {{23, 24, 30, 8, 0, 0, 19, 16, 19, 14, 0, 0, 5, 24, 19, 10, 4, 3}};
constexpr Mix FAR_BOTH = {{41, 24, 40, 8, 0, 0, 27, 26, 28, 24, 0, 0, 9, 51, 38, 21, 6, 9}};

// The kinds in the order the loop issues them: at every step the kind
// furthest behind its share of the steps so far.
template <const Mix& M>
constexpr std::array<int, M.total()> order() {
    std::array<int, M.total()> seq{};
    int done[KINDS] = {};
    const int T = M.total();
    for (int t = 0; t < T; ++t) {
        int best = 0;
        long best_gap = -1000000000L;
        for (int k = 0; k < KINDS; ++k) {
            if (done[k] >= M.n[k]) continue;
            const long gap = static_cast<long>(M.n[k]) * (t + 1) - static_cast<long>(done[k]) * T;
            if (gap > best_gap) best_gap = gap, best = k;
        }
        seq[static_cast<std::size_t>(t)] = best;
        ++done[best];
    }
    return seq;
}

typedef double vd __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(16)));

struct Operands {
    vd a, b, mask;
    vf f;
    long r;
    alignas(32) vd slots[8];
};

// One instruction of kind K; its result is dropped.
template <int K, int SLOT>
__attribute__((always_inline, target("avx2"))) inline void issue(Operands& o) {
    vd d;
    vf h;
    long x;
    if constexpr (K == MUL) asm volatile("vmulpd %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b));
    if constexpr (K == MUL_MEM) asm volatile("vmulpd %2, %1, %0" : "=x"(d) : "x"(o.a), "m"(o.slots[SLOT]));
    if constexpr (K == ADD_MEM) asm volatile("vaddpd %2, %1, %0" : "=x"(d) : "x"(o.a), "m"(o.slots[SLOT]));
    if constexpr (K == ADD) asm volatile("vaddpd %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b));
    if constexpr (K == SQRT) asm volatile("vsqrtpd %1, %0" : "=x"(d) : "x"(o.a));
    if constexpr (K == DIV) asm volatile("vdivpd %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b));
    if constexpr (K == WIDEN) asm volatile("vcvtps2pd %1, %0" : "=x"(d) : "x"(o.f));
    if constexpr (K == NARROW) asm volatile("vcvtpd2ps %1, %0" : "=x"(h) : "x"(o.a));
    if constexpr (K == LOGIC) asm volatile("vandpd %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b));
    if constexpr (K == INTEGER) asm volatile("vpsubq %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b));
    if constexpr (K == COMPARE) asm volatile("vcmpltpd %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b));
    if constexpr (K == BLEND) asm volatile("vblendvpd %3, %2, %1, %0" : "=x"(d) : "x"(o.a), "x"(o.b), "x"(o.mask));
    if constexpr (K == SHUFFLE) asm volatile("vpermilpd $5, %1, %0" : "=x"(d) : "x"(o.a));
    if constexpr (K == LOAD) asm volatile("vmovapd %1, %0" : "=x"(d) : "m"(o.slots[SLOT]));
    if constexpr (K == STORE) asm volatile("vmovapd %1, %0" : "=m"(o.slots[SLOT]) : "x"(o.b));
    if constexpr (K == SCALAR) asm volatile("lea 1(%1), %0" : "=r"(x) : "r"(o.r));
    if constexpr (K == MUL_SINGLE) asm volatile("vmulps %2, %1, %0" : "=x"(h) : "x"(o.f), "x"(o.f));
    if constexpr (K == ADD_SINGLE) asm volatile("vaddps %2, %1, %0" : "=x"(h) : "x"(o.f), "x"(o.f));
}

template <const Mix& M, std::size_t... I>
__attribute__((always_inline, target("avx2"))) inline void group(Operands& o, std::index_sequence<I...>) {
    constexpr auto seq = order<M>();
    (issue<seq[I], static_cast<int>(I % 8)>(o), ...);
}

// Runs `groups` groups of the mix; returns the seconds taken.
template <const Mix& M>
__attribute__((noinline, target("avx2"))) double run(long groups) {
    Operands o;
    o.a = vd{1.5, 1.25, 0.75, 2.5};
    o.b = vd{0.5, 3.0, 1.75, 1.125};
    o.mask = vd{-1.0, 1.0, -1.0, 1.0};
    o.f = vf{1.5f, 0.25f, 2.0f, 3.5f};
    o.r = 7;
    for (auto& s : o.slots) s = o.a;
    const auto start = std::chrono::steady_clock::now();
    for (long g = 0; g < groups; ++g) group<M>(o, std::make_index_sequence<M.total()>());
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(o.slots);
    return t.count();
}

// The AVX-512 builds: the same loop with eight-lane (zmm) instructions, a
// group being eight lanes.  Their mix is not counted (callgrind does not
// run AVX-512 code, and this machine's processor counters are not open to
// perf): the AVX-512 builds form the same operations per lane as the AVX2
// builds, each four-lane vector instruction an eight-lane one, so the
// AVX2 mixes stand for them per group of eight.  Comparisons write mask
// registers and blends read them, as AVX-512 code does.
typedef double vd8 __attribute__((vector_size(64)));
typedef float vf8 __attribute__((vector_size(32)));

struct WideOperands {
    vd8 a, b;
    vf8 f;
    unsigned char mask;
    long r;
    alignas(64) vd8 slots[8];
};

#define LIMIT_AVX512 "avx2,avx512f,avx512dq,avx512vl"

template <int K, int SLOT>
__attribute__((always_inline, target(LIMIT_AVX512))) inline void issue_wide(WideOperands& o) {
    vd8 d;
    vf8 h;
    unsigned char m;
    long x;
    if constexpr (K == MUL) asm volatile("vmulpd %2, %1, %0" : "=v"(d) : "v"(o.a), "v"(o.b));
    if constexpr (K == MUL_MEM) asm volatile("vmulpd %2, %1, %0" : "=v"(d) : "v"(o.a), "m"(o.slots[SLOT]));
    if constexpr (K == ADD_MEM) asm volatile("vaddpd %2, %1, %0" : "=v"(d) : "v"(o.a), "m"(o.slots[SLOT]));
    if constexpr (K == ADD) asm volatile("vaddpd %2, %1, %0" : "=v"(d) : "v"(o.a), "v"(o.b));
    if constexpr (K == SQRT) asm volatile("vsqrtpd %1, %0" : "=v"(d) : "v"(o.a));
    if constexpr (K == DIV) asm volatile("vdivpd %2, %1, %0" : "=v"(d) : "v"(o.a), "v"(o.b));
    if constexpr (K == WIDEN) asm volatile("vcvtps2pd %1, %0" : "=v"(d) : "v"(o.f));
    if constexpr (K == NARROW) asm volatile("vcvtpd2ps %1, %0" : "=v"(h) : "v"(o.a));
    if constexpr (K == LOGIC) asm volatile("vandpd %2, %1, %0" : "=v"(d) : "v"(o.a), "v"(o.b));
    if constexpr (K == INTEGER) asm volatile("vpsubq %2, %1, %0" : "=v"(d) : "v"(o.a), "v"(o.b));
    if constexpr (K == COMPARE) asm volatile("vcmpltpd %2, %1, %0" : "=k"(m) : "v"(o.a), "v"(o.b));
    if constexpr (K == BLEND) asm volatile("vblendmpd %2, %1, %0%{%3%}" : "=v"(d) : "v"(o.a), "v"(o.b), "Yk"(o.mask));
    if constexpr (K == SHUFFLE) asm volatile("vpermilpd $5, %1, %0" : "=v"(d) : "v"(o.a));
    if constexpr (K == LOAD) asm volatile("vmovapd %1, %0" : "=v"(d) : "m"(o.slots[SLOT]));
    if constexpr (K == STORE) asm volatile("vmovapd %1, %0" : "=m"(o.slots[SLOT]) : "v"(o.b));
    if constexpr (K == SCALAR) asm volatile("lea 1(%1), %0" : "=r"(x) : "r"(o.r));
    if constexpr (K == MUL_SINGLE) asm volatile("vmulps %2, %1, %0" : "=v"(h) : "v"(o.f), "v"(o.f));
    if constexpr (K == ADD_SINGLE) asm volatile("vaddps %2, %1, %0" : "=v"(h) : "v"(o.f), "v"(o.f));
    (void)m;
}

template <const Mix& M, std::size_t... I>
__attribute__((always_inline, target(LIMIT_AVX512))) inline void wide_group(WideOperands& o,
                                                                           std::index_sequence<I...>) {
    constexpr auto seq = order<M>();
    (issue_wide<seq[I], static_cast<int>(I % 8)>(o), ...);
}

template <const Mix& M>
__attribute__((noinline, target(LIMIT_AVX512))) double run_wide(long groups) {
    WideOperands o;
    o.a = vd8{1.5, 1.25, 0.75, 2.5, 1.5, 1.25, 0.75, 2.5};
    o.b = vd8{0.5, 3.0, 1.75, 1.125, 0.5, 3.0, 1.75, 1.125};
    o.f = vf8{1.5f, 0.25f, 2.0f, 3.5f, 1.5f, 0.25f, 2.0f, 3.5f};
    o.mask = 0x55;
    o.r = 7;
    for (auto& s : o.slots) s = o.a;
    const auto start = std::chrono::steady_clock::now();
    for (long g = 0; g < groups; ++g) wide_group<M>(o, std::make_index_sequence<M.total()>());
    const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(o.slots);
    return t.count();
}

// Seconds of one run of `groups` groups of the limit loop: the AVX-512
// loop (eight lanes a group) or the AVX2 loop (four).
template <const Mix& M>
double run_seconds(bool wide, long groups) {
    return wide ? run_wide<M>(groups) : run<M>(groups);
}

// The fraction of the limit that a kernel reaches, the kernel timed beside
// the limit loop, pair by pair.  The machine's clock and the other work on
// it change from one second to the next, so that two rates timed apart can
// differ by half; within a pair of runs of a few milliseconds each they
// hardly change, and the ratio of each pair is steady.  Both runs of a pair
// take about as long (the limit loop's length is matched to the kernel's),
// so that neither is favoured by catching a quiet moment; the median of
// the pairs' ratios is returned.  `kernel()` runs the kernel once and
// returns the lanes it formed; the kernel runs on `threads` cores, the
// limit on one.
//
// Not formed (0 returned) when the environment has BENCH_NO_LIMIT set:
// instruction_mix.py counts the kernel's instructions over the benchmark's
// own calls alone.
template <const Mix& M, class Kernel>
double paired_fraction(Kernel kernel, bool wide, int threads) {
    if (std::getenv("BENCH_NO_LIMIT")) return 0.0;
    using clock = std::chrono::steady_clock;
    const double lanes_per_group = wide ? 8.0 : 4.0;
    auto time_kernel = [&](int calls, double& lanes) {
        const auto start = clock::now();
        lanes = 0.0;
        for (int c = 0; c < calls; ++c) lanes += kernel();
        return std::chrono::duration<double>(clock::now() - start).count();
    };
    // Calls of the kernel to a run of at least 2 ms, and the limit loop's
    // groups to a run as long.
    double lanes = 0.0;
    const double once = time_kernel(1, lanes);
    const int calls = std::max(1, static_cast<int>(0.002 / once));
    const double kernel_seconds = time_kernel(calls, lanes);
    const long trial = 4000;
    const double trial_seconds = run_seconds<M>(wide, trial);
    const long groups = std::max(trial, static_cast<long>(static_cast<double>(trial) * kernel_seconds / trial_seconds));
    constexpr int PAIRS = 31;
    std::vector<double> ratio;
    for (int p = 0; p < PAIRS; ++p) {
        const double k = lanes / time_kernel(calls, lanes);
        const double l = lanes_per_group * static_cast<double>(groups) / run_seconds<M>(wide, groups);
        ratio.push_back(k / (l * threads));
    }
    std::nth_element(ratio.begin(), ratio.begin() + PAIRS / 2, ratio.end());
    return ratio[PAIRS / 2];
}

}  // namespace limit
