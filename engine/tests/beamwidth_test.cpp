// Pattern-cut peak and beamwidth, and Lagrange interpolation.
//
// Source of truth: patterns with a known width.  A Gaussian beam
// |E| = exp(-a d^2) (d the angle from the beam axis in degrees) falls by
// LEV dB at d = sqrt(LEV / (20 log10(e) a)), so its full width at LEV is
// twice that.  A single x-directed moment has |E-theta| = |cos theta| in the
// plane phi = 0: 3.0103 dB down at 45 degrees.  Tolerance 0.05 degree.
#include <gtest/gtest.h>

#include <cmath>

#include "beamwidth.h"
#include "current.h"
#include "field_source.h"
#include "test_support.h"
#include <complex>
#include <vector>
#include "constants.h"
#include "vector3.h"

namespace {

const double DEG = 0.01745329;
constexpr float LEV = 3.0103f;

double wrap180(double a) {
    while (a > 180) a -= 360;
    while (a < -180) a += 360;
    return a;
}

// A Gaussian beam of full width `width` at LEV dB, centred at `centre`
// degrees in the angle that the cut varies (theta for cuts at fixed phi, phi
// for cuts at fixed theta), E-theta only.
class GaussianBeam : public engine::FieldSource {
public:
    GaussianBeam(double centre, double width, bool along_phi)
        : centre_(centre), along_phi_(along_phi) {
        double half = width / 2;
        a_ = LEV / (20 * std::log10(std::exp(1.0)) * half * half);
    }
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        double angle = (along_phi_ ? phi : theta) / DEG;
        double d = wrap180(angle - centre_);
        eth = num::complex(static_cast<float>(std::exp(-a_ * d * d)), 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }

private:
    double centre_, a_;
    bool along_phi_;
};

class Beamwidth : public ::testing::Test {
protected:
    void SetUp() override { engine::reset_patbw_state(); }
};

TEST_F(Beamwidth, GaussianBeamsInThetaCuts) {
    struct Case {
        double centre, width;
    } cases[] = {{0, 20}, {12.3, 35.3}, {-20.6, 61.7}, {0, 7.5}, {30, 90}};
    double worst = 0.0;
    for (const Case& c : cases) {
        GaussianBeam beam(c.centre, c.width, false);
        float peak, angpk, bw;
        PATBW(beam, 45.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
        ASSERT_TRUE(engine::patbw_state().width_available);
        EXPECT_EQ(angpk, static_cast<float>(std::round(c.centre)));
        EXPECT_NEAR(peak, 20 * std::log10(0.182637 * std::exp(-0.0)), 0.05);
        worst = std::max(worst, std::fabs(bw - c.width));
    }
    engine_test::report("Gaussian beam widths, theta cuts (deg)", worst);
    EXPECT_LT(worst, 0.05);
}

TEST_F(Beamwidth, FullCircleCutWrapsAcrossItsEnds) {
    // phi from -180 to 179 degrees: 360 samples, the search runs on past 179
    // to -180.  The last two cases put an edge between the two ends of the
    // table, where the three edge samples straddle the seam.
    struct Case {
        double centre, width;
    } cases[] = {{178, 30}, {-175, 24}, {165.5, 29}, {-166.4, 27.2}, {0, 40}};
    double worst = 0.0;
    for (const Case& c : cases) {
        GaussianBeam beam(c.centre, c.width, true);
        float peak, angpk, bw;
        PATBW(beam, 60.0f, -180.0f, 179.0f, 1.0f, 1, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
        ASSERT_TRUE(engine::patbw_state().width_available) << c.centre;
        EXPECT_EQ(engine::patbw_state().NSMP, 360);
        worst = std::max(worst, std::fabs(bw - c.width));
        EXPECT_LT(std::fabs(bw - c.width), 0.05) << "centre " << c.centre;
    }
    engine_test::report("Gaussian beam widths across the seam of a full circle (deg)", worst);
}

TEST_F(Beamwidth, XMomentECutFollowsCosThetaAndItsHCutIsFlat) {
    engine::reset_current_set();
    CURRENP.set_NP(1);
    CURRENP.set_ITYPE(1);
    CURRENP.set_AK(6.2831853f);
    CURRENJ.CJ(0)[0] = num::complex(0.0f, 1.0f);
    float peak, angpk, bw;
    PATBW(0.0f, -88.0f, 88.0f, 1.0f, 2, 7, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state().width_available);
    engine_test::report("E-plane width of an x moment minus 90 (deg)", std::fabs(bw - 90.0));
    EXPECT_NEAR(bw, 90.0, 0.05);
    EXPECT_EQ(angpk, 0.0f);
    // In the plane phi = 90 code 7 is -E-phi, the same in every direction: no
    // sample falls below the level, so there is no width to report.
    PATBW(90.0f, -88.0f, 88.0f, 1.0f, 2, 7, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_FALSE(engine::patbw_state().width_available);
    EXPECT_EQ(bw, 0.0f);
    EXPECT_TRUE(std::isfinite(peak));
    // A component that is zero everywhere: -240 dB, no width.
    PATBW(0.0f, -88.0f, 88.0f, 1.0f, 2, 2, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_EQ(peak, -240.0f);
    EXPECT_FALSE(engine::patbw_state().width_available);
}

class TwoBeams : public engine::FieldSource {
public:
    void far_field(float theta, float, num::complex& eth, num::complex& eph) override {
        double t = theta / DEG;
        double a = std::exp(-0.01 * (t - 30) * (t - 30)), b = std::exp(-0.01 * (t + 30) * (t + 30));
        eth = num::complex(static_cast<float>(std::max(a, b)), 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }
};

TEST_F(Beamwidth, FirstOfEqualMaximaIsThePeak) {
    TwoBeams beams;
    float peak, angpk, bw;
    PATBW(beams, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_EQ(angpk, -30.0f);
    EXPECT_EQ(engine::patbw_state().IPK, 59);
}

TEST_F(Beamwidth, SplineRefinementFindsAPeakBetweenSamples) {
    GaussianBeam beam(10.4, 30, false);
    float peak, angpk, bw;
    PATBW(beam, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_EQ(angpk, 10.0f);
    float sample_peak = peak;
    // The refinement steps a tenth of a sample from 5 samples before the
    // current peak angle, and that angle moves with every better point, so
    // the refined peak lands within a tenth of a sample of the true one.
    PATBW(beam, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 1.0f);
    EXPECT_NEAR(angpk, 10.4, 0.1 + 1e-5);
    EXPECT_GT(peak, sample_peak);
    EXPECT_NEAR(peak, 20 * std::log10(0.182637), 1e-3);
    EXPECT_EQ(engine::patbw_state().IPK, 99);  // the sample peak stays
    EXPECT_NEAR(bw, 30.0, 0.05);
}

TEST_F(Beamwidth, CutLongerThanTheTablesIsRefusedWithoutSampling) {
    GaussianBeam beam(0, 30, true);
    float peak = 1, angpk = 1, bw = 1;
    PATBW(beam, 0.0f, -180.0f, 900.0f, 1.0f, 1, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_FALSE(engine::patbw_state().width_available);
    EXPECT_EQ(bw, 0.0f);
    PATBW(beam, 0.0f, 0.0f, 10.0f, 0.0f, 1, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);  // zero step
    EXPECT_FALSE(engine::patbw_state().width_available);
}

TEST(Alinp, ReproducesPolynomialsOfItsOrder) {
    // Through three points a quadratic is exact; the table may descend.
    auto q = [](double x) { return 2.0 - 3.0 * x + 0.5 * x * x; };
    const float xa[3] = {1.0f, 2.0f, 4.0f}, xd[3] = {4.0f, 2.0f, 1.0f};
    float ya[3], yd[3];
    for (int i = 0; i < 3; ++i) ya[i] = static_cast<float>(q(xa[i])), yd[i] = static_cast<float>(q(xd[i]));
    double worst = 0.0;
    for (float x : {0.5f, 1.5f, 3.0f, 5.0f}) {
        worst = std::max(worst, std::fabs(ALINP(x, xa, ya, 3, 3) - q(x)));
        worst = std::max(worst, std::fabs(ALINP(x, xd, yd, 3, 3) - q(x)));
    }
    // Four points of a longer table, chosen around X, give a cubic exactly.
    auto c = [](double x) { return 1.0 + x - 0.25 * x * x * x; };
    float xt[10], yt[10];
    for (int i = 0; i < 10; ++i) xt[i] = static_cast<float>(0.5 * i), yt[i] = static_cast<float>(c(xt[i]));
    for (float x : {-0.3f, 0.2f, 1.3f, 2.6f, 4.4f, 5.0f})
        worst = std::max(worst, std::fabs(ALINP(x, xt, yt, 10, 4) - c(x)) / std::max(1.0, std::fabs(c(x))));
    engine_test::report("Lagrange interpolation of polynomials", worst);
    EXPECT_LT(worst, 2e-5);
}

TEST(Alinp, WindowsOutsideTheTableAreNotRead) {
    // A window of fewer than 2 points, or longer than the table, would index
    // outside it: the first value is returned instead.
    const float xa[2] = {1.0f, 2.0f}, ya[2] = {5.0f, 7.0f};
    EXPECT_EQ(ALINP(1.5f, xa, ya, 2, 1), 5.0f);
    EXPECT_EQ(ALINP(1.5f, xa, ya, 2, 3), 5.0f);
    EXPECT_EQ(ALINP(1.5f, xa, ya, 0, 2), 0.0f);
    EXPECT_EQ(ALINP(1.5f, xa, ya, 2, 2), 6.0f);
}

}  // namespace

// Beam widths known in closed form (Gaussian lobes, an x-directed moment in
// theta-fixed cuts, an excluded middle) and Lagrange windows worked by hand.
namespace known_beams {
namespace {

using cd = std::complex<double>;
constexpr double PI = 3.141592653589793;

// ---------------------------------------------------------------------------
// Beam widths
// ---------------------------------------------------------------------------

constexpr float LEV = 3.0103f;
const double DEG = 0.01745329;

// E-theta = the larger of Gaussian lobes exp(-a d^2), d the distance in
// degrees from each lobe's centre in the angle the cut varies.
class Lobes : public engine::FieldSource {
public:
    Lobes(std::vector<double> centres, double width, bool along_phi)
        : centres_(std::move(centres)), along_phi_(along_phi) {
        a_ = LEV / (20 * std::log10(std::exp(1.0)) * (width / 2) * (width / 2));
    }
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        double t = (along_phi_ ? phi : theta) / DEG, v = 0.0;
        for (double c : centres_) v = std::max(v, std::exp(-a_ * (t - c) * (t - c)));
        eth = num::complex(static_cast<float>(v), 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }

private:
    std::vector<double> centres_;
    double a_;
    bool along_phi_;
};

class BeamwidthOfKnownBeams : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_patbw_state();
        engine::reset_current_set();
    }
};

TEST_F(BeamwidthOfKnownBeams, ExcludedMiddleMeasuresAcrossBothLobes) {
    // Lobes of width 12.6 at -30 and +30 with a deep gap between them.  Without
    // exclusion the width is that of the first lobe; excluding |angle| < 25
    // the search steps over the gap and the width runs from the outer edge
    // of one lobe to the outer edge of the other: 60 + 12.6 degrees.
    Lobes lobes({-30.0, 30.0}, 12.6, false);
    float peak, angpk, bw;
    PATBW(lobes, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state().width_available);
    EXPECT_EQ(angpk, -30.0f);
    double e0 = std::fabs(bw - 12.6);
    PATBW(lobes, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 25.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state().width_available);
    double e1 = std::fabs(bw - 72.6);
    engine_test::report("two-lobe widths without and with exclusion (deg)", std::max(e0, e1));
    EXPECT_LT(e0, 0.05);
    EXPECT_LT(e1, 0.05);
}

TEST_F(BeamwidthOfKnownBeams, EdgeBeyondTheEndOfTheCutIsSoughtFromItsOtherEnd) {
    // A beam at 75 degrees, 40 wide: its upper edge (95) lies beyond the
    // cut's end at 88.  The search goes on at -88, far below the level, and
    // the edge is the inverse quadratic through the samples -88, 88 and 87
    // (levels -214.720, -16.040 and -15.852 dB, the level -17.395 dB), worked
    // by hand: 97.136 degrees, so the width is 22.136 + 20 = 42.136 degrees,
    // an extrapolation 2.1 degrees wider than the beam.
    Lobes beam({75.0}, 40.0, false);
    float peak, angpk, bw;
    PATBW(beam, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state().width_available);
    EXPECT_EQ(angpk, 75.0f);
    engine_test::report("width with an edge beyond the cut, minus the worked 42.136 (deg)", std::fabs(bw - 42.1356));
    EXPECT_NEAR(bw, 42.1356, 2e-3);
}

TEST_F(BeamwidthOfKnownBeams, ThetaFixedCutsOfAnXMomentInCodesSevenAndEight) {
    // An x moment: E-theta = c cos t cos p, E-phi = -c sin p, so
    //   code 7: E-theta cos p - E-phi sin p = c (cos t cos^2 p + sin^2 p),
    //   code 8: E-theta sin p + E-phi cos p = c (cos t - 1) sin p cos p,
    // c = -j omega mu0 / (4 pi) times 0.182637.  At theta = 60 degrees code 7
    // peaks at p = 90 (|c|) and is 6.02 dB down at p = 0; it is LEV down
    // where cos^2 p = (10^(-LEV/20) - 1) / (cos t - 1).
    const float k = 6.2831853f;
    CURRENP.set_NP(1);
    CURRENP.set_ITYPE(1);
    CURRENP.set_AK(k);
    CURRENJ.CJ(0)[0] = num::complex(1.0f, 0.0f);
    double c = 0.182637 * 0.2997925 * k * 400.0 * 3.1415927f / (4 * PI);
    float peak, angpk, bw;
    PATBW(60.0f, 0.0f, 180.0f, 1.0f, 1, 7, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state().width_available);
    EXPECT_EQ(angpk, 90.0f);
    double err_peak = std::fabs(peak - 20 * std::log10(c));
    double cos2 = (std::pow(10.0, -LEV / 20.0) - 1.0) / (0.5 - 1.0);
    double edge = std::acos(std::sqrt(cos2)) / (PI / 180);
    double err_width = std::fabs(bw - 2 * (90 - edge));
    EXPECT_NEAR(engine::patbw_state().DB[0], 20 * std::log10(c * 0.5), 1e-4);
    // Code 8: largest at p = 45 and 135 degrees, |c| (1 - cos t)/2.
    PATBW(60.0f, 0.0f, 180.0f, 1.0f, 1, 8, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_TRUE(angpk == 45.0f || angpk == 135.0f) << angpk;  // equal maxima up to rounding
    err_peak = std::max(err_peak, std::fabs(peak - 20 * std::log10(c * 0.25)));
    // sin 2p falls by LEV at 2p = 90 -+ acos(10^(-LEV/20)).
    double half = std::acos(std::pow(10.0, -LEV / 20.0)) / (PI / 180);
    err_width = std::max(err_width, std::fabs(bw - half));
    engine_test::report("x-moment theta cuts: peak (dB)", err_peak);
    engine_test::report("x-moment theta cuts: width (deg)", err_width);
    EXPECT_LT(err_peak, 1e-4);
    EXPECT_LT(err_width, 0.05);
}

TEST(Alinp, WindowFollowsTheArgumentThroughTheTable) {
    // Table y = 2^x at x = 1..6 (ascending) and 6..1 (descending).  The
    // window rule picks, worked by hand:
    //   NP = 2 at 3.5: points 3, 4 (linear between 8 and 16: 12);
    //   NP = 2 at 0.5: points 1, 2 (below the table: 2 + (0.5 - 1) 2 = 1);
    //   NP = 2 at 7:   points 5, 6 (above it: 64 + 32 = 96);
    //   NP = 3 at 3.5: points 3, 4, 5 (through 8, 16, 32: 11); in the
    //     descending table also points 3, 4, 5, which are x = 4, 3, 2
    //     (through 16, 8, 4: 11.5);
    //   NP = 4 at 3.5: points 2 to 5 (through 4, 8, 16, 32: 11.25);
    //   NP = 4 at 5.5: points 3 to 6 (through 8, 16, 32, 64: 45.5).
    // The descending table gives the same windows in x for even NP.
    float xa[6], ya[6], xd[6], yd[6];
    for (int i = 0; i < 6; ++i) {
        xa[i] = static_cast<float>(i + 1), ya[i] = static_cast<float>(std::ldexp(1.0, i + 1));
    }
    for (int i = 0; i < 6; ++i) xd[i] = xa[5 - i], yd[i] = ya[5 - i];
    struct Case {
        float x;
        int np;
        float ascending, descending;
    } cases[] = {{3.5f, 2, 12.0f, 12.0f},   {0.5f, 2, 1.0f, 1.0f},     {7.0f, 2, 96.0f, 96.0f},
                 {3.5f, 3, 11.0f, 11.5f},   {3.5f, 4, 11.25f, 11.25f}, {5.5f, 4, 45.5f, 45.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ALINP(c.x, xa, ya, 6, c.np), c.ascending) << "x " << c.x << " np " << c.np;
        EXPECT_FLOAT_EQ(ALINP(c.x, xd, yd, 6, c.np), c.descending) << "x " << c.x << " np " << c.np;
    }
}

}  // namespace
}  // namespace known_beams
