// Conical-beam and Gaussian-beam models and the conical beams' integrands.
#include "beam_models.h"

#include <algorithm>
#include <cmath>

#include "bessel.h"
#include "constants.h"
#include "quadrature.h"
#include "romberg.h"

using num::D;
using num::store;

namespace pattern {

// The level's sign is dropped, so -3 and 3 agree. A 60 degree width at 3 dB has cos 30 = 0.866,
// ten times its log10 is -0.625, and the exponent is about 4.8.
float cos_power_exponent(float bw_deg, float level_db) {
    double half = D(bw_deg) / 2.0 * D(constants::PI) / 180.0;
    return store(-std::fabs(D(level_db)) / (10.0 * std::log10(std::cos(half))));
}

// The level sits at theta = BW/2, where the half angle is BW/4, so 120 degrees at 3 dB gives the
// 4.8 that the cos^Q form gives at 60.
float half_angle_power_exponent(float bw_deg, float level_db) {
    double quarter = D(bw_deg) / 4.0 * D(constants::PI) / 180.0;
    return store(-std::fabs(D(level_db)) / (10.0 * std::log10(std::cos(quarter))));
}

// Takes the field exponent, half the power exponent of cos_power_exponent. With q = 1 and h =
// 0.1505 the cosine is 0.707, the angle 45 and the full width 90 degrees.
float cos_width_deg(float q, double h) {
    return store(2.0 * std::acos(std::pow(10.0, -h / D(q))) * 180.0 / D(constants::PI));
}

float half_angle_width_deg(float n, double h) {
    return store(4.0 * std::acos(std::pow(10.0, -h / D(n))) * 180.0 / D(constants::PI));
}

// The bounds are strict because a zero width makes the logarithm in the exponent formulas zero,
// and at the top width its argument reaches zero. A negative level passes, since only its
// magnitude is used.
bool conical_beam_usable(float bw_deg, float level_db, bool half_angle) {
    const float top = half_angle ? 360.0f : 180.0f;
    return std::isfinite(bw_deg) && std::isfinite(level_db) && bw_deg > 0.0f && bw_deg < top &&
           level_db != 0.0f;
}

}  // namespace pattern

float CBITF2::operator()(float theta) const {
    double th = D(theta);
    double c = std::cos(th);
    // The upper limit pi/2 rounds to 1.5707964 in single precision, just
    // past the horizon (cos = -4.4e-8): that sample is the horizon's, where
    // cos^0 is 1 (an isotropic half space) and any positive power is 0.
    if (c > -1.0e-6 && c <= 0.0) c = 0.0;
    // Returning here also keeps pow from a negative base, which gives NaN for a fractional
    // exponent.
    if (c < 0.0) return 0.0f;
    float j0 = BESSJ0(store(D(x) * std::sin(th)));
    // Averaging 2 cos^2(pi s sin theta cos phi) over phi gives 1 + J0(2 pi s sin theta), so a
    // symmetric beam needs no phi integral.
    return store((1.0 + D(j0)) * std::pow(c, D(power)) * std::sin(th));
}

float CBITF_AKRELL::operator()(float theta) const {
    double th = D(theta);
    double c = std::cos(th / 2.0);
    // Single-precision pi lies just above the true value, so the upper limit gives a slightly
    // negative cosine here.
    if (!(c > 0.0)) return 0.0f;
    float j0 = BESSJ0(store(D(x) * std::sin(th)));
    return store((1.0 + D(j0)) * std::pow(c, D(power)) * std::sin(th));
}

