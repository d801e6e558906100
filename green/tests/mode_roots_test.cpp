// Tests of the circular-waveguide mode roots and the false-position finder.
//
// Sources of the reference values:
//   - Zeros of J_n and J_n' (n = 0 to 3): Abramowitz and Stegun, Table 9.5,
//     typed in to 10 digits (the TE0m roots are the zeros of J0' = -J1, i.e.
//     the zeros of J1).
//   - The hybrid-mode root: the characteristic equation multiplied out into
//     a form without poles, h(x) = x u^2 k J' (Z0 J / Xs) - (u k J')^2
//     + (n beta J)^2 with u = x a, solved by bisection in double precision
//     with std::cyl_bessel_j, which the library does not use.
// Tolerances: a cut-off root to the refinement tolerance 1e-5 1/m plus the
// single-precision accuracy of J near its zero (about 2e-7 absolute, divided
// by the slope |J''| or |J'| there, at least 0.3) and the rounding of KC,
// 6e-8 KC: together below 1e-6 of KC a for every root here.  The hybrid root
// to 2e-6 of KC a (single-precision Bessel values in a sum of two terms).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <utility>

#include "mode_roots.h"

namespace {

struct CutoffCase {
    bool te;        // TE (zero of J_n') or TM (zero of J_n)
    int n, m;       // Bessel order and root number
    double zero;    // published zero
};

// A&S Table 9.5.
const CutoffCase CUTOFF_CASES[] = {
    {true, 1, 1, 1.8411837813}, {true, 1, 2, 5.3314427735}, {true, 1, 3, 8.5363163663},
    {true, 1, 6, 18.0155278627}, {true, 0, 1, 3.8317059702}, {true, 0, 2, 7.0155866698},
    {true, 0, 5, 16.4706300509}, {true, 2, 1, 3.0542369282}, {true, 2, 2, 6.7061331942},
    {true, 3, 1, 4.2011889412}, {true, 3, 2, 8.0152365984},
    {false, 0, 1, 2.4048255577}, {false, 0, 2, 5.5200781103}, {false, 0, 6, 18.0710639679},
    {false, 1, 1, 3.8317059702}, {false, 1, 2, 7.0155866698}, {false, 1, 6, 19.6158585105},
    {false, 2, 1, 5.1356223018}, {false, 2, 3, 11.6198411721}, {false, 3, 1, 6.3801618959},
    {false, 3, 2, 9.7610231300},
};

TEST(CutoffRoots, PublishedZerosOfBesselFunctionsAndDerivatives) {
    const float radii[] = {0.0075f, 0.01f, 0.0254f, 0.05f, 0.3f};
    double worst = 0.0;
    for (float a : radii) {
        for (const CutoffCase& c : CUTOFF_CASES) {
            float kc = -1.0f;
            RootStatus status = RootStatus::not_bracketed;
            if (c.te)
                CEHCUT(a, c.n, c.m, kc, &status);
            else
                CMHCUT(a, c.n, c.m, kc, &status);
            const double err = std::fabs(double(kc) * a - c.zero) / c.zero;
            worst = std::max(worst, err);
            EXPECT_LT(err, 1e-6) << (c.te ? "TE" : "TM") << c.n << c.m << " a = " << a
                                 << " KC a = " << double(kc) * a;
            EXPECT_EQ(status, RootStatus::found);
        }
    }
    std::printf("worst relative error of KC a: %.3g\n", worst);
}

TEST(CutoffRoots, RootNumberOutsideTheScanGivesZero) {
    struct Case { bool te; int n, m; };
    // Roots beyond KC a = 20, and root numbers of zero or less.
    const Case cases[] = {{true, 0, 7}, {false, 0, 7}, {true, 3, 6}, {false, 1, 7},
                          {true, 1, 0}, {false, 0, -1}};
    for (const Case& c : cases) {
        float kc = 123.0f;
        RootStatus status = RootStatus::found;
        if (c.te)
            CEHCUT(0.02f, c.n, c.m, kc, &status);
        else
            CMHCUT(0.02f, c.n, c.m, kc, &status);
        EXPECT_EQ(kc, 0.0f) << c.te << c.n << c.m;
        EXPECT_NE(status, RootStatus::found);
    }
}

// The first zero of J_n (tm) or J_n' (te) above n, by bisection in double
// precision with std::cyl_bessel_j (J_n' = (J_{n-1} - J_{n+1}) / 2).
double first_zero(bool te, int n) {
    auto f = [te, n](double x) {
        return te ? (std::cyl_bessel_j(n - 1.0, x) - std::cyl_bessel_j(n + 1.0, x)) / 2.0
                  : std::cyl_bessel_j(double(n), x);
    };
    double lo = n, hi = n + 0.1;
    while (f(lo) * f(hi) > 0.0) lo = hi, hi += 0.1;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2.0;
        (f(lo) * f(mid) <= 0.0 ? hi : lo) = mid;
    }
    return (lo + hi) / 2.0;
}

