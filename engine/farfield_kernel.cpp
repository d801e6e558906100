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

// Distance, in units of the last place of a double, within which a value
// formed from the vector sine and cosine counts as too close to a rounding
// point of single precision.  The vector functions and the library's differ
// by a few units; each later operation adds at most one (and a change of
// binade doubles a distance in units), so 64 leaves room to spare while
// sending about one value in four million to the library.
constexpr long long HALFWAY_MARGIN = 64;
const double four_pi = D(12.566371f);

// Unit vectors of a vector's directions (FFDIRC's R, T and P), as doubles
// of the single-precision components.
template <class V>
struct Directions {
    V r0, r1, r2, t0, t1, t2, p0, p1, p2;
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
            d.r0[l] = D(store(st * cp)), d.r1[l] = D(store(st * sp)), d.r2[l] = D(store(ct));
            d.t0[l] = D(store(ct * cp)), d.t1[l] = D(store(ct * sp)), d.t2[l] = D(store(-st));
            d.p0[l] = D(store(-sp)), d.p1[l] = D(store(cp)), d.p2[l] = 0.0;
        }
    }
};

// Sum of the real unit-vector components u times one complex moment
// component (re, im), as FFPATR's projection forms it from (0, 0).
template <class V>
struct Projection {
    V re, im;
};
template <class Ops, class V>
ENGINE_SIMD_INLINE Projection<V> project(V u0, V u1, V u2, double ar, double ai, double br, double bi, double cr,
                                         double ci) {
    const V zero = splat_as<V>(0.0);
    Projection<V> s;
    s.re = Ops::round_single(zero + u0 * ar);
    s.im = Ops::round_single(zero + u0 * ai);
    s.re = Ops::round_single(s.re + u1 * br);
    s.im = Ops::round_single(s.im + u1 * bi);
    s.re = Ops::round_single(s.re + u2 * cr);
    s.im = Ops::round_single(s.im + u2 * ci);
    return s;
}

// The phase factors of a vector's lanes from cos psi and sin psi:
//   electric P = exp(j psi)/(4 pi), magnetic F = -jK exp(j psi)/(4 pi),
// as the unrounded doubles that FFPATR's routines round.
template <class V>
struct Phase {
    V pr, pi, fr, fi;
};
template <bool ELECTRIC, bool MAGNETIC, class V>
ENGINE_SIMD_INLINE void phase_factors(V c, V s, V mk, Phase<V>& f) {
    const V zero = splat_as<V>(0.0);
    if constexpr (ELECTRIC) {
        f.pr = c / four_pi;
        f.pi = s / four_pi;
    }
    if constexpr (MAGNETIC) {
        f.fr = (zero * c - mk * s) / four_pi;
        f.fi = (zero * s + mk * c) / four_pi;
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
        double re = rounded(0.0 + p0 * s.jr0[i]), im = rounded(0.0 + p0 * s.ji0[i]);
        re = rounded(re + p1 * s.jr1[i]), im = rounded(im + p1 * s.ji1[i]);
        out.jr[i] = rounded(re + p2 * s.jr2[i]), out.ji[i] = rounded(im + p2 * s.ji2[i]);
        re = rounded(0.0 + p0 * s.mr0[i]), im = rounded(0.0 + p0 * s.mi0[i]);
        re = rounded(re + p1 * s.mr1[i]), im = rounded(im + p1 * s.mi1[i]);
        out.mr[i] = rounded(re + p2 * s.mr2[i]), out.mi[i] = rounded(im + p2 * s.mi2[i]);
    }
}

// Elements per pass.  The element loop runs in stages over a chunk of
// elements (phases; their sines and cosines; phase factors; projections
// and sums), so that the long chain of dependent roundings from one
// element's dot product through its phase to its sine and cosine overlaps
// with the next elements' instead of stalling the sums.
constexpr int CHUNK = 32;
// Groups of a vector's directions (four or eight) that go through the
// element loop side by side:
// the sums of one direction form a chain of roundings from element to
// element, and two groups give the processor two independent chains.  A
// last group of one vector's directions or fewer goes through alone.
constexpr int MAX_GROUPS = 2;