namespace pattern {

namespace {

// The integral of the integrand of exponent `power` over theta from 0 to
// `top` at spacing s, the extrapolation window from about trunc(k s)
// intervals (at least 1); `end` says how it ended.
template <class Integrand>
float theta_integral(float power, float s, float top, double k, engine::RombergEnd& end) {
    const Integrand f{power, store(2.0 * D(constants::PI) * D(s))};
    // J0 oscillates faster in theta as the spacing grows, so the starting count grows with it: k =
    // 4 and s = 2.3 start from 9 intervals, and a spacing below 1/k from 1.
    int nmin = num::trunc_int(k * D(s));
    if (nmin == 0) nmin = 1;
    float ri = 0.0f;
    engine::QrombcnState state;
    QROMBCN(f, 0.0f, top, nmin, ri, state);
    end = state.end;
    return ri;
}

}  // namespace

ThetaIntegral cos_power_integral(float Q, float s) {
    ThetaIntegral t;
    const float ri = theta_integral<CBITF2>(Q, s, store(D(constants::PI) / 2.0), 2.0, t.end);
    // The factor normalizes the beam: at s = 0 the integrand doubles, its integral is 2/(Q + 1),
    // and the result is 2 - 1 = 1. Callers must look at t.end before using r, which is filled in
    // even for an abandoned integral.
    t.r = store((D(Q) + 1.0) * D(ri) - 1.0);
    return t;
}

float cos_power_resistance(float Q, float s) { return cos_power_integral(Q, s).r; }

ThetaIntegral half_angle_integral(float NN, float s) {
    ThetaIntegral t;
    const float ri = theta_integral<CBITF_AKRELL>(NN, s, constants::PI, 4.0, t.end);
    t.r = store((D(NN) / 2.0 + 1.0) / 2.0 * D(ri) - 1.0);
    return t;
}

float half_angle_resistance(float NN, float s) { return half_angle_integral(NN, s).r; }

}  // namespace pattern

double CBITX::operator()(float theta) const {
    double th = D(theta);
    double ph = D(phi);
    double c = std::cos(th / 2.0);
    double p = 0.0;
    if (c > 0.0) {
        // The beam is turned by phi0 while the array factor below keeps the plain phi, so the two
        // elements stay on the phi = 0 axis and only the pattern rotates.
        double dp = ph - D(phi0);
        double ce = std::cos(dp);
        double se = std::sin(dp);
        p = std::pow(c, D(e_power)) * ce * ce + std::pow(c, D(h_power)) * se * se;
    }
    double af = std::cos(D(pi_s) * std::sin(th) * std::cos(ph) - D(psi));
    double v = p * af * af;
    // The operator is const but writes through the reference, so the maximum lands in the
    // CBITF_ISKADI that built this object. phi_integral does not reset it between spacings.
    if (v > D(peak)) peak = store(v);
    return v * std::sin(th);
}

double CBITF_ISKADI::operator()(float phi) {
    double s = 0.0;
    QROMBC82(CBITX{phi, e_power, h_power, pi_s, phi0, psi, peak}, 0.0, constants::DPI, s);
    return s;
}

// ---------------------------------------------------------------------------
// Gaussian beam
// ---------------------------------------------------------------------------

float GAUEXP(float K, float BW, float L) {
    double cb = std::cos(D(BW) / 2.0 * D(constants::PI) / 180.0);
    // Solves ((1 + cb)/2) exp(-K A (1 - cb)) = 10^(-|L|/20), the field GAUPAT forms, for A. The
    // result is negative when the (1 + cos)/2 factor alone already falls below the level: 180
    // degrees at 3 dB with K = 2 pi gives about -0.055.
    return store((std::fabs(D(L)) / 20.0 + std::log10((1.0 + cb) / 2.0)) /
                 ((1.0 - cb) * D(K) * 0.434294462));
}

double pattern::gaussian_hemisphere_gain(double Z) {
    // SZ = 2 / I(Z), I(Z) = integral over u = 1 - cos theta from 0 to 1 of
    // (1 - u/2)^2 exp(-Z u).  In closed form 4 I = (4/Z - 4/Z^2 + 2/Z^3)
    // - (1/Z - 2/Z^2 + 2/Z^3) e^-Z, which is the usual
    // 8 e^Z / ((4/Z - 4/Z^2 + 2/Z^3) e^Z - (1/Z - 2/Z^2 + 2/Z^3)) with e^Z
    // divided out, so that it cannot overflow for a narrow beam.  Near Z = 0
    // the closed form cancels; there the power series of I is summed:
    // I = sum (-Z)^n / n! (1/(n+1) - 1/(n+2) + 1/(4 (n+3))).
    if (std::fabs(Z) < 0.5) {
        double term = 1.0, sum = 0.0;
        for (int n = 0; n < 25; ++n) {
            // At entry to step n, term holds (-Z)^n / n!. For Z = 0 only the first step adds
            // anything, 1 - 1/2 + 1/12 = 0.583, and the gain is 3.43.
            sum += term * (1.0 / (n + 1) - 1.0 / (n + 2) + 0.25 / (n + 3));
            term *= -Z / (n + 1);
        }
        return 2.0 / sum;
    }
    double z2 = Z * Z, z3 = z2 * Z;
    double four_i = (4.0 / Z - 4.0 / z2 + 2.0 / z3) - (1.0 / Z - 2.0 / z2 + 2.0 / z3) * std::exp(-Z);
    return 8.0 / four_i;
}

