// The far-field inner loop, four or eight directions side by side in
// double-precision vectors (vector_math.h).  Each lane runs FFPATR's
// element loop for its own direction: the same operations in the same
// order, every value that FFPATR stores rounded to single precision at the
// same place, so the lanes' sums are FFPATR's bit for bit.
//
// The one step that is not FFPATR's own arithmetic is the sine and cosine of
// the phase psi (FFPATR takes them from the library's complex exponential).
// The vector sine and cosine are within a few units in the last place of
// the library's, and every value formed from them is rounded to single
// precision right away: unless a value lies within a safe margin of a point
// halfway between two single-precision numbers, both round to the same
// number.  The rare lane that comes that close, and every phase outside the
// vector reduction's range, takes the library's complex exponential
// instead.  A phase so small that its sine falls below the range of the
// halfway test (normal single-precision numbers) needs no such care: there
// both give sin psi = psi and cos psi = 1 exactly.
//
// Where FFPATR rounds the product or the difference of two single-precision
// values, the kernel forms it with single-precision instructions instead:
// the first step of each dot product and projection (zero plus a product),
// the phase K (RHAT . Q), and the sums' subtraction of the magnetic terms.
// The results are the same bit for bit: a product of two singles is exact
// in double, and a sum or difference rounded to double and then to single
// is rounded correctly, since double keeps more than twice single's 24 bits
// plus two (double rounding is then innocuous).  Each such step saves
// conversions to single and back, which only one unit of the processor
// does.
#include "farfield_kernel.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "constants.h"
#include "vector_math.h"

using num::D;
using num::store;

namespace engine::detail {

namespace {

using simd::any;
using simd::Lanes;
using simd::LANES;
using simd::narrow;
using simd::near_single_halfway;
using simd::select;
using simd::splat;
using simd::splat_as;
using simd::vd;
using simd::vl;

// The vector type of a kernel build: four lanes (baseline, AVX2) or eight
// (AVX-512), the type its loads give.
template <class Ops>
using vec_of = decltype(Ops::load(static_cast<const float*>(nullptr)));
// The single-precision vector of the same lanes.
template <class V>
using single_of = typename Lanes<V>::F;

// Distance, in units of the last place of a double, within which a value
// formed from the vector sine and cosine counts as too close to a rounding
// point of single precision.  The vector functions and the library's differ
// by a few units; each later operation adds at most one (and a change of
// binade doubles a distance in units), so 64 leaves room to spare while
// sending about one value in four million to the library.
constexpr long long HALFWAY_MARGIN = 64;
const double four_pi = D(12.566371f);

// Unit vectors of a vector's directions (FFDIRC's R, T and P): the x
// components in single precision, as the first step of each sum takes
// them; the others as doubles of the single-precision components.
template <class V>
struct Directions {
    single_of<V> r0, t0, p0;
    V r1, r2, t1, t2, p1, p2;
};

// FFDIRC's vectors as ARADS, ATHET and APHI form them, with the sine and
// cosine of phi kept while phi stays the same (a theta stage of a pattern
// integral has one phi).
struct DirectionMaker {
    std::uint32_t phi_bits = 0;
    bool have_phi = false;
    double sp = 0.0, cp = 0.0;

