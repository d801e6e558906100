// Four- and eight-lane double-precision vectors (GCC vector extensions) and
// the branch-free sine and cosine shared by the engine's vector kernels.
// Internal to the engine.  Every function is always inlined, so that it is
// compiled for the instruction set of the kernel that calls it (baseline
// x86-64, AVX2 or AVX-512); the IEEE operations and their order are the same
// on all, lane by lane, so the results agree bit for bit (no fused
// multiply-add is formed).
#pragma once

#include <cstdint>
#include <cstring>

#include "kernel_build.h"

namespace engine::detail::simd {

constexpr int LANES = 4;

typedef double vd __attribute__((vector_size(32)));
typedef long long vl __attribute__((vector_size(32)));
typedef unsigned long long vu __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(16)));
// Eight lanes, for the kernels' AVX-512 build.
typedef double vd8 __attribute__((vector_size(64)));
typedef long long vl8 __attribute__((vector_size(64)));
typedef unsigned long long vu8 __attribute__((vector_size(64)));
typedef float vf8 __attribute__((vector_size(32)));

#define ENGINE_SIMD_INLINE __attribute__((always_inline)) inline

// Four consecutive single-precision values, converted exactly to double.
ENGINE_SIMD_INLINE vd load(const float* p) {
    vf f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, vd);
}

ENGINE_SIMD_INLINE vd splat(double v) { return vd{v, v, v, v}; }

// The lane count and the integer (mask), unsigned and single-precision
// types that go with a vector of doubles.
template <class V>
struct Lanes;
template <>
struct Lanes<vd> {
    static constexpr int n = 4;
    using L = vl;
    using U = vu;
    using F = vf;
};
template <>
struct Lanes<vd8> {
    static constexpr int n = 8;
    using L = vl8;
    using U = vu8;
    using F = vf8;
};

// Every lane v, for a vector of either width.
template <class V>
ENGINE_SIMD_INLINE V splat_as(double v) {
    V r;
    for (int l = 0; l < Lanes<V>::n; ++l) r[l] = v;
    return r;
}

// Rounding to single precision: the values float variables would hold.
template <class V>
ENGINE_SIMD_INLINE typename Lanes<V>::F narrow(V x) {
    return __builtin_convertvector(x, typename Lanes<V>::F);
}

// Rounding to single precision and back: the value a float variable would
// hold, as a double.
ENGINE_SIMD_INLINE vd round_single(vd x) {
    return __builtin_convertvector(__builtin_convertvector(x, vf), vd);
}

// The instruction-set specific forms of a kernel's conversions, chosen by a
// kernel through a template parameter.  GCC 12 widens four floats to four
// doubles in two halves even where AVX does it in one instruction, so the
// AVX2 form spells that instruction out; it may only be inlined into code
// built for AVX2.
struct BaselineOps {
    static ENGINE_SIMD_INLINE vd widen(vf f) { return __builtin_convertvector(f, vd); }
    static ENGINE_SIMD_INLINE vd round_single(vd x) { return widen(__builtin_convertvector(x, vf)); }
    static ENGINE_SIMD_INLINE vd load(const float* p) {
        vf f;
        std::memcpy(&f, p, sizeof f);
        return widen(f);
    }
};
struct Avx2Ops {
    static ENGINE_SIMD_INLINE vd widen(vf f) {
#if defined(__clang__)
        // Clang forms the one instruction from the plain conversion, and
        // takes no 256-bit register operand in a function not itself built
        // for AVX.  The widening is exact: the result is the same either way.
        return __builtin_convertvector(f, vd);
#else
        vd r;
        asm("vcvtps2pd %1, %0" : "=x"(r) : "x"(f));
        return r;
#endif
    }
    static ENGINE_SIMD_INLINE vd round_single(vd x) { return widen(__builtin_convertvector(x, vf)); }
    static ENGINE_SIMD_INLINE vd load(const float* p) {
        vf f;
        std::memcpy(&f, p, sizeof f);
        return widen(f);
    }
};

// True when the processor has AVX2 (the kernels' fast build).
inline bool cpu_has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// The AVX-512 form of the kernels: eight lanes, the same IEEE operations
// per lane as the four-lane forms.  GCC 12 widens eight floats to eight
// doubles in two halves, so that instruction is spelled out; it may only be
// inlined into code built for ENGINE_AVX512_TARGET.
#define ENGINE_AVX512_TARGET "avx2,avx512f,avx512dq,avx512vl"
struct Avx512Ops {
    static ENGINE_SIMD_INLINE vd8 widen(vf8 f) {
#if defined(__clang__)
        // Clang widens in one instruction of its own; widening is exact.
        return __builtin_convertvector(f, vd8);
#else
        vd8 r;
        asm("vcvtps2pd %1, %0" : "=v"(r) : "v"(f));
        return r;
#endif
    }
    static ENGINE_SIMD_INLINE vd8 round_single(vd8 x) { return widen(__builtin_convertvector(x, vf8)); }
    static ENGINE_SIMD_INLINE vd8 load(const float* p) {
        vf8 f;
        std::memcpy(&f, p, sizeof f);
        return widen(f);
    }
    // Four values in the low lanes, zero in the high ones.
    static ENGINE_SIMD_INLINE vd8 load_low(const float* p) {
        vf8 f = {};
        std::memcpy(&f, p, 4 * sizeof(float));
        return widen(f);
    }
    static ENGINE_SIMD_INLINE vd low(vd8 x) { return __builtin_shufflevector(x, x, 0, 1, 2, 3); }
    static ENGINE_SIMD_INLINE vd high(vd8 x) { return __builtin_shufflevector(x, x, 4, 5, 6, 7); }
};