void GAUPAT(float K, float TH, float PH, float AE, float AH, float MODE, num::complex& E1,
            num::complex& E2) {
    double ze = 2.0 * D(K) * D(AE);
    double zh = 2.0 * D(K) * D(AH);
    double se = pattern::gaussian_hemisphere_gain(ze);
    double sh = pattern::gaussian_hemisphere_gain(zh);
    // Harmonic mean of the two planes' gains; equal exponents give back the single gain.
    double g0 = 2.0 * se * sh / (se + sh);
    double c = std::cos(D(TH));
    // exp(Z (cos theta - 1)/2) in one step: at most 1 for Z >= 0, no overflow.
    double fe = std::exp(ze * (c - 1.0) / 2.0);
    double fh = std::exp(zh * (c - 1.0) / 2.0);
    double cp = std::cos(D(PH)), sp = std::sin(D(PH));
    // The planes combine in power, weighted by cos^2 and sin^2 of phi, so phi = 0 sees only the
    // E-plane falloff. F itself is a field amplitude.
    float F = store(std::sqrt(fe * fe * cp * cp + fh * fh * sp * sp) * std::sqrt(g0) * (c + 1.0) / 2.0);
    if (MODE == 0.0f) {
        E1 = num::complex(store(D(F) * cp), 0.0f);
        E2 = num::complex(store(-D(F) * sp), 0.0f);
        return;
    }
    const double r2 = std::sqrt(2.0);
    // Dividing by sqrt 2 gives each component half of F^2, so the total power matches the linear
    // mode.
    E1 = num::complex(store(D(F) * cp / r2), store(D(F) * D(MODE) * sp / r2));
    // E2 = j MODE E1
    E2 = num::complex(store(-D(MODE) * D(E1.imag())), store(D(MODE) * D(E1.real())));
}

bool pattern::gaussian_beam_usable(float bw_deg, float level_db) {
    return std::isfinite(bw_deg) && std::isfinite(level_db) && bw_deg > 0.0f && bw_deg < 360.0f &&
           level_db != 0.0f;
}

namespace pattern {

GaussianDirectivity ovindo_directivity(float K, float AE, float AH) {
    GaussianDirectivity d;
    const float deg = store(D(constants::PI) / 180.0);
    for (int j = 1; j <= 72; ++j) {
        float ph = store(D(j - 1) * 5.0 * D(deg));
        for (int i = 2; i <= 1800; ++i) {
            float th = store(D(i - 1) * 0.1 * D(deg));
            num::complex e1, e2;
            GAUPAT(K, th, ph, AE, AH, -1.0f, e1, e2);
            // (E1 + j E2)/sqrt 2, squared
            double re = D(e1.real()) - D(e2.imag());
            // With MODE -1, E2 is -j E1, so E1 + j E2 is 2 E1 and v comes to F^2.
            double im = D(e1.imag()) + D(e2.real());
            float v = store((re * re + im * im) / 2.0);
            if (v > d.PMAX) d.PMAX = v;
            // The sum is rounded to single precision after each sample, so changing the loop order
            // or the accumulator's type changes the last digits of the directivity.
            d.SUM = store(D(d.SUM) + D(v) * std::sin(D(th)) * D(deg));
        }
    }
    // From 4 pi PMAX over the integral: SUM already holds pi/180, leaving the 0.1 degree theta
    // step and the phi step 2 pi/72, and 4 pi / (0.1 x 2 pi/72) = 1440. New step sizes need a new
    // factor.
    d.D = store(1440.0 * D(d.PMAX) / D(d.SUM));
    return d;
}

GaussianDirectivity ulmeth_directivity(float K, float A) {
    GaussianDirectivity d;
    const float deg = store(D(constants::PI) / 180.0);
    for (int i = 2; i <= 1800; ++i) {
        float th = store(D(i - 1) * 0.1 * D(deg));
        num::complex e1, e2;
        GAUPAT(K, th, 0.0f, A, A, 0.0f, e1, e2);
        float v = store(D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag()));
        if (v > d.PMAX) d.PMAX = v;
        d.SUM = store(D(d.SUM) + D(v) * std::sin(D(th)) * D(deg));
    }
    // With one cut standing for the whole circle, the factor is 4 pi / (0.1 x 2 pi) = 20.
    d.D = store(20.0 * D(d.PMAX) / D(d.SUM));
    return d;
}

}  // namespace pattern

