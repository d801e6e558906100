// Peak and beamwidth of one pattern cut, and Lagrange interpolation.
#include "beamwidth.h"

#include <cmath>
#include <vector>

#include "constants.h"
#include "farfield.h"
#include "field_source.h"
#include "splines.h"
#include "threads.h"

using num::D;
using num::store;

namespace {
// The last cut and what was found in it, kept between calls.
engine::PatbwState patbw;
}  // namespace

namespace engine {
const PatbwState& patbw_state() { return patbw; }
void reset_patbw_state() { patbw = PatbwState{}; }
}  // namespace engine

namespace {

constexpr float SQRT2 = 1.41421354f;

// Cut samples that pay for one more thread (a sample sums the far field of
// the whole source: some tens of microseconds for an element set).
constexpr double SAMPLES_PER_THREAD = 8.0;

double magnitude(num::dcomplex z) { return std::sqrt(z.real() * z.real() + z.imag() * z.imag()); }

// The component of code IPOL of (Et, Ep) (already scaled to gain), phi the
// sample's azimuth in radians; unknown codes keep `last`.
num::complex component(int IPOL, num::complex et, num::complex ep, float phi, num::complex last) {
    const num::dcomplex j(0.0, 1.0);
    num::dcomplex t = D(et), p = D(ep);
    double c = std::cos(D(phi)), s = std::sin(D(phi));
    switch (IPOL) {
        case 1: return et;
        case 2: return ep;
        case 3: return store((t + j * p) / D(SQRT2));
        case 4: return store((t - j * p) / D(SQRT2));
        case 5: return num::complex(store((magnitude(t + j * p) + magnitude(t - j * p)) / 2.0), 0.0f);
        case 6: return num::complex(store((magnitude(t + j * p) - magnitude(t - j * p)) / 2.0), 0.0f);
        case 7: return store(t * c - p * s);
        case 8: return store(t * s + p * c);
        default: return last;
    }
}

// Angle at which the level crosses `level` between the three samples
// (1-based, cyclic) a, b, c, by inverse quadratic interpolation.  The angles
// are continued across the seam of a full-circle cut, where neighbouring
// samples lie 360 degrees apart in the table.  False when the three levels do
// not define the crossing (two equal levels) or it is not finite.
bool edge_angle(const engine::PatbwState& st, int a, int b, int c, float level, float& angle) {
    float db[3] = {st.DB[a - 1], st.DB[b - 1], st.DB[c - 1]};
    float ang[3] = {st.ANG[a - 1], st.ANG[b - 1], st.ANG[c - 1]};
    for (int i = 1; i < 3; ++i) {
        while (D(ang[i]) - D(ang[i - 1]) > 180.0) ang[i] = store(D(ang[i]) - 360.0);
        while (D(ang[i]) - D(ang[i - 1]) < -180.0) ang[i] = store(D(ang[i]) + 360.0);
    }
    if (db[0] == db[1] || db[0] == db[2] || db[1] == db[2]) return false;
    angle = ALINP(level, db, ang, 3, 3);
    return std::isfinite(angle);
}

void unavailable(float& BW) {
    BW = 0.0f;
    patbw.width_available = false;
}

}  // namespace

