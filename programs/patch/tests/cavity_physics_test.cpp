// The built patches against their closed-form models.
//
// Sources of truth:
// - Cavity model of the circular patch (TM11, magnetic rim current
//   phi-hat cos phi on radius a): E-theta ~ cos phi (J0(u) - J2(u)),
//   E-phi ~ -cos theta sin phi (J0(u) + J2(u)), u = k a sin theta, from the
//   Bessel expansion of the ring's vector potential.  Its directivity is
//   integrated here in double precision over the half space (std Bessel
//   functions), its half-power widths found by bisection.
// - Two-slot model of the rectangular and square patches: two uniform
//   y-directed magnetic line currents of length W at x = +-L/2:
//   |E|^2 ~ cos^2(k L/2 sin t cos p) sinc^2(k W/2 sin t sin p)
//   (cos^2 p + cos^2 t sin^2 p).  The edges along x carry currents of
//   sin(pi x/2), x in metres, below 1 % of the slots' for centimetre patches.
// - Unit power: the gain of the built set integrated over the half space by a
//   midpoint rule (not the engine's Romberg integration) is 4 pi.
// Tolerances: 0.5 % on powers and directivities (the rim table's
// interpolation and the 64-point ring), 0.3 degree on widths (1-degree cut
// samples), 0.02 dB on the gain table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "beamwidth.h"
#include "current.h"
#include "farfield.h"
#include "io.h"
#include "patch_auxiliary.h"
#include "patch_currents.h"
#include "patch_models.h"
#include "patch_test_support.h"

namespace {

using namespace patch_model;
constexpr float LEV = 3.0103f;

struct Width {
    float bw;
    bool ok;
};
Width patbw(float cut, int code) {
    float peak, angpk, bw;
    PATBW(cut, -88.0f, 88.0f, 1.0f, 2, code, LEV, peak, angpk, bw, 0.0f, 0.0f);
    return {bw, engine::patbw_state().width_available};
}

double boresight_gain() { return patch_test::gain(0.0, 0.0); }

class CavityModel : public patch_test::ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        engine::reset_patbw_state();
        io::open_direct(19, path("p.cur"), 76);
    }
    void TearDown() override {
        io::close(19);
        ScratchTest::TearDown();
    }
};

TEST_F(CavityModel, CircularPatchRadiatesUnitPowerWithTheCavityPatternAndGain) {
    const float F = 10.0f;
    const double lambda = 0.2997925 / F;
    double worst_power = 0, worst_shape = 0, worst_gain = 0, worst_table = 0;
    for (float eps : {1.0f, 2.2f, 4.0f, 10.0f}) {
        const float A = static_cast<float>(lambda * 1.84118 / (2 * 3.1415927 * std::sqrt(eps)));
        CPACUR(A, F, 0.0f, 1, 64, 19);
        CURCOM(19);
        const double power = patch_test::half_space_power() / (4 * PI);
        worst_power = std::max(worst_power, std::fabs(power - 1));
        const Pattern model = cavity_pattern(2 * PI * A / lambda);
        const double g0 = boresight_gain();
        for (double t = 0; t < 90; t += 10)
            for (double p = 0; p < 360; p += 30) {
                const double rt = t * PI / 180, rp = p * PI / 180;
                worst_shape = std::max(worst_shape, std::fabs(patch_test::gain(rt, rp) / g0 - model(rt, rp)));
            }
        // unit power: the boresight gain is the model's directivity
        const double d = directivity(model);
        worst_gain = std::max(worst_gain, std::fabs(g0 / d - 1));
        worst_table = std::max(worst_table, std::fabs(CPGAIN(static_cast<float>(A / lambda)) - 10 * std::log10(g0)));
    }
    patch_test::report("circular patch, radiated power - 1", worst_power);
    patch_test::report("circular patch, pattern against the cavity model", worst_shape);
    patch_test::report("circular patch, G0 / cavity directivity - 1", worst_gain);
    patch_test::report("circular patch, gain table against G0 (dB)", worst_table);
    EXPECT_LT(worst_power, 5e-3);
    EXPECT_LT(worst_shape, 2e-3);
    EXPECT_LT(worst_gain, 5e-3);
    EXPECT_LT(worst_table, 0.02);
}