double GBITX::operator()(float theta) const {
    num::complex e1, e2;
    GAUPAT(K, theta, store(D(phi) - D(phi0)), AE, AH, -1.0f, e1, e2);
    double re = D(e1.real()) - D(e2.imag());
    double im = D(e1.imag()) + D(e2.real());
    double P = (re * re + im * im) / 2.0;
    double af = std::cos(D(pi_s) * std::sin(D(theta)) * std::cos(D(phi)) - D(psi));
    return P * af * af * std::sin(D(theta));
}

double GBITF_OVINDO::operator()(float phi) const {
    double s = 0.0;
    QROMBC82(GBITX{phi, AE, AH, pi_s, phi0, psi, K}, 0.0, constants::DPI, s);
    return s;
}

float GBITF_ULMETH::operator()(float theta) const {
    num::complex e1, e2;
    // Only the phi = 0 cut is sampled, which represents the beam only when AE equals AH;
    // GaussianPair sets both to A_.
    GAUPAT(K, theta, 0.0f, AE, AH, 0.0f, e1, e2);
    float j0 = BESSJ0(store(D(x) * std::sin(D(theta))));
    double p = D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag());
    return store((1.0 + D(j0)) * p * std::sin(D(theta)));
}

// The falloff is a natural logarithm, and exp(-69) is about 1.1e-30. NaN and infinity are refused
// too.
bool pattern::resolvable_beam(double log_falloff) { return std::isfinite(log_falloff) && log_falloff < 69.0; }

namespace pattern {

namespace {

// |E1|^2 of a linear Gaussian pattern at boresight.
float boresight_power(float K, float AE, float AH) {
    num::complex e1, e2;
    GAUPAT(K, 0.0f, 0.0f, AE, AH, 0.0f, e1, e2);
    return store(D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag()));
}

}  // namespace

bool gaussian_resolvable(float K, float A) {
    // With K = 2 pi the limit is reached at A of about 1140.
    return resolvable_beam(2.0 * D(K) * D(A) * (1.0 - std::cos(D(constants::PI) / 32.0)));
}

bool half_angle_resolvable(float twoN) {
    const double fall = -std::log(std::cos(D(constants::PI) / 64.0));
    return resolvable_beam(D(twoN) * fall);
}

float half_angle_horizon_gain(float G, float NN, float bw_deg) {
    // At the horizon theta/2 is 45 degrees, so NN = 2 halves the gain. The beamwidth serves only
    // as a switch.
    return bw_deg > 0.0f ? store(D(G) * std::pow(std::cos(D(constants::PI) / 4.0), D(NN))) : 1.0f;
}

// Construction runs the whole directivity sum, 72 x 1799 pattern samples, so a pair is best built
// once per beam and reused over spacings and planes.
EllipticGaussianPair::EllipticGaussianPair(float K, float AE, float AH)
    : K_(K), AE_(AE), AH_(AH), P0_(boresight_power(K, AE, AH)), dir_(ovindo_directivity(K, AE, AH)) {
    integrand_.AE = AE;
    integrand_.AH = AH;
    integrand_.K = K;
}

