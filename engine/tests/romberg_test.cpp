// Romberg integration, trapezoid stages, Neville extrapolation and sin(x)/x.
//
// Sources of truth: integrals known in closed form (1, sin, exp, x^2 + y^2),
// the point count of the extended trapezoid rule, polynomials that Neville's
// scheme reproduces exactly, and std::sin for sin(x)/x.  Tolerances: 1e-7
// relative for integrals whose abscissas are single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "romberg.h"
#include "test_support.h"
#include <complex>
#include <cstdint>
#include <cstring>
#include "current.h"

namespace {

long calls = 0;
double one(float*) { return ++calls, 1.0; }
double zero(float*) { return ++calls, 0.0; }
double sine(float* x) { return ++calls, std::sin(x[0]); }
double expo(float* x) { return ++calls, std::exp(x[1]); }
double not_a_number(float*) { return ++calls, std::numeric_limits<double>::quiet_NaN(); }
double infinite(float*) { return ++calls, std::numeric_limits<double>::infinity(); }
double nan_at_half(float* x) { return ++calls, x[0] == 0.5f ? std::numeric_limits<double>::quiet_NaN() : 1.0; }

class Romberg : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_romberg();
        calls = 0;
    }
    float X[8] = {};
};

TEST_F(Romberg, ConstantConvergesAtStageFiveExactly) {
    double s = -1;
    QROMBC8(one, X, 1, 0.0, 1.0, s);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(engine::qrombc8_state.stages, 5);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::Converged);
    EXPECT_EQ(calls, 17);
}

TEST_F(Romberg, SmoothIntegrandsMeetTheirClosedForms) {
    double s = 0;
    QROMBC8(sine, X, 1, 0.0, 1.570796327, s);
    double worst = std::fabs(s - 1.0);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::Converged);
    QROMBC82(expo, X, 2, 0.0, 1.0, s);
    worst = std::max(worst, std::fabs(s - (std::exp(1.0) - 1.0)) / (std::exp(1.0) - 1.0));
    EXPECT_EQ(engine::qrombc82_state.end, engine::RombergEnd::Converged);
    engine_test::report("closed-form integrals", worst);
    EXPECT_LT(worst, 1e-7);
}

TEST_F(Romberg, TrapezoidStagesAddTheirMidpoints) {
    double s = 0;
    for (int n = 1; n <= 7; ++n) {
        TRAPZ8(sine, X, 1, 0.0, 1.0, s, n);
        EXPECT_EQ(calls, (1L << (n - 1)) + 1) << "stage " << n;
    }
    // Stage 7 is the trapezoid rule with 64 intervals: it differs from the integral
    // by h^2/12 (f'(1) - f'(0)) to leading order.
    double h = 1.0 / 64, exact = 1.0 - std::cos(1.0);
    EXPECT_NEAR(s, exact + h * h / 12 * (std::cos(1.0) - 1.0), 1e-8);
    // The second copy keeps its own step counter.
    double t = 0;
    TRAPZ82(one, X, 1, 0.0, 2.0, t, 1);
    TRAPZ8(sine, X, 1, 0.0, 1.0, s, 8);
    TRAPZ82(one, X, 1, 0.0, 2.0, t, 2);
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(engine::qrombc82_state.IT, 2);
    EXPECT_EQ(engine::qrombc8_state.IT, 128);
}

double inner_sum_of_squares(float* x) { return x[0] * static_cast<double>(x[0]) + x[1] * static_cast<double>(x[1]); }
double outer_sum_of_squares(float* x) {
    double s = 0;
    QROMBC82(inner_sum_of_squares, x, 1, 0.0, 1.0, s);
    return s;
}

TEST_F(Romberg, NestedCopiesKeepSeparateState) {
    double s = 0;
    QROMBC8(outer_sum_of_squares, X, 2, 0.0, 1.0, s);
    engine_test::report("nested integral of x^2 + y^2", std::fabs(s - 2.0 / 3.0));
    EXPECT_NEAR(s, 2.0 / 3.0, 1e-7);
}

