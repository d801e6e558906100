// Directivity and pattern-integral mutual resistance of known radiators,
// through the engine's integrands and the nested Romberg integral exactly as
// the programs call them.
//
// Closed forms (derivations below):
// - A z-directed Hertzian dipole radiating into the upper half space
//   (pattern sin^2 theta, theta 0 to 90 degrees): D = 3; over the whole
//   sphere D = 1.5.
// - An x-directed Hertzian dipole a quarter wavelength over a perfect ground
//   plane, i.e. the dipole at z = h and its image (moment negated) at -h,
//   kh = pi/2.  Its power pattern, normalized to 1 on the zenith, is
//     F = (1 - sin^2 t cos^2 p) sin^2(kh cos t).
//   Over the upper half space, with u = cos t: the phi integral of
//   1 - sin^2 t cos^2 p is pi (1 + u^2), and
//     int_0^1 (1 + u^2) sin^2(pi u / 2) du = 2/3 + 1/pi^2,
//   so T = pi (2/3 + 1/pi^2) = 2 pi/3 + 1/pi and D = 4 pi / T = 12 pi^2 / (2 pi^2 + 3).
// - Two such elements s wavelengths apart along the azimuth phi0 of the
//   dipole axis: the pattern integral R = 2 S2/T - 1 is the mutual
//   resistance normalized to the self resistance of one element.  Both are
//   sums of Hertzian-dipole mutual resistances of the four (two real, two
//   image) dipoles: for two parallel unit dipoles at distance d, the angle
//   between their axis and the line joining them being a, and x = kd,
//     r(x, a) = 3/2 [ sin^2 a sin x / x + (1 - 3 cos^2 a)(cos x / x^2 - sin x / x^3) ]
//   (r -> 1 as x -> 0).  Element self term: 2 - 2 r(2kh, 90 deg); mutual term
//   between the elements: 2 r(kd, a0) - 2 r(k rho, a1), rho = sqrt(d^2 + 4h^2),
//   cos a0 = cos phi0, cos a1 = d cos phi0 / rho.  So
//     R = [r(kd, a0) - r(k rho, a1)] / [1 - r(2kh, 90 deg)].
//   (The half-space integral of the image system is half its full-space
//   power, for the element and the pair alike, so the ratio holds.)
// Tolerances: directivities 1e-5 relative, resistances 1e-4 absolute.
#include <gtest/gtest.h>

#include <cmath>

#include "current.h"
#include "field_source.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "test_support.h"

namespace {

const double PI = 3.141592653589793;
const double TWO_PI_PROGRAMS = 2 * 3.141592654;

struct Directivity {
    double T, PMAX, D;
};

Directivity directivity(const engine::PatternSetup& setup = {}) {
    ZELDF f{};
    f.setup = setup;
    double T = 0;
    QROMBC8(f, 0.0, TWO_PI_PROGRAMS, T);
    double pmax = f.peak;
    return {T, pmax, 4 * 3.141592654 * pmax / T};
}

// `peak` is the two-element integrand's running maximum, in and out.
double pattern_resistance(float& peak, const Directivity& d, double s, double phi0,
                          const engine::PatternSetup& setup = {}) {
    ZELTF f{};
    f.setup = setup;
    f.pi_s = num::store(num::D(3.1415927f) * s);
    f.phi0 = num::store(phi0);
    f.psi = 0.0f;
    f.peak = peak;
    double S2 = 0;
    QROMBC8(f, 0.0, TWO_PI_PROGRAMS, S2);
    peak = f.peak;
    return num::store(d.D * S2 / (2 * 3.141592654 * d.PMAX) - 1);
}

class PatternPhysics : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_current_set();
        engine::reset_romberg();
    }
    float pair_peak = 0.0f;
};

TEST_F(PatternPhysics, VerticalMomentHasDirectivityThreeOverTheHalfSpace) {
    engine_test::set_elements({{{0, 0, 0}, {{0, 0}, {0, 0}, {0.01f, 0}}, {}}}, 1, 6.2831853f);
    Directivity d = directivity();
    engine_test::report("directivity of a vertical moment minus 3", std::fabs(d.D - 3.0));
    EXPECT_NEAR(d.D, 3.0, 3e-5);
    EXPECT_EQ(engine::romberg_tally().non_finite, 0);
    // Over the whole sphere the same moment has 1.5.
    engine::PatternSetup sphere;
    sphere.theta_limit = engine::WHOLE_SPHERE;
    d = directivity(sphere);
    engine_test::report("directivity over the whole sphere minus 1.5", std::fabs(d.D - 1.5));
    EXPECT_NEAR(d.D, 1.5, 1.5e-5);
}

