// The vectorised far field of the set, and FFPATR built on it, against the
// element-by-element loop: every component of every direction must agree bit
// for bit, on the baseline build, on the AVX2 and AVX-512 builds (where the
// processor has them), through the run-time choice and through FFPATR.
//
// Sources of truth: the element loop over FFDIRC, VGREJF and VGRHJF (scalar,
// with the library's complex exponential), and, for the kept copy of the
// set, that loop on the set as it stands after each change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "current.h"
#include "farfield.h"
#include "element_far_field.h"
#include "farfield_kernel.h"
#include "kernel_field.h"
#include "nearfield.h"
#include "test_support.h"

using engine_test::Element;

namespace {

using Kernel = void (*)(const engine::detail::FarSet&, const float*, const float*, int, num::complex*,
                        num::complex*);

struct Build {
    const char* name;
    Kernel run;
};

// FFPATR one direction at a time, in the kernels' form.
void ffpatr_directions(const engine::detail::FarSet& s, const float* theta, const float* phi, int count,
                       num::complex* eth, num::complex* eph) {
    for (int d = 0; d < count; ++d) FFPATR(s.off.data(), theta[d], phi[d], eth[d], eph[d]);
}

std::vector<Build> builds() {
    std::vector<Build> b = {{"run-time choice", engine::detail::far_fields},
                            {"baseline", engine::detail::far_fields_baseline},
                            {"FFPATR", ffpatr_directions}};
    if (engine::detail::avx2_available()) b.push_back({"avx2", engine::detail::far_fields_avx2});
    if (engine::detail::avx512_available()) b.push_back({"avx512", engine::detail::far_fields_avx512});
    return b;
}

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

bool same(num::complex a, num::complex b) {
    return bits(a.real()) == bits(b.real()) && bits(a.imag()) == bits(b.imag());
}

// Directions that differ from the element loop (bit for bit), over every
// build.
long mismatches(const float* off, const std::vector<float>& th, const std::vector<float>& ph,
                std::string* first = nullptr) {
    const int n = static_cast<int>(th.size());
    std::vector<num::complex> ref_t(th.size()), ref_p(th.size());
    for (int d = 0; d < n; ++d) engine_test::element_far_field(off, th[d], ph[d], ref_t[d], ref_p[d]);
    long bad = 0;
    for (const Build& b : builds()) {
        const engine::detail::FarSet& s = engine::detail::far_set(CURRENP, off);
        std::vector<num::complex> et(th.size()), ep(th.size());
        b.run(s, th.data(), ph.data(), n, et.data(), ep.data());
        for (int d = 0; d < n; ++d) {
            if (same(et[d], ref_t[d]) && same(ep[d], ref_p[d])) continue;
            if (bad++ == 0 && first)
                *first = std::string(b.name) + " at theta " + std::to_string(th[d]) + " phi " + std::to_string(ph[d]) +
                         ": (" + std::to_string(et[d].real()) + ", " + std::to_string(et[d].imag()) + ") against (" +
                         std::to_string(ref_t[d].real()) + ", " + std::to_string(ref_t[d].imag()) + ")";
        }
    }
    return bad;
}

// A grid of directions over the whole sphere, the axis and the horizon
// included, plus random ones; `count` is deliberately not a multiple of the
// vector width.
void directions(int count, unsigned seed, std::vector<float>& th, std::vector<float>& ph) {
    th = {0.0f, 1.5707964f, 1.5707964f, 3.1415927f, -0.7853982f};
    ph = {0.0f, 0.0f, 1.5707964f, 0.0f, -2.5f};
    const int side = 17;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            th.push_back(num::store(3.1415927 * i / (side - 1)));
            ph.push_back(num::store(6.2831853 * j / (side - 1)));
        }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> t(0.0f, 3.1415927f), p(-6.2831853f, 6.2831853f);
    while (static_cast<int>(th.size()) < count) {
        th.push_back(t(rng));
        ph.push_back(p(rng));
    }
}