    template <class V>
    void make(const float* theta, const float* phi, int first, int count, Directions<V>& d) {
        for (int l = 0; l < Lanes<V>::n; ++l) {
            // Lanes past the end repeat the last direction; their sums are dropped.
            const int i = first + l < count ? first + l : count - 1;
            std::uint32_t b;
            std::memcpy(&b, &phi[i], sizeof b);
            if (!have_phi || b != phi_bits) {
                sp = std::sin(D(phi[i]));
                cp = std::cos(D(phi[i]));
                phi_bits = b;
                have_phi = true;
            }
            const double t = D(theta[i]);
            const double st = std::sin(t), ct = std::cos(t);
            d.r0[l] = store(st * cp), d.r1[l] = D(store(st * sp)), d.r2[l] = D(store(ct));
            d.t0[l] = store(ct * cp), d.t1[l] = D(store(ct * sp)), d.t2[l] = D(store(-st));
            d.p0[l] = store(-sp), d.p1[l] = D(store(cp)), d.p2[l] = 0.0;
        }
    }
};

// Sum of the real unit-vector components u times one complex moment
// component (re, im), as FFPATR's projection forms it from (0, 0).
template <class V>
struct Projection {
    V re, im;
};
// The projections of N moments side by side, moment q with the x
// components m0[q] = (re, im) in single precision and m[q] = (y re, y im,
// z re, z im), on the unit vector (u0[q], u1[q], u2[q]): each chain of
// roundings is its own, and their statements alternate, so that the
// processor finds independent work close together.  The first step is
// single precision.
template <class Ops, int N, class V, class F>
ENGINE_SIMD_INLINE void project(const F (&u0)[N], const V (&u1)[N], const V (&u2)[N], const float (&m0)[N][2],
                                const double (&m)[N][4], Projection<V> (&s)[N]) {
    for (int q = 0; q < N; ++q) {
        s[q].re = Ops::widen(F{} + u0[q] * m0[q][0]);
        s[q].im = Ops::widen(F{} + u0[q] * m0[q][1]);
    }
    for (int q = 0; q < N; ++q) {
        s[q].re = Ops::round_single(s[q].re + u1[q] * m[q][0]);
        s[q].im = Ops::round_single(s[q].im + u1[q] * m[q][1]);
    }
    for (int q = 0; q < N; ++q) {
        s[q].re = Ops::round_single(s[q].re + u2[q] * m[q][2]);
        s[q].im = Ops::round_single(s[q].im + u2[q] * m[q][3]);
    }
}

// The complex product of a and (fr, fi), unrounded.
template <class V>
ENGINE_SIMD_INLINE Projection<V> times(const Projection<V>& a, V fr, V fi) {
    return {a.re * fr - a.im * fi, a.re * fi + a.im * fr};
}

// The phase factors of a vector's lanes from cos psi and sin psi:
//   electric P = exp(j psi)/(4 pi), magnetic F = -jK exp(j psi)/(4 pi),
// as the unrounded doubles that FFPATR's routines round.  EXACT divides by
// 4 pi as FFPATR does; otherwise the factors are multiplied by 1/(4 pi),
// within two units in the last place of the quotient, which the halfway
// test's margin covers: a lane it passes rounds to the same single either
// way, and a lane it sends to the library is formed again exactly.  The
// multiply keeps the divider out of the loop.
template <class V>
struct Phase {
    V pr, pi, fr, fi;
};
template <bool ELECTRIC, bool MAGNETIC, bool EXACT, class V>
ENGINE_SIMD_INLINE void phase_factors(V c, V s, V mk, Phase<V>& f) {
    const V zero = splat_as<V>(0.0);
    const double inv_four_pi = 1.0 / four_pi;
    auto quotient = [&](V x) {
        if constexpr (EXACT)
            return x / four_pi;
        else
            return x * inv_four_pi;
    };
    if constexpr (ELECTRIC) {
        f.pr = quotient(c);
        f.pi = quotient(s);
    }
    if constexpr (MAGNETIC) {
        f.fr = quotient(zero * c - mk * s);
        f.fi = quotient(zero * s + mk * c);
    }
}

template <bool ELECTRIC, bool MAGNETIC, class V>
ENGINE_SIMD_INLINE typename Lanes<V>::L unsafe_lanes(const Phase<V>& f) {
    typename Lanes<V>::L m = {};
    if constexpr (ELECTRIC) m |= near_single_halfway(f.pr, HALFWAY_MARGIN) | near_single_halfway(f.pi, HALFWAY_MARGIN);
    if constexpr (MAGNETIC) m |= near_single_halfway(f.fr, HALFWAY_MARGIN) | near_single_halfway(f.fi, HALFWAY_MARGIN);
    return m;
}

// PHAT . J and PHAT . M of every element for one phi, as the projection
// forms them lane by lane (the same operations on doubles).
struct SharedProjections {
    std::vector<double> jr, ji, mr, mi;
};
thread_local SharedProjections shared_projections;

double rounded(double x) { return D(store(x)); }

void project_on_phi(const FarSet& s, double p0, double p1, double p2, SharedProjections& out) {
    const std::size_t n = static_cast<std::size_t>(s.n);
    out.jr.resize(n), out.ji.resize(n), out.mr.resize(n), out.mi.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        double re = rounded(0.0 + p0 * D(s.jr0[i])), im = rounded(0.0 + p0 * D(s.ji0[i]));
        re = rounded(re + p1 * s.jr1[i]), im = rounded(im + p1 * s.ji1[i]);
        out.jr[i] = rounded(re + p2 * s.jr2[i]), out.ji[i] = rounded(im + p2 * s.ji2[i]);
        re = rounded(0.0 + p0 * D(s.mr0[i])), im = rounded(0.0 + p0 * D(s.mi0[i]));
        re = rounded(re + p1 * s.mr1[i]), im = rounded(im + p1 * s.mi1[i]);
        out.mr[i] = rounded(re + p2 * s.mr2[i]), out.mi[i] = rounded(im + p2 * s.mi2[i]);
    }
}

// Elements per pass.  The element loop runs in stages over a chunk of
// elements (phases; their sines and cosines; phase factors; projections
// and sums), so that the long chain of dependent roundings from one
// element's dot product through its phase to its sine and cosine overlaps
// with the next elements' instead of stalling the sums.  Eight elements
// of four groups keep a chunk's stages within the first-level data cache.
constexpr int CHUNK = 8;
// Groups of a vector's directions (four or eight) that go through the
// element loop side by side: the sums of one direction form a chain of
// roundings from element to element, and four groups give the processor
// four independent chains.  The last directions go through in two groups,
// or one (a vector's directions or fewer).
constexpr int MAX_GROUPS = 4;

// The values that pass from one stage of a chunk to the next, for each of
// its elements and each group: the phase psi, its cosine and sine, the
// phase factors, the lanes that take the library's exponential, and the
// terms FT and FP (re, im) of the electric moment (as doubles) and of the
// magnetic moment (in single precision: the sums only subtract them).
template <class V, int GROUPS>
struct ChunkStages {
    V psi[CHUNK][GROUPS], cs[CHUNK][GROUPS], sn[CHUNK][GROUPS];
    Phase<V> f[CHUNK][GROUPS];
    V eterm[CHUNK][GROUPS][4];
    single_of<V> mterm[CHUNK][GROUPS][4];
    typename Lanes<V>::L unsafe[CHUNK][GROUPS];
};

// First stage: psi = K (RHAT . Q), both rounded as DOT and VGREJF store
// them, for the m elements from i0 on (K times the single DOT in single
// precision).
template <class Ops, int GROUPS, class V>
ENGINE_SIMD_INLINE void chunk_phases(const FarSet& s, const Directions<V>* d, int i0, int m,
                                     ChunkStages<V, GROUPS>& c) {
    const single_of<V> k = single_of<V>{} + s.k;
    for (int e = 0; e < m; ++e) {
        const int i = i0 + e;
        for (int b = 0; b < GROUPS; ++b) {
            V dot = Ops::widen(single_of<V>{} + d[b].r0 * s.qx[i]);
            dot = Ops::round_single(dot + d[b].r1 * s.qy[i]);
            c.psi[e][b] = Ops::widen(k * narrow(dot + d[b].r2 * s.qz[i]));
        }
    }
}

// Second stage: the vector sine and cosine of every phase, four vectors
// (elements and groups in turn) side by side.
template <int GROUPS, class V>
ENGINE_SIMD_INLINE void chunk_sincos(int m, ChunkStages<V, GROUPS>& c) {
    constexpr int N = 4;
    const int count = m * GROUPS;
    const V* psi = &c.psi[0][0];
    V* sn = &c.sn[0][0];
    V* cs = &c.cs[0][0];
    int v = 0;
    for (; v + N <= count; v += N) {
        V x[N], s[N], k[N];
        for (int j = 0; j < N; ++j) x[j] = psi[v + j];
        simd::vsincos(x, s, k);
        for (int j = 0; j < N; ++j) sn[v + j] = s[j], cs[v + j] = k[j];
    }
    for (; v < count; ++v) simd::vsincos(psi[v], sn[v], cs[v]);
}

// Third stage: the phase factors, and the lanes too close to a rounding
// point or out of the reduction's range; returns them all together for
// the chunk.
template <bool ELECTRIC, bool MAGNETIC, int GROUPS, class V>
ENGINE_SIMD_INLINE typename Lanes<V>::L chunk_phase_factors(int m, V mk, ChunkStages<V, GROUPS>& c) {
    using L = typename Lanes<V>::L;
    L any_unsafe = {};
    for (int e = 0; e < m; ++e)
        for (int b = 0; b < GROUPS; ++b) {
            phase_factors<ELECTRIC, MAGNETIC, false>(c.cs[e][b], c.sn[e][b], mk, c.f[e][b]);
            const V apsi = (V)((L)c.psi[e][b] & 0x7fffffffffffffffLL);
            const L outside = ~simd::less_equal(apsi, splat_as<V>(simd::REDUCTION_LIMIT));
            c.unsafe[e][b] = outside | unsafe_lanes<ELECTRIC, MAGNETIC>(c.f[e][b]);
            any_unsafe |= c.unsafe[e][b];
        }
    return any_unsafe;
}

// The unsafe lanes of one vector take the library's exponential; the
// vector's phase factors are formed again.
template <bool ELECTRIC, bool MAGNETIC, class V>
ENGINE_SIMD_INLINE void mend_lanes(V psi, const typename Lanes<V>::L& unsafe, V mk, V& cs, V& sn, Phase<V>& f) {
    for (int l = 0; l < Lanes<V>::n; ++l) {
        if (!unsafe[l]) continue;
        const num::dcomplex x = std::exp(num::dcomplex(0.0, psi[l]));
        cs[l] = x.real();
        sn[l] = x.imag();
    }
    phase_factors<ELECTRIC, MAGNETIC, true>(cs, sn, mk, f);
}

// The rare chunk with an unsafe lane: mended group by group.
template <bool ELECTRIC, bool MAGNETIC, int GROUPS, class V>
ENGINE_SIMD_INLINE void mend_chunk(int m, V mk, ChunkStages<V, GROUPS>& c) {
    for (int e = 0; e < m; ++e)
        for (int b = 0; b < GROUPS; ++b) {
            if (!any(c.unsafe[e][b])) continue;
            mend_lanes<ELECTRIC, MAGNETIC>(c.psi[e][b], c.unsafe[e][b], mk, c.cs[e][b], c.sn[e][b], c.f[e][b]);
        }
}

// The phase factors rounded to single precision, as FFPATR stores them.
template <class Ops, bool ELECTRIC, bool MAGNETIC, int GROUPS, class V>
ENGINE_SIMD_INLINE void round_phase_factors(int m, ChunkStages<V, GROUPS>& c) {
    for (int e = 0; e < m; ++e)
        for (int b = 0; b < GROUPS; ++b) {
            if constexpr (ELECTRIC) {
                c.f[e][b].pr = Ops::round_single(c.f[e][b].pr);
                c.f[e][b].pi = Ops::round_single(c.f[e][b].pi);
            }
            if constexpr (MAGNETIC) {
                c.f[e][b].fr = Ops::round_single(c.f[e][b].fr);
                c.f[e][b].fi = Ops::round_single(c.f[e][b].fi);
            }
        }
}

// The moment of element i, from the set's arrays of its x components
// (re0, im0) and of its other four (y re, y im, z re, z im).
struct MomentArrays {
    const float *re0, *im0;
    const double* c[4];
};
ENGINE_SIMD_INLINE void moment_of(const MomentArrays& a, int i, float (&m0)[2], double (&m)[4]) {
    m0[0] = a.re0[i], m0[1] = a.im0[i];
    for (int k = 0; k < 4; ++k) m[k] = a.c[k][i];
}

// Fourth stage: the terms of element e of the chunk in G groups from b0:
// FT and FP (re, im) of the electric moment, (THAT . J) P and (PHAT . J) P,
// into eterm[0..3]; of the magnetic moment, FT = -(PHAT . M) F and
// FP = (THAT . M) F, into mterm[0..3] in single precision.  The
// projections of every kind (electric first) and group go side by side;
// PHAT's come from `shared` where every lane has the same phi.
template <class Ops, bool ELECTRIC, bool MAGNETIC, int G, int GROUPS, class V>
ENGINE_SIMD_INLINE void group_terms(const FarSet& s, const Directions<V>* d, const SharedProjections* shared,
                                    int i0, int e, int b0, ChunkStages<V, GROUPS>& c) {
    using F = single_of<V>;
    constexpr int KINDS = (ELECTRIC ? 1 : 0) + (MAGNETIC ? 1 : 0);
    constexpr int N = KINDS * G;                // slot q: kind q / G, group b0 + q % G
    constexpr int E = 0, M = ELECTRIC ? G : 0;  // first slot of each kind
    const MomentArrays j = {s.jr0.data(), s.ji0.data(), {s.jr1.data(), s.ji1.data(), s.jr2.data(), s.ji2.data()}};
    const MomentArrays k = {s.mr0.data(), s.mi0.data(), {s.mr1.data(), s.mi1.data(), s.mr2.data(), s.mi2.data()}};
    const int i = i0 + e;
    float m0[N][2];
    double m[N][4];
    F t0[N], p0[N];
    V t1[N], t2[N], p1[N], p2[N];
    for (int q = 0; q < N; ++q) {
        moment_of(ELECTRIC && q < G ? j : k, i, m0[q], m[q]);
        const Directions<V>& u = d[b0 + q % G];
        t0[q] = u.t0, t1[q] = u.t1, t2[q] = u.t2;
        p0[q] = u.p0, p1[q] = u.p1, p2[q] = u.p2;
    }
    Projection<V> t[N], p[N];
    project<Ops>(t0, t1, t2, m0, m, t);
    if (shared) {
        const std::size_t n = static_cast<std::size_t>(i);
        for (int g = 0; g < G; ++g) {
            if constexpr (ELECTRIC) p[E + g] = Projection<V>{splat_as<V>(shared->jr[n]), splat_as<V>(shared->ji[n])};
            if constexpr (MAGNETIC) p[M + g] = Projection<V>{splat_as<V>(shared->mr[n]), splat_as<V>(shared->mi[n])};
        }
    } else {
        project<Ops>(p0, p1, p2, m0, m, p);
    }
    // FT of every slot, then FP.
    for (int h = 0; h < 2; ++h)
        for (int g = 0; g < G; ++g) {
            const Phase<V>& f = c.f[e][b0 + g];
            if constexpr (ELECTRIC) {
                const Projection<V> u = times(h == 0 ? t[E + g] : p[E + g], f.pr, f.pi);
                c.eterm[e][b0 + g][2 * h] = Ops::round_single(u.re);
                c.eterm[e][b0 + g][2 * h + 1] = Ops::round_single(u.im);
            }
            if constexpr (MAGNETIC) {
                const Projection<V> minus_p = {-p[M + g].re, -p[M + g].im};
                const Projection<V> u = times(h == 0 ? minus_p : t[M + g], f.fr, f.fi);
                c.mterm[e][b0 + g][2 * h] = narrow(u.re);
                c.mterm[e][b0 + g][2 * h + 1] = narrow(u.im);
            }
        }
}

// The terms of every element of the chunk (independent of each other),
// four projections side by side: four groups of one kind's moments, or
// two groups of both kinds.
template <class Ops, bool ELECTRIC, bool MAGNETIC, int GROUPS, class V>
ENGINE_SIMD_INLINE void chunk_terms(const FarSet& s, const Directions<V>* d, const SharedProjections* shared,
                                    int i0, int m, ChunkStages<V, GROUPS>& c) {
    constexpr int SIDE_BY_SIDE = ELECTRIC && MAGNETIC ? 2 : 4;
    constexpr int G = GROUPS < SIDE_BY_SIDE ? GROUPS : SIDE_BY_SIDE;
    static_assert(GROUPS % G == 0, "groups go through the terms G at a time");
    for (int e = 0; e < m; ++e)
        for (int b = 0; b < GROUPS; b += G) group_terms<Ops, ELECTRIC, MAGNETIC, G>(s, d, shared, i0, e, b, c);
}

// Last stage: the sums, element after element as FFPATR adds them, kept
// in single precision.
template <class Ops, bool ELECTRIC, bool MAGNETIC, int GROUPS, class V, class F = single_of<V>>
ENGINE_SIMD_INLINE void chunk_sums(int m, V ce, const ChunkStages<V, GROUPS>& c, F* etr, F* eti, F* epr,
                                   F* epi) {
    const V zero = splat_as<V>(0.0);
    for (int e = 0; e < m; ++e)
        for (int b = 0; b < GROUPS; ++b) {
            if constexpr (ELECTRIC) {
                const V ftr = c.eterm[e][b][0], fti = c.eterm[e][b][1], fpr = c.eterm[e][b][2],
                        fpi = c.eterm[e][b][3];
                // E += CE FT with CE = (0, ce).
                etr[b] = narrow(Ops::widen(etr[b]) + (zero * ftr - ce * fti));
                eti[b] = narrow(Ops::widen(eti[b]) + (zero * fti + ce * ftr));
                epr[b] = narrow(Ops::widen(epr[b]) + (zero * fpr - ce * fpi));
                epi[b] = narrow(Ops::widen(epi[b]) + (zero * fpi + ce * fpr));
            }
            if constexpr (MAGNETIC) {
                // E -= FT, FP: differences of singles.
                etr[b] = etr[b] - c.mterm[e][b][0];
                eti[b] = eti[b] - c.mterm[e][b][1];
                epr[b] = epr[b] - c.mterm[e][b][2];
                epi[b] = epi[b] - c.mterm[e][b][3];
            }
        }
}

// Far field of GROUPS vectors of directions: FFPATR's element loop, lane
// by lane.  With `shared` (every lane at the same phi) PHAT . J and PHAT . M
// come from it instead of being formed lane by lane.
template <class Ops, bool ELECTRIC, bool MAGNETIC, int GROUPS, class V = vec_of<Ops>, class F = single_of<V>>
ENGINE_SIMD_INLINE void block(const FarSet& s, const Directions<V>* d, const SharedProjections* shared, F* etr,
                              F* eti, F* epr, F* epi) {
    const V mk = splat_as<V>(-D(s.k));
    const V ce = splat_as<V>(D(s.ce));
    for (int b = 0; b < GROUPS; ++b) etr[b] = eti[b] = epr[b] = epi[b] = F{};
    ChunkStages<V, GROUPS> c;
    for (int i0 = 0; i0 < s.n; i0 += CHUNK) {
        const int m = s.n - i0 < CHUNK ? s.n - i0 : CHUNK;
        chunk_phases<Ops>(s, d, i0, m, c);
        chunk_sincos(m, c);
        // Lanes too close to a rounding point, or out of the reduction's
        // range, are tested together for the chunk and only then mended
        // group by group with the library's exponential.
        if (__builtin_expect(any(chunk_phase_factors<ELECTRIC, MAGNETIC>(m, mk, c)), 0))
            mend_chunk<ELECTRIC, MAGNETIC>(m, mk, c);
        round_phase_factors<Ops, ELECTRIC, MAGNETIC>(m, c);
        chunk_terms<Ops, ELECTRIC, MAGNETIC>(s, d, shared, i0, m, c);
        chunk_sums<Ops, ELECTRIC, MAGNETIC>(m, ce, c, etr, eti, epr, epi);
    }
}

template <class Ops, bool ELECTRIC, bool MAGNETIC>
ENGINE_SIMD_INLINE void all_blocks(const FarSet& s, const float* theta, const float* phi, int count,
                                   num::complex* eth, num::complex* eph) {
    // A theta stage of a pattern integral: one phi for every direction.
    bool one_phi = true;
    for (int i = 1; i < count && one_phi; ++i) one_phi = std::memcmp(&phi[i], &phi[0], sizeof(float)) == 0;
    using V = vec_of<Ops>;
    constexpr int W = Lanes<V>::n;
    DirectionMaker maker;
    const SharedProjections* shared = nullptr;
    if (one_phi && count > LANES) {
        Directions<V> d{};
        maker.make(theta, phi, 0, count, d);
        project_on_phi(s, D(d.p0[0]), d.p1[0], d.p2[0], shared_projections);
        shared = &shared_projections;
    }
    for (int first = 0; first < count;) {
        const int left = count - first;
        const int groups = left > (MAX_GROUPS - 1) * W ? MAX_GROUPS : left > W ? 2 : 1;
        Directions<V> d[MAX_GROUPS] = {};
        for (int b = 0; b < groups; ++b) maker.make(theta, phi, first + b * W, count, d[b]);
        single_of<V> etr[MAX_GROUPS], eti[MAX_GROUPS], epr[MAX_GROUPS], epi[MAX_GROUPS];
        if (groups == MAX_GROUPS)
            block<Ops, ELECTRIC, MAGNETIC, MAX_GROUPS>(s, d, shared, etr, eti, epr, epi);
        else if (groups == 2)
            block<Ops, ELECTRIC, MAGNETIC, 2>(s, d, shared, etr, eti, epr, epi);
        else
            block<Ops, ELECTRIC, MAGNETIC, 1>(s, d, shared, etr, eti, epr, epi);
        for (int b = 0; b < groups; ++b)
            for (int l = 0; l < W && first + b * W + l < count; ++l) {
                const int i = first + b * W + l;
                eth[i] = num::complex(etr[b][l], eti[b][l]);
                eph[i] = num::complex(epr[b][l], epi[b][l]);
            }
        first += groups * W;
    }
}

template <class Ops>
ENGINE_SIMD_INLINE void dispatch(const FarSet& s, const float* theta, const float* phi, int count,
                                 num::complex* eth, num::complex* eph) {
    // ITYPE < 2 or ITYPE != 1 always holds: at least one kind is summed.
    if (s.electric && s.magnetic)
        all_blocks<Ops, true, true>(s, theta, phi, count, eth, eph);
    else if (s.electric)
        all_blocks<Ops, true, false>(s, theta, phi, count, eth, eph);
    else
        all_blocks<Ops, false, true>(s, theta, phi, count, eth, eph);
}

// A vector's cosines at a time (four or eight) by the vector sine and
// cosine; a lane whose cosine comes too close to a rounding point of single
// precision, or whose argument is outside the vector reduction's range,
// takes the library's.
template <class V>
ENGINE_SIMD_INLINE void cosines(const double* x, int count, float* out) {
    using L = typename Lanes<V>::L;
    constexpr int W = Lanes<V>::n;
    for (int first = 0; first < count; first += W) {
        V a;
        for (int l = 0; l < W; ++l) a[l] = x[first + l < count ? first + l : count - 1];
        V s, c;
        simd::vsincos(a, s, c);
        const V abs_a = (V)((L)a & 0x7fffffffffffffffLL);
        const L unsafe =
            ~simd::less_equal(abs_a, splat_as<V>(simd::REDUCTION_LIMIT)) | near_single_halfway(c, HALFWAY_MARGIN);
        if (__builtin_expect(any(unsafe), 0))
            for (int l = 0; l < W; ++l)
                if (unsafe[l]) c[l] = std::cos(a[l]);
        for (int l = 0; l < W && first + l < count; ++l) out[first + l] = store(c[l]);
    }
}

FarSet far_copy;
unsigned long far_copies = 0;

}  // namespace

