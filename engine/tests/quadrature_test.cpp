// Single-precision Romberg with a minimum refinement and the Gauss-Legendre
// rules, against closed-form integrals and published node tables.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "quadrature.h"

namespace {

// Integrands of the abscissa x and a parameter w (the frequency of the
// oscillating one, unused by the others).
float identity(float x, float = 0.0f) { return x; }
float zero(float, float = 0.0f) { return 0.0f; }
float nan_integrand(float x, float = 0.0f) { return x > 0.5f ? std::nanf("") : 1.0f; }
// J0-like oscillation: cos(w x).
float oscillating(float x, float w) { return static_cast<float>(std::cos(double(w) * x)); }
float exp_x(float x, float = 0.0f) { return static_cast<float>(std::exp(double(x))); }
float sqrt_x(float x, float = 0.0f) { return static_cast<float>(std::sqrt(double(x))); }

// cos(w x) with its frequency a named parameter.
struct Oscillating {
    float w = 0.0f;
    float operator()(float x) const { return oscillating(x, w); }
};
auto of_x(float (*f)(float, float)) {
    return [f](float x) { return f(x, 0.0f); };
}

long count = 0;
float counted_one(float) {
    ++count;
    return 1.0f;
}

// Closed-form integrals; single-precision tolerance relative 3e-6.
struct RombergCase {
    const char* what;
    float (*f)(float x, float w);
    float a, b, w;
    int nmin;
    double exact;
};

TEST(Qrombcn, ClosedFormIntegrals) {
    const double pi = 3.14159265358979;
    const std::vector<RombergCase> cases = {
        {"exp on [0,1]", exp_x, 0.0f, 1.0f, 0.0f, 1, std::exp(1.0) - 1.0},
        {"cos 41x on [0, pi/2], NMIN 13", oscillating, 0.0f, 1.5707964f, 41.0f, 13, std::sin(41.0 * pi / 2) / 41.0},
        {"cos 7.5x on [0, pi], NMIN 3", oscillating, 0.0f, 3.1415927f, 7.5f, 3, std::sin(7.5 * pi) / 7.5},
        {"sqrt on [1,4]", sqrt_x, 1.0f, 4.0f, 0.0f, 1, 14.0 / 3.0},
    };
    for (const auto& c : cases) {
        const float w = c.w;
        auto f = [&c, w](float x) { return c.f(x, w); };
        float s = 0.0f;
        engine::QrombcnState st;
        QROMBCN(f, c.a, c.b, c.nmin, s, st);
        EXPECT_NEAR(s, c.exact, 3e-6 * std::max(1.0, std::fabs(c.exact)) + 2e-6) << c.what;
        EXPECT_EQ(st.end, engine::RombergEnd::Converged) << c.what;
    }
}

TEST(Qrombcn, WindowStartsAfterStageK0) {
    // K0 by the minimum interval count; the identity function converges at
    // the first extrapolation, stage K0 + 5, having evaluated 2^(K0+4) + 1 points.
    struct { int nmin, k0; } table[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 3}, {7, 4}, {13, 4},
                                        {14, 5}, {27, 5}, {28, 6}, {55, 6}, {56, 7}, {111, 7},
                                        {200, 8}, {400, 9}};
    for (const auto& t : table) {
        float s = 0.0f;
        engine::QrombcnState st;
        QROMBCN(of_x(identity), 0.0f, 1.0f, t.nmin, s, st);
        EXPECT_EQ(st.K0, t.k0) << t.nmin;
        EXPECT_EQ(st.stages, t.k0 + 5) << t.nmin;
        EXPECT_EQ(st.evaluations, (1L << (t.k0 + 4)) + 1) << t.nmin;
        EXPECT_FLOAT_EQ(s, 0.5f) << t.nmin;
    }
}

TEST(Qrombcn, ZeroAndNonFiniteIntegralsEndAtOnce) {
    float s = 1.0f;
    engine::QrombcnState st;
    QROMBCN(of_x(zero), 0.0f, 1.0f, 1, s, st);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(st.end, engine::RombergEnd::Zero);
    EXPECT_EQ(st.stages, 6);

    QROMBCN(of_x(nan_integrand), 0.0f, 1.0f, 1, s, st);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(st.end, engine::RombergEnd::NonFinite);
    EXPECT_EQ(st.stages, 1);

    // A minimum count below 1 (a negative spacing) counts as 1.
    QROMBCN(of_x(identity), 0.0f, 1.0f, -3, s, st);
    EXPECT_EQ(st.K0, 1);
    EXPECT_FLOAT_EQ(s, 0.5f);
}