// Elements in a cube of side `size` metres with random moments of both kinds.
std::vector<Element> random_elements(int n, float size, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Element> e(static_cast<std::size_t>(n));
    for (Element& x : e) {
        for (int c = 0; c < 3; ++c) {
            x.p[c] = size * u(rng);
            x.j[c] = num::complex(u(rng), u(rng));
            x.m[c] = num::complex(300.0f * u(rng), 300.0f * u(rng));
        }
    }
    return e;
}

struct SetCase {
    const char* name;
    std::vector<Element> elements;
    int kind;
    float k;
    float off[3];
};

std::vector<SetCase> set_cases() {
    std::vector<SetCase> c;
    // A wire element of a few wavelengths at 1 GHz, each moment kind alone
    // and both.
    for (int kind = 0; kind <= 2; ++kind)
        c.push_back({"half-metre set, 1 GHz", random_elements(61, 0.5f, 11u + kind), kind, 20.958446f, {0, 0, 0}});
    // An aperture of many wavelengths at 10 GHz: phases of several hundred
    // radians.
    c.push_back({"aperture, 10 GHz", random_elements(203, 2.0f, 7), 0, 209.58446f, {0, 0, 0}});
    // Phases past the vector reduction's range (|psi| above 1e6), which take
    // the library's path, mixed with ordinary ones.
    {
        std::vector<Element> e = random_elements(9, 0.3f, 3);
        e[2].p[0] = 9.0e3f;
        e[5].p[2] = -2.0e4f;
        c.push_back({"far-flung elements", e, 0, 209.58446f, {0, 0, 0}});
    }
    // Elements at the origin, on the axes and at negative zero: phases that
    // are exactly zero.
    {
        std::vector<Element> e = random_elements(6, 0.2f, 5);
        for (int k = 0; k < 3; ++k) e[0].p[k] = 0.0f;
        e[1].p[0] = -0.0f, e[1].p[1] = 0.0f, e[1].p[2] = -0.0f;
        e[2].p[0] = 0.1f, e[2].p[1] = 0.0f, e[2].p[2] = 0.0f;
        e[3].p[0] = 0.0f, e[3].p[1] = 0.0f, e[3].p[2] = -0.25f;
        c.push_back({"elements on the axes", e, 0, 6.2831855f, {0, 0, 0}});
        c.push_back({"elements on the axes, moved", e, 0, 6.2831855f, {0.0f, -0.0f, 0.5f}});
    }
    // A moved set with zero moments among live ones.
    {
        std::vector<Element> e = random_elements(13, 0.1f, 9);
        e[4] = Element{{0.01f, 0.02f, 0.03f}, {}, {}};
        c.push_back({"moved set with dead elements", e, 0, 62.831853f, {0.37f, -1.25f, 0.004f}});
    }
    // One element.
    c.push_back({"one element", random_elements(1, 0.05f, 13), 1, 31.415926f, {0, 0, 0}});
    return c;
}

TEST(FarFieldKernel, AgreesBitForBitWithTheElementLoopForEverySetAndBuild) {
    for (const SetCase& sc : set_cases()) {
        engine_test::set_elements(sc.elements, sc.kind, sc.k);
        for (int count : {1, 3, 4, 5, 8, 9, 17, 600}) {
            std::vector<float> th, ph;
            directions(count, 21u + static_cast<unsigned>(count), th, ph);
            th.resize(static_cast<std::size_t>(count));
            ph.resize(static_cast<std::size_t>(count));
            std::string first;
            EXPECT_EQ(mismatches(sc.off, th, ph, &first), 0)
                << sc.name << ", kind " << sc.kind << ", " << count << " directions; first: " << first;
        }
        // Theta stages of a pattern integral: one phi for all directions.
        for (float phi : {0.0f, 0.7f, -2.5f, 3.1415927f}) {
            std::vector<float> th(37), ph(37, phi);
            for (std::size_t d = 0; d < th.size(); ++d) th[d] = num::store(3.141592654 * (d + 0.5) / 37.0);
            std::string first;
            EXPECT_EQ(mismatches(sc.off, th, ph, &first), 0)
                << sc.name << ", kind " << sc.kind << ", theta stage at phi " << phi << "; first: " << first;
        }
    }
}