float EllipticGaussianPair::horizon_factor(float phi) const {
    num::complex a, b;
    GAUPAT(K_, store(D(constants::PI) / 2.0), phi, AE_, AH_, -1.0f, a, b);
    const double re = D(a.real()) - D(b.imag()), im = D(a.imag()) + D(b.real());
    return store(D(dir_.D) * ((re * re + im * im) / 2.0) / D(P0_));
}

namespace {
// The double integral RI of a pair's phi integrand (its theta integral as a
// function of phi) from 0 to 2 pi at spacing s in the plane phi, and the
// resistance `of(RI)`; no value when the nest reached its work bound.
template <class PhiIntegrand, class Resistance>
PairResistance phi_integral(PhiIntegrand& integrand, float s, float phi, Resistance of) {
    // Overwrites the pair's stored integrand, so one pair cannot serve two calls at the same time.
    integrand.pi_s = store(D(constants::PI) * D(s));
    integrand.phi0 = phi;
    integrand.psi = 0.0f;
    double ri = 0.0;
    QROMBC8(integrand, 0.0, 2.0 * constants::DPI, ri);
    PairResistance r;
    // Tested before ri is used: an abandoned integral leaves r at 0 with converged false, and that
    // 0 is not a resistance.
    if (engine::romberg_work_exhausted()) {
        r.converged = false;
        return r;
    }
    r.r = of(ri);
    return r;
}
}  // namespace

PairResistance EllipticGaussianPair::resistance(float s, float phi) {
    // Dividing by 2 pi rather than 4 pi gives about 2 - 1 = 1 at s = 0, where the cos^2 factor is
    // 1. At wide spacing that factor averages one half and the result tends to 0.
    return phi_integral(integrand_, s, phi,
                        [this](double ri) { return store(D(dir_.D) / D(P0_) * ri / (2.0 * constants::DPI) - 1.0); });
}

EllipticConicalPair::EllipticConicalPair(float twoNE, float twoNH) : twoNE_(twoNE), twoNH_(twoNH) {
    const double nE = D(twoNE) / 2.0, nH = D(twoNH) / 2.0;
    // Each plane's theta integral is 2/(n + 1), and the phi average weights both equally. Power
    // exponents 2 and 6 give n = 1 and 3, so G = 2 / (0.5 + 0.25) = 2.67.
    G_ = store(2.0 / (1.0 / (nE + 1.0) + 1.0 / (nH + 1.0)));
    integrand_.e_power = twoNE;
    integrand_.h_power = twoNH;
}

float EllipticConicalPair::horizon_factor(float phi) const {
    const double c = std::cos(D(phi)), s = std::sin(D(phi));
    const double q = std::cos(D(constants::PI) / 4.0);
    return store(D(G_) * (c * c * std::pow(q, D(twoNE_)) + s * s * std::pow(q, D(twoNH_))));
}

PairResistance EllipticConicalPair::resistance(float s, float phi) {
    return phi_integral(integrand_, s, phi,
                        [this](double ri) { return store(D(G_) / (2.0 * constants::DPI) * ri - 1.0); });
}

GaussianPair::GaussianPair(float K, float A)
    : K_(K), A_(A), P0_(boresight_power(K, A, A)), dir_(ulmeth_directivity(K, A)) {
    num::complex e1, e2;
    GAUPAT(K, store(D(constants::PI) / 2.0), 0.0f, A, A, 0.0f, e1, e2);
    // Uses dir_ and P0_, so it must follow their initialization.
    CF_ = store(D(dir_.D) * (D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag())) / D(P0_));
}

ThetaIntegral GaussianPair::resistance(float s) const {
    GBITF_ULMETH f;
    f.AE = A_;
    f.AH = A_;
    f.x = store(2.0 * D(constants::PI) * D(s));
    f.K = K_;
    int nmin = num::trunc_int(4.0 * D(s));
    if (nmin == 0) nmin = 1;
    float ri = 0.0f;
    engine::QrombcnState state;
    QROMBCN(f, 0.0f, constants::PI, nmin, ri, state);
    // The half offsets the doubling in 1 + J0 at s = 0, leaving about 1 there. The end state
    // travels with the value, and the caller must check it.
    return {store(D(dir_.D) / D(P0_) * D(ri) / 2.0 - 1.0), state.end};
}

}  // namespace pattern
