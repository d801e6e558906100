// Near field of the current-element set and the reaction on a receiving
// element read from a current file.
#include "nearfield.h"

#include <array>
#include <cmath>
#include <vector>

#include "constants.h"
#include "current.h"
#include "io.h"
#include "reaction_kernel.h"
#include "threads.h"
#include "vector3.h"

using num::D;
using num::store;

namespace {
// Coincident pairs met since the last reset.
engine::NearFieldGuard guard;
}  // namespace

namespace engine {
const NearFieldGuard& near_field_guard() { return guard; }
void reset_near_field_guard() { guard = NearFieldGuard{}; }
}  // namespace engine

namespace {

// The literal is rounded to single precision before it is widened, so this is not the double
// nearest to 4 pi.
const double four_pi = D(12.566371f);

// Separation D = P - Q (single precision) and its length.
float separation(const float* P, const float* Q, float* Dv) {
    // The components are rounded first and the length is taken from the rounded values, so R
    // belongs to exactly the Dv that the kernels divide by it.
    for (int i = 0; i < 3; ++i) Dv[i] = store(D(P[i]) - D(Q[i]));
    return store(std::sqrt(D(Dv[0]) * D(Dv[0]) + D(Dv[1]) * D(Dv[1]) + D(Dv[2]) * D(Dv[2])));
}

// True (and counted) when the field point lies on the source point, where
// the kernels are singular.
bool coincident(float R, float K) {
    if (D(K) * D(R) < engine::COINCIDENT_KR || R == 0.0f) {
        ++guard.coincident;
        return true;
    }
    return false;
}

// -j omega mu0 and -j omega eps0 of the wavenumber AK (ohm/m, S/m).
num::complex ce_factor(float AK) {
    double omega = D(constants::LIGHT_SPEED) * D(AK);
    return num::complex(0.0f, store(-omega * 400.0 * D(constants::PI)));
}
num::complex ch_factor(float AK) {
    // eps0 is a single-precision constant of the field routines, like mu0.
    double omega = D(constants::LIGHT_SPEED) * D(AK);
    return num::complex(0.0f, store(-omega * D(store(constants::EPS0))));
}

void fields_at(const engine::detail::SourceArrays& sources, float AK, double px, double py, double pz,
               num::dcomplex* E, num::dcomplex* H) {
    engine::detail::FieldSums f;
    engine::detail::field_sums(sources, px, py, pz, f);
    guard.coincident += f.coincident;
    num::dcomplex ce = D(ce_factor(AK)), ch = D(ch_factor(AK));
    for (int m = 0; m < 3; ++m) {
        num::dcomplex ge_j(f.ge_j[m][0], f.ge_j[m][1]), gh_j(f.gh_j[m][0], f.gh_j[m][1]);
        num::dcomplex ge_m(f.ge_m[m][0], f.ge_m[m][1]), gh_m(f.gh_m[m][0], f.gh_m[m][1]);
        E[m] = ce * ge_j - gh_m;
        H[m] = gh_j + ch * ge_m;
    }
}

}  // namespace

// Dividing by the square of the rounded R keeps the matrix consistent with the R handed back. For
// P - Q = (3, 0, 4), R = 5, so RR[0] = 9/25 = 0.36, RR[2] = 12/25 = 0.48 and RR[8] = 16/25 = 0.64.
void RRMAT(const float* P, const float* Q, float* RR, float& R) {
    float Dv[3];
    R = separation(P, Q, Dv);
    double r2 = D(R) * D(R);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) RR[j * 3 + i] = R == 0.0f ? 0.0f : store(D(Dv[i]) * D(Dv[j]) / r2);
}

void RCROSSI(const float* P, const float* Q, float* X, float& R) {
    float Dv[3];
    R = separation(P, Q, Dv);
    double ir = R == 0.0f ? 0.0 : 1.0 / D(R);
    // rows (0, -D3, D2), (D3, 0, -D1), (-D2, D1, 0), stored by columns
    X[0] = 0.0f;
    // For P - Q = (0, 0, 2), X[1] = 1 and X[3] = -1, so X turns the x unit vector into the y unit
    // vector, as z cross x should.
    X[1] = store(D(Dv[2]) * ir);
    X[2] = store(-D(Dv[1]) * ir);
    X[3] = store(-D(Dv[2]) * ir);
    X[4] = 0.0f;
    X[5] = store(D(Dv[0]) * ir);
    X[6] = store(D(Dv[1]) * ir);
    X[7] = store(-D(Dv[0]) * ir);
    X[8] = 0.0f;
}