const FarSet& far_set(const CurrentSet& set, const float* off) {
    FarSet& s = far_copy;
    if (s.made_from.matches(set, off)) return s;
    ++far_copies;
    s.made_from.take(set, off);
    const int n = set.elements();
    std::memcpy(s.off.data(), off, sizeof s.off);
    s.n = n;
    s.electric = set.electric();
    s.magnetic = set.magnetic();
    s.k = set.AK();
    s.ce = store(-D(constants::LIGHT_SPEED) * D(set.AK()) * 400.0 * D(constants::PI));
    for (int i = 0; i < n; ++i) {
        const auto& p = set.RP(i);
        s.qx[i] = store(D(p[0]) + D(off[0]));
        s.qy[i] = D(store(D(p[1]) + D(off[1])));
        s.qz[i] = D(store(D(p[2]) + D(off[2])));
        const auto& j = set.CJ(i);
        s.jr0[i] = j[0].real(), s.ji0[i] = j[0].imag();
        s.jr1[i] = D(j[1].real()), s.ji1[i] = D(j[1].imag());
        s.jr2[i] = D(j[2].real()), s.ji2[i] = D(j[2].imag());
        const auto& m = set.CM(i);
        s.mr0[i] = m[0].real(), s.mi0[i] = m[0].imag();
        s.mr1[i] = D(m[1].real()), s.mi1[i] = D(m[1].imag());
        s.mr2[i] = D(m[2].real()), s.mi2[i] = D(m[2].imag());
    }
    return s;
}

