// Beam-zero search against a direct solution: the stationary point of the
// pair's field found by bisection on a finite-difference derivative.
#include <gtest/gtest.h>

#include <cmath>

#include "beam_zero.h"

namespace {

const double PI = 3.14159265358979323846;

// Field of the pair: cos^(M/2)(t/2) cos(B sin t - pi/4).
double pair_field(double t, double M, double B) {
    return std::pow(std::cos(t / 2), M / 2) * std::cos(B * std::sin(t) - PI / 4);
}

// Maximum of the field on (a, b) by golden-section search.
double field_peak(double M, double B, double a, double b) {
    const double g = (std::sqrt(5.0) - 1) / 2;
    double c = b - g * (b - a), d = a + g * (b - a);
    for (int i = 0; i < 200; ++i) {
        if (pair_field(c, M, B) > pair_field(d, M, B)) b = d; else a = c;
        c = b - g * (b - a);
        d = a + g * (b - a);
    }
    return (a + b) / 2;
}

TEST(BeamZero, StationaryPointOfThePair) {
    // Tolerance: RTFLSP's abscissa tolerance 1e-4 rad plus single precision.
    struct { float M, s; } cases[] = {{0, 0.5f}, {0, 1}, {0, 2}, {4, 1}, {2, 1.5f}, {8, 3}};
    for (auto c : cases) {
        float X[8] = {};
        X[2] = c.M;
        X[3] = X[4] = static_cast<float>(PI * c.s);
        RootStatus st;
        float t = QUADBZ(X, &st);
        EXPECT_EQ(st, RootStatus::found) << c.M << " " << c.s;
        double t0 = std::asin(1.0 / (4.0 * c.s));
        double direct = field_peak(c.M, PI * c.s, t0 - 0.4 / c.s, t0 + 0.2 / c.s);
        EXPECT_NEAR(t, direct, 2e-4) << c.M << " " << c.s;
        if (c.M == 0) {
            EXPECT_NEAR(t, t0, 2e-4);
        }
    }
    // The element pattern pulls the peak toward boresight: M = 4, s = 1.
    float X[8] = {0, 0, 4.0f, static_cast<float>(PI), static_cast<float>(PI), 0, 0, 0};
    EXPECT_NEAR(QUADBZ(X) * 180 / PI, 13.7, 0.1);
}

TEST(BeamZero, ThirdOrderZeroGivesTheSubstitute) {
    // s = 0.25: T0 = 90 degrees, where cos theta vanishes too; false position
    // does not converge and returns 0.66 (T0 - DT), DT = 48 degrees.
    float X[8] = {0, 0, 0.0f, static_cast<float>(PI / 4), static_cast<float>(PI / 4), 0, 0, 0};
    RootStatus st;
    float t = QUADBZ(X, &st);
    EXPECT_EQ(st, RootStatus::no_convergence);
    EXPECT_NEAR(t, 0.66 * (PI / 2 - 48.0 * PI / 180), 1e-5);
}

}  // namespace