void GREJC(const float* P, const float* Q, float K, num::complex* G) {
    float RR[9], R;
    RRMAT(P, Q, RR, R);
    // RRMAT has to run first because it supplies R; the early return then keeps the divisions by x
    // and R below away from zero.
    if (coincident(R, K)) {
        for (int i = 0; i < 9; ++i) G[i] = num::complex(0.0f, 0.0f);
        return;
    }
    float x = store(D(K) * D(R));
    double ix = 1.0 / D(x);
    // A + B is the coefficient of uu and 1 - B that of the identity. At x = 1, A = 1 + 2j and B =
    // 1 + j, giving AB = 2 + 3j and diag = -j. For large x they tend to -1 and 1, which leaves
    // only the field transverse to u. Each intermediate is rounded to single precision, so merging
    // these steps would change the last bits.
    num::complex A = store(num::dcomplex(2.0 * ix * ix - 1.0, 2.0 * ix));
    num::complex B = store(num::dcomplex(ix * ix, ix));
    num::complex AB = store(D(A) + D(B));
    num::complex diag = store(1.0 - D(B));
    num::complex f = store(std::exp(num::dcomplex(0.0, -D(x))) / (four_pi * D(R)));
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            num::dcomplex g = D(AB) * D(RR[j * 3 + i]);
            if (i == j) g += D(diag);
            G[j * 3 + i] = store(g * D(f));
        }
}

void GRHJC(const float* P, const float* Q, float K, num::complex* G) {
    float X[9], R;
    RCROSSI(P, Q, X, R);
    if (coincident(R, K)) {
        for (int i = 0; i < 9; ++i) G[i] = num::complex(0.0f, 0.0f);
        return;
    }
    float x = store(D(K) * D(R));
    // The second division by R belongs to the curl; the direction comes entirely from X, whose
    // entries are already divided by R.
    num::complex g = store(-(1.0 + num::dcomplex(0.0, D(x))) * std::exp(num::dcomplex(0.0, -D(x))) /
                           (four_pi * D(R) * D(R)));
    for (int i = 0; i < 9; ++i) G[i] = store(D(g) * D(X[i]));
}

namespace engine {

void near_field(const CurrentSet& set, const Vec3& off, const Vec3& p, num::complex* E, num::complex* H) {
    const detail::SourceArrays& sources = detail::kept_sources(set, off.data());
    num::dcomplex e[3], h[3];
    fields_at(sources, set.AK(), D(p[0]), D(p[1]), D(p[2]), e, h);
    for (int m = 0; m < 3; ++m) {
        E[m] = store(e[m]);
        H[m] = store(h[m]);
    }
}

namespace {
// Reaction pairs that make a thread's share worth its start: some 100 to
// 200 microseconds of one core's work.
constexpr double REACTION_PAIRS_PER_THREAD = 20000.0;
}  // namespace

HalfReaction reaction_of(const CurrentSet& source, const CurrentSet& receiver, const Vec3& off, const Mat3& rot,
                         const Vec3& org) {
    const detail::SourceArrays& sources = detail::kept_sources(source, ORIGIN.data());
    num::dcomplex ce = D(ce_factor(source.AK())), ch = D(ch_factor(source.AK()));
    const int n = receiver.elements();
    std::vector<detail::Receiver> receivers;
    receivers.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        float d[3], pr[3];
        num::complex Jr[3], Mr[3];
        const Vec3& p = receiver.RP(i);
        for (int k = 0; k < 3; ++k) d[k] = store(D(p[k]) - D(org[k]));
        // The row (p - ORG) times ROT is transpose(ROT) (p - ORG).
        MTMULT(d, rot.data(), pr, 1, 3, 3);
        for (int k = 0; k < 3; ++k) pr[k] = store(D(pr[k]) + D(org[k]) + D(off[k]));
        CVTROT(receiver.CJ(i).data(), rot.data(), Jr);
        CVTROT(receiver.CM(i).data(), rot.data(), Mr);
        detail::Receiver q;
        for (int k = 0; k < 3; ++k) {
            q.p[k] = D(pr[k]);
            q.J[k][0] = D(Jr[k].real()), q.J[k][1] = D(Jr[k].imag());
            q.M[k][0] = D(Mr[k].real()), q.M[k][1] = D(Mr[k].imag());
        }
        receivers.push_back(q);
    }
    // E . J' - H . M' summed over the set without forming E and H, the
    // receiving elements shared out over the threads; each element's term
    // is formed on its own and the terms are added in the receivers' order,
    // so the sum is the same on any thread count.  The terms are local to
    // the call: reactions at several spacings may run at once, each on a
    // thread of its own.
    HalfReaction r;
    std::vector<num::dcomplex> terms(receivers.size());
    std::vector<long> coincident(receivers.size());
    const double pairs = static_cast<double>(n) * static_cast<double>(sources.n);
    detail::parallel_for(n, [&](long i) {
        const detail::Receiver& q = receivers[static_cast<std::size_t>(i)];
        detail::ReactionSums t;
        detail::reaction_sums(sources, q.p[0], q.p[1], q.p[2], q.J, q.M, t);
        terms[static_cast<std::size_t>(i)] = ce * num::dcomplex(t.te[0], t.te[1]) - num::dcomplex(t.tx[0], t.tx[1]) -
                                             ch * num::dcomplex(t.tm[0], t.tm[1]);
        coincident[static_cast<std::size_t>(i)] = t.coincident;
    }, detail::threads_for(pairs, REACTION_PAIRS_PER_THREAD));
    num::dcomplex S(0.0, 0.0);
    for (std::size_t i = 0; i < terms.size(); ++i) {
        S += terms[i];
        r.coincident += coincident[i];
    }
    r.value = store(S / 2.0);
    return r;
}

