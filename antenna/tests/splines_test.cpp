// Natural cubic spline and angle difference.
//
// Sources of the expected values:
//  - straight lines and knots: exact properties of any interpolating spline;
//  - the piecewise cubic S(x) = a + b x + sum c_j (x - k_j)^3_+ with
//    sum c_j (x_N - k_j) = 0 is C2, cubic between the knots and has zero
//    second derivative at both ends, so it IS the natural spline through its
//    own samples (uniqueness of the natural spline); it is evaluated in closed
//    form in double precision;
//  - RELA: the worked angle differences of the routine's description.
// Tolerance: single-precision coefficients, a few ulps of the data scale.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "splines.h"

namespace {

struct Spline {
    std::vector<float> x, y, b, c, d;
    explicit Spline(std::vector<float> xs, std::vector<float> ys)
        : x(std::move(xs)), y(std::move(ys)), b(x.size()), c(x.size()), d(x.size()) {
        SPLINP(x.data(), y.data(), static_cast<int>(x.size()), b.data(), c.data(), d.data());
    }
    void eval(float xv, float& yv, float& dyv) const {
        SPEVP(x.data(), y.data(), b.data(), c.data(), d.data(), static_cast<int>(x.size()), xv, yv,
              dyv);
    }
};

TEST(Splinp, TwoPointsAndCollinearPointsGiveTheStraightLine) {
    struct Case {
        std::vector<float> x, y;
        double slope, intercept;
    };
    const std::vector<Case> cases = {
        {{1.0f, 3.0f}, {2.0f, -2.0f}, -2.0, 4.0},
        {{-1.0f, 0.5f, 4.0f}, {-2.0f, 1.0f, 8.0f}, 2.0, 0.0},
        {{0.0f, 0.25f, 1.0f, 1.5f}, {1.0f, 1.75f, 4.0f, 5.5f}, 3.0, 1.0},
    };
    double worst = 0;
    for (const Case& k : cases) {
        Spline s(k.x, k.y);
        const std::size_t n = k.x.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            worst = std::max(worst, std::fabs(s.b[i] - k.slope));
            worst = std::max(worst, std::fabs(double(s.c[i])));  // zero second derivative
            worst = std::max(worst, std::fabs(double(s.d[i])));
        }
        worst = std::max(worst, std::fabs(s.b[n - 1] - k.slope));
        for (double t = -0.5; t <= 1.5; t += 0.125) {
            const float xv = float(k.x.front() + t * (k.x.back() - k.x.front()));
            float yv, dyv;
            s.eval(xv, yv, dyv);
            worst = std::max(worst, std::fabs(yv - (k.slope * xv + k.intercept)));
            worst = std::max(worst, std::fabs(dyv - k.slope));
        }
    }
    RecordProperty("worst_error", std::to_string(worst));
    // Values up to 13 in magnitude: a few single-precision ulps.
    EXPECT_LT(worst, 1e-5) << "worst error " << worst;
}

TEST(Splinp, OnePointIsTheConstantWithoutDivisionByZero) {
    Spline s({2.0f}, {3.5f});
    EXPECT_EQ(s.b[0], 0.0f);
    EXPECT_EQ(s.c[0], 0.0f);
    EXPECT_EQ(s.d[0], 0.0f);
    for (float xv : {-10.0f, 2.0f, 7.0f}) {
        float yv = -1, dyv = -1;
        s.eval(xv, yv, dyv);
        EXPECT_EQ(yv, 3.5f);
        EXPECT_EQ(dyv, 0.0f);
    }
}

// S(x) = a + b x + sum c_j (x - k_j)^3_+, knots k_j inside [x_1, x_N].
struct TruncatedCubic {
    double a, b;
    std::vector<double> k, c;
    double f(double x) const {
        double v = a + b * x;
        for (std::size_t j = 0; j < k.size(); ++j)
            if (x > k[j]) v += c[j] * std::pow(x - k[j], 3);
        return v;
    }
    double df(double x) const {
        double v = b;
        for (std::size_t j = 0; j < k.size(); ++j)
            if (x > k[j]) v += 3 * c[j] * std::pow(x - k[j], 2);
        return v;
    }
};