TEST(CutoffRoots, HighOrdersUpToTheScanAndOrdersWithoutARoot) {
    // The highest orders with a first root below KC a = 20: TE17 (J17' at
    // about 18.9) and TM15 (J15 at about 19.4), found as before.  TE18 (20.1),
    // TM16 (20.8) and every higher order have none: KC = 0.  So has an order
    // near 20 whose J_n underflows to 0 at the scan's first points (which
    // once counted as a zero at KC a = 0.05), the order 2^31 - 1 (whose
    // Bessel values the library no longer runs a recurrence for) and a
    // negative order.
    for (const auto& c : {std::pair<bool, int>{true, 17}, {false, 15}}) {
        float kc = 0.0f;
        RootStatus status = RootStatus::not_bracketed;
        const float a = 0.05f;
        (c.first ? CEHCUT : CMHCUT)(a, c.second, 1, kc, &status);
        const double zero = first_zero(c.first, c.second);
        EXPECT_LT(zero, 20.0);
        EXPECT_EQ(status, RootStatus::found) << c.second;
        EXPECT_NEAR(double(kc) * a, zero, 1e-5 * zero) << c.second;
    }
    EXPECT_GT(first_zero(true, 18), 20.0);
    EXPECT_GT(first_zero(false, 16), 20.0);
    struct Case { bool te; int n, m; };
    const Case cases[] = {{true, 18, 1}, {false, 16, 1}, {true, 19, 1}, {false, 19, 1}, {true, 20, 1},
                          {false, 21, 2}, {true, 2147483647, 1}, {false, 2147483647, 1}, {true, -1, 1},
                          {false, -2147483647 - 1, 1}};
    for (const Case& c : cases) {
        for (float a : {0.0075f, 0.01f, 0.05f}) {
            float kc = 123.0f;
            RootStatus status = RootStatus::found;
            (c.te ? CEHCUT : CMHCUT)(a, c.n, c.m, kc, &status);
            EXPECT_EQ(kc, 0.0f) << c.te << " " << c.n << " " << c.m << " a = " << a;
            EXPECT_EQ(status, RootStatus::not_bracketed) << c.te << " " << c.n;
        }
    }
}

// Functions of a real vector with a counter of evaluations; the abscissa is
// element 3 so that the finder's indexing is exercised.
int evaluations = 0;
float rising_line(const float* B) { ++evaluations; return float(2.0 * B[2] - 1.0); }
float falling_line(const float* B) { ++evaluations; return float(1.0 - 2.0 * B[2]); }
float exponential(const float* B) { ++evaluations; return float(std::exp(double(B[2])) - 2.0); }
float always_nan(const float* B) { ++evaluations; return std::sqrt(-1.0f - B[2] * B[2]); }

TEST(FalsePosition, ResultsAndSentinels) {
    struct Case {
        const char* what;
        RootFunction f;
        float x1, x2, tol;
        double expected;   // result
        double accuracy;   // allowed distance to it
        RootStatus status;
        int evaluations;   // expected count, or -1 for any
    };
    const double ln2 = std::log(2.0);
    const Case cases[] = {
        // Both ends positive: 1.5 X2 after the two end evaluations.
        {"not bracketed", rising_line, 0.6f, 0.9f, 1e-5f, 1.5 * 0.9f, 0.0, RootStatus::not_bracketed, 2},
        // Root exactly at an end: one false-position step lands on it.
        {"root at X2", rising_line, 0.0f, 0.5f, 1e-5f, 0.5, 0.0, RootStatus::found, 3},
        {"root at X1", rising_line, 0.5f, 0.9f, 1e-5f, 0.5, 0.0, RootStatus::found, 3},
        // A line is solved exactly in one step from either orientation.
        {"rising", rising_line, 0.0f, 0.8f, 1e-5f, 0.5, 0.0, RootStatus::found, 3},
        {"falling", falling_line, 0.0f, 0.8f, 1e-5f, 0.5, 0.0, RootStatus::found, 3},
        {"curved", exponential, 0.0f, 1.0f, 1e-6f, ln2, 2e-6, RootStatus::found, -1},
        {"curved, ends swapped", exponential, 1.0f, 0.0f, 1e-6f, ln2, 2e-6, RootStatus::found, -1},
        // A tolerance of 0 is never met (the values never reach 0 exactly).
        {"never converges", exponential, 0.2f, 1.0f, 0.0f, 0.66 * 0.2f, 1e-7, RootStatus::no_convergence, 32},
        {"not a number", always_nan, 0.2f, 1.0f, 1e-5f, 0.66 * 0.2f, 1e-7, RootStatus::no_convergence, 32},
    };
    for (const Case& c : cases) {
        float B[4] = {7.0f, 8.0f, -1.0f, 9.0f};
        evaluations = 0;
        RootStatus status = RootStatus::found;
        const float r = RTFLSP(c.f, c.x1, c.x2, B, 3, c.tol, &status);
        EXPECT_NEAR(r, c.expected, c.accuracy + 1e-7 * std::fabs(c.expected)) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        if (c.evaluations >= 0) {
            EXPECT_EQ(evaluations, c.evaluations) << c.what;
        }
        EXPECT_EQ(B[0], 7.0f);
        EXPECT_EQ(B[1], 8.0f);
        EXPECT_EQ(B[3], 9.0f);
        if (status == RootStatus::found) {
            EXPECT_EQ(B[2], r) << c.what << ": last abscissa";
        }
        if (status == RootStatus::not_bracketed) {
            EXPECT_EQ(B[2], c.x2) << c.what;
        }
        // Without the status argument the result is the same.
        float B2[4] = {7.0f, 8.0f, -1.0f, 9.0f};
        EXPECT_EQ(RTFLSP(c.f, c.x1, c.x2, B2, 3, c.tol), r) << c.what;
    }
}

