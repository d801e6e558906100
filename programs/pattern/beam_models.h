// Analytic beam models of the pattern programs: the conical beams
// cos^q(theta) over the forward hemisphere and cos^N(theta/2) over the
// sphere, with their exponents from a beamwidth and level, and the Gaussian
// beam (GAUEXP, GAUPAT).  Angles are radians unless a name says degrees;
// beamwidths are full widths in degrees, so a beamwidth BW puts the level at
// theta = BW/2.
#pragma once

#include "numerics.h"
#include "romberg.h"

namespace pattern {

// h = half of log10 2: the field is 1/sqrt 2 of its peak at the 3 dB width.
constexpr float HALF_LOG2 = 0.15051499f;

// cos^Q(theta) power pattern (quelbar): exponent Q from beamwidth and level,
// Q = -|L| / (10 log10 cos(BW/2)).
float cos_power_exponent(float bw_deg, float level_db);
// cos^NN(theta/2) power pattern (akrell, iskadi): NN = -|L| / (10 log10 cos(BW/4)).
float half_angle_power_exponent(float bw_deg, float level_db);
// Full width in degrees where the field exponent q of cos^q(theta) falls to
// 10^(-h/q) (h = 0.15051499 for 3 dB, 0.5 for 10 dB): 2 acos(10^(-h/q)).
float cos_width_deg(float q, double h);
// The same for cos^N(theta/2): 4 acos(10^(-h/N)).
float half_angle_width_deg(float n, double h);

// True when a beamwidth and level describe a beam whose exponent is a finite
// positive number: 0 < BW < 180 (cos^q) or < 360 (cos^N(theta/2)), level
// finite and not zero.
bool conical_beam_usable(float bw_deg, float level_db, bool half_angle);

}  // namespace pattern

// quelbar's integrand over theta: (1 + J0(x sin theta)) cos^power(theta)
// sin theta for cos theta > 0, else 0.
struct CBITF2 {
    float power = 0.0f;  // field exponent Q of cos^Q(theta)
    float x = 0.0f;      // 2 pi s, s the spacing in wavelengths
    float operator()(float theta) const;
};
// akrell's integrand over theta: (1 + J0(x sin theta)) cos^power(theta/2)
// sin theta for cos(theta/2) > 0, else 0.
struct CBITF_AKRELL {
    float power = 0.0f;  // exponent NN of cos^NN(theta/2)
    float x = 0.0f;      // 2 pi s
    float operator()(float theta) const;
};

namespace pattern {
// A normalized mutual resistance from a QROMBCN theta integral, and how that
// integral ended.
struct ThetaIntegral {
    float r = 0.0f;
    engine::RombergEnd end = engine::RombergEnd::Converged;
};
// The normalized mutual resistance at spacing s (wavelengths) from the theta
// integral (QROMBCN, the window from about nmin = trunc(k s) intervals, at
// least 1), x = 2 pi s:
// quelbar, cos^Q(theta): (Q + 1) times the integral of CBITF2 from 0 to pi/2,
// less 1 (k = 2);
ThetaIntegral cos_power_integral(float Q, float s);
float cos_power_resistance(float Q, float s);
// akrell, cos^NN(theta/2): (NN/2 + 1)/2 times the integral of CBITF_AKRELL
// from 0 to pi, less 1 (k = 4).
ThetaIntegral half_angle_integral(float NN, float s);
float half_angle_resistance(float NN, float s);
}  // namespace pattern
// iskadi's two-element integrand over theta at the azimuth phi: V sin theta,
// V = P cos^2(pi_s sin theta cos phi - psi), P = cos^e_power(theta/2)
// cos^2(phi - phi0) + cos^h_power(theta/2) sin^2(phi - phi0) (0 at
// theta = pi); `peak` raised to the largest V.
struct CBITX {
    float phi = 0.0f;      // azimuth, radians
    float e_power = 0.0f;  // E-plane exponent 2 nE
    float h_power = 0.0f;  // H-plane exponent 2 nH
    float pi_s = 0.0f;     // pi s, s the spacing in wavelengths
    float phi0 = 0.0f;     // plane angle, radians
    float psi = 0.0f;      // phase term, radians
    float& peak;           // running maximum of V, in and out
    double operator()(float theta) const;
};
// iskadi's theta integral of CBITX from 0 to pi, as a function of phi.
struct CBITF_ISKADI {
    float e_power = 0.0f, h_power = 0.0f, pi_s = 0.0f, phi0 = 0.0f, psi = 0.0f;  // as CBITX's
    float peak = 0.0f;  // running maximum of V (no program reads it)
    double operator()(float phi);
};

