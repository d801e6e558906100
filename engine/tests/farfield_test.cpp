// Far field, polarization components and dB.
//
// Sources of truth and tolerances:
// - Hertzian dipole far field, E = -j omega mu0 (J - r (r . J)) / (4 pi)
//   (without exp(-jkr)/r), projected on theta and phi; relative 1e-6.
// - The far field as the limit of the exact near field: R exp(jkR) E(R r)
//   at R = 1e5 m tends to the far field with an error of order k a^2 / R
//   (a the size of the set, here 1e-4 rad); tolerance 3e-4 of |E|.
// - Component codes and dB on values worked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>

#include "current.h"
#include "farfield.h"
#include "nearfield.h"
#include "test_support.h"

using cd = std::complex<double>;
using engine_test::Element;

namespace {

const float ORIGIN[3] = {0, 0, 0};
const float DEG = 0.01745329f;

TEST(FarField, XMomentPointsItsFieldAlongThetaAtPhiZeroAndAlongPhiAtNinety) {
    const float k = 6.2831853f;
    engine_test::set_elements({{{0, 0, 0}, {{1, 0}, {0, 0}, {0, 0}}, {}}}, 1, k);
    num::complex et, ep;
    FFPATR(ORIGIN, 0.0f, 0.0f, et, ep);
    double wmu = 0.2997925 * k * 400.0 * 3.1415927f;
    cd want(0.0, -wmu / (4 * 3.141592653589793));
    EXPECT_LT(std::abs(num::D(et) - want) / std::abs(want), 1e-6);
    EXPECT_EQ(ep, num::complex(0, 0));
    num::complex et2, ep2;
    FFPATR(ORIGIN, 0.0f, 90 * DEG, et2, ep2);
    EXPECT_LT(std::abs(et2), 1e-6 * std::abs(et));
    EXPECT_LT(std::abs(num::D(ep2) + num::D(et)) / std::abs(et), 1e-6);
}

// Sets held side by side: each field is its own set's, whichever set the
// kernels met last, and a change through a set's accessors is seen at once
// (a copy kept for one set, or from before a change, would give another
// set's field).  Hertzian dipole at the origin, field at theta = 0,
// phi = 0: E-theta = -j omega mu0 (x . J)/(4 pi), E-phi = -j omega mu0
// (y . J)/(4 pi).
TEST(FarField, EachSetGivesItsOwnFieldWhicheverTheKernelsMetLast) {
    const float k = 6.2831853f;
    const double wmu = 0.2997925 * k * 400.0 * 3.1415927f / (4 * 3.141592653589793);
    auto dipole = [k](int axis, float amplitude) {
        engine::CurrentSet s;
        s.set_NP(1);
        s.set_ITYPE(engine::KIND_ELECTRIC);
        s.set_AK(k);
        s.CJ(0)[static_cast<std::size_t>(axis)] = num::complex(amplitude, 0.0f);
        return s;
    };
    engine::CurrentSet x = dipole(0, 1.0f), y = dipole(1, 1.0f);
    const engine::Vec3 none = {0, 0, 0};
    auto field = [&none](const engine::CurrentSet& s, cd& et, cd& ep) {
        num::complex t, p;
        engine::far_field(s, none, 0.0f, 0.0f, t, p);
        et = num::D(t), ep = num::D(p);
    };
    struct Step {
        const char* what;
        engine::CurrentSet* set;
        float amplitude_x, amplitude_y;  // the expected moment
    };
    engine::CurrentSet copy_of_x = x;
    const Step steps[] = {{"x", &x, 1, 0}, {"y", &y, 0, 1}, {"x again", &x, 1, 0}, {"copy of x", &copy_of_x, 1, 0}};
    double worst = 0.0;
    auto check = [&](const Step& st) {
        cd et, ep;
        field(*st.set, et, ep);
        worst = std::max({worst, std::abs(et - cd(0, -wmu * st.amplitude_x)) / wmu,
                          std::abs(ep - cd(0, -wmu * st.amplitude_y)) / wmu});
        EXPECT_LT(worst, 1e-6) << st.what;
    };
    for (const Step& st : steps) check(st);
    // x's moment doubled in place, then turned to y in the copy: each seen.
    x.CJ(0)[0] = num::complex(2.0f, 0.0f);
    copy_of_x.CJ(0) = {num::complex(0, 0), num::complex(3.0f, 0.0f), num::complex(0, 0)};
    const Step changed[] = {{"x doubled", &x, 2, 0}, {"copy turned", &copy_of_x, 0, 3}, {"x doubled again", &x, 2, 0}};
    for (const Step& st : changed) check(st);
    RecordProperty("worst_relative_error", std::to_string(worst));
}

TEST(FarField, MovingTheSetMultipliesByItsPhase) {
    const float k = 20.958f;
    engine_test::set_elements({{{0.01f, -0.02f, 0.03f}, {{1, 0.5f}, {0, 2}, {-1, 0}}, {{100, 0}, {0, 50}, {30, 30}}}}, 0, k);
    num::complex et0, ep0, et1, ep1;
    FFPATR(ORIGIN, 90 * DEG, 0.0f, et0, ep0);
    const float off[3] = {0.4f, 0, 0};
    FFPATR(off, 90 * DEG, 0.0f, et1, ep1);
    cd ph = std::exp(cd(0, k * 0.4));
    double worst = std::max(std::abs(num::D(et1) - ph * num::D(et0)) / std::abs(et0),
                            std::abs(num::D(ep1) - ph * num::D(ep0)) / std::abs(ep0));
    engine_test::report("phase of a moved set", worst);
    EXPECT_LT(worst, 2e-6);
}

TEST(FarField, IsTheLimitOfTheNearField) {
    const float k = 20.958f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<Element> set(12);
    for (Element& e : set)
        for (int c = 0; c < 3; ++c) {
            e.p[c] = 0.05f * u(rng);
            e.j[c] = num::complex(u(rng), u(rng));
            e.m[c] = num::complex(300 * u(rng), 300 * u(rng));
        }
    double worst = 0.0;
    for (int kind : {0, 1, 2}) {
        engine_test::set_elements(set, kind, k);
        for (float th : {0.3f, 1.1f, 2.0f, 2.9f})
            for (float ph : {-2.5f, 0.4f, 1.7f}) {
                double R = 1.0e5;
                float p[3] = {num::store(R * std::sin(th) * std::cos(ph)), num::store(R * std::sin(th) * std::sin(ph)),
                              num::store(R * std::cos(th))};
                double r = std::sqrt(num::D(p[0]) * p[0] + num::D(p[1]) * p[1] + num::D(p[2]) * p[2]);
                float t2 = num::store(std::acos(p[2] / r)), p2 = num::store(std::atan2(num::D(p[1]), num::D(p[0])));
                num::complex E[3], H[3], et, ep;
                NFPATR(ORIGIN, p, E, H);
                FFPATR(ORIGIN, t2, p2, et, ep);
                double st = std::sin(t2), ct = std::cos(t2), sp = std::sin(p2), cp = std::cos(p2);
                cd scale = r * std::exp(cd(0, k * r));
                cd eth = scale * (num::D(E[0]) * ct * cp + num::D(E[1]) * ct * sp - num::D(E[2]) * st);
                cd eph = scale * (-num::D(E[0]) * sp + num::D(E[1]) * cp);
                double n = std::sqrt(std::norm(num::D(et)) + std::norm(num::D(ep)));
                worst = std::max({worst, std::abs(eth - num::D(et)) / n, std::abs(eph - num::D(ep)) / n});
            }
    }
    engine_test::report("far field against the near field at 1e5 m", worst);
    EXPECT_LT(worst, 3e-4);
}

TEST(FarField, RightHandCircularElementPutsItsBoresightFieldIntoCodeThree) {
    // The Y arm fed with -j times the X arm.
    engine_test::set_elements({{{0, 0, 0}, {{1, 0}, {0, -1}, {0, 0}}, {}}}, 1, 6.2831853f);
    num::complex et, ep, c3, c4;
    FFPATR(ORIGIN, 0, 0, et, ep);
    OUTCC(3, et, ep, c3);
    OUTCC(4, et, ep, c4);
    EXPECT_LT(std::abs(c4), 1e-6 * std::abs(c3));
    EXPECT_NEAR(std::abs(c3) / std::abs(et), std::sqrt(2.0), 1e-6);
}

TEST(FarField, PolarizationComponentsOfWorkedValues) {
    using C = num::complex;
    const double s2 = std::sqrt(2.0);
    struct Case {
        int code;
        C et, ep;
        cd want;
    } cases[] = {
        {1, {1, 2}, {3, 4}, {1, 2}},
        {2, {1, 2}, {3, 4}, {3, 4}},
        {3, {1, 0}, {0, -1}, {s2, 0}},          // (1 + j(-j))/sqrt2
        {4, {1, 0}, {0, -1}, {0, 0}},
        {4, {1, 0}, {0, 1}, {s2, 0}},
        {5, {1, 0}, {0, -1}, {1, 0}},           // (sqrt2 + 0)/sqrt2
        {6, {1, 0}, {0, 1}, {-1, 0}},           // signed minor axis of LHC
        {5, {3, 0}, {0, 0}, {3, 0}},            // linear: major 3, minor 0
        {6, {3, 0}, {0, 0}, {0, 0}},
        {7, {1, 2}, {3, 4}, {4 / s2, 6 / s2}},
        {8, {1, 2}, {3, 4}, {-2 / s2, -2 / s2}},
        {9, {1, 2}, {3, 4}, {std::sqrt(30.0), 0}},
        {0, {1, 2}, {3, 4}, {1, 2}},
        {10, {1, 2}, {3, 4}, {1, 2}},
    };
    double worst = 0.0;
    for (const Case& c : cases) {
        C out;
        OUTCC(c.code, c.et, c.ep, out);
        double err = std::abs(num::D(out) - c.want);
        EXPECT_LT(err, 1e-6) << "code " << c.code;
        worst = std::max(worst, err);
    }
    engine_test::report("polarization components", worst);
}

TEST(FarField, MagnitudeInDbAndPhaseInDegrees) {
    struct Case {
        num::complex z;
        float db, phs;
    } cases[] = {
        {{0, 0}, -240, 0}, {{1e-12f, 0}, -240, 0}, {{-1, 0}, 0, 180}, {{0, 10}, 20, 90},
        {{0, -0.1f}, -20, -90}, {{1, 1}, 3.0103f, 45},
    };
    for (const auto& c : cases) {
        float db, phs;
        PMAGC(c.z, db, phs);
        EXPECT_NEAR(db, c.db, 1e-4) << c.z;
        EXPECT_NEAR(phs, c.phs, 1e-4) << c.z;
    }
}

}  // namespace