TEST_F(CavityModel, CircularPatchPrincipalPlaneWidths) {
    const float F = 4.0f;
    const double lambda = 0.2997925 / F;
    double worst = 0;
    for (float eps : {1.0f, 2.2f, 4.0f}) {
        const float A = static_cast<float>(lambda * 1.84118 / (2 * 3.1415927 * std::sqrt(eps)));
        CPACUR(A, F, 0.0f, 1, 64, 19);
        CURCOM(19);
        const Pattern model = cavity_pattern(2 * PI * A / lambda);
        const Width e = patbw(0.0f, 7), h = patbw(90.0f, 7);
        const double me = half_power_width(model, 0.0), mh = half_power_width(model, PI / 2);
        ASSERT_GT(me, 0.0) << eps;
        ASSERT_TRUE(e.ok && h.ok) << eps;
        worst = std::max({worst, std::fabs(e.bw - me), std::fabs(h.bw - mh)});
    }
    patch_test::report("circular patch E- and H-plane widths (deg)", worst);
    EXPECT_LT(worst, 0.3);
}

TEST_F(CavityModel, WidePatternThatStaysAboveHalfPowerHasNoWidth) {
    // eps_r 10: the E-plane pattern is still about -1.1 dB at 88 degrees
    const float F = 4.0f;
    const double lambda = 0.2997925 / F;
    const float A = static_cast<float>(lambda * 1.84118 / (2 * 3.1415927 * std::sqrt(10.0)));
    CPACUR(A, F, 0.0f, 1, 64, 19);
    CURCOM(19);
    ASSERT_EQ(half_power_width(cavity_pattern(2 * PI * A / lambda), 0.0), 0.0);
    const Width e = patbw(0.0f, 7);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.bw, 0.0f);
}

TEST_F(CavityModel, CircularPolarizationPutsTheBoresightFieldIntoItsHand) {
    const float F = 4.0f;
    const double lambda = 0.2997925 / F;
    const float A = static_cast<float>(lambda * 1.84118 / (2 * 3.1415927 * std::sqrt(2.2)));
    struct Case {
        float pol;
        int hand, other;  // OUTCC codes: 3 right-hand, 4 left-hand
    } cases[] = {{-1.0f, 3, 4}, {1.0f, 4, 3}};
    for (const Case& c : cases) {
        CPACUR(A, F, c.pol, 1, 64, 19);
        CURCOM(19);
        const float off[3] = {0, 0, 0};
        num::complex et, ep, in, out;
        FFPATR(off, 0.0f, 0.0f, et, ep);
        OUTCC(c.hand, et, ep, in);
        OUTCC(c.other, et, ep, out);
        const double g_in = std::norm(in) * 0.182637 * 0.182637, g_out = std::norm(out) * 0.182637 * 0.182637;
        EXPECT_NEAR(g_in / directivity(cavity_pattern(2 * PI * A / lambda)), 1.0, 5e-3) << c.pol;
        EXPECT_LT(g_out, 1e-6 * g_in) << c.pol;
        EXPECT_NEAR(patch_test::half_space_power() / (4 * PI), 1.0, 5e-3) << c.pol;
    }
}

struct EdgePatch {
    const char* name;
    float eps, ratio;
    bool square;
};

TEST_F(CavityModel, RectangularAndSquarePatchesFollowTheTwoSlotModel) {
    const float F = 10.0f;
    const double lambda = 0.2997925 / F;
    const EdgePatch patches[] = {
        {"square 2.2", 2.2f, 1.0f, true}, {"square 1.5", 1.5f, 1.0f, true},
        {"rect 2.2 x1.5", 2.2f, 1.5f, false}, {"rect 3 x0.7", 3.0f, 0.7f, false}};
    double worst_d = 0, worst_w = 0, worst_shape = 0;
    for (const EdgePatch& p : patches) {
        const float L = static_cast<float>(lambda / (2 * std::sqrt(p.eps)));
        const float W = p.square ? L : L * p.ratio;
        if (p.square)
            SPACUR(W, F, 0.0f, 16, 19, 1.0f);
        else
            RPACUR(L, W, F, 0.0f, 16, 19, 1.0f);
        CURCOM(19);
        const Pattern model = two_slot_pattern(2 * PI * L / lambda, 2 * PI * W / lambda);
        const double g0 = boresight_gain();
        const double d_set = 4 * PI * g0 / patch_test::half_space_power();
        worst_d = std::max(worst_d, std::fabs(d_set / directivity(model) - 1));
        for (double t = 0; t < 90; t += 10)
            for (double ph = 0; ph < 360; ph += 30) {
                const double rt = t * PI / 180, rp = ph * PI / 180;
                worst_shape = std::max(worst_shape, std::fabs(patch_test::gain(rt, rp) / g0 - model(rt, rp)));
            }
        const Width e = patbw(0.0f, 7), h = patbw(90.0f, 7);
        const double me = half_power_width(model, 0.0), mh = half_power_width(model, PI / 2);
        EXPECT_EQ(e.ok, me > 0) << p.name;
        if (e.ok && me > 0) worst_w = std::max(worst_w, std::fabs(e.bw - me));
        ASSERT_TRUE(h.ok) << p.name;
        worst_w = std::max(worst_w, std::fabs(h.bw - mh));
    }
    patch_test::report("edge patches, directivity / two-slot directivity - 1", worst_d);
    patch_test::report("edge patches, pattern against the two-slot model", worst_shape);
    patch_test::report("edge patches, E- and H-plane widths (deg)", worst_w);
    EXPECT_LT(worst_d, 5e-3);
    EXPECT_LT(worst_shape, 5e-3);
    EXPECT_LT(worst_w, 0.3);
}