// ---------------------------------------------------------------------------
// Gaussian beam
// ---------------------------------------------------------------------------

// Exponent A of a Gaussian beam of full width BW (degrees) at level |L| dB;
// K is the model constant (the programs pass 2 pi).
float GAUEXP(float K, float BW, float L);

namespace pattern {
// Forward-hemisphere directivity SZ of the rotationally symmetric pattern
// ((1 + cos theta)/2)^2 exp(Z (cos theta - 1)), in a form that neither
// overflows for large Z nor divides by zero at Z = 0.
double gaussian_hemisphere_gain(double Z);
}  // namespace pattern

// Far-field components E1 (theta), E2 (phi) of the Gaussian beam at (TH, PH):
// MODE 0 linear along phi = 0, MODE -1 or +1 circular.
void GAUPAT(float K, float TH, float PH, float AE, float AH, float MODE, num::complex& E1,
            num::complex& E2);

namespace pattern {
// True when a Gaussian beamwidth and level give a beam the model holds:
// 0 < BW < 360, level finite and not zero.
bool gaussian_beam_usable(float bw_deg, float level_db);
}  // namespace pattern

namespace pattern {

// The fixed directivity sums of the Gaussian-beam programs, in single
// precision: theta from 0.1 to 179.9 degrees in steps of 0.1.
struct GaussianDirectivity {
    float PMAX = 0.0f;  // largest sampled power
    float SUM = 0.0f;   // sum of power x sin theta x (pi/180)
    float D = 0.0f;     // directivity, linear
};
// ovindo: circular power |E1 + j E2|^2 / 2 (MODE -1) over phi 0 to 355 in
// steps of 5; D = 1440 PMAX / SUM.  For each phi the theta values are summed
// in increasing order, phi after phi.
GaussianDirectivity ovindo_directivity(float K, float AE, float AH);
// ulmeth: linear power |E1|^2 in the phi = 0 cut; D = 20 PMAX / SUM.
GaussianDirectivity ulmeth_directivity(float K, float A);

}  // namespace pattern

// ovindo's two-element integrand over theta at the azimuth phi:
// P cos^2(pi_s sin theta cos phi - psi) sin theta, P = |E1 + j E2|^2 / 2 of
// GAUPAT(K, theta, phi - phi0, AE, AH, -1).
struct GBITX {
    float phi = 0.0f;       // azimuth, radians
    float AE = 0.0f;        // E-plane exponent of the beam
    float AH = 0.0f;        // H-plane exponent
    float pi_s = 0.0f;      // pi s, s the spacing in wavelengths
    float phi0 = 0.0f;      // plane angle, radians
    float psi = 0.0f;       // phase term, radians
    float K = 0.0f;         // model constant (2 pi)
    double operator()(float theta) const;
};
// ovindo's theta integral of GBITX from 0 to pi, as a function of phi.
struct GBITF_OVINDO {
    float AE = 0.0f, AH = 0.0f, pi_s = 0.0f, phi0 = 0.0f, psi = 0.0f, K = 0.0f;  // as GBITX's
    double operator()(float phi) const;
};
// ulmeth's integrand over theta: (1 + J0(x sin theta)) |E1|^2 sin theta, E1
// of GAUPAT(K, theta, 0, AE, AH, 0).
struct GBITF_ULMETH {
    float AE = 0.0f, AH = 0.0f;  // exponents of the beam
    float x = 0.0f;              // 2 pi s
    float K = 0.0f;              // model constant (2 pi)
    float operator()(float theta) const;
};