TEST(Qrombcn, AnIntegralLostInRoundingEndsTwentyStagesAfterK0) {
    // cos 40x over [0, pi/2] is 0: the relative test can never pass in
    // single precision; the run ends at stage K0 + 20, not at 2^40 points.
    float s = 0.0f;
    engine::QrombcnState st;
    QROMBCN(Oscillating{40.0f}, 0.0f, 1.5707964f, 13, s, st);
    EXPECT_EQ(st.end, engine::RombergEnd::StageLimit);
    EXPECT_EQ(st.stages, 4 + 20);
    EXPECT_TRUE(std::isfinite(s));
}

TEST(Qrombcn, WorkIsBoundedAt2To25Evaluations) {
    // Stages 1 to J evaluate 2^(J-1) + 1 points, so no more than 2^25
    // evaluations means stage 25 at most.  cos 40x over [0, pi/2] never
    // meets the tolerance: from K0 = 6 (NMIN 28) its stage limit K0 + 20
    // lies beyond stage 25, and the run ends there, S NaN, at 2^24 + 1
    // evaluations.  NMIN from about 913000 (K0 = 21, here 10^6: quelbar's
    // spacing of 5 10^5 wavelengths) puts the first extrapolation, stage
    // K0 + 5, beyond the bound: ended before any evaluation.  The largest NMIN (2^31 - 1,
    // K0 = 32) likewise.
    struct Case {
        int nmin, k0;
        long evaluations;
    } cases[] = {{28, 6, (1L << 24) + 1}, {100, 7, (1L << 24) + 1}, {1000000, 21, 0}, {2147483647, 32, 0}};
    for (const Case& c : cases) {
        float s = 0.0f;
        engine::QrombcnState st;
        QROMBCN(Oscillating{40.0f}, 0.0f, 1.5707964f, c.nmin, s, st);
        EXPECT_EQ(st.K0, c.k0) << c.nmin;
        EXPECT_EQ(st.end, engine::RombergEnd::WorkLimit) << c.nmin;
        EXPECT_EQ(st.evaluations, c.evaluations) << c.nmin;
        EXPECT_LE(st.evaluations, engine::QROMBCN_WORK_LIMIT) << c.nmin;
        EXPECT_TRUE(std::isnan(s)) << c.nmin;
    }
    // Below: K0 = 20 (NMIN 900000) still makes its first extrapolation
    // (stage 25, 2^24 + 1 points); a single-precision sum of 2^23 midpoints
    // no longer meets the tolerance, and stage 26 would pass the bound.
    float s = 0.0f;
    engine::QrombcnState st;
    QROMBCN(of_x(identity), 0.0f, 1.0f, 900000, s, st);
    EXPECT_EQ(st.K0, 20);
    EXPECT_EQ(st.stages, 25);
    EXPECT_EQ(st.evaluations, (1L << 24) + 1);
    EXPECT_EQ(st.end, engine::RombergEnd::WorkLimit);
}

TEST(Qrombcn, IntegratesItsAbscissaWithItsNamedParameters) {
    // amplitude cos(x) from 0 to pi/2 is the amplitude; the parameter is
    // read, never written.
    struct Scaled {
        float amplitude;
        float operator()(float x) const { return static_cast<float>(amplitude * std::cos(double(x))); }
    } f{7.0f};
    float s = 0.0f;
    QROMBCN(f, 0.0f, 1.5707964f, 2, s);
    EXPECT_NEAR(s, 7.0f, 7.0 * 3e-6);
    EXPECT_EQ(f.amplitude, 7.0f);
}

TEST(Trapzd, StagesEvaluateOnlyNewMidpoints) {
    float s = 0.0f;
    count = 0;
    engine::QrombcnState st;
    for (int n = 1; n <= 6; ++n) {
        TRAPZD(counted_one, 0.0f, 2.0f, s, n, st);
        EXPECT_FLOAT_EQ(s, 2.0f);
        long expect = n == 1 ? 2 : (2 + (1L << (n - 1)) - 1);  // points so far
        EXPECT_EQ(count, expect) << n;
    }
}