namespace {

// The cut's peak: level (dB) and angle (degrees).
struct CutPeak {
    float db = -5000.0f;
    float angle = 0.0f;
};

// Sample the cut into the state's tables (angles, component, level) and find
// the peak sample (IPK).
CutPeak sample_cut(engine::FieldSource& source, engine::PatbwState& st, float ANG0, float AMIN, float DANG,
                   int ICUT, int IPOL) {
    CutPeak peak;
    st.IPK = 1;
    peak.angle = AMIN;
    // The fields at the samples first, on the threads where the source
    // allows it; then the components and the peak in the samples' order.
    const std::size_t n = static_cast<std::size_t>(st.NSMP);
    std::vector<num::complex> eth(n), eph(n);
    auto sample = [&](long k) {
        const float ang = store(D(AMIN) + k * D(DANG));
        const std::size_t j = static_cast<std::size_t>(k);
        if (ICUT == 1)
            source.far_field_degrees(ANG0, ang, eth[j], eph[j]);
        else
            source.far_field_degrees(ang, ANG0, eth[j], eph[j]);
    };
    if (source.concurrent()) {
        source.prepare();
        engine::detail::parallel_for(static_cast<long>(n), sample,
                                     engine::detail::threads_for(static_cast<double>(n), SAMPLES_PER_THREAD));
    } else {
        for (std::size_t k = 0; k < n; ++k) sample(static_cast<long>(k));
    }
    for (int i = 1; i <= st.NSMP; ++i) {
        float ang = store(D(AMIN) + (i - 1) * D(DANG));
        st.ANG[i - 1] = ang;
        num::complex et = eth[static_cast<std::size_t>(i - 1)], ep = eph[static_cast<std::size_t>(i - 1)];
        float phi_deg = ICUT == 1 ? ang : ANG0;
        et = store(D(et) * D(constants::GAIN_FACTOR));
        ep = store(D(ep) * D(constants::GAIN_FACTOR));
        float phi = store(D(phi_deg) * D(constants::DEGREE));
        st.last = component(IPOL, et, ep, phi, st.last);
        st.ER[i - 1] = st.last.real();
        st.EI[i - 1] = st.last.imag();
        float phs;
        PMAGC(st.last, st.DB[i - 1], phs);
        if (st.DB[i - 1] > peak.db) {
            peak.db = st.DB[i - 1];
            st.IPK = i;
            peak.angle = ang;
        }
    }
    return peak;
}

// Raise the peak by the splines of the component through the samples, at
// 101 points a tenth of a step apart from five steps before the peak found
// so far (within the cut; the window moves on with the peak).
void refine_peak(engine::PatbwState& st, float AMIN, float AMAX, float DANG, CutPeak& peak) {
    const int nsmp = st.NSMP;
    SPLINP(st.ANG.data(), st.ER.data(), nsmp, st.BR.data(), st.CR.data(), st.DR.data());
    SPLINP(st.ANG.data(), st.EI.data(), nsmp, st.BI.data(), st.CI.data(), st.DI.data());
    for (int k = 1; k <= 101; ++k) {
        float a = store((D(peak.angle) - 5.0 * D(DANG)) + (k - 1) * D(DANG) / 10.0);
        if (a < AMIN) a = AMIN;
        if (a > AMAX) a = AMAX;
        float yr, yi, dy;
        SPEVP(st.ANG.data(), st.ER.data(), st.BR.data(), st.CR.data(), st.DR.data(), nsmp, a, yr, dy);
        SPEVP(st.ANG.data(), st.EI.data(), st.BI.data(), st.CI.data(), st.DI.data(), nsmp, a, yi, dy);
        float db, phs;
        PMAGC(num::complex(yr, yi), db, phs);
        if (db > peak.db) {
            peak.db = db;
            peak.angle = a;
        }
    }
}

// Sample index j wrapped into 1 .. n (the cut is treated as cyclic).
int wrapped(int j, int n) { return j > n ? j - n : (j < 1 ? j + n : j); }

// The edge of the beam on one side of the peak sample (step +1 forward,
// -1 backward): the first sample below `level`, skipping those within EXCL
// of the axis, and the crossing between it and the two samples before it.
// False when no sample falls below the level or the crossing is undefined.
bool beam_edge(const engine::PatbwState& st, int step, float level, float EXCL, float& edge) {
    const int n = st.NSMP;
    int j = st.IPK;
    bool found = false;
    for (int i = 1; i <= n && !found; ++i) {
        j = wrapped(st.IPK + step * i, n);
        if (std::fabs(D(st.ANG[j - 1])) < D(EXCL)) continue;
        found = st.DB[j - 1] < level;
    }
    return found && edge_angle(st, j, wrapped(j - step, n), wrapped(j - 2 * step, n), level, edge);
}

}  // namespace

void PATBW(engine::FieldSource& source, float ANG0, float AMIN, float AMAX, float DANG, int ICUT, int IPOL,
           float LEV, float& PEAK, float& ANGPK, float& BW, float EXCL, float ISPL) {
    engine::PatbwState& st = patbw;
    int nsmp = num::trunc_int((D(AMAX) - D(AMIN)) / D(DANG) + 1.4);
    if (nsmp < 3 || nsmp > engine::MAX_CUT_SAMPLES) {
        // A cut the tables cannot hold, or too short for an edge.
        PEAK = -240.0f;
        ANGPK = AMIN;
        unavailable(BW);
        return;
    }
    st.NSMP = nsmp;
    CutPeak peak = sample_cut(source, st, ANG0, AMIN, DANG, ICUT, IPOL);
    if (ISPL == 1.0f) refine_peak(st, AMIN, AMAX, DANG, peak);
    PEAK = peak.db;
    ANGPK = peak.angle;
    float level = store(D(PEAK) - D(LEV));
    float e1 = 0.0f, e2 = 0.0f;
    // First edge looking forward, then the second looking backward.
    const bool ok = beam_edge(st, +1, level, EXCL, e1) && beam_edge(st, -1, level, EXCL, e2);
    if (!ok) {
        unavailable(BW);
        return;
    }
    st.width_available = true;
    BW = store(std::fabs(D(RELA(e1, ANGPK))) + std::fabs(D(RELA(e2, ANGPK))));
}

void PATBW(float ANG0, float AMIN, float AMAX, float DANG, int ICUT, int IPOL, float LEV, float& PEAK,
           float& ANGPK, float& BW, float EXCL, float ISPL) {
    PATBW(engine::current_element_field(), ANG0, AMIN, AMAX, DANG, ICUT, IPOL, LEV, PEAK, ANGPK, BW, EXCL, ISPL);
}

float ALINP(float X, const float* XA, const float* YA, int N, int NP) {
    // Windows of 2 to N points only; anything else would read outside the table.
    if (N < 1) return 0.0f;
    if (NP < 2 || NP > N) return YA[0];
    double sgn = XA[N - 1] < XA[0] ? -1.0 : 1.0;
    int nh = NP / 2;
    int s;
    if (sgn * (D(X) - D(XA[nh - 1])) < 0.0) {
        s = 0;
    } else if (sgn * (D(X) - D(XA[N - nh - 1])) > 0.0) {
        s = N - NP;
    } else {
        s = N - 2 * nh - 1;
        for (int j = nh + 1; j <= N - nh; ++j) {
            s = j - nh - 1;
            if (sgn * (D(X) - D(XA[j - 1])) < 0.0) break;
        }
    }
    float sum = 0.0f;
    for (int i = s; i < s + NP; ++i) {
        float term = YA[i];
        for (int k = s; k < s + NP; ++k)
            if (k != i) term = store(D(term) * (D(X) - D(XA[k])) / (D(XA[i]) - D(XA[k])));
        sum = store(D(sum) + D(term));
    }
    return sum;
}