// One element far from the origin seen from a quarter of a million
// directions: every direction has its own phase, from near zero to about
// 4e4 radians, so the vector sine and cosine meet a wide sample of their
// arguments; each phase factor goes to the output almost unmixed.
TEST(FarFieldKernel, PhaseFactorsAgreeOverAWideSampleOfPhases) {
    const int n = 1 << 18;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> t(0.0f, 3.1415927f), p(0.0f, 6.2831853f);
    std::vector<float> th(n), ph(n);
    for (int d = 0; d < n; ++d) th[d] = t(rng), ph[d] = p(rng);
    for (int kind : {1, 2}) {
        Element e{{150.0f, -80.0f, 40.0f}, {{1, 0}, {0, 0}, {0.5f, 0}}, {{0, 0}, {1, 0}, {0, 0}}};
        engine_test::set_elements({e}, kind, 209.58446f);
        const float origin[3] = {0, 0, 0};
        std::string first;
        EXPECT_EQ(mismatches(origin, th, ph, &first), 0) << "kind " << kind << "; first: " << first;
    }
}

// The far field forms some of the roundings to single precision with
// single-precision instructions: products and differences of two singles.
// Against the same operation in double, rounded to single afterwards, over
// singles of every magnitude (exponent gaps beyond the 29 bits that double
// keeps in addition to single's, subnormals, signed zeros, results past
// the largest single).
TEST(FarFieldKernel, SingleOperationsOnSinglesRoundAsDoubleThenSingle) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<std::uint32_t> any_bits;
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 1.0e-45f, -1.0e-45f, 1.1754942e-38f, 3.4028235e38f,
                            -3.4028235e38f, 1.0000001f, 0.99999994f, 16777216.0f, 16777217.0f};
    while (v.size() < 4000) {
        float f;
        const std::uint32_t b = any_bits(rng);
        std::memcpy(&f, &b, 4);
        if (std::isfinite(f)) v.push_back(f);
    }
    long bad = 0;
    for (std::size_t i = 0; i < v.size(); ++i)
        for (std::size_t j = 0; j < v.size(); j += 7) {
            const volatile float a = v[i], b = v[j];
            const float difference = a - b, sum = a + b, product = a * b;
            const double x = a, y = b;
            if (bits(difference) != bits(static_cast<float>(x - y)) || bits(sum) != bits(static_cast<float>(x + y)) ||
                bits(product) != bits(static_cast<float>(x * y))) {
                if (bad++ == 0) ADD_FAILURE() << "a " << v[i] << ", b " << v[j];
            }
        }
    EXPECT_EQ(bad, 0);
}

// The array factor's cosines, rounded to single precision, against the
// library's cosine rounded the same way: arguments over the range the
// pattern integrals meet (|pi s sin theta cos phi| up to a few thousand),
// the points where the cosine vanishes or is 1, and arguments past the
// vector reduction's range.
TEST(FarFieldKernel, SingleCosinesAgreeWithTheLibrarysRounded) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> wide(-4000.0, 4000.0), narrow(-3.2, 3.2);
    std::vector<double> x = {0.0, -0.0, 1.5707963267948966, -1.5707963267948966, 3.141592653589793,
                             4.71238898038469, 1.0e-300, 0.5, 2.0e6, -7.5e7, 1.0e300};
    for (int k = 1; k < 2000; ++k) x.push_back(1.5707963267948966 * k);
    while (x.size() < (1u << 19)) {
        x.push_back(wide(rng));
        x.push_back(narrow(rng));
    }
    using Cosines = void (*)(const double*, int, float*);
    std::vector<std::pair<const char*, Cosines>> runs = {{"run-time choice", engine::detail::single_cosines},
                                                         {"baseline", engine::detail::single_cosines_baseline}};
    if (engine::detail::avx2_available()) runs.push_back({"avx2", engine::detail::single_cosines_avx2});
    if (engine::detail::avx512_available()) runs.push_back({"avx512", engine::detail::single_cosines_avx512});
    for (const auto& [name, run] : runs) {
        std::vector<float> got(x.size());
        run(x.data(), static_cast<int>(x.size()), got.data());
        long bad = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (bits(got[i]) != bits(num::store(std::cos(x[i])))) {
                if (bad++ == 0) ADD_FAILURE() << name << ": cos(" << x[i] << ") gave " << got[i];
            }
        EXPECT_EQ(bad, 0) << name;
    }
}