TEST(Splinp, ReproducesANaturalPiecewiseCubicInClosedForm) {
    // Uneven knots 0, 0.7, 1.5, 2.6, 3.2, 4.5; interior knots carry the
    // jumps of the third derivative.  c_4 is chosen so that
    // S''(4.5) = 6 sum c_j (4.5 - k_j) = 0.
    const std::vector<float> xs = {0.0f, 0.7f, 1.5f, 2.6f, 3.2f, 4.5f};
    TruncatedCubic s{0.5, -1.25, {xs[1], xs[2], xs[3], xs[4]}, {1.0, -2.5, 0.75, 0.0}};
    double m = 0;
    for (std::size_t j = 0; j < 3; ++j) m += s.c[j] * (4.5 - s.k[j]);
    s.c[3] = -m / (4.5 - s.k[3]);

    std::vector<float> ys;
    for (float x : xs) ys.push_back(float(s.f(x)));
    Spline sp(xs, ys);

    double scale = 0;
    for (float y : ys) scale = std::max(scale, std::fabs(double(y)));
    double worst = 0;
    for (std::size_t i = 0; i < xs.size(); ++i)
        worst = std::max(worst, std::fabs(sp.b[i] - s.df(xs[i])) / scale);
    for (int i = 0; i <= 450; ++i) {
        const float xv = float(i / 100.0);
        float yv, dyv;
        sp.eval(xv, yv, dyv);
        worst = std::max(worst, std::fabs(yv - s.f(xv)) / scale);
        worst = std::max(worst, std::fabs(dyv - s.df(xv)) / scale);
    }
    RecordProperty("worst_relative_error", std::to_string(worst));
    EXPECT_LT(worst, 2e-5) << "worst relative error " << worst;
}

TEST(Spevp, AtAKnotGivesThatKnotsValueAndSlope) {
    Spline s({0.0f, 1.0f, 2.0f, 3.5f, 5.0f, 6.0f, 8.0f}, {1.0f, -1.0f, 2.0f, 0.5f, 3.0f, 3.0f, -2.0f});
    for (std::size_t i = 0; i < s.x.size(); ++i) {
        float yv, dyv;
        s.eval(s.x[i], yv, dyv);
        EXPECT_EQ(yv, s.y[i]) << "knot " << i;
        EXPECT_EQ(dyv, s.b[i]) << "knot " << i;
    }
}

TEST(Spevp, ExtendsTheEndCubicsOutsideTheTable) {
    Spline s({0.0f, 1.0f, 3.0f}, {0.0f, 2.0f, 1.0f});
    // Outside, the first and last intervals' cubics are used as written.
    for (float xv : {-1.0f, -0.25f, 3.5f, 5.0f}) {
        const std::size_t i = xv < 0 ? 0 : 1;
        const double t = xv - s.x[i];
        const double expect = s.y[i] + t * (s.b[i] + t * (s.c[i] + t * s.d[i]));
        float yv, dyv;
        s.eval(xv, yv, dyv);
        EXPECT_NEAR(yv, expect, 1e-5) << "x " << xv;
    }
}

TEST(Spevp, NotANumberEndsTheSearch) {
    Spline s({0.0f, 1.0f, 2.0f, 3.0f, 4.0f}, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f});
    float yv = 0, dyv = 0;
    s.eval(std::nanf(""), yv, dyv);
    EXPECT_TRUE(std::isnan(yv));
}

TEST(Rela, WorkedAngleDifferences) {
    struct Case { float a, b, r; };
    const std::array<Case, 9> cases = {{
        {0, 180, -180}, {180, 0, 180}, {10, 350, 20}, {350, 10, -20}, {-10, 10, -20},
        {190, -170, 0}, {-170, 170, 20}, {45, 30, 15}, {-90, -45, -45},
    }};
    for (const Case& k : cases) EXPECT_EQ(RELA(k.a, k.b), k.r) << "RELA(" << k.a << ", " << k.b << ")";
}

}  // namespace
