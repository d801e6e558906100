// Romberg integration, trapezoid stages, Neville extrapolation and sin(x)/x.
//
// Sources of truth: integrals known in closed form (1, sin, exp, x^2 + y^2),
// the point count of the extended trapezoid rule, polynomials that Neville's
// scheme reproduces exactly, and std::sin for sin(x)/x.  Tolerances: 1e-7
// relative for integrals whose abscissas are single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "romberg.h"
#include "test_support.h"
#include <complex>
#include <cstdint>
#include <cstring>
#include "current.h"

namespace {

long calls = 0;
double one(float) { return ++calls, 1.0; }
double zero(float) { return ++calls, 0.0; }
double sine(float x) { return ++calls, std::sin(x); }
double expo(float x) { return ++calls, std::exp(x); }
double not_a_number(float) { return ++calls, std::numeric_limits<double>::quiet_NaN(); }
double infinite(float) { return ++calls, std::numeric_limits<double>::infinity(); }
double nan_at_half(float x) { return ++calls, x == 0.5f ? std::numeric_limits<double>::quiet_NaN() : 1.0; }

class Romberg : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_romberg();
        calls = 0;
    }
    engine::RombergState st, st2;
};

TEST_F(Romberg, ConstantConvergesAtStageFiveExactly) {
    double s = -1;
    QROMBC8(one, 0.0, 1.0, s, st);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(st.stages, 5);
    EXPECT_EQ(st.end, engine::RombergEnd::Converged);
    EXPECT_EQ(calls, 17);
}

TEST_F(Romberg, SmoothIntegrandsMeetTheirClosedForms) {
    double s = 0;
    QROMBC8(sine, 0.0, 1.570796327, s, st);
    double worst = std::fabs(s - 1.0);
    EXPECT_EQ(st.end, engine::RombergEnd::Converged);
    QROMBC82(expo, 0.0, 1.0, s, st2);
    worst = std::max(worst, std::fabs(s - (std::exp(1.0) - 1.0)) / (std::exp(1.0) - 1.0));
    EXPECT_EQ(st2.end, engine::RombergEnd::Converged);
    engine_test::report("closed-form integrals", worst);
    EXPECT_LT(worst, 1e-7);
}

TEST_F(Romberg, TrapezoidStagesAddTheirMidpoints) {
    double s = 0;
    for (int n = 1; n <= 7; ++n) {
        TRAPZ8(sine, 0.0, 1.0, s, n, st);
        EXPECT_EQ(calls, (1L << (n - 1)) + 1) << "stage " << n;
    }
    // Stage 7 is the trapezoid rule with 64 intervals: it differs from the integral
    // by h^2/12 (f'(1) - f'(0)) to leading order.
    double h = 1.0 / 64, exact = 1.0 - std::cos(1.0);
    EXPECT_NEAR(s, exact + h * h / 12 * (std::cos(1.0) - 1.0), 1e-8);
    // Another integral's stages keep their own step counter.
    double t = 0;
    TRAPZ82(one, 0.0, 2.0, t, 1, st2);
    TRAPZ8(sine, 0.0, 1.0, s, 8, st);
    TRAPZ82(one, 0.0, 2.0, t, 2, st2);
    EXPECT_EQ(t, 2.0);
    EXPECT_EQ(st2.IT, 2);
    EXPECT_EQ(st.IT, 128);
}

// The inner integrand of x^2 + y^2 over x at the outer variable y.
struct SumOfSquares {
    float y = 0.0f;
    double operator()(float x) const { return x * static_cast<double>(x) + y * static_cast<double>(y); }
};
double outer_sum_of_squares(float y) {
    double s = 0;
    QROMBC82(SumOfSquares{y}, 0.0, 1.0, s);
    return s;
}

TEST_F(Romberg, NestedIntegralsKeepSeparateState) {
    double s = 0;
    QROMBC8(outer_sum_of_squares, 0.0, 1.0, s);
    engine_test::report("nested integral of x^2 + y^2", std::fabs(s - 2.0 / 3.0));
    EXPECT_NEAR(s, 2.0 / 3.0, 1e-7);
}

