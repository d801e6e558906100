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
    void SetUp() override {
        engine::reset_patbw_state();
        engine::reset_pattern_setup();
    }
    void TearDown() override { engine::reset_pattern_setup(); }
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
        ASSERT_TRUE(engine::patbw_state.width_available);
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
        engine::pattern_setup.source = &beam;  // through the process-wide choice
        float peak, angpk, bw;
        PATBW(60.0f, -180.0f, 179.0f, 1.0f, 1, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
        ASSERT_TRUE(engine::patbw_state.width_available) << c.centre;
        EXPECT_EQ(engine::patbw_state.NSMP, 360);
        worst = std::max(worst, std::fabs(bw - c.width));
        EXPECT_LT(std::fabs(bw - c.width), 0.05) << "centre " << c.centre;
    }
    engine_test::report("Gaussian beam widths across the seam of a full circle (deg)", worst);
}

TEST_F(Beamwidth, XMomentECutFollowsCosThetaAndItsHCutIsFlat) {
    engine::reset_current_set();
    CURRENP.NP = 1;
    CURRENP.ITYPE = 1;
    CURRENP.AK = 6.2831853f;
    CURRENJ.CJ[0][0] = num::complex(0.0f, 1.0f);
    float peak, angpk, bw;
    PATBW(0.0f, -88.0f, 88.0f, 1.0f, 2, 7, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state.width_available);
    engine_test::report("E-plane width of an x moment minus 90 (deg)", std::fabs(bw - 90.0));
    EXPECT_NEAR(bw, 90.0, 0.05);
    EXPECT_EQ(angpk, 0.0f);
    // In the plane phi = 90 code 7 is -E-phi, the same in every direction: no
    // sample falls below the level, so there is no width to report.
    PATBW(90.0f, -88.0f, 88.0f, 1.0f, 2, 7, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_FALSE(engine::patbw_state.width_available);
    EXPECT_EQ(bw, 0.0f);
    EXPECT_TRUE(std::isfinite(peak));
    // A component that is zero everywhere: -240 dB, no width.
    PATBW(0.0f, -88.0f, 88.0f, 1.0f, 2, 2, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_EQ(peak, -240.0f);
    EXPECT_FALSE(engine::patbw_state.width_available);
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
    EXPECT_EQ(engine::patbw_state.IPK, 59);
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
    EXPECT_EQ(engine::patbw_state.IPK, 99);  // the sample peak stays
    EXPECT_NEAR(bw, 30.0, 0.05);
}

TEST_F(Beamwidth, CutLongerThanTheTablesIsRefusedWithoutSampling) {
    GaussianBeam beam(0, 30, true);
    float peak = 1, angpk = 1, bw = 1;
    PATBW(beam, 0.0f, -180.0f, 900.0f, 1.0f, 1, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_FALSE(engine::patbw_state.width_available);
    EXPECT_EQ(bw, 0.0f);
    PATBW(beam, 0.0f, 0.0f, 10.0f, 0.0f, 1, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);  // zero step
    EXPECT_FALSE(engine::patbw_state.width_available);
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