TEST_F(CavityModel, EdgePatchesRadiateTheirPowerMeasureTimesTheMissingShare) {
    // The edge builders' unit power counts the power integral of the edge
    // model; the set as built radiates about 13 % more at eps_r 2.2 (the
    // gain therefore exceeds the directivity by about 0.5 dB), the same for
    // the square and the rectangle, growing with the permittivity.
    const float F = 10.0f;
    const double lambda = 0.2997925 / F;
    double last = 0;
    for (float eps : {1.5f, 2.2f, 4.0f}) {
        const float W = static_cast<float>(lambda / (2 * std::sqrt(eps)));
        SPACUR(W, F, 0.0f, 16, 19, 1.0f);
        CURCOM(19);
        const double square = patch_test::half_space_power() / (4 * PI);
        RPACUR(W, W, F, 0.0f, 16, 19, 1.0f);
        CURCOM(19);
        const double rect = patch_test::half_space_power() / (4 * PI);
        EXPECT_NEAR(square, rect, 1e-3) << eps;
        EXPECT_GT(square, last) << eps;
        if (eps == 2.2f) {
            EXPECT_NEAR(square, 1.13, 0.01);
        }
        last = square;
    }
}

// Any polarization weight (POL accepts any value) radiates the power of the
// linear patch: the directivity integral of the built set, relative to its
// boresight-gain measure, is the same for every weight (the same known
// factor as the linear patch: 1 for the ring, about 1.13 for the edges).
// Before the weights were scaled, POL = 2 radiated 2.5 times that power
// (and the boresight gain read 4 dB high).
TEST_F(CavityModel, EveryPolarizationWeightRadiatesThePowerOfTheLinearPatch) {
    const float F = 10.0f;
    const double lambda = 0.2997925 / F, root = std::sqrt(2.2);
    const float A = static_cast<float>(lambda * 1.84118 / (2 * PI * root));
    const float L = static_cast<float>(lambda / (2 * root)), W = static_cast<float>(1.5 * lambda / (2 * root));
    struct Shape {
        const char* name;
        std::function<void(float)> build;
        double tolerance;
    };
    const Shape shapes[] = {
        {"circle", [&](float pol) { CPACUR(A, F, pol, 1, 64, 19); }, 2e-3},
        {"square", [&](float pol) { SPACUR(L, F, pol, 16, 19, 1.0f); }, 2e-3},
        {"rectangle", [&](float pol) { RPACUR(L, W, F, pol, 16, 19, 1.0f); }, 2e-3},
    };
    for (const Shape& shape : shapes) {
        shape.build(0.0f);
        CURCOM(19);
        const double linear = patch_test::half_space_power();
        double worst = 0;
        for (float pol : {1.0f, -1.0f, 2.0f, 0.5f, -3.0f, 10.0f}) {
            shape.build(pol);
            CURCOM(19);
            const double ratio = patch_test::half_space_power() / linear;
            EXPECT_NEAR(ratio, 1.0, shape.tolerance) << shape.name << " POL " << pol;
            worst = std::max(worst, std::fabs(ratio - 1));
        }
        patch_test::report(std::string(shape.name) + ", power of a weighted patch / linear patch - 1", worst);
    }
}

}  // namespace