// The state lives in the call: the same integrator three levels deep, the
// triple integral of x y z over the unit cube (1/8), with a running peak as
// a named member of the innermost integrand raised to the largest x y z met.
TEST_F(Romberg, SameIntegratorNestsThreeLevelsDeep) {
    float peak = 0.0f;
    auto over_z = [&peak](float x, float y) {
        return [x, y, &peak](float z) {
            const double v = static_cast<double>(x) * y * z;
            if (v > peak) peak = static_cast<float>(v);
            return v;
        };
    };
    auto over_y = [&](float x) {
        return [&, x](float y) {
            double s = 0;
            QROMBC8(over_z(x, y), 0.0, 1.0, s);
            return s;
        };
    };
    auto over_x = [&](float x) {
        double s = 0;
        QROMBC8(over_y(x), 0.0, 1.0, s);
        return s;
    };
    double s = 0;
    QROMBC8(over_x, 0.0, 1.0, s, st);
    engine_test::report("triple integral of x y z", std::fabs(s - 0.125));
    EXPECT_NEAR(s, 0.125, 1e-7);
    EXPECT_EQ(st.end, engine::RombergEnd::Converged);
    EXPECT_EQ(peak, 1.0f);  // the corner (1, 1, 1) is a sample of every level
}

TEST_F(Romberg, IntegrandZeroEverywhereEndsAfterFiveStages) {
    double s = 1;
    QROMBC8(zero, 0.0, 3.0, s, st);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(st.stages, 5);
    EXPECT_EQ(st.end, engine::RombergEnd::Zero);
    EXPECT_EQ(engine::romberg_tally().zero, 1);
    EXPECT_EQ(calls, 17);
    EXPECT_FALSE(engine::usable_pattern_integral(s));
}