unsigned long far_set_generation() { return far_copies; }

void far_fields_baseline(const FarSet& s, const float* theta, const float* phi, int count, num::complex* eth,
                         num::complex* eph) {
    dispatch<simd::BaselineOps>(s, theta, phi, count, eth, eph);
}

__attribute__((target("avx2"))) void far_fields_avx2(const FarSet& s, const float* theta, const float* phi,
                                                     int count, num::complex* eth, num::complex* eph) {
    dispatch<simd::Avx2Ops>(s, theta, phi, count, eth, eph);
}

__attribute__((target(ENGINE_AVX512_TARGET))) void far_fields_avx512(const FarSet& s, const float* theta,
                                                                     const float* phi, int count,
                                                                     num::complex* eth, num::complex* eph) {
    dispatch<simd::Avx512Ops>(s, theta, phi, count, eth, eph);
}

bool avx2_available() { return simd::cpu_has_avx2(); }
bool avx512_available() { return simd::cpu_has_avx512(); }

void single_cosines_baseline(const double* x, int count, float* out) { cosines<vd>(x, count, out); }

__attribute__((target("avx2"))) void single_cosines_avx2(const double* x, int count, float* out) {
    cosines<vd>(x, count, out);
}

__attribute__((target(ENGINE_AVX512_TARGET))) void single_cosines_avx512(const double* x, int count, float* out) {
    cosines<simd::vd8>(x, count, out);
}

void single_cosines(const double* x, int count, float* out) {
    if (count <= 0) return;
    switch (simd::chosen_build()) {
        case simd::Build::avx512: single_cosines_avx512(x, count, out); break;
        case simd::Build::avx2: single_cosines_avx2(x, count, out); break;
        case simd::Build::baseline: single_cosines_baseline(x, count, out); break;
    }
}

void far_fields(const FarSet& s, const float* theta, const float* phi, int count, num::complex* eth,
                num::complex* eph) {
    if (count <= 0) return;
    switch (simd::chosen_build()) {
        case simd::Build::avx512: far_fields_avx512(s, theta, phi, count, eth, eph); break;
        case simd::Build::avx2: far_fields_avx2(s, theta, phi, count, eth, eph); break;
        case simd::Build::baseline: far_fields_baseline(s, theta, phi, count, eth, eph); break;
    }
}

}  // namespace engine::detail