TEST_F(Romberg, IntegrandZeroEverywhereEndsAfterFiveStages) {
    double s = 1;
    QROMBC8(zero, X, 1, 0.0, 3.0, s);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(engine::qrombc8_state.stages, 5);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::Zero);
    EXPECT_EQ(engine::romberg_tally.zero, 1);
    EXPECT_EQ(calls, 17);
    EXPECT_FALSE(engine::usable_pattern_integral(s));
}

TEST_F(Romberg, NonFiniteIntegrandStopsAtOnce) {
    for (auto f : {not_a_number, infinite, nan_at_half}) {
        engine::reset_romberg();
        calls = 0;
        double s = 0;
        QROMBC8(f, X, 1, 0.0, 1.0, s);
        EXPECT_FALSE(std::isfinite(s));
        EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::NonFinite);
        EXPECT_EQ(engine::romberg_tally.non_finite, 1);
        EXPECT_LE(calls, 3);
        EXPECT_FALSE(engine::usable_pattern_integral(s));
    }
    EXPECT_TRUE(engine::usable_pattern_integral(2.5));
}

TEST(Polin8, NevilleReproducesPolynomialsAndReportsBadInput) {
    auto p = [](double x) { return 3.0 - 2.0 * x + 0.5 * x * x - 0.125 * x * x * x; };
    const float xa[5] = {1.0f, 0.25f, 0.0625f, 0.015625f, 0.00390625f};
    double ya[5];
    for (int i = 0; i < 5; ++i) ya[i] = p(xa[i]);
    double y = 0, dy = 0;
    int ierr = 1;
    POLIN8(xa, ya, 5, 0.0f, y, dy, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_NEAR(y, 3.0, 1e-12);
    EXPECT_NEAR(dy, 0.0, 1e-12);
    POLIN8(xa, ya, 4, 0.5f, y, dy, ierr);
    EXPECT_NEAR(y, p(0.5), 1e-12);
    y = dy = 42;
    double big[11] = {};
    float xb[11] = {};
    POLIN8(xb, big, 11, 0.0f, y, dy, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(y, 42);
    EXPECT_EQ(dy, 42);
    const float twice[3] = {0.5f, 0.5f, 0.25f};
    POLIN8(twice, ya, 3, 0.0f, y, dy, ierr);
    EXPECT_EQ(ierr, -2);
}

TEST(Sinc, SeriesBelowOneFifthAndSineAbove) {
    EXPECT_EQ(SINC(0.0f), 1.0f);
    double worst = 0.0;
    for (float x : {0.1f, -0.15f, 0.199f, 0.2f, -0.2f, 0.5f, 3.0f, 31.4f}) {
        double want = std::sin(static_cast<double>(x)) / x;
        worst = std::max(worst, std::fabs(SINC(x) - want));
    }
    EXPECT_EQ(SINC(0.2f), static_cast<float>(std::sin(static_cast<double>(0.2f)) / static_cast<double>(0.2f)));
    engine_test::report("sin(x)/x", worst);
    EXPECT_LT(worst, 1e-7);
}

}  // namespace

// Romberg stage counts: 2^(J-1) + 1 points after stage J.
namespace stage_counts {
namespace {

using cd = std::complex<double>;

// ---------------------------------------------------------------------------
// Romberg stage counts
// ---------------------------------------------------------------------------

long noise_calls = 0;
// A value that no polynomial extrapolation can settle: a hash of the
// abscissa's bits.
double noise(float* X) {
    ++noise_calls;
    std::uint32_t u;
    std::memcpy(&u, &X[0], 4);
    u ^= u >> 16;
    u *= 0x45d9f3bu;
    u ^= u >> 16;
    return (u & 0xFFFF) / 65536.0;
}

TEST(RombergStages, UnsettledIntegralUsesTwentyStagesOfTwoToTheNineteenPlusOnePoints) {
    engine::reset_romberg();
    float X[8] = {};
    double s = 0.0;
    noise_calls = 0;
    QROMBC8(noise, X, 1, 0.0, 1.0, s);
    EXPECT_EQ(noise_calls, (1L << 19) + 1);
    EXPECT_EQ(engine::qrombc8_state.stages, 20);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::StageLimit);
    EXPECT_EQ(engine::romberg_tally.stage_limit, 1);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_NEAR(s, 0.5, 0.01);  // the mean of the hash
    // The second copy counts the same way.
    noise_calls = 0;
    QROMBC82(noise, X, 1, 0.0, 1.0, s);
    EXPECT_EQ(noise_calls, (1L << 19) + 1);
    EXPECT_EQ(engine::qrombc82_state.stages, 20);
}

}  // namespace
}  // namespace stage_counts
namespace {

// A nested pair as the pattern programs nest them: the outer integrand is an
// integral over X(1) of `inner_function` by the second copy.
double (*inner_function)(float*) = nullptr;
long outer_calls = 0;
double inner_integral(float* x) {
    ++outer_calls;
    double s = 0.0;
    QROMBC82(inner_function, x, 1, 0.0, 1.0, s);
    return s;
}

// Samples that look like noise to any rule: the bits of the abscissas
// scrambled, values in [1, 2).  No stage agrees with the one before, so
// neither level converges.
double noise(float* x) {
    ++calls;
    std::uint32_t a, b;
    std::memcpy(&a, &x[0], 4);
    std::memcpy(&b, &x[1], 4);
    std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u) * 2246822519u;
    h ^= h >> 15;
    h *= 2654435761u;
    h ^= h >> 13;
    return 1.0 + (h & 0xffffu) / 65536.0;
}

}  // namespace