num::complex half_reaction(const CurrentSet& source, const CurrentSet& receiver, const Vec3& off, const Mat3& rot,
                           const Vec3& org) {
    const HalfReaction r = reaction_of(source, receiver, off, rot, org);
    guard.coincident += r.coincident;
    return r.value;
}

}  // namespace engine

namespace {

engine::Vec3 vec(const float* v) { return {v[0], v[1], v[2]}; }

// The receiving element in the current file on channel IU, as POWCOL reads
// it: a missing record ends the program with a message.
engine::CurrentSet receiving_file(int IU) {
    engine::CurrentHeader header;
    if (!engine::read_current_header(IU, header))
        io::fatal("Current file " + io::channel_name(IU) + " (channel " + std::to_string(IU) + ") has no header record");
    engine::require_element_capacity(header.NP, ("Current file " + io::channel_name(IU)).c_str());
    engine::CurrentSet set;
    set.set_NP(header.NP);
    for (int i = 0; i < set.elements(); ++i) {
        engine::CurrentElement e;
        if (!engine::read_current_element(IU, i + 1, e))
            io::fatal("Current file " + io::channel_name(IU) + " (channel " + std::to_string(IU) +
                      ") ends before record " + std::to_string(i + 2));
        set.RP(i) = e.position;
        set.CJ(i) = e.J;
        set.CM(i) = e.M;
    }
    return set;
}

}  // namespace

void NFPATR(const float* OFF, const float* P, num::complex* E, num::complex* H) {
    engine::near_field(CURRENP, vec(OFF), vec(P), E, H);
}

num::complex POWCOL(int IU, const float* OFF, const float* ROT, const float* ORG) {
    const engine::CurrentSet receiver = receiving_file(IU);
    engine::Mat3 rot;
    for (int i = 0; i < 9; ++i) rot[static_cast<std::size_t>(i)] = ROT[i];
    return engine::half_reaction(CURRENP, receiver, vec(OFF), rot, vec(ORG));
}

namespace engine {

namespace {

bool carries_current(const std::array<num::complex, 3>& m) {
    return m[0] != num::complex(0.0f, 0.0f) || m[1] != num::complex(0.0f, 0.0f) || m[2] != num::complex(0.0f, 0.0f);
}

}  // namespace

bool receiving_on_source(const CurrentSet& source, const CurrentSet& receiver, const Vec3& off) {
    // Source elements that carry a current of the kinds the fields use.
    std::vector<int> active_sources;
    for (int i = 0; i < source.elements(); ++i) {
        const bool j = source.electric() && carries_current(source.CJ(i));
        const bool m = source.magnetic() && carries_current(source.CM(i));
        if (j || m) active_sources.push_back(i);
    }
    const int na = static_cast<int>(active_sources.size());
    const double tiny = COINCIDENT_KR / D(source.AK());
    for (int r = 0; r < receiver.elements(); ++r) {
        if (!carries_current(receiver.CJ(r)) && !carries_current(receiver.CM(r))) continue;
        float p[3];
        const Vec3& rp = receiver.RP(r);
        for (int k = 0; k < 3; ++k) p[k] = store(D(rp[k]) + D(off[k]));
        for (int a = 0; a < na; ++a) {
            const Vec3& q = source.RP(active_sources[static_cast<std::size_t>(a)]);
            const double dx = D(p[0]) - D(q[0]), dy = D(p[1]) - D(q[1]), dz = D(p[2]) - D(q[2]);
            if (dx * dx + dy * dy + dz * dz < tiny * tiny) return true;
        }
    }
    return false;
}

bool receiving_on_source(int channel, const float* off) {
    CurrentHeader header;
    if (!read_current_header(channel, header)) return false;
    require_element_capacity(header.NP, ("Current file " + io::channel_name(channel)).c_str());
    CurrentSet receiver;
    receiver.set_NP(header.NP);
    for (int r = 0; r < receiver.elements(); ++r) {
        CurrentElement e;
        if (!read_current_element(channel, r + 1, e)) return false;
        receiver.RP(r) = e.position;
        receiver.CJ(r) = e.J;
        receiver.CM(r) = e.M;
    }
    return receiving_on_source(CURRENP, receiver, {off[0], off[1], off[2]});
}

}  // namespace engine