namespace pattern {
// True when a beam of power exponent `exponent` (cos^exponent, or the
// Gaussian Z (1 - cos) form) keeps its value at the first sample the
// integrators extrapolate from, `first_sample` radians off boresight, above
// 1e-30 of its peak: a narrower beam vanishes at every sample and its
// integral cannot be formed.
bool resolvable_beam(double log_falloff_at_first_sample);
}  // namespace pattern

// ---------------------------------------------------------------------------
// The analytic-beam pairs of the coupling programs
// ---------------------------------------------------------------------------

namespace pattern {

// The near-form resistance of a pair at one spacing; `converged` false when
// its integral was abandoned at the integrator's work bound (the integral
// grows with the spacing), and then `r` is no value.
struct PairResistance {
    float r = 0.0f;
    bool converged = true;
};

// True when a Gaussian beam of exponent A keeps its value at the first
// sample of the integrations (pi/32 off boresight): 2 K A (1 - cos(pi/32))
// within resolvable_beam.
bool gaussian_resolvable(float K, float A);
// The same for a cos^twoN(theta/2) beam (pi/64 off boresight).
bool half_angle_resolvable(float twoN);

// The gain toward the partner (theta = 90 degrees) of akrell's
// cos^NN(theta/2) beam of gain G: G cos^NN(pi/4); 1 for a beam without a
// positive beamwidth.
float half_angle_horizon_gain(float G, float NN, float bw_deg);

// ovindo's pair: Gaussian beams of E- and H-plane exponents AE and AH
// (GAUEXP), circularly polarized, seen in several array directions.
class EllipticGaussianPair {
public:
    EllipticGaussianPair(float K, float AE, float AH);
    // Boresight power |E1|^2 of the linear pattern (linear).
    float boresight() const { return P0_; }
    const GaussianDirectivity& directivity() const { return dir_; }
    // CF = D P90 / P0: the circular power toward the partner at the
    // azimuth phi (radians), relative to the boresight, times D.
    float horizon_factor(float phi) const;
    // D / P0 times the double integral of GBITF_OVINDO over phi from 0 to
    // 2 pi, over 2 pi, less 1, at spacing s (wavelengths) in the plane phi.
    PairResistance resistance(float s, float phi);

private:
    float K_, AE_, AH_;
    float P0_;
    GaussianDirectivity dir_;
    GBITF_OVINDO integrand_;  // the integrand's parameters, kept from spacing to spacing
};

// iskadi's pair: cos^twoNE(theta/2) in the E-plane, cos^twoNH(theta/2) in
// the H-plane, seen in several array directions.
class EllipticConicalPair {
public:
    EllipticConicalPair(float twoNE, float twoNH);
    // G = 2 / (1/(nE + 1) + 1/(nH + 1)), n = twoN / 2.
    float gain() const { return G_; }
    // The gain toward the partner at the azimuth phi (radians):
    // G (cos^2 phi cos^twoNE(pi/4) + sin^2 phi cos^twoNH(pi/4)).
    float horizon_factor(float phi) const;
    // G / (2 pi) times the double integral of CBITF_ISKADI over phi from 0
    // to 2 pi, less 1, at spacing s (wavelengths) in the plane phi.
    PairResistance resistance(float s, float phi);

private:
    float twoNE_, twoNH_;
    float G_;
    CBITF_ISKADI integrand_;  // the integrand's parameters and its running peak
};

// ulmeth's pair: rotationally symmetric Gaussian beams of exponent A.
class GaussianPair {
public:
    GaussianPair(float K, float A);
    float boresight() const { return P0_; }
    const GaussianDirectivity& directivity() const { return dir_; }
    // CF = D P90 / P0 with the linear power at theta = 90 degrees, phi = 0.
    float horizon_factor() const { return CF_; }
    // D / P0 times the QROMBCN theta integral of GBITF_ULMETH from 0 to pi
    // (from nmin = trunc(4 s) intervals, at least 1), over 2, less 1, and
    // how the integral ended.
    ThetaIntegral resistance(float s) const;

private:
    float K_, A_;
    float P0_;
    GaussianDirectivity dir_;
    float CF_;
};

}  // namespace pattern
