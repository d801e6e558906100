// Four-lane double-precision vectors (GCC vector extensions) and the
// branch-free sine and cosine shared by the engine's vector kernels.
// Internal to the engine.  Every function is always inlined, so that it is
// compiled for the instruction set of the kernel that calls it (baseline
// x86-64 or AVX2); the IEEE operations and their order are the same on
// both, so the results agree bit for bit (no fused multiply-add is formed).
#pragma once

#include <cstdint>
#include <cstring>

namespace engine::detail::simd {

constexpr int LANES = 4;

typedef double vd __attribute__((vector_size(32)));
typedef long long vl __attribute__((vector_size(32)));
typedef unsigned long long vu __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(16)));

#define ENGINE_SIMD_INLINE __attribute__((always_inline)) inline

// Four consecutive single-precision values, converted exactly to double.
ENGINE_SIMD_INLINE vd load(const float* p) {
    vf f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, vd);
}

ENGINE_SIMD_INLINE vd splat(double v) { return vd{v, v, v, v}; }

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

ENGINE_SIMD_INLINE vd vsqrt(vd x) {
    vd r;
    for (int l = 0; l < LANES; ++l) r[l] = __builtin_sqrt(x[l]);
    return r;
}

ENGINE_SIMD_INLINE vd select(vl mask, vd a, vd b) { return (vd)(((vl)a & mask) | ((vl)b & ~mask)); }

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
// pick by quadrant.
ENGINE_SIMD_INLINE void vsincos(vd x, vd& s, vd& c) {
    vd t = x * TWO_OVER_PI + ROUNDER;
    vd n = t - ROUNDER;
    vl q = (vl)t;  // the low bits of the shifted sum are those of n
    vd r = x - n * PIO2_1;
    r = r - n * PIO2_2;
    r = r - n * PIO2_3;
    vd r2 = r * r;
    vd r4 = r2 * r2;
    vd r8 = r4 * r4;
    // sin r = r (1 + r^2 P(r^2)), P = -1/3! + r^2/5! - ... - r^12/15!; the
    // next term, r^17/17!, is below 1e-16 on this interval.  Estrin's scheme
    // keeps the dependency chain short.
    vd s01 = (-1.0 / 6.0) + r2 * (1.0 / 120.0);
    vd s23 = (-1.0 / 5040.0) + r2 * (1.0 / 362880.0);
    vd s45 = (-1.0 / 39916800.0) + r2 * (1.0 / 6227020800.0);
    vd s6 = splat(-1.0 / 1307674368000.0);
    vd ps = (s01 + r4 * s23) + r8 * (s45 + r4 * s6);
    vd sr = r + r * r2 * ps;
    // cos r = 1 - r^2/2 + r^4 Q(r^2), Q = 1/4! - r^2/6! + ... + r^12/16!;
    // the next term, r^18/18!, is below 1e-17.
    vd c01 = (1.0 / 24.0) + r2 * (-1.0 / 720.0);
    vd c23 = (1.0 / 40320.0) + r2 * (-1.0 / 3628800.0);
    vd c45 = (1.0 / 479001600.0) + r2 * (-1.0 / 87178291200.0);
    vd c6 = splat(1.0 / 20922789888000.0);
    vd pc = (c01 + r4 * c23) + r8 * (c45 + r4 * c6);
    vd cr = 1.0 - 0.5 * r2 + r4 * pc;
    vl odd = -(q & 1);
    s = select(odd, cr, sr);
    c = select(odd, sr, cr);
    vu uq = (vu)q;
    s = (vd)((vu)s ^ ((uq & 2) << 62));
    c = (vd)((vu)c ^ (((uq + 1) & 2) << 62));
}

// Lanes whose double value lies within `ulps` units of its last place of a
// point halfway between two single-precision numbers, where rounding to
// single precision could go either way for a value that differs from it by
// less than that.  A double keeps 29 more significand bits than a float; the
// halfway points have exactly the top one of those 29 bits set.  (Values in
// the single-precision subnormal range are not handled: callers keep such
// magnitudes away.)
ENGINE_SIMD_INLINE vl near_single_halfway(vd x, long long ulps) {
    const long long low_bits = (1LL << 29) - 1;
    const long long half = 1LL << 28;
    vl low = (vl)x & low_bits;
    vl d = low - half;
    vl a = (d ^ (d >> 63)) - (d >> 63);  // |d|
    return a < ulps;
}

ENGINE_SIMD_INLINE bool any(vl mask) { return (mask[0] | mask[1] | mask[2] | mask[3]) != 0; }

}  // namespace engine::detail::simd
