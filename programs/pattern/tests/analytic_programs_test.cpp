// The five analytic-beam programs run at the keyboard: listings and files,
// physics against closed forms and against each other's independent
// integrals, the far forms as the limits of the near forms, refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "program_run.h"

namespace {

using namespace pattern_test;
const double PI = 3.14159265358979323846;

double j0s(double x) { return x == 0 ? 1.0 : std::sin(x) / x; }
double j1s(double x) { return x < 1e-3 ? x / 3 : std::sin(x) / (x * x) - std::cos(x) / x; }

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// Keyboard lines of one pass with the listing on and plots off.
std::string quelbar_keys(double q, const std::string& sweep) {
    return "y\n3\n" + fmt("%g", q) + "\n" + sweep + "\nn\nn\nn\nn\n";
}
std::string akrell_keys(double n, double sw, const std::string& sweep) {
    return "y\nn\n3\n" + fmt("%g", n) + "\n" + fmt("%g", sw) + "\n" + sweep + "\nn\nn\n";
}
std::string iskadi_keys(double bwe, double bwh, double lev, double sw, const std::string& sweep, int nphi) {
    return "y\nn\n" + fmt("%g,%g,%g", bwe, bwh, lev) + "\n" + fmt("%g", sw) + "\n" + sweep + "\n" +
           std::to_string(nphi) + "\nisk.rnm\nn\n";
}
std::string ovindo_keys(double bwe, double bwh, double lev, double sw, const std::string& sweep, int nphi) {
    return "y\nn\n" + fmt("%g,%g,%g", bwe, bwh, lev) + "\n" + fmt("%g", sw) + "\n" + sweep + "\n" +
           std::to_string(nphi) + "\nov.rnm\nn\n";
}
std::string ulmeth_keys(double bw, double lev, double sw, const std::string& sweep) {
    return "y\nn\n" + fmt("%g,%g", bw, lev) + "\n" + fmt("%g", sw) + "\n" + sweep + "\nn\nn\n";
}

class Analytic : public ScratchDir {
protected:
    std::vector<std::vector<double>> rows(const char* exe, const char* stem, const std::string& keys) {
        auto r = run_program(exe, keys);
        EXPECT_EQ(r.status, 0) << r.console << r.errors;
        return numeric_rows(read_file(std::string(stem) + ".out"));
    }
};

TEST_F(Analytic, QuelbarAgainstBesselClosedForms) {
    // q = 1 (cos^2 power): R = 3 j1(x)/x; q = 0.5 (cos power): R = 2 J1(x)/x.
    auto r1 = rows(QUELBAR_EXE, "quelbar", quelbar_keys(1, "0,3,0.25"));
    ASSERT_EQ(r1.size(), 13u);
    for (const auto& r : r1) {
        double x = 2 * PI * r[0];
        EXPECT_NEAR(r[1], x == 0 ? 1.0 : 3 * j1s(x) / x, 3e-5) << r[0];
    }
    auto r2 = rows(QUELBAR_EXE, "quelbar", quelbar_keys(0.5, "0,3,0.25"));
    ASSERT_EQ(r2.size(), 13u);
    for (const auto& r : r2) {
        double x = 2 * PI * r[0];
        EXPECT_NEAR(r[1], x == 0 ? 1.0 : 2 * std::cyl_bessel_j(1.0, x) / x, 3e-5) << r[0];
    }
}

TEST_F(Analytic, QuelbarListingAndItsOneShotFile) {
    auto r = run_program(QUELBAR_EXE, "y\n2\n10\n0,1,0.5\nn\nn\ny\nq21.rnm\nn\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string expect =
        "\n"
        " Mutual Resistance of Conical Beam 2 Pattern\n"
        "\n"
        " Element Gain dB:   10.00\n"
        " cos(Theta)**q q value:    2.00\n"
        " 3 dB beamwidth:    65.53 10 dB beamwidth:   111.56\n"
        " Spacing (wavelengths)  Norm. Resistance  Norm R dB\n"
        "\n"
        "          0.000         0.100000E+01        0.00\n";
    EXPECT_EQ(read_file("quelbar.out").substr(0, expect.size()), expect);
    EXPECT_NE(r.console.find("\n\n Plot resistance?  Plot resistance dB?  Disc File Output?  Enter File Name "),
              std::string::npos)
        << r.console;
    // Gain 2 (Q + 1) = 10, three spacings, no planes (one plane read as one).
    auto b = read_bytes("q21.rnm");
    ASSERT_EQ(b.size(), 4u * 7);
    EXPECT_NEAR(fword(b, 0), 10.0, 1e-5);
    EXPECT_EQ(word(b, 4), 3u);
    EXPECT_EQ(fword(b, 8), 0.0f);
    EXPECT_EQ(fword(b, 12), 0.5f);
    EXPECT_NEAR(fword(b, 16), 1.0, 1e-5);
    // An existing name is refused and asked again.
    auto again = run_program(QUELBAR_EXE, "n\n3\n1\n0,1,0.5\nn\nn\ny\nq21.rnm\nnew.rnm\nn\n");
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.console.find("q21.rnm refused: it exists already"), std::string::npos) << again.console;
    EXPECT_EQ(read_bytes("new.rnm").size(), 4u * 7);
}

TEST_F(Analytic, IskadiPlotsInSeveralPlanes) {
    // Plots on, three planes: a resistance graph of plane 2, the file written
    // plane after plane.
    const std::string graph =
        "0 1 0.5\n-1 1 0.5\nisk2.plt\nSpacing (wavelengths)\nNormalized resistance\nn\nn\n1 1\n1\nn\n";
    auto r = run_program(ISKADI_EXE, "y\ny\n60,40,3\n0.5\n0,1,0.5\n3\nisk.rnm\n"
                                     "n\nn\n"
                                     "y\n" + graph + "n\n"
                                     "n\nn\n"
                                     "n\n");
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    EXPECT_EQ(read_file("isk2.plt").rfind("IN;", 0), 0u);
    auto rows = numeric_rows(read_file("iskadi.out"));
    ASSERT_EQ(rows.size(), 9u);
    auto b = read_bytes("isk.rnm");
    ASSERT_EQ(b.size(), 4u * (4 + 9));
    EXPECT_EQ(word(b, 4), 3u | (3u << 16));
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(fword(b, 16 + 4 * k), rows[k][1], 1e-6 + 1e-6 * std::fabs(rows[k][1]));
}

TEST_F(Analytic, AkrellCardioidIsSinXOverX) {
    auto r = rows(AKRELL_EXE, "akrell", akrell_keys(1, 1.0, "0,3,0.25"));
    ASSERT_EQ(r.size(), 13u);
    for (const auto& row : r) EXPECT_NEAR(row[1], j0s(2 * PI * row[0]), 3e-5) << row[0];
}

TEST_F(Analytic, IskadiDoubleIntegralAgreesWithAkrellsSingleIntegral) {
    // BWE = BWH: iskadi's phi-theta integral equals akrell's J0 integral of
    // the same cos^N(theta/2) beam, in every plane.
    auto a = rows(AKRELL_EXE, "akrell", "y\nn\n1\n70,10\n100\n0,2,0.25\nn\nn\n");
    auto i = rows(ISKADI_EXE, "iskadi", iskadi_keys(70, 70, 10, 100, "0,2,0.25", 3));
    ASSERT_EQ(a.size(), 9u);
    ASSERT_EQ(i.size(), 27u);
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(i[9 * p + k][1], a[k][1], 2e-5) << p << " " << k;
}

TEST_F(Analytic, UlmethSingleIntegralAgreesWithOvindosDoubleIntegral) {
    auto u = rows(ULMETH_EXE, "ulmeth", ulmeth_keys(40, 3, 100, "0,2,0.25"));
    auto o = rows(OVINDO_EXE, "ovindo", ovindo_keys(40, 40, 3, 100, "0,2,0.25", 2));
    ASSERT_EQ(u.size(), 9u);
    ASSERT_EQ(o.size(), 18u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(o[k][1], u[k][1], 2e-4) << k;
        EXPECT_NEAR(o[9 + k][1], u[k][1], 2e-4) << k;
        // The difference column is R - sin x / x.
        EXPECT_NEAR(u[k][2], u[k][1] - j0s(2 * PI * u[k][0]), 2e-6) << k;
    }
    // ovindo's file: D, counts 9 and 2, both planes; closed after the pass.
    auto b = read_bytes("ov.rnm");
    ASSERT_EQ(b.size(), 4u * (4 + 18));
    EXPECT_EQ(word(b, 4), 9u | (2u << 16));
    EXPECT_NEAR(fword(b, 16 + 4 * 9), o[9][1], 1e-5);
}

// Near rows at s0 + k/16 fitted to c + (a sin x + b cos x)/x by least
// squares (normal equations solved by Cramer's rule).  The constant c takes
// up the offset of a directivity that is a fixed sum rather than the
// pattern's exact integral (the Gaussian beams: about (R(0) - 1)/2).
void fit(const std::vector<std::vector<double>>& rows, std::size_t from, double& a, double& b, double& c) {
    double M[3][3] = {}, y[3] = {};
    for (std::size_t k = from; k < from + 6; ++k) {
        double x = 2 * PI * rows[k][0];
        double f[3] = {std::sin(x) / x, std::cos(x) / x, 1.0};
        for (int i = 0; i < 3; ++i) {
            y[i] += f[i] * rows[k][1];
            for (int j = 0; j < 3; ++j) M[i][j] += f[i] * f[j];
        }
    }
    auto det = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double d = det(M), out[3];
    for (int col = 0; col < 3; ++col) {
        double T[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) T[i][j] = j == col ? y[i] : M[i][j];
        out[col] = det(T) / d;
    }
    a = out[0], b = out[1], c = out[2];
}

TEST_F(Analytic, FarFormsAreTheLimitsOfTheNearForms) {
    // Each program's far coefficient (from its far row at s = 1/4, where
    // sin x = 1) against fits of its near rows at 8, 16 and 32 wavelengths:
    // the gap halves as the spacing doubles, in every plane.  The double
    // integrals (iskadi, ovindo) are fitted at 4, 8 and 16 wavelengths: at
    // 32 the nested double-precision Romberg of a wide beam runs all its
    // stages (minutes per row) and its error, not the far form, sets the gap.
    struct Program {
        const char* what;
        const char* exe;
        const char* stem;
        std::function<std::string(double sw, const std::string& sweep)> keys;
        int planes;
        double s0;
    } programs[] = {
        {"akrell N = 3", AKRELL_EXE, "akrell", [](double sw, const std::string& s) { return akrell_keys(3, sw, s); }, 1,
         8},
        {"iskadi 120/100 at 3 dB", ISKADI_EXE, "iskadi",
         [](double sw, const std::string& s) { return iskadi_keys(120, 100, 3, sw, s, 2); }, 2, 4},
        {"ovindo 150/100 at 10 dB", OVINDO_EXE, "ovindo",
         [](double sw, const std::string& s) { return ovindo_keys(150, 100, 10, sw, s, 2); }, 2, 4},
        {"ulmeth 150 at 10 dB", ULMETH_EXE, "ulmeth",
         [](double sw, const std::string& s) { return ulmeth_keys(150, 10, sw, s); }, 1, 8},
    };
    for (const auto& p : programs) {
        auto far = rows(p.exe, p.stem, p.keys(-1, "0.25,0.25,1"));
        ASSERT_EQ(far.size(), std::size_t(p.planes)) << p.what;
        double prev[2] = {0, 0};
        for (double s0 : {p.s0, 2 * p.s0, 4 * p.s0}) {
            auto near = rows(p.exe, p.stem, p.keys(100, fmt("%g,%g,0.0625", s0, s0 + 0.3125)));
            ASSERT_EQ(near.size(), 6u * p.planes) << p.what;
            for (int pl = 0; pl < p.planes; ++pl) {
                const double A = far[pl][1] * (2 * PI * 0.25);
                double a, b, c;
                fit(near, 6 * pl, a, b, c);
                double gap = std::hypot(a - A, b);
                EXPECT_LT(std::fabs(c), 1e-3) << p.what << " s " << s0 << " plane " << pl;
                if (prev[pl] > 0) {
                    EXPECT_LT(gap, 0.65 * prev[pl]) << p.what << " s " << s0 << " plane " << pl << " A " << A;
                }
                prev[pl] = gap;
            }
        }
    }
}

// A row whose two-element integral reaches the integrator's work bound (the
// work grows with the spacing: ovindo's 40/30 beam at 16.1875 wavelengths
// in the 0-degree plane, iskadi's 120/100 beam at 32.1875 in the 90-degree
// plane) says that the integral did not converge, not that the value is
// not finite; the other plane's row at the same spacing has its value.
TEST_F(Analytic, RowsAtTheIntegrationWorkBoundSaySoInBothPrograms) {
    struct Case {
        const char* what;
        const char* exe;
        const char* stem;
        std::string keys;
        int bound_plane;
        std::string expected;
    } cases[] = {
        {"ovindo", OVINDO_EXE, "ovindo", ovindo_keys(40, 30, 3, 100, "16.1875,16.1875,1", 2), 0,
         "         16.188  pattern integral did not converge at this spacing"},
        {"iskadi", ISKADI_EXE, "iskadi", iskadi_keys(120, 100, 3, 100, "32.1875,32.1875,1", 2), 1,
         "         32.188  pattern integral did not converge at this spacing"},
    };
    for (const Case& c : cases) {
        auto r = run_program(c.exe, c.keys);
        ASSERT_EQ(r.status, 0) << c.what << r.errors;
        const std::string listing = read_file(std::string(c.stem) + ".out");
        const std::string& expected = c.expected;
        std::vector<std::string> planes[2];
        int plane = -1;
        for (const auto& line : lines_of(listing)) {
            if (line.rfind(" Direction of array: ", 0) == 0) ++plane;
            else if (plane >= 0 && plane < 2 && line.size() > 15 && line.compare(9, 3, expected.substr(9, 3)) == 0)
                planes[plane].push_back(line);
        }
        ASSERT_EQ(planes[0].size(), 1u) << c.what << listing;
        ASSERT_EQ(planes[1].size(), 1u) << c.what << listing;
        EXPECT_EQ(planes[c.bound_plane][0], expected) << c.what;
        EXPECT_EQ(numeric_rows(planes[1 - c.bound_plane][0]).size(), 1u) << c.what << ": " << planes[1 - c.bound_plane][0];
        EXPECT_EQ(listing.find("no finite value"), std::string::npos) << c.what;
        EXPECT_NE(r.console.find(expected + "\n"), std::string::npos) << c.what;
    }
}

TEST_F(Analytic, RefusedAnswersAreAskedAgain) {
    struct Case {
        const char* what;
        const char* exe;
        std::string keys;
        const char* message;
    } cases[] = {
        {"quelbar zero level", QUELBAR_EXE, "n\n1\n40,0\n3\n1\n0,1,0.5\nn\nn\nn\nn\n", "level must not be 0"},
        {"quelbar gain below 3 dB", QUELBAR_EXE, "n\n2\n2\n3\n1\n0,1,0.5\nn\nn\nn\nn\n", "at least 3.01 dB"},
        {"quelbar mode 4 at the first pass", QUELBAR_EXE, "n\n4\n3\n1\n0,1,0.5\nn\nn\nn\nn\n", "no earlier beam"},
        {"akrell zero beamwidth", AKRELL_EXE, "n\nn\n1\n0,3\n3\n1\n1\n0,1,0.5\nn\nn\n", "beamwidth must lie"},
        {"akrell negative sweep", AKRELL_EXE, "n\nn\n3\n1\n1\n-1,1,0.5\n0,1,0.5\nn\nn\n", "must not be negative"},
        {"iskadi no planes", ISKADI_EXE, "n\nn\n60,60,3\n1\n0,1,0.5\n0\n1\ni.rnm\nn\n", "phi planes 0 refused"},
        {"ovindo narrow beam", OVINDO_EXE, "n\nn\n0.5,30,10\n30,30,10\n1\n0,1,0.5\n1\no.rnm\nn\n", "too narrow"},
        {"ulmeth zero level", ULMETH_EXE, "n\nn\n30,0\n30,3\n1\n0,1,0.5\nn\nn\n", "level must not be 0"},
    };
    for (const auto& c : cases) {
        auto r = run_program(c.exe, c.keys);
        EXPECT_EQ(r.status, 0) << c.what << "\n" << r.console << r.errors;
        EXPECT_NE(r.console.find(c.message), std::string::npos) << c.what << "\n" << r.console;
        EXPECT_EQ(r.console.find("NaN"), std::string::npos) << c.what;
        EXPECT_NE(r.console.find("\n          0.000 "), std::string::npos) << c.what << "\n" << r.console;
    }
}

TEST_F(Analytic, ARefusedAnswerLeavesTheBeamThatAnotherModeRepeats) {
    // An input mode other than 1, 2 or 3 repeats the previous pass's beam; a
    // refused answer typed in between must not change it, so the second
    // table is the first one again (the far rows beyond the switch spacing
    // included, where akrell's coefficient depends on the beamwidth).
    struct Case {
        const char* what;
        const char* exe;
        const char* stem;
        std::string keys;
    } cases[] = {
        {"quelbar gain below 3 dB", QUELBAR_EXE, "quelbar",
         "y\n3\n1\n0,1,0.5\nn\nn\nn\ny\n2\n2\n9\n0,1,0.5\nn\nn\nn\nn\n"},
        {"akrell gain below 0 dB", AKRELL_EXE, "akrell",
         "y\nn\n1\n120,3\n0.5\n0,1,0.5\nn\ny\n2\n-1\n9\n0.5\n0,1,0.5\nn\nn\n"},
        {"akrell zero beamwidth", AKRELL_EXE, "akrell",
         "y\nn\n1\n120,3\n0.5\n0,1,0.5\nn\ny\n1\n0,3\n9\n0.5\n0,1,0.5\nn\nn\n"},
    };
    for (const auto& c : cases) {
        auto run = run_program(c.exe, c.keys);
        EXPECT_EQ(run.status, 0) << c.what << "\n" << run.console << run.errors;
        EXPECT_NE(run.console.find("refused"), std::string::npos) << c.what;
        auto r = numeric_rows(read_file(std::string(c.stem) + ".out"));
        EXPECT_EQ(r.size(), 6u) << c.what;
        if (r.size() != 6u) continue;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r[i + 3][0], r[i][0]) << c.what;
            EXPECT_EQ(r[i + 3][1], r[i][1]) << c.what << " at spacing " << r[i][0];
        }
    }
}