// A nest that never converges stops at the work bound: exactly
// ROMBERG_WORK_LIMIT evaluations (inner and outer counted together), both
// levels abandoned with a NaN result, one abandoned integral in the tally,
// and the next integral starts a fresh count.
TEST_F(Romberg, NestThatNeverConvergesStopsAtTheWorkBound) {
    inner_function = noise;
    outer_calls = 0;
    double s = 0.0;
    QROMBC8(inner_integral, X, 2, 0.0, 1.0, s);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::WorkLimit);
    EXPECT_EQ(engine::qrombc82_state.end, engine::RombergEnd::WorkLimit);
    EXPECT_EQ(calls + outer_calls, engine::ROMBERG_WORK_LIMIT);
    EXPECT_EQ(engine::romberg_evaluations(), engine::ROMBERG_WORK_LIMIT);
    EXPECT_TRUE(engine::romberg_work_exhausted());
    EXPECT_EQ(engine::romberg_tally.work_limit, 1);
    EXPECT_FALSE(engine::usable_pattern_integral(s));

    calls = 0;
    QROMBC8(one, X, 1, 0.0, 1.0, s);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::Converged);
    EXPECT_FALSE(engine::romberg_work_exhausted());
    EXPECT_EQ(engine::romberg_evaluations(), 17);
}

// A converging nest is untouched by the bound: the constant converges at
// stage 5 on both levels, 17 outer points of 17 inner points each, 17 + 289
// evaluations, and the exact value.
TEST_F(Romberg, ConvergingNestCountsItsEvaluationsAndKeepsItsValue) {
    inner_function = one;
    outer_calls = 0;
    double s = 0.0;
    QROMBC8(inner_integral, X, 2, 0.0, 1.0, s);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(calls, 17 * 17);
    EXPECT_EQ(outer_calls, 17);
    EXPECT_EQ(engine::romberg_evaluations(), 17 + 17 * 17);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::Converged);
    EXPECT_EQ(engine::romberg_tally.work_limit, 0);
}