// Hybrid-mode condition without poles, in double precision.
double hybrid_condition(double x, double a, double xs, double k) {
    const double u = x * a;
    const double j = std::cyl_bessel_j(1.0, u);
    const double jp = std::cyl_bessel_j(0.0, u) - j / u;
    const double beta2 = k * k - x * x;
    return x * u * u * k * jp * (376.73 * j / xs) - (u * k * jp) * (u * k * jp) + beta2 * j * j;
}

// Root of the hybrid condition nearest below u = 3.2: scan down in steps of
// 0.001 / a, then bisect.
double hybrid_root(double a, double xs, double k) {
    double hi = 3.2 / a;
    double f_hi = hybrid_condition(hi, a, xs, k);
    for (double u = 3.199; u > 1.0; u -= 0.001) {
        const double lo = u / a;
        const double f_lo = hybrid_condition(lo, a, xs, k);
        if (f_lo * f_hi <= 0.0) {
            double l = lo, h = hi, fl = f_lo;
            for (int i = 0; i < 200; ++i) {
                const double m = 0.5 * (l + h);
                const double fm = hybrid_condition(m, a, xs, k);
                if (fm * fl <= 0.0) h = m; else { l = m; fl = fm; }
            }
            return 0.5 * (l + h);
        }
        hi = lo;
        f_hi = f_lo;
    }
    return 0.0;
}

TEST(HybridMode, RootOfTheCharacteristicEquation) {
    struct Case { float a, ghz, depth_wavelengths; double ka_about; };
    // The first two: radius 5 cm at 10 GHz with quarter-wave and tenth-wave
    // corrugations, KC a about 2.39 and 2.27.
    const Case cases[] = {
        {0.05f, 10.0f, 0.25f, 2.39}, {0.05f, 10.0f, 0.1f, 2.27}, {0.02f, 12.0f, 0.25f, 0},
        {0.02f, 12.0f, 0.2f, 0},     {0.1f, 30.0f, 0.25f, 0},    {0.015f, 14.0f, 0.15f, 0},
        {0.3f, 4.0f, 0.22f, 0},
    };
    double worst = 0.0;
    for (const Case& c : cases) {
        const float k = float(2.0 * 3.1415927 * c.ghz / 0.2997925);
        const float xs = float(376.73 * std::tan(double(k) * double(c.depth_wavelengths) *
                                                 (0.2997925 / c.ghz)));
        float kc = 0.0f;
        RootStatus status = RootStatus::no_convergence;
        HYMK11(c.a, xs, k, kc, &status);
        EXPECT_EQ(status, RootStatus::found);
        EXPECT_EQ(HYBM.HYA, c.a);
        EXPECT_EQ(HYBM.HYXS, xs);
        EXPECT_EQ(HYBM.HYK, k);
        EXPECT_EQ(HYBM.HYN, 1.0f);
        const double ref = hybrid_root(c.a, xs, k) * c.a;
        const double got = double(kc) * c.a;
        worst = std::max(worst, std::fabs(got - ref) / ref);
        EXPECT_NEAR(got, ref, 2e-6 * ref) << "a = " << c.a << " f = " << c.ghz;
        if (c.ka_about > 0) {
            EXPECT_NEAR(got, c.ka_about, 0.01);
        }
    }
    std::printf("worst relative error of the hybrid KC a: %.3g\n", worst);
}

TEST(HybridMode, DeepCorrugationsTendToTheFirstZeroOfJ0) {
    // Quarter-wave corrugations at growing k a: KC a rises toward 2.4048.
    double previous = 0.0;
    for (float ghz : {10.0f, 40.0f, 160.0f}) {
        const float k = float(2.0 * 3.1415927 * ghz / 0.2997925);
        float kc = 0.0f;
        HYMK11(0.05f, 1e9f, k, kc);
        const double ka = double(kc) * 0.05;
        EXPECT_GT(ka, previous);
        EXPECT_LT(ka, 2.4048256);
        previous = ka;
    }
    EXPECT_NEAR(previous, 2.4048256, 1e-4);
}

TEST(HybridMode, GuideBelowCutoffIsNoRoot) {
    // k a of about 1: every trial wavenumber is above k, the function is not
    // a number, and the refinement ends without a root.
    const float k = float(2.0 * 3.1415927 * 10.0 / 0.2997925);
    float kc = 0.0f;
    RootStatus status = RootStatus::found;
    HYMK11(0.005f, 1e9f, k, kc, &status);
    EXPECT_EQ(status, RootStatus::no_convergence);
    EXPECT_FLOAT_EQ(kc, float(0.66 * double(float(1.9 / 0.005))));
}

}  // namespace