// True when the processor (and the system, which must save the registers)
// has the parts of AVX-512 that the kernels' widest build uses.
inline bool cpu_has_avx512() {
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                               __builtin_cpu_supports("avx512vl") && cpu_has_avx2();
    return avx512;
}

// The build that the kernels' run-time choice takes: the widest that the
// processor has, up to widest_build().
inline Build chosen_build() {
    const Build w = widest_build();
    if (w == Build::avx512 && cpu_has_avx512()) return Build::avx512;
    if (w != Build::baseline && cpu_has_avx2()) return Build::avx2;
    return Build::baseline;
}

template <class V>
ENGINE_SIMD_INLINE V vsqrt(V x) {
    V r;
    for (int l = 0; l < Lanes<V>::n; ++l) r[l] = __builtin_sqrt(x[l]);
    return r;
}

// Lane masks (every bit set where true) of comparisons, as the vector
// extensions' operators give them: a < b, a <= b (false where a lane is
// NaN) and a != b (true there).  GCC 12 forms those of eight lanes one lane
// at a time through general registers, so the eight-lane forms spell out
// AVX-512's compare into a mask register and the mask's widening; they may
// only be inlined into code built for ENGINE_AVX512_TARGET.
ENGINE_SIMD_INLINE vl less(vd a, vd b) { return a < b; }
ENGINE_SIMD_INLINE vl less_equal(vd a, vd b) { return a <= b; }
ENGINE_SIMD_INLINE vl not_equal(vd a, vd b) { return a != b; }
ENGINE_SIMD_INLINE vl less(vl a, vl b) { return a < b; }
#if defined(__clang__)
// Clang forms them in mask registers itself: the same lane masks.
ENGINE_SIMD_INLINE vl8 less(vd8 a, vd8 b) { return a < b; }
ENGINE_SIMD_INLINE vl8 less_equal(vd8 a, vd8 b) { return a <= b; }
ENGINE_SIMD_INLINE vl8 not_equal(vd8 a, vd8 b) { return a != b; }
ENGINE_SIMD_INLINE vl8 less(vl8 a, vl8 b) { return a < b; }
#else
// One compare into mask register k1, the lanes where x OP y, and the mask's
// widening to lanes.
#define ENGINE_MASKED_COMPARE(instruction, x, y)                                                 \
    vl8 r;                                                                                       \
    asm(instruction " %2, %1, %%k1\n\tvpmovm2q %%k1, %0" : "=v"(r) : "v"(x), "v"(y) : "k1"); \
    return r
ENGINE_SIMD_INLINE vl8 less(vd8 a, vd8 b) { ENGINE_MASKED_COMPARE("vcmpltpd", a, b); }
ENGINE_SIMD_INLINE vl8 less_equal(vd8 a, vd8 b) { ENGINE_MASKED_COMPARE("vcmplepd", a, b); }
ENGINE_SIMD_INLINE vl8 not_equal(vd8 a, vd8 b) { ENGINE_MASKED_COMPARE("vcmpneqpd", a, b); }
ENGINE_SIMD_INLINE vl8 less(vl8 a, vl8 b) { ENGINE_MASKED_COMPARE("vpcmpgtq", b, a); }
#undef ENGINE_MASKED_COMPARE
#endif

template <class L, class V>
ENGINE_SIMD_INLINE V select(L mask, V a, V b) {
    return (V)(((L)a & mask) | ((L)b & ~mask));
}

// pi/2 in three parts of at most 33 significant bits (the first two), so that
// n P1 and n P2 are exact for n below 2^20: Cody and Waite's reduction.
constexpr double PIO2_1 = 0x1.921fb54400000p+0;
constexpr double PIO2_2 = 0x1.0b4611a600000p-34;
constexpr double PIO2_3 = 0x1.3198a2e037073p-69;
constexpr double TWO_OVER_PI = 0.6366197723675814;
constexpr double ROUNDER = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer
constexpr double REDUCTION_LIMIT = 1.0e6;       // |x| up to which the reduction is exact enough

