// The near-field inner loop, written for the compiler's vector units: four
// source elements at a time in double precision (eight in the reaction's
// AVX-512 build; GCC vector extensions, see vector_math.h), a branch-free
// sine and cosine, and per-lane accumulators so that no sum is reordered.  The results agree with the element-by-element kernels of
// GREJC and GRHJC to single-precision rounding.
#include "reaction_kernel.h"

#include <cmath>

#include "constants.h"
#include "nearfield.h"
#include "set_snapshot.h"
#include "threads.h"
#include "vector_math.h"

namespace engine::detail {

namespace {

using simd::Lanes;
using simd::REDUCTION_LIMIT;
using simd::select;
using simd::splat;
using simd::splat_as;
using simd::vd;
using simd::vl;
using simd::vsincos;
using simd::vsqrt;

// The vector type of a kernel build: four lanes (baseline, AVX2) or eight
// (AVX-512), the type its loads give.
template <class Ops>
using vec_of = decltype(Ops::load(static_cast<const float*>(nullptr)));

// Separation, coincidence and kernel coefficients of a vector of source
// elements seen from the point (px, py, pz):
//   GE m = c1 m + c2 D (D . m),   GH m = g (D x m),   D = P - Q,
// c1 = f (1 - B), c2 = f (A + B)/R^2, g = -(1 + jx) exp(-jx)/(4 pi R^3),
// f = exp(-jx)/(4 pi R), x = kR, A = 2/x^2 - 1 + 2j/x, B = 1/x^2 + j/x.
// A coincident element gets zero coefficients and is counted.
template <class V = vd>
struct PairKernel {
    V dx, dy, dz, c1r, c1i, c2r, c2i, gr, gi;
};

// The values that pass from one stage of a group's kernel to the next:
// x = kR, 1/R, the coincidence mask as a factor (0 or 1/(4 pi)), and the
// sine and cosine of x.
template <class V = vd>
struct PairParts {
    V x, ir, keep, sn, cs;
};

// The set's values from p on, one per lane.  A vector of eight lanes that
// holds only the set's last group of LANES (`full` false) gets zeros in its
// high lanes: positions at the origin, no moments, not valid.
template <class Ops>
__attribute__((always_inline)) inline vec_of<Ops> load_lanes(const float* p, bool full) {
    if constexpr (Lanes<vec_of<Ops>>::n == LANES) {
        (void)full;
        return Ops::load(p);
    } else {
        return full ? Ops::load(p) : Ops::load_low(p);
    }
}

// Lanes h * LANES .. h * LANES + LANES - 1 of x: the terms of the set's
// group h within the vector.
template <class Ops, class V>
__attribute__((always_inline)) inline vd group_of(V x, int h) {
    if constexpr (Lanes<V>::n == LANES) {
        (void)h;
        return x;
    } else {
        return h == 0 ? Ops::low(x) : Ops::high(x);
    }
}

// First stage: separation, coincidence, R and 1/R.
template <class Ops, class V, class L>
__attribute__((always_inline)) inline void pair_separation(const SourceArrays& s, int i, bool full, double px,
                                                          double py, double pz, PairKernel<V>& p, PairParts<V>& t,
                                                          L& coincident) {
    const double k = s.k;
    const double inv_k = 1.0 / k;
    const double inv_4pi = 1.0 / num::D(12.566371f);
    const double tiny = COINCIDENT_KR * inv_k;
    p.dx = px - load_lanes<Ops>(&s.x[i], full);
    p.dy = py - load_lanes<Ops>(&s.y[i], full);
    p.dz = pz - load_lanes<Ops>(&s.z[i], full);
    V r2 = p.dx * p.dx + p.dy * p.dy + p.dz * p.dz;
    L near = simd::less(r2, splat_as<V>(tiny * tiny));
    coincident -= near & simd::not_equal(load_lanes<Ops>(&s.valid[i], full), splat_as<V>(0.0));
    r2 = select(near, splat_as<V>(1.0), r2);
    t.keep = select(near, splat_as<V>(0.0), splat_as<V>(inv_4pi));
    V rr = vsqrt(r2);
    t.ir = 1.0 / rr;
    t.x = k * rr;
}

// Second stage: sine and cosine of x.  A group of LANES elements with a
// phase beyond the vector reduction's range takes the library's sine and
// cosine in all its lanes; the other groups the vector's.
template <class V>
__attribute__((always_inline)) inline void pair_sincos(PairParts<V>& t) {
    constexpr int GROUPS = Lanes<V>::n / LANES;
    bool wide[GROUPS] = {};
    bool all_wide = true;
    for (int h = 0; h < GROUPS; ++h) {
        for (int l = 0; l < LANES; ++l) wide[h] |= !(t.x[h * LANES + l] <= REDUCTION_LIMIT);
        all_wide &= wide[h];
    }
    if (__builtin_expect(!all_wide, 1)) vsincos(t.x, t.sn, t.cs);
    for (int h = 0; h < GROUPS; ++h) {
        if (__builtin_expect(!wide[h], 1)) continue;
        for (int l = h * LANES; l < (h + 1) * LANES; ++l) {
            t.sn[l] = std::sin(t.x[l]);
            t.cs[l] = std::cos(t.x[l]);
        }
    }
}

// Third stage: the coefficients.
template <class V>
__attribute__((always_inline)) inline void pair_coefficients(double k, const PairParts<V>& t, PairKernel<V>& p) {
    const double inv_k = 1.0 / k;
    const V x = t.x, ir = t.ir, keep = t.keep, sn = t.sn, cs = t.cs;
    V ix = ir * inv_k;  // 1/x
    V ix2 = ix * ix;
    V ir2 = ir * ir;
    V fr = cs * ir * keep;
    V fi = -sn * ir * keep;
    V ob = 1.0 - ix2;
    p.c1r = fr * ob + fi * ix;
    p.c1i = fi * ob - fr * ix;
    V ar = 3.0 * ix2 - 1.0;
    V ai = 3.0 * ix;
    p.c2r = (fr * ar - fi * ai) * ir2;
    p.c2i = (fr * ai + fi * ar) * ir2;
    V ir3 = ir2 * ir * keep;
    p.gr = -(cs + x * sn) * ir3;
    p.gi = -(x * cs - sn) * ir3;
}

template <class Ops>
__attribute__((always_inline)) inline void pair_kernel(const SourceArrays& s, int i, double px, double py,
                                                      double pz, PairKernel<>& p, vl& coincident) {
    PairParts<> t;
    pair_separation<Ops>(s, i, true, px, py, pz, p, t, coincident);
    pair_sincos(t);
    pair_coefficients(s.k, t, p);
}

// acc += GE m and GH m of four sources with moments (mr, mi).
__attribute__((always_inline)) inline void add_fields(const PairKernel<>& p, const vd* mr, const vd* mi, vd* er,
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
template <class L>
inline long lane_sum(L v) {
    long n = 0;
    for (int l = 0; l < static_cast<int>(sizeof v / sizeof v[0]); ++l) n += v[l];
    return n;
}

// Each loop is built for the x86-64 baseline and for AVX2, the reaction's
// also for AVX-512 (chosen at run time); all do the same IEEE operations in
// the same order, so their results agree bit for bit (no fused multiply-add
// is formed).
template <class Ops, bool ELECTRIC, bool MAGNETIC>
__attribute__((always_inline)) inline void sums_body(const SourceArrays& s, double px, double py, double pz,
                                                    FieldSums& out) {
    vd ejr[3] = {}, eji[3] = {}, hjr[3] = {}, hji[3] = {};
    vd emr[3] = {}, emi[3] = {}, hmr[3] = {}, hmi[3] = {};
    vl coincident = {};
    for (int i = 0; i < s.padded; i += LANES) {
        PairKernel<> p;
        pair_kernel<Ops>(s, i, px, py, pz, p, coincident);
        if constexpr (ELECTRIC) {
            vd mr[3] = {Ops::load(&s.jr0[i]), Ops::load(&s.jr1[i]), Ops::load(&s.jr2[i])};
            vd mi[3] = {Ops::load(&s.ji0[i]), Ops::load(&s.ji1[i]), Ops::load(&s.ji2[i])};
            add_fields(p, mr, mi, ejr, eji, hjr, hji);
        }
        if constexpr (MAGNETIC) {
            vd mr[3] = {Ops::load(&s.mr0[i]), Ops::load(&s.mr1[i]), Ops::load(&s.mr2[i])};
            vd mi[3] = {Ops::load(&s.mi0[i]), Ops::load(&s.mi1[i]), Ops::load(&s.mi2[i])};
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
// and receiving moments r (scalars): the term (ar, ai) of each lane.
template <class V>
__attribute__((always_inline)) inline void dyadic(const PairKernel<V>& p, const V* qr, const V* qi,
                                                 const double (&r)[3][2], V& ar, V& ai) {
    V dr = qr[0] * r[0][0] - qi[0] * r[0][1] + qr[1] * r[1][0] - qi[1] * r[1][1] + qr[2] * r[2][0] -
           qi[2] * r[2][1];
    V di = qr[0] * r[0][1] + qi[0] * r[0][0] + qr[1] * r[1][1] + qi[1] * r[1][0] + qr[2] * r[2][1] +
           qi[2] * r[2][0];
    V br = p.dx * qr[0] + p.dy * qr[1] + p.dz * qr[2];
    V bi = p.dx * qi[0] + p.dy * qi[1] + p.dz * qi[2];
    V cr = p.dx * r[0][0] + p.dy * r[1][0] + p.dz * r[2][0];
    V ci = p.dx * r[0][1] + p.dy * r[1][1] + p.dz * r[2][1];
    V bcr = br * cr - bi * ci;
    V bci = br * ci + bi * cr;
    ar = p.c1r * dr - p.c1i * di + p.c2r * bcr - p.c2i * bci;
    ai = p.c1r * di + p.c1i * dr + p.c2r * bci + p.c2i * bcr;
}

// (GH q) . r = g q . (r x D): the term (ar, ai) of each lane.
template <class V>
__attribute__((always_inline)) inline void curl(const PairKernel<V>& p, const V* qr, const V* qi,
                                               const double (&r)[3][2], V& ar, V& ai) {
    V ur[3] = {r[1][0] * p.dz - r[2][0] * p.dy, r[2][0] * p.dx - r[0][0] * p.dz, r[0][0] * p.dy - r[1][0] * p.dx};
    V ui[3] = {r[1][1] * p.dz - r[2][1] * p.dy, r[2][1] * p.dx - r[0][1] * p.dz, r[0][1] * p.dy - r[1][1] * p.dx};
    V tr = qr[0] * ur[0] - qi[0] * ui[0] + qr[1] * ur[1] - qi[1] * ui[1] + qr[2] * ur[2] - qi[2] * ui[2];
    V ti = qr[0] * ui[0] + qi[0] * ur[0] + qr[1] * ui[1] + qi[1] * ur[1] + qr[2] * ui[2] + qi[2] * ur[2];
    ar = p.gr * tr - p.gi * ti;
    ai = p.gr * ti + p.gi * tr;
}

// Source groups (of LANES elements) per pass of the reaction loop.  The
// loop runs over chunks of source elements in stages: the separations,
// square roots and divides of every pair in a chunk, then its sines and
// cosines, then the coefficients and the sums.  The separations of the next
// chunk are formed in the same loop as the sums of this one, so that the
// divider, which the separations alone keep busy, works while the
// multipliers and adders form the sums.  Each lane still adds its pairs in
// the order of the set, so the sums are those of a single pass bit for bit.
constexpr int CHUNK_GROUPS = 16;

// The sums of the reaction terms, LANES lanes each.
struct ReactionAccumulators {
    vd ter = {}, tei = {}, tmr = {}, tmi = {}, txr = {}, txi = {};
};

// The terms of one vector of source elements against the receiving
// moments: electric source on J (ej) and on M (ex), magnetic source on M
// (mm) and on J (mx).
template <class V>
struct PairTerms {
    V ejr, eji, exr, exi, mmr, mmi, mxr, mxi;
};

// First pass over a chunk, first stage: the separations of its vectors of
// source elements.  A vector is `full` when it holds PER whole groups.
template <class Ops, class V, class L>
__attribute__((always_inline)) inline void chunk_separations(const SourceArrays& s, int i0, int groups,
                                                            int vectors, double px, double py, double pz,
                                                            PairKernel<V>* chunk, PairParts<V>* parts,
                                                            L& coincident) {
    constexpr int WIDTH = Lanes<V>::n;
    constexpr int PER = WIDTH / LANES;
    for (int v = 0; v < vectors; ++v)
        pair_separation<Ops>(s, i0 + v * WIDTH, (v + 1) * PER <= groups, px, py, pz, chunk[v], parts[v],
                             coincident);
}

// First pass, second stage: the sines and cosines, four vectors side by
// side.  One test for the whole chunk whether a phase lies beyond the
// vector reduction's range; only then group by group.
template <class V>
__attribute__((always_inline)) inline void chunk_sincos(int vectors, PairParts<V>* parts) {
    using L = typename Lanes<V>::L;
    L outside = {};
    for (int v = 0; v < vectors; ++v) outside |= ~simd::less_equal(parts[v].x, splat_as<V>(REDUCTION_LIMIT));
    if (__builtin_expect(simd::any(outside), 0)) {
        for (int v = 0; v < vectors; ++v) pair_sincos(parts[v]);
        return;
    }
    constexpr int N = 4;
    int v = 0;
    for (; v + N <= vectors; v += N) {
        V x[N], sn[N], cs[N];
        for (int j = 0; j < N; ++j) x[j] = parts[v + j].x;
        vsincos(x, sn, cs);
        for (int j = 0; j < N; ++j) parts[v + j].sn = sn[j], parts[v + j].cs = cs[j];
    }
    for (; v < vectors; ++v) vsincos(parts[v].x, parts[v].sn, parts[v].cs);
}

// The terms of the vector of source elements from i on.
template <class Ops, bool SE, bool SM, bool RJ, bool RM, class V>
__attribute__((always_inline)) inline void pair_terms(const SourceArrays& s, int i, bool full,
                                                     const PairKernel<V>& p, const double (&J)[3][2],
                                                     const double (&M)[3][2], PairTerms<V>& t) {
    if constexpr (SE && (RJ || RM)) {
        V qr[3] = {load_lanes<Ops>(&s.jr0[i], full), load_lanes<Ops>(&s.jr1[i], full),
                   load_lanes<Ops>(&s.jr2[i], full)};
        V qi[3] = {load_lanes<Ops>(&s.ji0[i], full), load_lanes<Ops>(&s.ji1[i], full),
                   load_lanes<Ops>(&s.ji2[i], full)};
        if constexpr (RJ) dyadic(p, qr, qi, J, t.ejr, t.eji);
        if constexpr (RM) curl(p, qr, qi, M, t.exr, t.exi);
    }
    if constexpr (SM && (RJ || RM)) {
        V qr[3] = {load_lanes<Ops>(&s.mr0[i], full), load_lanes<Ops>(&s.mr1[i], full),
                   load_lanes<Ops>(&s.mr2[i], full)};
        V qi[3] = {load_lanes<Ops>(&s.mi0[i], full), load_lanes<Ops>(&s.mi1[i], full),
                   load_lanes<Ops>(&s.mi2[i], full)};
        if constexpr (RM) dyadic(p, qr, qi, M, t.mmr, t.mmi);
        if constexpr (RJ) curl(p, qr, qi, J, t.mxr, t.mxi);
    }
}

// The terms of a vector added group after group (only the first group of
// a vector that is not full).
template <class Ops, bool SE, bool SM, bool RJ, bool RM, class V>
__attribute__((always_inline)) inline void add_terms(const PairTerms<V>& t, bool full, ReactionAccumulators& a) {
    constexpr int PER = Lanes<V>::n / LANES;
    for (int h = 0; h < (full ? PER : 1); ++h) {
        if constexpr (SE && RJ) a.ter += group_of<Ops>(t.ejr, h), a.tei += group_of<Ops>(t.eji, h);
        if constexpr (SE && RM) a.txr += group_of<Ops>(t.exr, h), a.txi += group_of<Ops>(t.exi, h);
        if constexpr (SM && RM) a.tmr += group_of<Ops>(t.mmr, h), a.tmi += group_of<Ops>(t.mmi, h);
        if constexpr (SM && RJ) a.txr += group_of<Ops>(t.mxr, h), a.txi += group_of<Ops>(t.mxi, h);
    }
}

// The coefficients, the terms and their sums of a chunk, vector after
// vector, with the separations of the next chunk's `next_vectors` vectors
// (from n0 on) formed beside them.
template <class Ops, bool SE, bool SM, bool RJ, bool RM, class V, class L>
__attribute__((always_inline)) inline void chunk_sums(const SourceArrays& s, int i0, int groups, int vectors,
                                                     const double (&J)[3][2], const double (&M)[3][2],
                                                     const PairKernel<V>* chunk, const PairParts<V>* parts,
                                                     ReactionAccumulators& a, int n0, int next_groups,
                                                     int next_vectors, double px, double py, double pz,
                                                     PairKernel<V>* next_chunk, PairParts<V>* next_parts,
                                                     L& coincident) {
    constexpr int WIDTH = Lanes<V>::n;
    constexpr int PER = WIDTH / LANES;
    for (int v = 0; v < vectors; ++v) {
        const int i = i0 + v * WIDTH;
        const bool full = (v + 1) * PER <= groups;
        // The coefficients are needed by this vector's terms alone: they
        // stay in registers instead of going back to the chunk.
        PairKernel<V> p;
        p.dx = chunk[v].dx, p.dy = chunk[v].dy, p.dz = chunk[v].dz;
        pair_coefficients(s.k, parts[v], p);
        PairTerms<V> t;
        pair_terms<Ops, SE, SM, RJ, RM>(s, i, full, p, J, M, t);
        add_terms<Ops, SE, SM, RJ, RM>(t, full, a);
        if (v < next_vectors)
            pair_separation<Ops>(s, n0 + v * WIDTH, (v + 1) * PER <= next_groups, px, py, pz, next_chunk[v],
                                 next_parts[v], coincident);
    }
}

// Terms: source electric/magnetic moments (SE, SM) and receiving electric and
// magnetic moments (RJ, RM) that are present.
//
// The sums are kept in LANES lanes on every build, lane l adding the terms
// of the elements l, l + LANES, l + 2 LANES, ... in that order.  An
// eight-lane build forms the terms of two groups side by side and adds the
// first group's terms, then the second's, as the four-lane builds add them
// group after group: the same operations in the same order, so the sums
// agree bit for bit.
template <class Ops, bool SE, bool SM, bool RJ, bool RM>
__attribute__((always_inline)) inline void reaction_body(const SourceArrays& s, double px, double py, double pz,
                                                        const double (&J)[3][2], const double (&M)[3][2],
                                                        ReactionSums& out) {
    using V = vec_of<Ops>;
    using L = typename Lanes<V>::L;
    constexpr int PER = Lanes<V>::n / LANES;  // groups in a vector
    constexpr int CHUNK = CHUNK_GROUPS / PER;  // vectors in a chunk
    ReactionAccumulators a;
    L coincident = {};
    // Two chunks' stages: the one being summed and the next.
    PairKernel<V> chunk[2][CHUNK];
    PairParts<V> parts[2][CHUNK];
    auto groups_from = [&](int i0) {
        const int left = (s.padded - i0) / LANES;
        return left < CHUNK_GROUPS ? (left > 0 ? left : 0) : CHUNK_GROUPS;
    };
    int groups = groups_from(0);
    int vectors = (groups + PER - 1) / PER;
    chunk_separations<Ops>(s, 0, groups, vectors, px, py, pz, chunk[0], parts[0], coincident);
    int cur = 0;
    for (int i0 = 0; i0 < s.padded; i0 += CHUNK_GROUPS * LANES) {
        const int n0 = i0 + CHUNK_GROUPS * LANES;
        const int next_groups = groups_from(n0);
        const int next_vectors = (next_groups + PER - 1) / PER;
        chunk_sincos(vectors, parts[cur]);
        chunk_sums<Ops, SE, SM, RJ, RM>(s, i0, groups, vectors, J, M, chunk[cur], parts[cur], a, n0, next_groups,
                                        next_vectors, px, py, pz, chunk[cur ^ 1], parts[cur ^ 1], coincident);
        groups = next_groups, vectors = next_vectors, cur ^= 1;
    }
    out.te[0] = lane_sum(a.ter);
    out.te[1] = lane_sum(a.tei);
    out.tm[0] = lane_sum(a.tmr);
    out.tm[1] = lane_sum(a.tmi);
    out.tx[0] = lane_sum(a.txr);
    out.tx[1] = lane_sum(a.txi);
    out.coincident = lane_sum(coincident);
}

template <bool ELECTRIC, bool MAGNETIC>
void sums_baseline(const SourceArrays& s, double px, double py, double pz, FieldSums& out) {
    sums_body<simd::BaselineOps, ELECTRIC, MAGNETIC>(s, px, py, pz, out);
}
template <bool ELECTRIC, bool MAGNETIC>
__attribute__((target("avx2"))) void sums_avx2(const SourceArrays& s, double px, double py, double pz,
                                               FieldSums& out) {
    sums_body<simd::Avx2Ops, ELECTRIC, MAGNETIC>(s, px, py, pz, out);
}
template <bool ELECTRIC, bool MAGNETIC>
void sums(const SourceArrays& s, double px, double py, double pz, FieldSums& out) {
    if (simd::chosen_build() != simd::Build::baseline)
        sums_avx2<ELECTRIC, MAGNETIC>(s, px, py, pz, out);
    else
        sums_baseline<ELECTRIC, MAGNETIC>(s, px, py, pz, out);
}

template <bool SE, bool SM, bool RJ, bool RM>
void reaction_baseline(const SourceArrays& s, double px, double py, double pz, const double (&J)[3][2],
                       const double (&M)[3][2], ReactionSums& out) {
    reaction_body<simd::BaselineOps, SE, SM, RJ, RM>(s, px, py, pz, J, M, out);
}
template <bool SE, bool SM, bool RJ, bool RM>
__attribute__((target("avx2"))) void reaction_avx2(const SourceArrays& s, double px, double py, double pz,
                                                   const double (&J)[3][2], const double (&M)[3][2],
                                                   ReactionSums& out) {
    reaction_body<simd::Avx2Ops, SE, SM, RJ, RM>(s, px, py, pz, J, M, out);
}
template <bool SE, bool SM, bool RJ, bool RM>
__attribute__((target(ENGINE_AVX512_TARGET))) void reaction_avx512(const SourceArrays& s, double px, double py,
                                                                   double pz, const double (&J)[3][2],
                                                                   const double (&M)[3][2], ReactionSums& out) {
    reaction_body<simd::Avx512Ops, SE, SM, RJ, RM>(s, px, py, pz, J, M, out);
}
template <bool SE, bool SM, bool RJ, bool RM>
void reaction(const SourceArrays& s, double px, double py, double pz, const double (&J)[3][2],
              const double (&M)[3][2], ReactionSums& out) {
    switch (simd::chosen_build()) {
        case simd::Build::avx512: reaction_avx512<SE, SM, RJ, RM>(s, px, py, pz, J, M, out); break;
        case simd::Build::avx2: reaction_avx2<SE, SM, RJ, RM>(s, px, py, pz, J, M, out); break;
        case simd::Build::baseline: reaction_baseline<SE, SM, RJ, RM>(s, px, py, pz, J, M, out); break;
    }
}

// An exact test: a negative zero counts as zero, while a tiny value or a NaN counts as present, so
// a NaN still reaches the sums.
bool any_nonzero(const double (&v)[3][2]) {
    for (int k = 0; k < 3; ++k)
        if (v[k][0] != 0.0 || v[k][1] != 0.0) return true;
    return false;
}

}  // namespace

void load_sources(SourceArrays& s, const CurrentSet& set, const float* off) {
    const int n = set.elements();
    s.n = n;
    s.padded = (n + LANES - 1) / LANES * LANES;
    s.electric = set.electric();
    s.magnetic = set.magnetic();
    s.k = num::D(set.AK());
    for (int i = 0; i < n; ++i) {
        const auto& p = set.RP(i);
        s.x[i] = num::store(num::D(p[0]) + num::D(off[0]));
        s.y[i] = num::store(num::D(p[1]) + num::D(off[1]));
        s.z[i] = num::store(num::D(p[2]) + num::D(off[2]));
        const auto& j = set.CJ(i);
        s.jr0[i] = j[0].real(), s.ji0[i] = j[0].imag();
        s.jr1[i] = j[1].real(), s.ji1[i] = j[1].imag();
        s.jr2[i] = j[2].real(), s.ji2[i] = j[2].imag();
        const auto& m = set.CM(i);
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

namespace {
struct KeptSources {
    SourceArrays arrays;
    SetSnapshot made_from;
};
// One copy for the whole program, refilled in place without a lock: get the reference before
// sharing work out to threads, and expect its contents to change when a later call finds another
// set or offset.
KeptSources kept;
}  // namespace

const SourceArrays& kept_sources(const CurrentSet& set, const float* off) {
    if (!kept.made_from.matches(set, off)) {
        load_sources(kept.arrays, set, off);
        kept.made_from.take(set, off);
    }
    return kept.arrays;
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
                PairKernel<> p;
                pair_kernel<simd::BaselineOps>(s, i, px, py, pz, p, coincident);
            }
            out.coincident = lane_sum(coincident);
        }
    }
}

// Only the sums of the source kinds present are formed; the others stay at the zeros set here.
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

namespace {
// Reaction pairs that make a thread's share worth its start: some 100 to
// 200 microseconds of one core's work.
constexpr double PAIRS_PER_THREAD = 20000.0;
// Terms of the receiving elements, kept between calls.
std::vector<num::dcomplex> receiver_terms;
// One slot per receiver, so the threads write without a lock. The two vectors are shared by all
// calls, so reaction_total must not run twice at the same time.
std::vector<long> receiver_coincident;
}  // namespace

num::dcomplex reaction_total(const SourceArrays& s, const std::vector<Receiver>& r, num::dcomplex ce,
                             num::dcomplex ch, long& coincident) {
    const long n = static_cast<long>(r.size());
    receiver_terms.resize(r.size());
    receiver_coincident.resize(r.size());
    // A thread pays for its waking and joining (some tens of microseconds)
    // only with enough pairs of its own: a small row runs on few threads or
    // on the calling thread alone.
    const double pairs = static_cast<double>(n) * static_cast<double>(s.n);
    parallel_for(n, [&](long i) {
        const Receiver& q = r[static_cast<std::size_t>(i)];
        ReactionSums t;
        reaction_sums(s, q.p[0], q.p[1], q.p[2], q.J, q.M, t);
        receiver_terms[static_cast<std::size_t>(i)] = ce * num::dcomplex(t.te[0], t.te[1]) -
                                                      num::dcomplex(t.tx[0], t.tx[1]) -
                                                      ch * num::dcomplex(t.tm[0], t.tm[1]);
        receiver_coincident[static_cast<std::size_t>(i)] = t.coincident;
    }, threads_for(pairs, PAIRS_PER_THREAD));
    num::dcomplex S(0.0, 0.0);
    for (long i = 0; i < n; ++i) {
        S += receiver_terms[static_cast<std::size_t>(i)];
        coincident += receiver_coincident[static_cast<std::size_t>(i)];
    }
    return S;
}

}  // namespace engine::detail
