// The near-field inner loop, written for the compiler's vector units: four
// source elements at a time in double precision (GCC vector extensions), a
// branch-free sine and cosine, and per-lane accumulators so that no sum is
// reordered.  The results agree with the element-by-element kernels of
// GREJC and GRHJC to single-precision rounding.
#include "reaction_kernel.h"

#include <cmath>
#include <cstring>

#include "constants.h"
#include "nearfield.h"

namespace engine::detail {

namespace {

typedef double vd __attribute__((vector_size(32)));
typedef long long vl __attribute__((vector_size(32)));
typedef unsigned long long vu __attribute__((vector_size(32)));
typedef float vf __attribute__((vector_size(16)));

inline vd load(const float* p) {
    vf f;
    std::memcpy(&f, p, sizeof f);
    return __builtin_convertvector(f, vd);
}

inline vd splat(double v) { return vd{v, v, v, v}; }

inline vd vsqrt(vd x) {
    vd r;
    for (int l = 0; l < LANES; ++l) r[l] = __builtin_sqrt(x[l]);
    return r;
}

inline vd select(vl mask, vd a, vd b) { return (vd)(((vl)a & mask) | ((vl)b & ~mask)); }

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
inline void vsincos(vd x, vd& s, vd& c) {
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

// Separation, coincidence and kernel coefficients of four source elements
// seen from the point (px, py, pz):
//   GE m = c1 m + c2 D (D . m),   GH m = g (D x m),   D = P - Q,
// c1 = f (1 - B), c2 = f (A + B)/R^2, g = -(1 + jx) exp(-jx)/(4 pi R^3),
// f = exp(-jx)/(4 pi R), x = kR, A = 2/x^2 - 1 + 2j/x, B = 1/x^2 + j/x.
// A coincident element gets zero coefficients and is counted.
struct PairKernel {
    vd dx, dy, dz, c1r, c1i, c2r, c2i, gr, gi;
};

__attribute__((always_inline)) inline void pair_kernel(const SourceArrays& s, int i, double px, double py,
                                                      double pz, PairKernel& p, vl& coincident) {
    const double k = s.k;
    const double inv_k = 1.0 / k;
    const double inv_4pi = 1.0 / num::D(12.566371f);
    const double tiny = COINCIDENT_KR * inv_k;
    p.dx = px - load(&s.x[i]);
    p.dy = py - load(&s.y[i]);
    p.dz = pz - load(&s.z[i]);
    vd r2 = p.dx * p.dx + p.dy * p.dy + p.dz * p.dz;
    vl near = r2 < tiny * tiny;
    coincident -= near & (load(&s.valid[i]) != 0.0);
    r2 = select(near, splat(1.0), r2);
    vd keep = select(near, splat(0.0), splat(inv_4pi));
    vd rr = vsqrt(r2);
    vd ir = 1.0 / rr;
    vd x = k * rr;
    vd sn, cs;
    bool wide = false;
    for (int l = 0; l < LANES; ++l) wide |= !(x[l] <= REDUCTION_LIMIT);
    if (__builtin_expect(wide, 0)) {
        for (int l = 0; l < LANES; ++l) {
            sn[l] = std::sin(x[l]);
            cs[l] = std::cos(x[l]);
        }
    } else {
        vsincos(x, sn, cs);
    }
    vd ix = ir * inv_k;  // 1/x
    vd ix2 = ix * ix;
    vd ir2 = ir * ir;
    vd fr = cs * ir * keep;
    vd fi = -sn * ir * keep;
    vd ob = 1.0 - ix2;
    p.c1r = fr * ob + fi * ix;
    p.c1i = fi * ob - fr * ix;
    vd ar = 3.0 * ix2 - 1.0;
    vd ai = 3.0 * ix;
    p.c2r = (fr * ar - fi * ai) * ir2;
    p.c2i = (fr * ai + fi * ar) * ir2;
    vd ir3 = ir2 * ir * keep;
    p.gr = -(cs + x * sn) * ir3;
    p.gi = -(x * cs - sn) * ir3;
}

// acc += GE m and GH m of four sources with moments (mr, mi).
__attribute__((always_inline)) inline void add_fields(const PairKernel& p, const vd* mr, const vd* mi, vd* er,
                                                     vd* ei, vd* hr, vd* hi) {
    vd wr = p.dx * mr[0] + p.dy * mr[1] + p.dz * mr[2];
    vd wi = p.dx * mi[0] + p.dy * mi[1] + p.dz * mi[2];
    vd tr = p.c2r * wr - p.c2i * wi;
    vd ti = p.c2r * wi + p.c2i * wr;
    vd d[3] = {p.dx, p.dy, p.dz};
    for (int m = 0; m < 3; ++m) {
        er[m] += p.c1r * mr[m] - p.c1i * mi[m] + d[m] * tr;
        ei[m] += p.c1r * mi[m] + p.c1i * mr[m] + d[m] * ti;
    }
    vd xr[3] = {p.dy * mr[2] - p.dz * mr[1], p.dz * mr[0] - p.dx * mr[2], p.dx * mr[1] - p.dy * mr[0]};
    vd xi[3] = {p.dy * mi[2] - p.dz * mi[1], p.dz * mi[0] - p.dx * mi[2], p.dx * mi[1] - p.dy * mi[0]};
    for (int m = 0; m < 3; ++m) {
        hr[m] += p.gr * xr[m] - p.gi * xi[m];
        hi[m] += p.gr * xi[m] + p.gi * xr[m];
    }
}

inline double lane_sum(vd v) { return (v[0] + v[1]) + (v[2] + v[3]); }
inline long lane_sum(vl v) { return (v[0] + v[1]) + (v[2] + v[3]); }

// Each loop is built twice, for the x86-64 baseline and for AVX2 (chosen at
// run time); both do the same IEEE operations in the same order, so their
// results agree bit for bit (no fused multiply-add is formed).
template <bool ELECTRIC, bool MAGNETIC>
__attribute__((target_clones("avx2", "default"))) void sums(const SourceArrays& s, double px, double py,
                                                             double pz, FieldSums& out) {
    vd ejr[3] = {}, eji[3] = {}, hjr[3] = {}, hji[3] = {};
    vd emr[3] = {}, emi[3] = {}, hmr[3] = {}, hmi[3] = {};
    vl coincident = {};
    for (int i = 0; i < s.padded; i += LANES) {
        PairKernel p;
        pair_kernel(s, i, px, py, pz, p, coincident);
        if constexpr (ELECTRIC) {
            vd mr[3] = {load(&s.jr0[i]), load(&s.jr1[i]), load(&s.jr2[i])};
            vd mi[3] = {load(&s.ji0[i]), load(&s.ji1[i]), load(&s.ji2[i])};
            add_fields(p, mr, mi, ejr, eji, hjr, hji);
        }
        if constexpr (MAGNETIC) {
            vd mr[3] = {load(&s.mr0[i]), load(&s.mr1[i]), load(&s.mr2[i])};
            vd mi[3] = {load(&s.mi0[i]), load(&s.mi1[i]), load(&s.mi2[i])};
            add_fields(p, mr, mi, emr, emi, hmr, hmi);
        }
    }
    for (int m = 0; m < 3; ++m) {
        out.ge_j[m][0] = lane_sum(ejr[m]);
        out.ge_j[m][1] = lane_sum(eji[m]);
        out.gh_j[m][0] = lane_sum(hjr[m]);
        out.gh_j[m][1] = lane_sum(hji[m]);
        out.ge_m[m][0] = lane_sum(emr[m]);
        out.ge_m[m][1] = lane_sum(emi[m]);
        out.gh_m[m][0] = lane_sum(hmr[m]);
        out.gh_m[m][1] = lane_sum(hmi[m]);
    }
    out.coincident = lane_sum(coincident);
}

// (GE q) . r = c1 (q . r) + c2 (D . q)(D . r) for source moments q (vectors)
// and receiving moments r (scalars), added to (ar, ai).
__attribute__((always_inline)) inline void add_dyadic(const PairKernel& p, const vd* qr, const vd* qi,
                                                     const double (&r)[3][2], vd& ar, vd& ai) {
    vd dr = qr[0] * r[0][0] - qi[0] * r[0][1] + qr[1] * r[1][0] - qi[1] * r[1][1] + qr[2] * r[2][0] -
            qi[2] * r[2][1];
    vd di = qr[0] * r[0][1] + qi[0] * r[0][0] + qr[1] * r[1][1] + qi[1] * r[1][0] + qr[2] * r[2][1] +
            qi[2] * r[2][0];
    vd br = p.dx * qr[0] + p.dy * qr[1] + p.dz * qr[2];
    vd bi = p.dx * qi[0] + p.dy * qi[1] + p.dz * qi[2];
    vd cr = p.dx * r[0][0] + p.dy * r[1][0] + p.dz * r[2][0];
    vd ci = p.dx * r[0][1] + p.dy * r[1][1] + p.dz * r[2][1];
    vd bcr = br * cr - bi * ci;
    vd bci = br * ci + bi * cr;
    ar += p.c1r * dr - p.c1i * di + p.c2r * bcr - p.c2i * bci;
    ai += p.c1r * di + p.c1i * dr + p.c2r * bci + p.c2i * bcr;
}

// (GH q) . r = g q . (r x D), added to (ar, ai).
__attribute__((always_inline)) inline void add_curl(const PairKernel& p, const vd* qr, const vd* qi,
                                                   const double (&r)[3][2], vd& ar, vd& ai) {
    vd ur[3] = {r[1][0] * p.dz - r[2][0] * p.dy, r[2][0] * p.dx - r[0][0] * p.dz, r[0][0] * p.dy - r[1][0] * p.dx};
    vd ui[3] = {r[1][1] * p.dz - r[2][1] * p.dy, r[2][1] * p.dx - r[0][1] * p.dz, r[0][1] * p.dy - r[1][1] * p.dx};
    vd tr = qr[0] * ur[0] - qi[0] * ui[0] + qr[1] * ur[1] - qi[1] * ui[1] + qr[2] * ur[2] - qi[2] * ui[2];
    vd ti = qr[0] * ui[0] + qi[0] * ur[0] + qr[1] * ui[1] + qi[1] * ur[1] + qr[2] * ui[2] + qi[2] * ur[2];
    ar += p.gr * tr - p.gi * ti;
    ai += p.gr * ti + p.gi * tr;
}

// Terms: source electric/magnetic moments (SE, SM) and receiving electric and
// magnetic moments (RJ, RM) that are present.
template <bool SE, bool SM, bool RJ, bool RM>
__attribute__((target_clones("avx2", "default"))) void reaction(const SourceArrays& s, double px, double py,
                                                                 double pz, const double (&J)[3][2],
                                                                 const double (&M)[3][2], ReactionSums& out) {
    vd ter = {}, tei = {}, tmr = {}, tmi = {}, txr = {}, txi = {};
    vl coincident = {};
    for (int i = 0; i < s.padded; i += LANES) {
        PairKernel p;
        pair_kernel(s, i, px, py, pz, p, coincident);
        if constexpr (SE && (RJ || RM)) {
            vd qr[3] = {load(&s.jr0[i]), load(&s.jr1[i]), load(&s.jr2[i])};
            vd qi[3] = {load(&s.ji0[i]), load(&s.ji1[i]), load(&s.ji2[i])};
            if constexpr (RJ) add_dyadic(p, qr, qi, J, ter, tei);
            if constexpr (RM) add_curl(p, qr, qi, M, txr, txi);
        }
        if constexpr (SM && (RJ || RM)) {
            vd qr[3] = {load(&s.mr0[i]), load(&s.mr1[i]), load(&s.mr2[i])};
            vd qi[3] = {load(&s.mi0[i]), load(&s.mi1[i]), load(&s.mi2[i])};
            if constexpr (RM) add_dyadic(p, qr, qi, M, tmr, tmi);
            if constexpr (RJ) add_curl(p, qr, qi, J, txr, txi);
        }
    }
    out.te[0] = lane_sum(ter);
    out.te[1] = lane_sum(tei);
    out.tm[0] = lane_sum(tmr);
    out.tm[1] = lane_sum(tmi);
    out.tx[0] = lane_sum(txr);
    out.tx[1] = lane_sum(txi);
    out.coincident = lane_sum(coincident);
}

bool any_nonzero(const double (&v)[3][2]) {
    for (int k = 0; k < 3; ++k)
        if (v[k][0] != 0.0 || v[k][1] != 0.0) return true;
    return false;
}

}  // namespace

void load_sources(SourceArrays& s, const float* off) {
    int n = CURRENP.NP;
    if (n < 0) n = 0;
    if (n > MAX_ELEMENTS) n = MAX_ELEMENTS;
    s.n = n;
    s.padded = (n + LANES - 1) / LANES * LANES;
    s.electric = CURRENP.ITYPE < 2;
    s.magnetic = CURRENP.ITYPE != 1;
    s.k = num::D(CURRENP.AK);
    for (int i = 0; i < n; ++i) {
        const auto& p = CURRENP.RP[i];
        s.x[i] = num::store(num::D(p[0]) + num::D(off[0]));
        s.y[i] = num::store(num::D(p[1]) + num::D(off[1]));
        s.z[i] = num::store(num::D(p[2]) + num::D(off[2]));
        const auto& j = CURRENJ.CJ[i];
        s.jr0[i] = j[0].real(), s.ji0[i] = j[0].imag();
        s.jr1[i] = j[1].real(), s.ji1[i] = j[1].imag();
        s.jr2[i] = j[2].real(), s.ji2[i] = j[2].imag();
        const auto& m = CURRENM.CM[i];
        s.mr0[i] = m[0].real(), s.mi0[i] = m[0].imag();
        s.mr1[i] = m[1].real(), s.mi1[i] = m[1].imag();
        s.mr2[i] = m[2].real(), s.mi2[i] = m[2].imag();
        s.valid[i] = 1.0f;
    }
    for (int i = n; i < s.padded; ++i) {
        s.x[i] = s.y[i] = s.z[i] = 0.0f;
        s.jr0[i] = s.ji0[i] = s.jr1[i] = s.ji1[i] = s.jr2[i] = s.ji2[i] = 0.0f;
        s.mr0[i] = s.mi0[i] = s.mr1[i] = s.mi1[i] = s.mr2[i] = s.mi2[i] = 0.0f;
        s.valid[i] = 0.0f;
    }
}

void reaction_sums(const SourceArrays& s, double px, double py, double pz, const double (&J)[3][2],
                   const double (&M)[3][2], ReactionSums& out) {
    out = ReactionSums{};
    if (!(s.k > 0.0) || s.n == 0) return;
    int terms = (s.electric ? 8 : 0) | (s.magnetic ? 4 : 0) | (any_nonzero(J) ? 2 : 0) | (any_nonzero(M) ? 1 : 0);
    switch (terms) {
        case 15: reaction<true, true, true, true>(s, px, py, pz, J, M, out); break;
        case 14: reaction<true, true, true, false>(s, px, py, pz, J, M, out); break;
        case 13: reaction<true, true, false, true>(s, px, py, pz, J, M, out); break;
        case 11: reaction<true, false, true, true>(s, px, py, pz, J, M, out); break;
        case 10: reaction<true, false, true, false>(s, px, py, pz, J, M, out); break;
        case 9: reaction<true, false, false, true>(s, px, py, pz, J, M, out); break;
        case 7: reaction<false, true, true, true>(s, px, py, pz, J, M, out); break;
        case 6: reaction<false, true, true, false>(s, px, py, pz, J, M, out); break;
        case 5: reaction<false, true, false, true>(s, px, py, pz, J, M, out); break;
        default: {
            // No moment on one side: the reaction is zero, but coincident
            // elements are still reported.
            vl coincident = {};
            for (int i = 0; i < s.padded; i += LANES) {
                PairKernel p;
                pair_kernel(s, i, px, py, pz, p, coincident);
            }
            out.coincident = lane_sum(coincident);
        }
    }
}

void field_sums(const SourceArrays& s, double px, double py, double pz, FieldSums& out) {
    out = FieldSums{};
    // Without a positive wavenumber there is no field to sum.
    if (!(s.k > 0.0) || s.n == 0) return;
    if (s.electric && s.magnetic)
        sums<true, true>(s, px, py, pz, out);
    else if (s.electric)
        sums<true, false>(s, px, py, pz, out);
    else if (s.magnetic)
        sums<false, true>(s, px, py, pz, out);
}

}  // namespace engine::detail