TEST_F(Romberg, NonFiniteIntegrandStopsAtOnce) {
    for (auto f : {not_a_number, infinite, nan_at_half}) {
        engine::reset_romberg();
        calls = 0;
        double s = 0;
        QROMBC8(f, 0.0, 1.0, s, st);
        EXPECT_FALSE(std::isfinite(s));
        EXPECT_EQ(st.end, engine::RombergEnd::NonFinite);
        EXPECT_EQ(engine::romberg_tally().non_finite, 1);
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
double noise(float x) {
    ++noise_calls;
    std::uint32_t u;
    std::memcpy(&u, &x, 4);
    u ^= u >> 16;
    u *= 0x45d9f3bu;
    u ^= u >> 16;
    return (u & 0xFFFF) / 65536.0;
}

TEST(RombergStages, UnsettledIntegralUsesTwentyStagesOfTwoToTheNineteenPlusOnePoints) {
    engine::reset_romberg();
    engine::RombergState st;
    double s = 0.0;
    noise_calls = 0;
    QROMBC8(noise, 0.0, 1.0, s, st);
    EXPECT_EQ(noise_calls, (1L << 19) + 1);
    EXPECT_EQ(st.stages, 20);
    EXPECT_EQ(st.end, engine::RombergEnd::StageLimit);
    EXPECT_EQ(engine::romberg_tally().stage_limit, 1);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_NEAR(s, 0.5, 0.01);  // the mean of the hash
    // The inner form counts the same way.
    noise_calls = 0;
    engine::RombergState st2;
    QROMBC82(noise, 0.0, 1.0, s, st2);
    EXPECT_EQ(noise_calls, (1L << 19) + 1);
    EXPECT_EQ(st2.stages, 20);
}

}  // namespace
}  // namespace stage_counts
namespace {

// A nested pair as the pattern programs nest them: the outer integrand over
// y is an integral over x of `inner_function`(x, y); `last_inner` the
// tables of the last inner integral.
double (*inner_function)(float x, float y) = nullptr;
long outer_calls = 0;
engine::RombergState last_inner;
double inner_integral(float y) {
    ++outer_calls;
    double s = 0.0;
    QROMBC82([y](float x) { return inner_function(x, y); }, 0.0, 1.0, s, last_inner);
    return s;
}
double one_of_two(float, float) { return one(0.0f); }

// Samples that look like noise to any rule: the bits of the abscissas
// scrambled, values in [1, 2).  No stage agrees with the one before, so
// neither level converges.
double noise(float x, float y) {
    ++calls;
    std::uint32_t a, b;
    std::memcpy(&a, &x, 4);
    std::memcpy(&b, &y, 4);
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
    QROMBC8(inner_integral, 0.0, 1.0, s, st);
    EXPECT_TRUE(std::isnan(s));
    EXPECT_EQ(st.end, engine::RombergEnd::WorkLimit);
    EXPECT_EQ(last_inner.end, engine::RombergEnd::WorkLimit);
    EXPECT_EQ(calls + outer_calls, engine::ROMBERG_WORK_LIMIT);
    EXPECT_EQ(engine::romberg_evaluations(), engine::ROMBERG_WORK_LIMIT);
    EXPECT_TRUE(engine::romberg_work_exhausted());
    EXPECT_EQ(engine::romberg_tally().work_limit, 1);
    EXPECT_FALSE(engine::usable_pattern_integral(s));

    calls = 0;
    QROMBC8(one, 0.0, 1.0, s, st);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(st.end, engine::RombergEnd::Converged);
    EXPECT_FALSE(engine::romberg_work_exhausted());
    EXPECT_EQ(engine::romberg_evaluations(), 17);
}

// A converging nest is untouched by the bound: the constant converges at
// stage 5 on both levels, 17 outer points of 17 inner points each, 17 + 289
// evaluations, and the exact value.
TEST_F(Romberg, ConvergingNestCountsItsEvaluationsAndKeepsItsValue) {
    inner_function = one_of_two;
    outer_calls = 0;
    double s = 0.0;
    QROMBC8(inner_integral, 0.0, 1.0, s, st);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(calls, 17 * 17);
    EXPECT_EQ(outer_calls, 17);
    EXPECT_EQ(engine::romberg_evaluations(), 17 + 17 * 17);
    EXPECT_EQ(st.end, engine::RombergEnd::Converged);
    EXPECT_EQ(engine::romberg_tally().work_limit, 0);
}

namespace stage_form {
namespace {

// A stage form is a property of the integrand's type: an integrand with a
// member stage() is handed whole trapezoid stages, at the same abscissas and
// with the same sums, bit for bit, as the same integrand point by point.
struct Wavy {
    std::vector<float>* seen;
    double operator()(float x) const {
        seen->push_back(x);
        return std::exp(std::sin(7.0 * static_cast<double>(x)));
    }
};
struct WavyInStages : Wavy {
    int* stage_calls;
    void stage(const float* x, int count, double* values) const {
        ++*stage_calls;
        for (int i = 0; i < count; ++i) values[i] = (*this)(x[i]);
    }
};

TEST(RombergStageForm, StageFormGivesThePointFormsAbscissasAndSumsBitForBit) {
    static_assert(!engine::has_stage_form<Wavy>::value);
    static_assert(engine::has_stage_form<WavyInStages>::value);
    engine::reset_romberg();
    std::vector<float> by_point, by_stage;
    int stage_calls = 0;
    engine::RombergState a, b;
    double sa = 0.0, sb = 0.0;
    QROMBC8(Wavy{&by_point}, 0.0, 2.5, sa, a);
    QROMBC8(WavyInStages{{&by_stage}, &stage_calls}, 0.0, 2.5, sb, b);
    EXPECT_EQ(std::memcmp(&sa, &sb, sizeof sa), 0);
    EXPECT_EQ(a.end, engine::RombergEnd::Converged);
    EXPECT_EQ(b.end, a.end);
    EXPECT_EQ(b.stages, a.stages);
    EXPECT_EQ(stage_calls, b.stages);  // every stage handed over whole
    EXPECT_EQ(by_stage, by_point);
    EXPECT_EQ(std::memcmp(a.S.data(), b.S.data(), sizeof(double) * static_cast<std::size_t>(a.stages)), 0);
    // An independent value: a fine midpoint rule in double precision.
    double m = 0.0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) m += std::exp(std::sin(7.0 * (i + 0.5) * 2.5 / n));
    m *= 2.5 / n;
    engine_test::report("exp(sin 7x) against a midpoint rule", std::fabs(sa - m) / m);
    EXPECT_NEAR(sa, m, 1e-6 * m);
}

}  // namespace
}  // namespace stage_form
