// Conical and Gaussian beam models against closed forms: pattern-integral
// resistances in spherical and cylindrical Bessel functions, the stated
// widths of the exponents, the Gaussian beam's level at its half width and
// its sphere integrals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "beam_models.h"

namespace {

const double PI = 3.14159265358979323846;

// Spherical Bessel functions from their closed forms.
double j0s(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }
double j1s(double x) { return x < 1e-3 ? x / 3.0 : (std::sin(x) / (x * x) - std::cos(x) / x); }
double j2s(double x) {
    return x < 1e-2 ? x * x / 15.0 : ((3.0 / (x * x) - 1.0) * std::sin(x) / x - 3.0 * std::cos(x) / (x * x));
}

// quelbar's R for cos^Q theta over the forward hemisphere:
// R = (Q + 1) integral_0^(pi/2) J0(x sin t) cos^Q t sin t dt, which is
// (Q + 1) (2m - 1)!! j_m(x) / x^m for Q = 2m, and by Sonine's integral
// (Q + 1) 2^v v! J_(v+1)(x) / x^(v+1) for Q = 2v + 1.
double quelbar_exact(int Q, double x) {
    switch (Q) {
        case 0: return j0s(x);
        case 1: return x == 0 ? 1.0 : 2.0 * std::cyl_bessel_j(1.0, x) / x;
        case 2: return x == 0 ? 1.0 : 3.0 * j1s(x) / x;
        case 3: return x == 0 ? 1.0 : 4.0 * 2.0 * std::cyl_bessel_j(2.0, x) / (x * x);
        case 4: return x == 0 ? 1.0 : 5.0 * 3.0 * j2s(x) / (x * x);
    }
    return NAN;
}

TEST(ConicalBeam, CosPowerResistanceMatchesBesselClosedForms) {
    // Tolerance 2e-5 absolute: single-precision integration and J0.
    double worst = 0.0;
    for (int Q : {0, 1, 2, 3, 4}) {
        for (double s : {0.0, 0.3, 0.5, 1.0, 2.7, 6.0, 15.25}) {
            double r = pattern::cos_power_resistance(float(Q), float(s));
            double e = quelbar_exact(Q, 2.0 * PI * s);
            worst = std::max(worst, std::fabs(r - e));
            EXPECT_NEAR(r, e, 2e-5) << "Q " << Q << " s " << s;
        }
    }
    RecordProperty("worst_abs_error", std::to_string(worst));
}

TEST(ConicalBeam, HalfAngleResistanceMatchesClosedForms) {
    // cos^2(t/2) (the cardioid): R = sin x / x exactly; cos^4(t/2):
    // R = (3/4)(j0(x) + j1(x)/x).  Isotropic (NN = 0): R = sin x / x too.
    for (double s : {0.0, 0.25, 0.8, 1.5, 4.0, 9.5}) {
        double x = 2.0 * PI * s;
        EXPECT_NEAR(pattern::half_angle_resistance(2.0f, float(s)), j0s(x), 2e-5) << s;
        EXPECT_NEAR(pattern::half_angle_resistance(0.0f, float(s)), j0s(x), 2e-5) << s;
        double e4 = x == 0 ? 1.0 : 0.75 * (j0s(x) + j1s(x) / x);
        EXPECT_NEAR(pattern::half_angle_resistance(4.0f, float(s)), e4, 2e-5) << s;
    }
}

TEST(ConicalBeam, HalfAngleFarFormIsTheLimitOfTheNearForm) {
    // R - CF sin x / x with CF = (N + 1) 2^-N falls as 1/x^2: the gap at
    // 16 wavelengths is about a quarter of that at 8, and at 32 a quarter
    // of that at 16 (the gap's envelope; sampled at peaks of cos x).
    const float NN = 6.0f;  // N = 3
    const double CF = 4.0 * std::pow(2.0, -3.0);
    double prev = 0.0;
    for (double s : {8.0, 16.0, 32.0}) {
        double x = 2.0 * PI * s;  // cos x = 1, sin x = 0: gap is the cos term
        double gap = std::fabs(pattern::half_angle_resistance(NN, float(s)) - CF * std::sin(x) / x);
        if (prev > 0.0) {
            EXPECT_LT(gap, 0.6 * prev) << s;
        }
        prev = gap;
    }
}

TEST(ConicalBeam, ExponentsAndWidths) {
    // quelbar: q = 1 gives 3 dB width 90 and 10 dB width 2 acos(10^-0.5).
    EXPECT_NEAR(pattern::cos_width_deg(1.0f, pattern::HALF_LOG2), 90.0, 1e-3);
    EXPECT_NEAR(pattern::cos_width_deg(1.0f, 0.5), 2.0 * std::acos(std::pow(10.0, -0.5)) * 180 / PI, 1e-3);
    // 10 dB of gain: Q = 4, q = 2, 3 dB width 2 acos(2^-1/4) = 65.5 degrees.
    EXPECT_NEAR(pattern::cos_width_deg(2.0f, pattern::HALF_LOG2), 2.0 * std::acos(std::pow(2.0, -0.25)) * 180 / PI,
                1e-3);
    // akrell: N = 1 gives 180 and 4 acos(10^-0.5).
    EXPECT_NEAR(pattern::half_angle_width_deg(1.0f, pattern::HALF_LOG2), 180.0, 1e-3);
    EXPECT_NEAR(pattern::half_angle_width_deg(1.0f, 0.5), 4.0 * std::acos(std::pow(10.0, -0.5)) * 180 / PI, 1e-3);
    // The power pattern is |L| dB down at half the beamwidth.
    for (float bw : {20.0f, 65.0f, 120.0f}) {
        for (float lev : {3.0f, -10.0f}) {
            double Q = pattern::cos_power_exponent(bw, lev);
            EXPECT_NEAR(10.0 * Q * std::log10(std::cos(bw / 2.0 * PI / 180)), -std::fabs(lev), 1e-4);
            double NN = pattern::half_angle_power_exponent(bw, lev);
            EXPECT_NEAR(10.0 * NN * std::log10(std::cos(bw / 4.0 * PI / 180)), -std::fabs(lev), 1e-4);
        }
    }
    EXPECT_FALSE(pattern::conical_beam_usable(0.0f, 3.0f, false));
    EXPECT_FALSE(pattern::conical_beam_usable(40.0f, 0.0f, false));
    EXPECT_FALSE(pattern::conical_beam_usable(180.0f, 3.0f, false));
    EXPECT_TRUE(pattern::conical_beam_usable(180.0f, 3.0f, true));
    EXPECT_FALSE(pattern::conical_beam_usable(NAN, 3.0f, true));
}

// ---------------------------------------------------------------------------
// Gaussian beam
// ---------------------------------------------------------------------------

// Integral over u from 0 to a of (1 - u/2)^2 exp(-Z u), from the
// antiderivatives of u^n exp(-Z u).
double gauss_moment(double Z, double a) {
    if (std::fabs(Z) < 0.05) {
        // Simpson's rule, where the closed form below cancels.
        const int n = 2000;
        double h = a / n, sum = 0.0;
        for (int i = 0; i <= n; ++i) {
            double u = i * h, g = (1 - u / 2) * (1 - u / 2) * std::exp(-Z * u);
            sum += g * (i == 0 || i == n ? 1 : (i % 2 ? 4 : 2));
        }
        return sum * h / 3;
    }
    double e = std::exp(-Z * a);
    double i0 = (1 - e) / Z;
    double i1 = (1 - e * (1 + Z * a)) / (Z * Z);
    double i2 = (2 - e * (2 + 2 * Z * a + Z * Z * a * a)) / (Z * Z * Z);
    return i0 - i1 + i2 / 4;
}

TEST(GaussianBeam, HemisphereGainAgainstItsIntegral) {
    // SZ = 4 pi / (2 pi integral_0^1 (1 - u/2)^2 e^(-Zu) du); for Z = 1e5
    // the asymptotic 2 / (1/Z - 1/Z^2 + 1/Z^3).
    for (double Z : {-3.0, -1e-4, 0.0, 1e-3, 0.49, 0.51, 5.0, 60.0, 900.0, 5000.0}) {
        double exact = 2.0 / gauss_moment(Z, 1.0);
        EXPECT_NEAR(pattern::gaussian_hemisphere_gain(Z), exact, 1e-11 * std::fabs(exact)) << Z;
    }
    double Z = 1e5;
    EXPECT_NEAR(pattern::gaussian_hemisphere_gain(Z), 2.0 / (1 / Z - 1 / (Z * Z) + 1 / (Z * Z * Z)), 1e-6 * 2 * Z);
    EXPECT_TRUE(std::isfinite(pattern::gaussian_hemisphere_gain(1e7)));
}

TEST(GaussianBeam, LevelAtHalfWidthAndBoresightGain) {
    const float K = 6.2831853f;
    for (float bw : {4.0f, 12.0f, 30.0f, 90.0f}) {
        for (float lev : {3.0f, 10.0f, -20.0f}) {
            float A = GAUEXP(K, bw, lev);
            double Z = 2.0 * K * A;
            double c = std::cos(bw / 2.0 * PI / 180);
            double f = (1 + c) / 2 * std::exp(Z * (c - 1) / 2);
            EXPECT_NEAR(20.0 * std::log10(f), -std::fabs(lev), 2e-3) << bw << " " << lev;
            // Boresight: |E1|^2 = G0 = the hemisphere gain for equal planes,
            // the whole power in the circular component with MODE -1.
            num::complex e1, e2;
            GAUPAT(K, 0.0f, 0.0f, A, A, 0.0f, e1, e2);
            double G0 = 2.0 / gauss_moment(Z, 1.0);
            EXPECT_NEAR(std::norm(e1), G0, 2e-6 * G0);
            GAUPAT(K, 0.3f, 1.1f, A, A, -1.0f, e1, e2);
            num::complex c3 = (e1 + num::complex(0, 1) * e2) / std::sqrt(2.0f);
            num::complex c4 = (e1 - num::complex(0, 1) * e2) / std::sqrt(2.0f);
            EXPECT_NEAR(std::norm(c4), 0.0, 1e-6 * G0);
            double F2 = G0 * std::pow((1 + std::cos(0.3)) / 2, 2) * std::exp(Z * (std::cos(0.3) - 1));
            EXPECT_NEAR(std::norm(c3), F2, 2e-6 * G0);
        }
    }
}

TEST(GaussianBeam, NarrowBeamsStayFinite) {
    const float K = 6.2831853f;
    float A = GAUEXP(K, 1.0f, 10.0f);  // Z near 1e5: e^Z would overflow
    num::complex e1, e2;
    GAUPAT(K, 0.0f, 0.0f, A, A, 0.0f, e1, e2);
    EXPECT_TRUE(std::isfinite(std::norm(e1)));
    EXPECT_GT(std::norm(e1), 1000.0);
    GAUPAT(K, 1.0f, 0.5f, A, 0.5f * A, -1.0f, e1, e2);
    EXPECT_TRUE(std::isfinite(e1.real()) && std::isfinite(e2.imag()));
    EXPECT_EQ(std::norm(e1), 0.0f);
}

TEST(GaussianBeam, DirectivitySumsAgainstTheSphereIntegral) {
    // Equal planes: F^2 = G0 ((1 + c)/2)^2 e^(Z (c - 1)); its sphere integral
    // is 2 pi G0 integral_0^2 (1 - u/2)^2 e^(-Zu) du, so the directivity is
    // 2 PMAX / (G0 moment(Z, 2)).  The sums step 0.1 degree in single
    // precision: tolerance 2e-4 relative.
    const float K = 6.2831853f;
    for (float bw : {10.0f, 30.0f, 70.0f, 150.0f}) {
        float A = GAUEXP(K, bw, 3.0f);
        double Z = 2.0 * K * A;
        double G0 = 2.0 / gauss_moment(Z, 1.0);
        auto u = pattern::ulmeth_directivity(K, A);
        auto o = pattern::ovindo_directivity(K, A, A);
        double exact_u = 2.0 * u.PMAX / (G0 * gauss_moment(Z, 2.0));
        double exact_o = 2.0 * o.PMAX / (G0 * gauss_moment(Z, 2.0));
        EXPECT_NEAR(u.D, exact_u, 2e-4 * exact_u) << bw;
        EXPECT_NEAR(o.D, exact_o, 2e-4 * exact_o) << bw;
        RecordProperty("ovindo_rel_err_" + std::to_string(int(bw)), std::to_string(o.D / exact_o - 1));
    }
    // Unequal planes: sphere integral of the blend is the mean of the two
    // planes' integrals (cos^2 and sin^2 average to 1/2 over phi).
    float AE = GAUEXP(K, 20.0f, 10.0f), AH = GAUEXP(K, 40.0f, 10.0f);
    double ZE = 2.0 * K * AE, ZH = 2.0 * K * AH;
    double SE = 2.0 / gauss_moment(ZE, 1.0), SH = 2.0 / gauss_moment(ZH, 1.0);
    double G0 = 2 * SE * SH / (SE + SH);
    auto o = pattern::ovindo_directivity(K, AE, AH);
    double integral = 2 * PI * G0 * (gauss_moment(ZE, 2.0) + gauss_moment(ZH, 2.0)) / 2.0;
    double exact = 4 * PI * o.PMAX / integral;
    EXPECT_NEAR(o.D, exact, 2e-4 * exact);
}

}  // namespace
