// The normalized mutual resistance lookup against closed forms (isotropic
// element, short dipole in several planes), its rules at zero, before the
// first spacing and beyond the last, and the files it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "array_fixtures.h"
#include "io.h"
#include "resistance_lookup.h"

using namespace array_test;

namespace {

class Lookup : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        io::test_begin("");
        rrro::reset_rrro();
    }
    void TearDown() override {
        io::test_end();
        ScratchTest::TearDown();
    }
    std::string load(const std::string& name, const std::string& bytes, rrro::Form form) {
        write_file(path(name), bytes);
        return rrro::open_and_load(path(name), form);
    }
};

// Worst |lookup - closed form| over spacings in [lo, hi].
template <class Look, class Truth>
double worst(double lo, double hi, int n, Look look, Truth truth) {
    double w = 0.0;
    for (int k = 0; k <= n; ++k) {
        const double s = lo + (hi - lo) * (k + 0.37) / (n + 1);
        w = std::max(w, std::fabs(look(static_cast<float>(s)) - truth(static_cast<float>(s))));
    }
    return w;
}

}  // namespace

// Isotropic element, R = sin x / x, x = 2 pi s, tabulated from 0.01 to 24
// wavelengths in steps of 0.01 (2400 spacings, beyond the older 2001-entry
// tables).  Tolerances: the float values (1e-7) and the spline's h^4 error
// away from the ends; near the first spacing the zero start slope (or, in
// the natural spline, the zero curvature) differs from the true one.
TEST_F(Lookup, IsotropicElementFollowsSincInEveryFormAndPlaneCount) {
    const auto planes = table(1, 2400, 0.01, 0.01, [](double s, double) { return r_isotropic(s); });
    struct Case {
        const char* what;
        rrro::Form form;
        int ncut;
    } cases[] = {{"angle form, NCUT 1", rrro::Form::SpacingAndAngle, 1},
                 {"angle form, NCUT 0", rrro::Form::SpacingAndAngle, 0},
                 {"spacing form", rrro::Form::SpacingOnly, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(load("iso.nmr", nmr_bytes(1.0f, 0.01f, 0.01f, planes, c.ncut), c.form), "");
        const auto look = [&](float s) {
            return c.form == rrro::Form::SpacingOnly ? double(rrro::RRRO(s)) : double(rrro::RRRO(s, 37.0f));
        };
        const auto truth = [](float s) { return r_isotropic(s); };
        const double inner = worst(0.3, 23.5, 4000, look, truth);
        const double start = worst(0.01, 0.3, 200, look, truth);
        RecordProperty("worst_inner", std::to_string(inner));
        EXPECT_LT(inner, 2e-6);
        EXPECT_LT(start, 2e-3);
        EXPECT_FLOAT_EQ(rrro::rrro_state().EGAINL, 1.0f);
        io::close(rrro::CHANNEL);
    }
}

// Short dipoles along x: R = j0 + P2(cos a) j2 in 19 planes 5 degrees
// apart; the lookup across planes at any angle, and with two planes the
// exact plane values at 0 and 90 degrees.
TEST_F(Lookup, ShortDipoleFollowsClosedFormAcrossPlanes) {
    const auto planes19 = table(19, 800, 0.01, 0.01, r_dipole);
    ASSERT_EQ(load("dip19.nmr", nmr_bytes(1.5f, 0.01f, 0.01f, planes19), rrro::Form::SpacingAndAngle), "");
    double w = 0.0;
    for (double a = 0.0; a <= 90.0; a += 3.7) {
        const auto look = [&](float s) { return double(rrro::RRRO(s, static_cast<float>(a))); };
        const auto truth = [&](float s) { return r_dipole(s, a * PI / 180.0); };
        w = std::max(w, worst(0.3, 7.9, 300, look, truth));
    }
    RecordProperty("worst_19_planes", std::to_string(w));
    EXPECT_LT(w, 2e-3);

    io::close(rrro::CHANNEL);
    const auto planes2 = table(2, 800, 0.01, 0.01, r_dipole);
    ASSERT_EQ(load("dip2.nmr", nmr_bytes(1.5f, 0.01f, 0.01f, planes2), rrro::Form::SpacingAndAngle), "");
    for (float s : {0.5f, 0.73f, 1.0f, 2.25f, 6.6f}) {
        EXPECT_NEAR(rrro::RRRO(s, 0.0f), r_dipole(s, 0.0), 2e-6) << s;
        EXPECT_NEAR(rrro::RRRO(s, 90.0f), r_dipole(s, PI / 2), 2e-6) << s;
        // Between the planes: a value between the two plane values.
        const double lo = std::min(r_dipole(s, 0.0), r_dipole(s, PI / 2)) - 1e-6;
        const double hi = std::max(r_dipole(s, 0.0), r_dipole(s, PI / 2)) + 1e-6;
        const double mid = rrro::RRRO(s, 45.0f);
        EXPECT_TRUE(mid >= lo && mid <= hi) << s << " " << mid;
    }
}

TEST_F(Lookup, ZeroFirstAndLastSpacingRules) {
    // Before any load: 1 at zero, 0 for every positive spacing.
    EXPECT_EQ(rrro::RRRO(0.0f, 10.0f), 1.0f);
    EXPECT_EQ(rrro::RRRO(0.0f), 1.0f);
    EXPECT_EQ(rrro::RRRO(0.5f, 10.0f), 0.0f);
    EXPECT_EQ(rrro::RRRO(0.5f), 0.0f);

    // Plane 1 linear in s, plane 2 constant 5: tulvan reads plane 1 only.
    std::vector<std::vector<float>> planes(2);
    for (int i = 0; i < 11; ++i) {
        planes[0].push_back(0.5f - 0.04f * i);
        planes[1].push_back(5.0f);
    }
    for (auto form : {rrro::Form::SpacingAndAngle, rrro::Form::SpacingOnly}) {
        SCOPED_TRACE(form == rrro::Form::SpacingOnly ? "spacing form" : "angle form");
        ASSERT_EQ(load("lin.nmr", nmr_bytes(2.0f, 1.0f, 0.5f, planes), form), "");
        const auto look = [&](float s, float a) { return form == rrro::Form::SpacingOnly ? rrro::RRRO(s) : rrro::RRRO(s, a); };
        EXPECT_EQ(look(0.0f, 0.0f), 1.0f);
        EXPECT_NEAR(look(6.0f, 0.0f), 0.1f, 1e-6);            // last tabulated spacing
        EXPECT_EQ(look(6.0001f, 0.0f), 0.0f);                // just beyond it
        if (form == rrro::Form::SpacingOnly) {
            // The natural spline keeps a straight line straight, also below
            // the first spacing.
            EXPECT_NEAR(look(2.2f, 0.0f), 0.5f - 0.08f * 1.2f, 2e-6);
            EXPECT_NEAR(look(0.25f, 0.0f), 0.5f + 0.08f * 0.75f, 2e-6);
        } else {
            // Below the first spacing the first interval's cubic goes on: the
            // cubic through four values inside that interval, evaluated by
            // Lagrange's rule at 0.25.
            const double xs[4] = {1.0, 1.125, 1.3, 1.45};
            double ys[4], y = 0.0;
            for (int k = 0; k < 4; ++k) ys[k] = look(static_cast<float>(xs[k]), 0.0f);
            for (int k = 0; k < 4; ++k) {
                double l = 1.0;
                for (int m = 0; m < 4; ++m)
                    if (m != k) l *= (0.25 - xs[m]) / (xs[k] - xs[m]);
                y += l * ys[k];
            }
            EXPECT_NEAR(look(0.25f, 0.0f), y, 2e-5);
        }
        if (form == rrro::Form::SpacingOnly) {
            EXPECT_EQ(rrro::RRRO(2.2f), look(2.2f, 0.0f));
        } else {
            EXPECT_NEAR(rrro::RRRO(2.2f, 90.0f), 5.0f, 1e-6);
        }
        io::close(rrro::CHANNEL);
    }
}

// Files beyond the tables, shorter than their header, with spacings that do
// not increase or without a usable gain are refused with a message naming
// the file and the figure; the tables of the file loaded before stay.
TEST_F(Lookup, RefusedFilesNameTheFileAndLeaveTheTablesInPlace) {
    const auto good = table(1, 101, 0.1, 0.1, [](double s, double) { return r_isotropic(s); });
    ASSERT_EQ(load("good.nmr", nmr_bytes(1.0f, 0.1f, 0.1f, good), rrro::Form::SpacingAndAngle), "");
    io::close(rrro::CHANNEL);
    const float before = rrro::RRRO(1.23f, 0.0f);

    const auto flat = [](int ncut, int nspc) { return table(ncut, nspc, 0.1, 0.1, [](double, double) { return 0.5; }); };
    std::string shortened = nmr_bytes(1.0f, 0.1f, 0.1f, flat(2, 50));
    shortened.resize(shortened.size() - 4);
    struct Case {
        const char* what;
        std::string bytes;
        rrro::Form form;
        std::string expect;
    } cases[] = {
        {"2402 spacings", nmr_bytes(1.0f, 0.1f, 0.1f, flat(1, 2402)), rrro::Form::SpacingOnly, "2402 spacings"},
        {"182 planes", nmr_bytes(1.0f, 0.1f, 0.1f, flat(182, 3)), rrro::Form::SpacingAndAngle, "182 phi planes"},
        {"40001 values", nmr_bytes(1.0f, 0.1f, 0.1f, flat(181, 221)), rrro::Form::SpacingAndAngle, "40000 values"},
        {"short file", shortened, rrro::Form::SpacingAndAngle, "104 records) but it holds 103"},
        {"zero step", nmr_bytes(1.0f, 0.1f, 0.0f, flat(1, 5)), rrro::Form::SpacingOnly, "do not increase"},
        {"negative step", nmr_bytes(1.0f, 0.1f, -0.1f, flat(1, 5)), rrro::Form::SpacingAndAngle, "do not increase"},
        {"zero gain", nmr_bytes(0.0f, 0.1f, 0.1f, flat(1, 5)), rrro::Form::SpacingAndAngle, "element gain 0. is not positive"},
        {"no spacing", nmr_bytes(1.0f, 0.1f, 0.1f, {{}}), rrro::Form::SpacingAndAngle, "holds 0 spacings"},
        {"negative plane count", nmr_bytes(1.0f, 0.1f, 0.1f, flat(1, 5), -2), rrro::Form::SpacingAndAngle, "-2 phi planes"},
        {"header only", std::string(12, '\0'), rrro::Form::SpacingAndAngle, "fewer than the four header records"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string reason = load("bad.nmr", c.bytes, c.form);
        EXPECT_NE(reason.find(path("bad.nmr")), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.expect), std::string::npos) << reason;
        EXPECT_FALSE(io::is_open(rrro::CHANNEL));
        EXPECT_EQ(rrro::RRRO(1.23f, 0.0f), before);
    }
    // A missing file.
    EXPECT_NE(rrro::open_and_load(path("none.nmr"), rrro::Form::SpacingOnly).find("not found"), std::string::npos);
}

// The largest tables the suite's writers produce load in both forms.
TEST_F(Lookup, WritersLargestTablesLoad) {
    struct Case {
        int ncut, nspc;
    } cases[] = {{1, 2401}, {16, 2401}, {181, 220}, {91, 401}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ncut) + " x " + std::to_string(c.nspc));
        const auto planes = table(c.ncut, c.nspc, 0.01, 0.01, r_dipole);
        const std::string bytes = nmr_bytes(1.5f, 0.01f, 0.01f, planes);
        for (auto form : {rrro::Form::SpacingAndAngle, rrro::Form::SpacingOnly}) {
            ASSERT_EQ(load("big.nmr", bytes, form), "");
            const float s = 0.007f * c.nspc + 0.0031f;  // inside the table, off the knots
            EXPECT_NEAR(form == rrro::Form::SpacingOnly ? rrro::RRRO(s) : rrro::RRRO(s, 90.0f),
                        r_dipole(s, form == rrro::Form::SpacingOnly || c.ncut == 1 ? 0.0 : PI / 2), 2e-5);
            EXPECT_EQ(rrro::rrro_state().NSPC, c.nspc);
            io::close(rrro::CHANNEL);
        }
    }
}

// With the true end slopes the cubic spline reproduces any cubic exactly.
TEST(Spline, ReproducesACubicWithItsEndSlopes) {
    const auto f = [](double x) { return 0.3 * x * x * x - 2.0 * x * x + x - 4.0; };
    const auto df = [](double x) { return 0.9 * x * x - 4.0 * x + 1.0; };
    std::vector<float> X, Y, Y2(9);
    for (int i = 0; i < 9; ++i) {
        X.push_back(static_cast<float>(-1.0 + 0.5 * i + 0.03 * i * i));
        Y.push_back(static_cast<float>(f(X.back())));
    }
    rrro::SPLINE(X.data(), Y.data(), 9, static_cast<float>(df(X[0])), static_cast<float>(df(X[8])), Y2.data());
    double w = 0.0;
    for (double x = X[0]; x <= X[8]; x += 0.01) {
        float y = 0.0f;
        rrro::SPLINT(X.data(), Y.data(), Y2.data(), 9, static_cast<float>(x), y);
        w = std::max(w, std::fabs(y - f(static_cast<float>(x))) / (1.0 + std::fabs(f(x))));
    }
    EXPECT_LT(w, 2e-6);
}