TEST_F(Analytic, SweepLimits) {
    // The largest accepted sweep and one more: quelbar 2401, akrell and
    // ulmeth 2048, iskadi and ovindo 2001 (one more ends the run).
    struct Case {
        const char* exe;
        int limit;
        std::function<std::string(const std::string&)> keys;
    } cases[] = {
        {QUELBAR_EXE, 2401, [](const std::string& s) { return "n\n3\n1\n" + s + "\nn\nn\nn\nn\n"; }},
        {ULMETH_EXE, 2048, [](const std::string& s) { return "n\nn\n60,3\n-1\n" + s + "\nn\nn\n"; }},
        {OVINDO_EXE, 2001, [](const std::string& s) { return "n\nn\n60,60,3\n-1\n" + s + "\n1\no.rnm\nn\n"; }},
    };
    for (const auto& c : cases) {
        auto ok = run_program(c.exe, c.keys(fmt("1,%g,0.01", 1 + (c.limit - 1) * 0.01)));
        EXPECT_EQ(ok.status, 0) << c.limit;
        auto over = run_program(c.exe, c.keys(fmt("1,%g,0.01", 1 + c.limit * 0.01)));
        EXPECT_NE(over.status, 0) << c.limit;
        EXPECT_NE(over.console.find(std::to_string(c.limit + 1) + " spacings"), std::string::npos) << over.console;
    }
}

TEST_F(Analytic, SamplesRun) {
    struct Sample {
        const char* exe;
        const char* keys;
        const char* stem;
    } samples[] = {{QUELBAR_EXE, "quelbar.keys", "quelbar"}, {AKRELL_EXE, "akrell.keys", "akrell"},
                   {ISKADI_EXE, "iskadi.keys", "iskadi"},   {OVINDO_EXE, "ovindo.keys", "ovindo"},
                   {ULMETH_EXE, "ulmeth.keys", "ulmeth"}};
    for (const auto& s : samples) {
        auto r = run_program(s.exe, read_file(std::string(PATTERN_SAMPLES) + "/" + s.keys));
        EXPECT_EQ(r.status, 0) << s.keys << r.errors;
        auto rows = numeric_rows(read_file(std::string(s.stem) + ".out"));
        ASSERT_FALSE(rows.empty()) << s.keys;
        EXPECT_NEAR(rows[0][1], 1.0, 1e-3) << s.keys;
    }
}

}  // namespace
