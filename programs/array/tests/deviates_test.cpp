// The feed-error generators: the minimal standard generator's published
// check value, the shuffled sequence against a generator written here with
// 64-bit modular arithmetic, and the normal deviates' mean, variance and
// pairing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "deviates.h"

namespace {

// Park and Miller's generator by plain 64-bit arithmetic.
std::int64_t next(std::int64_t s) { return (s * 16807) % 2147483647; }

// The Bays-Durham shuffle of that generator, seeded as RAN1 seeds: the
// integers it hands out.
std::vector<std::int64_t> shuffled(std::int64_t seed, int count) {
    std::int64_t s = seed;
    std::vector<std::int64_t> table(32);
    for (int j = 39; j >= 0; --j) {
        s = next(s);
        if (j < 32) table[j] = s;
    }
    std::int64_t last = table[0];
    std::vector<std::int64_t> out;
    for (int k = 0; k < count; ++k) {
        s = next(s);
        const int j = static_cast<int>(last / 67108864);
        last = table[j];
        table[j] = s;
        out.push_back(last);
    }
    return out;
}

}  // namespace

TEST(Deviates, MinimalStandardCheckValueAfter10000Steps) {
    // Park and Miller (1988): from seed 1 the 10000th value is 1043618065.
    std::int32_t s = 1;
    for (int i = 0; i < 10000; ++i) deviates::schrage(s);
    EXPECT_EQ(s, 1043618065);
}

TEST(Deviates, ShuffledSequenceFromSeedsMinusOneAndZero) {
    const auto expect = shuffled(1, 2000);
    for (std::int32_t seed : {-1, 0}) {
        deviates::reset_deviates();
        std::int32_t s = seed;
        for (std::size_t k = 0; k < expect.size(); ++k) {
            const float r = deviates::RAN1(s);
            ASSERT_EQ(deviates::ran1_state().last, expect[k]) << k;
            EXPECT_NEAR(r, expect[k] / 2147483647.0, 1e-7) << k;
            EXPECT_GT(r, 0.0f);
            EXPECT_LT(r, 1.0f);
        }
    }
    // A new negative seed starts the same sequence again.
    std::int32_t s = -1;
    deviates::RAN1(s);
    EXPECT_EQ(deviates::ran1_state().last, expect[0]);
}

TEST(Deviates, NormalPairsMeanAndVariance) {
    deviates::reset_deviates();
    std::int32_t s = -1;
    // The second deviate of a pair uses no uniform deviate.
    deviates::GASDEV(s);
    const std::int32_t after_first = s;
    deviates::GASDEV(s);
    EXPECT_EQ(s, after_first);

    const int n = 400000;
    double sum = 0, squares = 0, fourth = 0;
    for (int i = 0; i < n; ++i) {
        const double g = deviates::GASDEV(s);
        sum += g;
        squares += g * g;
        fourth += g * g * g * g;
    }
    const double mean = sum / n, var = squares / n - mean * mean;
    // Standard errors: 1/sqrt(n) for the mean, sqrt(2/n) for the variance.
    EXPECT_NEAR(mean, 0.0, 5.0 / std::sqrt(n));
    EXPECT_NEAR(var, 1.0, 5.0 * std::sqrt(2.0 / n));
    EXPECT_NEAR(fourth / n, 3.0, 0.05);  // normal kurtosis
}