TEST(Polint, NevilleAndItsStatus) {
    // Cubic through four points, evaluated at a fifth point exactly.
    const float xa[5] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    float ya[5];
    for (int i = 0; i < 5; ++i) ya[i] = xa[i] * xa[i] * xa[i] - 2.0f * xa[i] + 1.0f;
    float y = 0, dy = 0;
    int ierr = 9;
    POLINT(xa, ya, 5, 2.5f, y, dy, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(y, 2.5 * 2.5 * 2.5 - 5.0 + 1.0, 1e-5);
    EXPECT_NEAR(dy, 0.0f, 1e-5);  // quartic term is zero

    float xb[11], yb[11];
    for (int i = 0; i < 11; ++i) xb[i] = yb[i] = float(i);
    y = -7.0f;
    POLINT(xb, yb, 11, 0.5f, y, dy, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(y, -7.0f);

    const float xc[3] = {1.0f, 1.0f, 2.0f};
    const float yc[3] = {1.0f, 2.0f, 3.0f};
    POLINT(xc, yc, 3, 0.0f, y, dy, ierr);
    EXPECT_EQ(ierr, -2);
}

// Published Gauss-Legendre values (Abramowitz and Stegun, table 25.4),
// typed from the table: the largest node and its weight of several rules.
TEST(Glinn, TablesAgainstPublishedValues) {
    struct { int order; double node, weight; } published[] = {
        {3, 0.774596669241483, 0.555555555555556},
        {4, 0.861136311594053, 0.347854845137454},
        {5, 0.906179845938664, 0.236926885056189},
        {6, 0.932469514203152, 0.171324492379170},
        {8, 0.960289856497536, 0.101228536290376},
        {10, 0.973906528517172, 0.066671344308688},
        {12, 0.981560634246719, 0.047175336386512},
        {16, 0.989400934991650, 0.027152459411754},
        {32, 0.997263861849482, 0.007018610009470},
    };
    using namespace engine;
    for (const auto& p : published) {
        int r = 0;
        while (GL_ORDER[r] != p.order) ++r;
        int m = p.order / 2;
        bool odd = p.order % 2 == 1;
        float node = GL_NODES[GL_NODE_START[r] + m - 1];
        float weight = GL_WEIGHTS[GL_WEIGHT_START[r] + (odd ? 1 : 0) + m - 1];
        EXPECT_NEAR(node, p.node, 1e-7) << p.order;
        EXPECT_NEAR(weight, p.weight, 6e-8 * p.weight) << p.order;
    }
    EXPECT_NEAR(GL_WEIGHTS[GL_WEIGHT_START[0]], 8.0 / 9.0, 1e-7);   // 3-point centre
    EXPECT_NEAR(GL_WEIGHTS[GL_WEIGHT_START[2]], 128.0 / 225.0, 1e-7);  // 5-point centre
}

// x^k with the power a named parameter.
struct PowerK {
    float k = 0.0f;
    float operator()(float x) const { return static_cast<float>(std::pow(double(x), double(k))); }
};

TEST(Glinn, EachRuleIsExactToDegree2NMinus1) {
    using namespace engine;
    double worst = 0.0;
    for (int r = 0; r < GL_RULES; ++r) {
        int n = GL_ORDER[r];
        for (int k = 0; k <= 2 * n - 1; ++k) {
            float s = -1.0f;
            GLINN(0.0f, 1.0f, PowerK{float(k)}, n, s);
            double err = std::fabs(s - 1.0 / (k + 1)) * (k + 1);
            worst = std::max(worst, err);
            EXPECT_LT(err, 4e-6) << "order " << n << " degree " << k;
        }
        // weights sum to 2 on [-1, 1]
        float s = 0.0f;
        GLINN(-1.0f, 1.0f, PowerK{0.0f}, n, s);
        EXPECT_NEAR(s, 2.0f, 4e-6) << n;
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(Glinn, UnsupportedOrdersGiveZero) {
    for (int n : {0, 1, 2, 11, 20, 64}) {
        float s = 5.0f;
        GLINN(0.0f, 1.0f, of_x(identity), n, s);
        EXPECT_EQ(s, 0.0f) << n;
    }
    float s = 0.0f;
    GLINN(0.0f, 1.0f, of_x(identity), 3, s);
    EXPECT_NEAR(s, 0.5f, 1e-7);
}

}  // namespace