// sin and cos of x (|x| <= REDUCTION_LIMIT) to about one unit in the last
// place: reduce to r in [-pi/4, pi/4], Taylor series to r^15 and r^16,
// pick by quadrant.  N vectors side by side, statement by statement, so
// that the processor finds independent work close together; each lane's
// operations are the same whatever N.
template <int N, class V>
ENGINE_SIMD_INLINE void vsincos(const V (&x)[N], V (&s)[N], V (&c)[N]) {
    using L = typename Lanes<V>::L;
    using U = typename Lanes<V>::U;
    V n[N], r[N], r2[N], r4[N], r8[N], ps[N], pc[N];
    L q[N];
    for (int j = 0; j < N; ++j) {
        const V t = x[j] * TWO_OVER_PI + ROUNDER;
        n[j] = t - ROUNDER;
        q[j] = (L)t;  // the low bits of the shifted sum are those of n
    }
    for (int j = 0; j < N; ++j) r[j] = x[j] - n[j] * PIO2_1;
    for (int j = 0; j < N; ++j) r[j] = r[j] - n[j] * PIO2_2;
    for (int j = 0; j < N; ++j) r[j] = r[j] - n[j] * PIO2_3;
    for (int j = 0; j < N; ++j) r2[j] = r[j] * r[j];
    for (int j = 0; j < N; ++j) r4[j] = r2[j] * r2[j];
    for (int j = 0; j < N; ++j) r8[j] = r4[j] * r4[j];
    // sin r = r (1 + r^2 P(r^2)), P = -1/3! + r^2/5! - ... - r^12/15!; the
    // next term, r^17/17!, is below 1e-16 on this interval.  Estrin's scheme
    // keeps the dependency chain short.
    for (int j = 0; j < N; ++j) {
        const V s01 = (-1.0 / 6.0) + r2[j] * (1.0 / 120.0);
        const V s23 = (-1.0 / 5040.0) + r2[j] * (1.0 / 362880.0);
        const V s45 = (-1.0 / 39916800.0) + r2[j] * (1.0 / 6227020800.0);
        const V s6 = splat_as<V>(-1.0 / 1307674368000.0);
        ps[j] = (s01 + r4[j] * s23) + r8[j] * (s45 + r4[j] * s6);
    }
    // cos r = 1 - r^2/2 + r^4 Q(r^2), Q = 1/4! - r^2/6! + ... + r^12/16!;
    // the next term, r^18/18!, is below 1e-17.
    for (int j = 0; j < N; ++j) {
        const V c01 = (1.0 / 24.0) + r2[j] * (-1.0 / 720.0);
        const V c23 = (1.0 / 40320.0) + r2[j] * (-1.0 / 3628800.0);
        const V c45 = (1.0 / 479001600.0) + r2[j] * (-1.0 / 87178291200.0);
        const V c6 = splat_as<V>(1.0 / 20922789888000.0);
        pc[j] = (c01 + r4[j] * c23) + r8[j] * (c45 + r4[j] * c6);
    }
    for (int j = 0; j < N; ++j) {
        const V sr = r[j] + r[j] * r2[j] * ps[j];
        const V cr = 1.0 - 0.5 * r2[j] + r4[j] * pc[j];
        const L odd = -(q[j] & 1);
        const U uq = (U)q[j];
        s[j] = (V)((U)select(odd, cr, sr) ^ ((uq & 2) << 62));
        c[j] = (V)((U)select(odd, sr, cr) ^ (((uq + 1) & 2) << 62));
    }
}

// The same for one vector.
template <class V>
ENGINE_SIMD_INLINE void vsincos(V x, V& s, V& c) {
    const V xs[1] = {x};
    V ss[1], cs[1];
    vsincos<1>(xs, ss, cs);
    s = ss[0];
    c = cs[0];
}

// Lanes whose double value lies within `ulps` units of its last place of a
// point halfway between two single-precision numbers, where rounding to
// single precision could go either way for a value that differs from it by
// less than that.  A double keeps 29 more significand bits than a float; the
// halfway points have exactly the top one of those 29 bits set.  (Values in
// the single-precision subnormal range are not handled: callers keep such
// magnitudes away.)
template <class V>
ENGINE_SIMD_INLINE typename Lanes<V>::L near_single_halfway(V x, long long ulps) {
    using L = typename Lanes<V>::L;
    const long long low_bits = (1LL << 29) - 1;
    const long long half = 1LL << 28;
    L low = (L)x & low_bits;
    L d = low - half;
    L a = (d ^ (d >> 63)) - (d >> 63);  // |d|
    return less(a, L{} + ulps);
}

ENGINE_SIMD_INLINE bool any(vl mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }
ENGINE_SIMD_INLINE bool any(vl8 mask) {
    vl h = {mask[0] | mask[4], mask[1] | mask[5], mask[2] | mask[6], mask[3] | mask[7]};
    return any(h);
}

}  // namespace engine::detail::simd