// The near field's copy of the set, against the element-by-element near
// field of the set as it stands (a different sum, so to single-precision
// accuracy): a copy left from before a change would be far off.
double near_field_gap(const float* off) {
    const float P[3] = {0.31f, -0.27f, 0.44f};
    num::complex E[3], H[3], Er[3], Hr[3];
    NFPATR(off, P, E, H);
    // The reference moves the set itself.
    std::vector<std::array<float, 3>> saved;
    for (int i = 0; i < CURRENP.NP(); ++i) saved.push_back(std::as_const(CURRENP).RP(i));
    for (int i = 0; i < CURRENP.NP(); ++i)
        for (int k = 0; k < 3; ++k) CURRENP.RP(i)[k] = num::store(num::D(CURRENP.RP(i)[k]) + num::D(off[k]));
    engine_test::kernel_field(P, Er, Hr);
    for (int i = 0; i < CURRENP.NP(); ++i) CURRENP.RP(i) = saved[static_cast<std::size_t>(i)];
    double gap = 0.0, size = 0.0;
    for (int k = 0; k < 3; ++k) {
        gap = std::max({gap, std::abs(num::D(E[k]) - num::D(Er[k])), 377.0 * std::abs(num::D(H[k]) - num::D(Hr[k]))});
        size = std::max({size, std::abs(num::D(Er[k])), 377.0 * std::abs(num::D(Hr[k]))});
    }
    return gap / size;
}

// The copies of the set are kept between calls; every change of the set or
// of the offset must reach the next evaluation, far and near.
TEST(FarFieldKernel, KeptCopyFollowsEveryChangeOfTheSetAndTheOffset) {
    std::vector<float> th, ph;
    directions(300, 3, th, ph);
    // A direction off the axes, where every moment component radiates.
    const float probe_th = 1.1f, probe_ph = 0.7f;
    const float origin[3] = {0, 0, 0};
    const float moved[3] = {0.2f, 0.0f, 0.0f};
    struct Change {
        const char* name;
        void (*apply)();
    };
    const Change changes[] = {
        {"an electric moment", [] { CURRENJ.CJ(3)[1] = num::complex(2.0f, -1.0f); }},
        {"a magnetic moment", [] { CURRENM.CM(0)[2] = num::complex(-40.0f, 7.0f); }},
        {"a position", [] { CURRENP.RP(5)[2] = 0.125f; }},
        {"the wavenumber", [] { CURRENP.set_AK(41.9f); }},
        {"the kind", [] { CURRENP.set_ITYPE(1); }},
        {"the element count", [] { CURRENP.set_NP(6); }},
        {"a moment of a re-grown set", [] {
             CURRENP.set_NP(8);
             CURRENJ.CJ(7)[0] = num::complex(0.0f, 3.0f);
         }},
    };
    engine_test::set_elements(random_elements(8, 0.4f, 29), 0, 20.958446f);
    for (const Change& c : changes) {
        num::complex before_t, before_p, after_t, after_p;
        const engine::detail::FarSet& s = engine::detail::far_set(CURRENP, origin);
        engine::detail::far_fields(s, &probe_th, &probe_ph, 1, &before_t, &before_p);
        c.apply();
        engine::detail::far_fields(engine::detail::far_set(CURRENP, origin), &probe_th, &probe_ph, 1, &after_t, &after_p);
        EXPECT_FALSE(same(before_t, after_t) && same(before_p, after_p)) << c.name << " did not change the field";
        EXPECT_EQ(mismatches(origin, th, ph), 0) << "after changing " << c.name;
        EXPECT_LT(near_field_gap(origin), 1e-4) << "near field after changing " << c.name;
    }
    // The offset is part of the copy: alternate between two.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(mismatches(moved, th, ph), 0) << "moved set, round " << round;
        EXPECT_LT(near_field_gap(moved), 1e-4) << "near field of the moved set, round " << round;
        EXPECT_EQ(mismatches(origin, th, ph), 0) << "set at the origin, round " << round;
        EXPECT_LT(near_field_gap(origin), 1e-4) << "near field of the set at the origin, round " << round;
    }
}

}  // namespace
