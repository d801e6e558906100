// The reaction shared out over threads.
//
// Source of truth: the same receiving elements taken one after the other on
// one thread, each term from reaction_sums and added in order in double
// precision.  The threaded total must equal it bit for bit on any thread
// count, since a different order of the additions would change the last bits
// of the double sum.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "current.h"
#include "reaction_kernel.h"
#include "test_support.h"
#include "threads.h"

namespace {

std::uint64_t bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

TEST(ReactionThreads, TotalIsTheOrderedSumOnEveryThreadCount) {
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<engine_test::Element> e(90);
    for (auto& x : e)
        for (int c = 0; c < 3; ++c) {
            x.p[c] = 0.3f * u(rng);
            x.j[c] = num::complex(u(rng), u(rng));
            x.m[c] = num::complex(200.0f * u(rng), 200.0f * u(rng));
        }
    engine_test::set_elements(e, 0, 20.958446f);
    static engine::detail::SourceArrays s;
    const float origin[3] = {0, 0, 0};
    engine::detail::load_sources(s, CURRENP, origin);

    // Receiving elements a little way off, three of them on source elements
    // (coincident pairs, counted and left out).
    std::vector<engine::detail::Receiver> r(203);
    for (std::size_t i = 0; i < r.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            r[i].p[c] = (c == 0 ? 0.5 : 0.0) + 0.3 * u(rng);
            r[i].J[c][0] = u(rng), r[i].J[c][1] = u(rng);
            r[i].M[c][0] = 200.0 * u(rng), r[i].M[c][1] = 200.0 * u(rng);
        }
    }
    for (std::size_t i : {5u, 100u, 202u})
        for (int c = 0; c < 3; ++c) r[i].p[c] = e[i % e.size()].p[c];

    const num::dcomplex ce(0.0, -7899.5), ch(0.0, -0.0556);
    num::dcomplex want(0.0, 0.0);
    long want_coincident = 0;
    for (const auto& q : r) {
        engine::detail::ReactionSums t;
        engine::detail::reaction_sums(s, q.p[0], q.p[1], q.p[2], q.J, q.M, t);
        want += ce * num::dcomplex(t.te[0], t.te[1]) - num::dcomplex(t.tx[0], t.tx[1]) -
                ch * num::dcomplex(t.tm[0], t.tm[1]);
        want_coincident += t.coincident;
    }
    ASSERT_EQ(want_coincident, 3);

    const int saved = engine::detail::thread_count();
    for (int threads : {1, 2, 3, 4, 7, 16}) {
        engine::detail::set_thread_count(threads);
        long coincident = 0;
        const num::dcomplex got = engine::detail::reaction_total(s, r, ce, ch, coincident);
        EXPECT_EQ(bits(got.real()), bits(want.real())) << threads << " threads";
        EXPECT_EQ(bits(got.imag()), bits(want.imag())) << threads << " threads";
        EXPECT_EQ(coincident, want_coincident) << threads << " threads";
    }
    engine::detail::set_thread_count(saved);
}

}  // namespace