// Far field of GROUPS vectors of directions: FFPATR's element loop, lane
// by lane.  With `shared` (every lane at the same phi) PHAT . J and PHAT . M
// come from it instead of being formed lane by lane.
template <class Ops, bool ELECTRIC, bool MAGNETIC, int GROUPS, class V = vec_of<Ops>>
ENGINE_SIMD_INLINE void block(const FarSet& s, const Directions<V>* d, const SharedProjections* shared, V* etr,
                              V* eti, V* epr, V* epi) {
    using L = typename Lanes<V>::L;
    const V zero = splat_as<V>(0.0);
    const V k = splat_as<V>(D(s.k));
    const V mk = splat_as<V>(-D(s.k));
    const V ce = splat_as<V>(D(s.ce));
    for (int b = 0; b < GROUPS; ++b) etr[b] = eti[b] = epr[b] = epi[b] = zero;
    V psi[CHUNK][GROUPS], cs[CHUNK][GROUPS], sn[CHUNK][GROUPS];
    Phase<V> f[CHUNK][GROUPS];
    V term[CHUNK][GROUPS][8];  // FT and FP (re, im) of the electric, then the magnetic moment
    for (int i0 = 0; i0 < s.n; i0 += CHUNK) {
        const int m = s.n - i0 < CHUNK ? s.n - i0 : CHUNK;
        for (int e = 0; e < m; ++e) {
            const int i = i0 + e;
            for (int b = 0; b < GROUPS; ++b) {
                // psi = K (RHAT . Q), both rounded as DOT and VGREJF store them.
                V dot = Ops::round_single(zero + d[b].r0 * s.qx[i]);
                dot = Ops::round_single(dot + d[b].r1 * s.qy[i]);
                dot = Ops::round_single(dot + d[b].r2 * s.qz[i]);
                psi[e][b] = Ops::round_single(k * dot);
            }
        }
        for (int e = 0; e < m; ++e)
            for (int b = 0; b < GROUPS; ++b) simd::vsincos(psi[e][b], sn[e][b], cs[e][b]);
        // Lanes too close to a rounding point, or out of the reduction's
        // range, are tested together for the chunk and only then mended
        // group by group with the library's exponential.
        L unsafe[CHUNK][GROUPS];
        L any_unsafe = {};
        for (int e = 0; e < m; ++e)
            for (int b = 0; b < GROUPS; ++b) {
                phase_factors<ELECTRIC, MAGNETIC>(cs[e][b], sn[e][b], mk, f[e][b]);
                const V apsi = (V)((L)psi[e][b] & 0x7fffffffffffffffLL);
                const L outside = ~simd::less_equal(apsi, splat_as<V>(simd::REDUCTION_LIMIT));
                unsafe[e][b] = outside | unsafe_lanes<ELECTRIC, MAGNETIC>(f[e][b]);
                any_unsafe |= unsafe[e][b];
            }
        if (__builtin_expect(any(any_unsafe), 0))
            for (int e = 0; e < m; ++e)
                for (int b = 0; b < GROUPS; ++b) {
                    if (!any(unsafe[e][b])) continue;
                    for (int l = 0; l < Lanes<V>::n; ++l) {
                        if (!unsafe[e][b][l]) continue;
                        const num::dcomplex x = std::exp(num::dcomplex(0.0, psi[e][b][l]));
                        cs[e][b][l] = x.real();
                        sn[e][b][l] = x.imag();
                    }
                    phase_factors<ELECTRIC, MAGNETIC>(cs[e][b], sn[e][b], mk, f[e][b]);
                }
        for (int e = 0; e < m; ++e)
            for (int b = 0; b < GROUPS; ++b) {
                if constexpr (ELECTRIC) {
                    f[e][b].pr = Ops::round_single(f[e][b].pr);
                    f[e][b].pi = Ops::round_single(f[e][b].pi);
                }
                if constexpr (MAGNETIC) {
                    f[e][b].fr = Ops::round_single(f[e][b].fr);
                    f[e][b].fi = Ops::round_single(f[e][b].fi);
                }
            }
        // The terms of every element (independent of each other), then
        // their sums, element after element as FFPATR adds them.
        for (int e = 0; e < m; ++e) {
            const int i = i0 + e;
            for (int b = 0; b < GROUPS; ++b) {
                if constexpr (ELECTRIC) {
                    const V pr = f[e][b].pr, pi = f[e][b].pi;
                    const Projection<V> t = project<Ops>(d[b].t0, d[b].t1, d[b].t2, s.jr0[i], s.ji0[i], s.jr1[i],
                                                      s.ji1[i], s.jr2[i], s.ji2[i]);
                    const Projection<V> p =
                        shared ? Projection<V>{splat_as<V>(shared->jr[static_cast<std::size_t>(i)]),
                                               splat_as<V>(shared->ji[static_cast<std::size_t>(i)])}
                               : project<Ops>(d[b].p0, d[b].p1, d[b].p2, s.jr0[i], s.ji0[i], s.jr1[i], s.ji1[i],
                                              s.jr2[i], s.ji2[i]);
                    term[e][b][0] = Ops::round_single(t.re * pr - t.im * pi);
                    term[e][b][1] = Ops::round_single(t.re * pi + t.im * pr);
                    term[e][b][2] = Ops::round_single(p.re * pr - p.im * pi);
                    term[e][b][3] = Ops::round_single(p.re * pi + p.im * pr);
                }
                if constexpr (MAGNETIC) {
                    const V fr = f[e][b].fr, fi = f[e][b].fi;
                    const Projection<V> p =
                        shared ? Projection<V>{splat_as<V>(shared->mr[static_cast<std::size_t>(i)]),
                                               splat_as<V>(shared->mi[static_cast<std::size_t>(i)])}
                               : project<Ops>(d[b].p0, d[b].p1, d[b].p2, s.mr0[i], s.mi0[i], s.mr1[i], s.mi1[i],
                                              s.mr2[i], s.mi2[i]);
                    const Projection<V> t = project<Ops>(d[b].t0, d[b].t1, d[b].t2, s.mr0[i], s.mi0[i], s.mr1[i],
                                                      s.mi1[i], s.mr2[i], s.mi2[i]);
                    // FT = -(PHAT . M) F, FP = (THAT . M) F.
                    const V npr = -p.re, npi = -p.im;
                    term[e][b][4] = Ops::round_single(npr * fr - npi * fi);
                    term[e][b][5] = Ops::round_single(npr * fi + npi * fr);
                    term[e][b][6] = Ops::round_single(t.re * fr - t.im * fi);
                    term[e][b][7] = Ops::round_single(t.re * fi + t.im * fr);
                }
            }
        }
        for (int e = 0; e < m; ++e)
            for (int b = 0; b < GROUPS; ++b) {
                if constexpr (ELECTRIC) {
                    const V ftr = term[e][b][0], fti = term[e][b][1], fpr = term[e][b][2], fpi = term[e][b][3];
                    // E += CE FT with CE = (0, ce).
                    etr[b] = Ops::round_single(etr[b] + (zero * ftr - ce * fti));
                    eti[b] = Ops::round_single(eti[b] + (zero * fti + ce * ftr));
                    epr[b] = Ops::round_single(epr[b] + (zero * fpr - ce * fpi));
                    epi[b] = Ops::round_single(epi[b] + (zero * fpi + ce * fpr));
                }
                if constexpr (MAGNETIC) {
                    // E -= FT, FP.
                    etr[b] = Ops::round_single(etr[b] - term[e][b][4]);
                    eti[b] = Ops::round_single(eti[b] - term[e][b][5]);
                    epr[b] = Ops::round_single(epr[b] - term[e][b][6]);
                    epi[b] = Ops::round_single(epi[b] - term[e][b][7]);
                }
            }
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
        project_on_phi(s, d.p0[0], d.p1[0], d.p2[0], shared_projections);
        shared = &shared_projections;
    }
    for (int first = 0; first < count;) {
        const int groups = count - first > W ? MAX_GROUPS : 1;
        Directions<V> d[MAX_GROUPS] = {};
        for (int b = 0; b < groups; ++b) maker.make(theta, phi, first + b * W, count, d[b]);
        V etr[MAX_GROUPS], eti[MAX_GROUPS], epr[MAX_GROUPS], epi[MAX_GROUPS];
        if (groups == MAX_GROUPS)
            block<Ops, ELECTRIC, MAGNETIC, MAX_GROUPS>(s, d, shared, etr, eti, epr, epi);
        else
            block<Ops, ELECTRIC, MAGNETIC, 1>(s, d, shared, etr, eti, epr, epi);
        for (int b = 0; b < groups; ++b)
            for (int l = 0; l < W && first + b * W + l < count; ++l) {
                const int i = first + b * W + l;
                eth[i] = num::complex(store(etr[b][l]), store(eti[b][l]));
                eph[i] = num::complex(store(epr[b][l]), store(epi[b][l]));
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
        s.qx[i] = D(store(D(p[0]) + D(off[0])));
        s.qy[i] = D(store(D(p[1]) + D(off[1])));
        s.qz[i] = D(store(D(p[2]) + D(off[2])));
        const auto& j = set.CJ(i);
        s.jr0[i] = D(j[0].real()), s.ji0[i] = D(j[0].imag());
        s.jr1[i] = D(j[1].real()), s.ji1[i] = D(j[1].imag());
        s.jr2[i] = D(j[2].real()), s.ji2[i] = D(j[2].imag());
        const auto& m = set.CM(i);
        s.mr0[i] = D(m[0].real()), s.mi0[i] = D(m[0].imag());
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