// The x-directed moment at a quarter wavelength and its image.
void horizontal_pair() {
    const float k = 6.2831853f, h = 0.25f;
    engine_test::set_elements({{{0, 0, h}, {{0.01f, 0}, {0, 0}, {0, 0}}, {}},
                               {{0, 0, -h}, {{-0.01f, 0}, {0, 0}, {0, 0}}, {}}},
                              1, k);
}

double r_dipoles(double x, double cos_a) {
    double c2 = cos_a * cos_a, s2 = 1 - c2;
    if (x == 0) return 1.0;
    return 1.5 * (s2 * std::sin(x) / x + (1 - 3 * c2) * (std::cos(x) / (x * x) - std::sin(x) / (x * x * x)));
}

double closed_form_resistance(double s, double phi0) {
    const double k = 2 * PI, h = 0.25, d = s;
    double rho = std::sqrt(d * d + 4 * h * h);
    double self = 1 - r_dipoles(2 * k * h, 0.0);
    return (r_dipoles(k * d, std::cos(phi0)) - r_dipoles(k * rho, d * std::cos(phi0) / rho)) / self;
}

TEST_F(PatternPhysics, HorizontalMomentOverGroundPlane) {
    horizontal_pair();
    Directivity d = directivity();
    double want = 12 * PI * PI / (2 * PI * PI + 3);
    engine_test::report("directivity of the quarter-wave pair, relative", std::fabs(d.D - want) / want);
    EXPECT_NEAR(d.D / want, 1.0, 1e-5);
    double worst = 0.0;
    for (double phi0 : {0.0, PI / 4, PI / 2})
        for (double s : {0.0, 0.25, 0.5, 0.8, 1.3}) {
            double r = pattern_resistance(pair_peak, d, s, phi0);
            double w = closed_form_resistance(s, phi0);
            EXPECT_NEAR(r, w, 1e-4) << "s " << s << " phi0 " << phi0;
            worst = std::max(worst, std::fabs(r - w));
        }
    engine_test::report("pattern-integral resistance of the quarter-wave pair", worst);
    EXPECT_EQ(engine::romberg_tally().non_finite, 0);
    EXPECT_GT(pair_peak, 0.0f);  // the running maximum of the two-element integrand
}

// A field whose gain is the constant 2 in every direction, E-theta and
// E-phi in the ratio given.
class ConstantGain : public engine::FieldSource {
public:
    explicit ConstantGain(double theta_share) : share_(theta_share) {}
    void far_field(float, float, num::complex& eth, num::complex& eph) override {
        double a = std::sqrt(2.0) / 0.182637;
        eth = num::complex(num::store(a * std::sqrt(share_)), 0.0f);
        eph = num::complex(0.0f, num::store(a * std::sqrt(1 - share_)));
    }

private:
    double share_;
};

TEST_F(PatternPhysics, ConstantGainFromAProgramsOwnFieldSource) {
    ConstantGain field(0.25);
    engine::PatternSetup setup;
    setup.source = &field;
    Directivity d = directivity(setup);
    EXPECT_NEAR(d.T, 4 * PI, 1e-5);
    EXPECT_NEAR(d.PMAX, 2.0, 1e-5);
    EXPECT_NEAR(d.D, 2.0, 1e-5);
    EXPECT_NEAR(pattern_resistance(pair_peak, d, 0.0, 0.0, setup), 1.0, 1e-6);
    // The peak can follow one polarization component while the integral
    // stays the total gain; the integrals of the first setup keep theirs.
    {
        engine::PatternSetup component = setup;
        component.peak = engine::PeakRule::Component;
        component.peak_code = 1;
        Directivity e = directivity(component);
        EXPECT_NEAR(e.T, 4 * PI, 1e-5);
        EXPECT_NEAR(e.PMAX, 0.5, 1e-5);
    }
    EXPECT_EQ(setup.peak, engine::PeakRule::TotalGain);
    EXPECT_EQ(setup.source, &field);
    EXPECT_NEAR(directivity(setup).PMAX, 2.0, 1e-5);
}

TEST_F(PatternPhysics, ElementThatRadiatesNothingEndsTheIntegralAndIsDetected) {
    // All feed weights zero: every sample is zero.
    engine_test::set_elements({{{0, 0, 0.25f}, {}, {}}, {{0, 0, -0.25f}, {}, {}}}, 1, 6.2831853f);
    Directivity d = directivity();
    EXPECT_EQ(d.T, 0.0);
    EXPECT_FALSE(engine::usable_pattern_integral(d.T));
    EXPECT_EQ(engine::romberg_tally().zero, 18);  // 17 theta integrals and the phi integral
    // A moment that is not a number.
    engine::reset_romberg();
    engine_test::set_elements({{{0, 0, 0}, {{std::nanf(""), 0}, {0, 0}, {0, 0}}, {}}}, 1, 6.2831853f);
    d = directivity();
    EXPECT_FALSE(engine::usable_pattern_integral(d.T));
    EXPECT_GE(engine::romberg_tally().non_finite, 1);
}

}  // namespace
