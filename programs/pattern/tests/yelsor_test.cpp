// yelsor run from answer files with the keyboard sweep: listing and files
// checked, physics against closed forms (isotropic half space, cos^2 beam),
// the far form as the limit of the near form, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

#include "program_run.h"

namespace {

using namespace pattern_test;
const double PI = 3.14159265358979323846;

// Identical one-sided cuts at 0, 45, ..., 315 from 0 to 90 by 1 degree:
// E-theta = f(theta), E-phi = 0 (POLKIND 1).
std::string identical_cuts(const std::function<double(double)>& f) {
    std::string s;
    char buf[128];
    for (int c = 0; c < 8; ++c) {
        s += "identical cut\n";
        std::snprintf(buf, sizeof buf, "0.0 1.0 91 %d.0 1 1 2\n", 45 * c);
        s += buf;
        for (int j = 0; j <= 90; ++j) {
            std::snprintf(buf, sizeof buf, " %.8E 0.0 0.0 0.0\n", f(j));
            s += buf;
        }
    }
    return s;
}

std::string answers(const char* cut, int ipol, double sw, int nphi, const char* rnm = "r.rnm") {
    char buf[256];
    std::snprintf(buf, sizeof buf, "n\n%s\n10.0\n0,315,8\n%d\n%g\n%d\n%s\nn\n", cut, ipol, sw, nphi, rnm);
    return buf;
}

// The number that follows `label` in `text`.
double number_after(const std::string& text, const std::string& label) {
    auto at = text.find(label);
    if (at == std::string::npos) return NAN;
    return std::strtod(text.c_str() + at + label.size(), nullptr);
}

class Yelsor : public ScratchDir {
protected:
    RunResult run(const std::string& ans, const std::string& sweep) {
        write_file("y.ans", ans);
        return run_program(YELSOR_EXE, "2\ny.ans\n" + sweep + "\n");
    }
};

TEST_F(Yelsor, IsotropicHalfSpaceGivesSinXOverX) {
    write_file("iso.cut", identical_cuts([](double) { return 1.0; }));
    auto r = run(answers("iso.cut", 1, 100, 1), "0,3,0.125");
    ASSERT_EQ(r.status, 0) << r.errors;
    auto rows = numeric_rows(read_file("yelsor.out"));
    ASSERT_EQ(rows.size(), 25u);
    double worst = 0;
    for (const auto& row : rows) {
        double x = 2 * PI * row[0];
        double e = x == 0 ? 1.0 : std::sin(x) / x;
        worst = std::max(worst, std::fabs(row[1] - e));
        EXPECT_NEAR(row[1], e, 2e-4) << row[0];
    }
    RecordProperty("worst", std::to_string(worst));
}

TEST_F(Yelsor, CosSquaredFileAgreesWithTheConicalBeam) {
    // Field sqrt(6) cos theta: gain 6 (7.782 dB), directivity 6 over the
    // half space, 3 dB width 90 degrees; R = 3 j1(x)/x.
    write_file("cos.cut", identical_cuts([](double t) { return std::sqrt(6.0) * std::cos(t * PI / 180); }));
    auto r = run(answers("cos.cut", 1, 100, 1, "cos.rnm"), "0,2,0.25");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The file's fields come back through the pattern file's scale
    // 1/0.1826374 times 0.182637: two parts in a million.
    EXPECT_NEAR(number_after(r.console, " Boresight gain (dB): "), 10 * std::log10(6.0), 2e-3);
    EXPECT_NEAR(number_after(r.console, " Directivity (dB):  "), 10 * std::log10(6.0), 2e-3);
    std::string out = read_file("yelsor.out");
    for (const char* plane : {" E-plane beamwidth: ", " H-plane beamwidth: ", " D-plane beamwidth: "})
        EXPECT_NEAR(number_after(out, plane), 90.0, 0.01) << plane;
    EXPECT_NE(out.find(" Boresidght Gain (dB):   7.78\n Number of Phi planes:   1\n\n"), std::string::npos);
    // The field vanishes at the horizon: its product prints the -240 dB floor.
    EXPECT_NE(out.find(" Gain (@90) dB: -240.00\n"), std::string::npos) << out;
    auto rows = numeric_rows(out);
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& row : rows) {
        double x = 2 * PI * row[0];
        double e = x == 0 ? 1.0 : 3.0 * (std::sin(x) / (x * x) - std::cos(x) / x) / x;
        EXPECT_NEAR(row[1], e, 5e-4) << row[0];
    }
    // The conical-beam program of the same pattern (q = 1): same gain and R.
    auto q = run_program(QUELBAR_EXE, "y\n3\n1\n0,2,0.25\nn\nn\nn\nn\n");
    ASSERT_EQ(q.status, 0) << q.errors;
    const std::string qout = read_file("quelbar.out");
    EXPECT_NEAR(number_after(qout, " Element Gain dB: "), number_after(out, " Boresidght Gain (dB):"), 0.011);
    auto qrows = numeric_rows(qout);
    ASSERT_EQ(qrows.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_NEAR(rows[i][1], qrows[i][1], 5e-4) << rows[i][0];
    // Resistance file: G0, counts 9 and 1, first spacing, step, then R.
    auto b = read_bytes("cos.rnm");
    ASSERT_EQ(b.size(), 4u * (4 + 9));
    EXPECT_NEAR(fword(b, 0), 6.0, 1e-4);
    EXPECT_EQ(word(b, 4) & 0xFFFF, 9u);
    EXPECT_EQ(word(b, 4) >> 16, 1u);
    EXPECT_EQ(fword(b, 8), 0.0f);
    EXPECT_EQ(fword(b, 12), 0.25f);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(fword(b, 16 + 4 * i), rows[i][1], 1e-4 * std::max(1.0, std::fabs(rows[i][1])));
}

// Near rows at spacings s0 + k/16 fitted to (a sin x + b cos x)/x.
void fit(const std::vector<std::vector<double>>& rows, double& a, double& b) {
    double saa = 0, sab = 0, sbb = 0, sa = 0, sb = 0;
    for (const auto& row : rows) {
        double x = 2 * PI * row[0];
        double u = std::sin(x) / x, v = std::cos(x) / x;
        saa += u * u, sab += u * v, sbb += v * v, sa += u * row[1], sb += v * row[1];
    }
    double det = saa * sbb - sab * sab;
    a = (sa * sbb - sb * sab) / det;
    b = (saa * sb - sab * sa) / det;
}

TEST_F(Yelsor, FarFormIsTheLimitOfTheNearFormOnAnyScale) {
    // Field 2.0 at boresight falling to 0.2 at the horizon, in gain units and
    // scaled by 10: the near rows at 8, 16 and 32 wavelengths approach the
    // far form (gap halving as the spacing doubles), in two planes.
    for (double scale : {1.0, 10.0}) {
        write_file("h.cut", identical_cuts([scale](double t) {
                       double c = std::cos(t * PI / 180);
                       return scale * (0.2 + 1.8 * c * c);
                   }));
        const int nphi = scale == 1.0 ? 2 : 1;
        // Far coefficient from the far rows (switch spacing below the sweep).
        auto far = run(answers("h.cut", 1, -1, nphi), "0.25,0.25,1");
        ASSERT_EQ(far.status, 0) << far.errors;
        auto frows = numeric_rows(read_file("yelsor.out"));
        ASSERT_EQ(frows.size(), std::size_t(nphi));
        const double A = frows[0][1] * (2 * PI * 0.25);  // sin x = 1
        // Independently: G_h / 2 = 2 pi P_h / T, P_h = 0.04 scale^2 and
        // T = 2 pi scale^2 integral_0^1 (0.2 + 1.8 u^2)^2 du = 2 pi 0.928 scale^2.
        EXPECT_NEAR(A, 2 * PI * 0.04 / (2 * PI * 0.928), 2e-3 * A);
        double prev_gap[2] = {0, 0};
        for (double s0 : {8.0, 16.0, 32.0}) {
            char sweep[64];
            std::snprintf(sweep, sizeof sweep, "%g,%g,0.0625", s0, s0 + 0.3125);
            auto near = run(answers("h.cut", 1, 100, nphi), sweep);
            ASSERT_EQ(near.status, 0) << near.errors;
            auto rows = numeric_rows(read_file("yelsor.out"));
            ASSERT_EQ(rows.size(), 6u * nphi);
            for (int plane = 0; plane < nphi; ++plane) {
                std::vector<std::vector<double>> w(rows.begin() + 6 * plane, rows.begin() + 6 * plane + 6);
                double a, b;
                fit(w, a, b);
                double gap = std::hypot(a - A, b);
                if (prev_gap[plane] > 0) {
                    EXPECT_LT(gap, 0.65 * prev_gap[plane]) << "scale " << scale << " s " << s0 << " plane " << plane;
                }
                prev_gap[plane] = gap;
            }
        }
        if (scale == 1.0) RecordProperty("far_coefficient", std::to_string(A));
    }
}

TEST_F(Yelsor, ListingAndConsoleOfASamplePass) {
    write_file("iso.cut", identical_cuts([](double) { return 1.0; }));
    auto r = run(answers("iso.cut", 7, 0.5, 3, "iso.rnm"), "0,1,0.5");
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string expect_listing =
        "\n"
        " Operating Frequency (GHz):  10.000\n"
        " Spacing (wavel) Switch to vector effective height:    0.50\n";
    std::string out = read_file("yelsor.out");
    EXPECT_EQ(out.substr(0, expect_listing.size()), expect_listing);
    EXPECT_NE(out.find(" Boresidght Gain (dB):  -3.01\n Number of Phi planes:   3\n\n\n Direction of array:    0.00\n"
                       " Gain (@90) dB:   -0.00\n Spacing (wavel.)  Resistance    Resist. dB\n"
                       "          0.000     1.0000E+00      0.00\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(" Direction of array:   45.00\n"), std::string::npos);
    EXPECT_NE(out.find(" Direction of array:   90.00\n"), std::string::npos);
    // Console: prompts with the answers echoed, the sweep typed without echo.
    for (const char* line : {" Mutual Resistance of TICRA cut file\n",
                             " Enter TICRA cut file iso.cut                                 \n",
                             " Enter frequency (GHz) of file  10.\n",
                             " Enter step angle range in file start,stop,number   0. 315. 8\n",
                             " Enter cut file dominate polarization\n 3 RHC, 4 LHC, 7 Horizonal, 8 Vertical  7\n",
                             " Enter Spacing (wavelengths)  Start,Stop,Step  Gain =   -3.010\n",
                             " Another TICRA cut file? n"}) {
        EXPECT_NE(r.console.find(line), std::string::npos) << line << "\n" << r.console;
    }
    // Cut record file: 9 + 8 records of 4 (3 91 + 2) bytes; pattern file
    // 9 rows of 91 columns.
    EXPECT_EQ(read_bytes("YELSOR.001").size(), 17u * 4 * (3 * 91 + 2));
    EXPECT_EQ(read_bytes("YELSOR001.PAF").size(), 16u * (9 * 91 + 2));
}

TEST_F(Yelsor, CountsAndPatternsThatCannotBeUsedAreRefused) {
    write_file("iso.cut", identical_cuts([](double) { return 1.0; }));
    write_file("zero.cut", identical_cuts([](double) { return 0.0; }));
    struct Case {
        const char* what;
        std::string ans, sweep;
        const char* message;
    } cases[] = {
        {"no planes", answers("iso.cut", 1, 1, 0), "0,1,0.5", "plane"},
        {"planes beyond 16 bits", answers("iso.cut", 1, 1, 40000), "0,1,0.5", "plane"},
        {"too many spacings", answers("iso.cut", 1, 1, 1), "0,5,0.002", "2501"},
        {"no spacing", answers("iso.cut", 1, 1, 1), "1,0,0.5", "spacing"},
        {"all-zero pattern", answers("zero.cut", 1, 1, 1), "0,1,0.5", "Directivity integral"},
    };
    for (const auto& c : cases) {
        auto r = run(c.ans, c.sweep);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_NE((r.console + r.errors).find(c.message), std::string::npos) << c.what << "\n" << r.console;
        EXPECT_EQ(r.console.find("NaN"), std::string::npos) << c.what;
        EXPECT_EQ(r.console.find("Infinity"), std::string::npos) << c.what;
    }
}

}  // namespace

namespace {

std::string graph(const std::string& plot_file) {
    return "0 1 0.5\n-1 1 0.5\n" + plot_file + "\nSpacing (wavelengths)\nNormalized resistance\nn\nn\n1 1\n1\nn\n";
}

TEST_F(Yelsor, KeyboardRunWithPlotsInTwoPlanes) {
    write_file("iso.cut", identical_cuts([](double) { return 1.0; }));
    const std::string keys = "1\ny\niso.cut\n10\n0,315,8\n1\n0.5\n0,1,0.5\n2\nk.rnm\n"
                             "y\n" + graph("y1.plt") + "n\n"  // plane 1: resistance graph
                             "n\nn\n"                          // plane 2: none
                             "n\n";
    auto r = run_program(YELSOR_EXE, keys);
    ASSERT_EQ(r.status, 0) << r.errors << r.console;
    EXPECT_EQ(read_file("y1.plt").rfind("IN;", 0), 0u);
    auto rows = numeric_rows(read_file("yelsor.out"));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_NEAR(rows[1][1], 0.0, 1e-5);  // sin(pi)/pi, near form at the switch spacing
    EXPECT_NEAR(rows[2][1], 0.0, 1e-6);  // far form at one wavelength
    auto b = read_bytes("k.rnm");
    ASSERT_EQ(b.size(), 4u * (4 + 6));
    EXPECT_EQ(word(b, 4), 3u | (2u << 16));
}

TEST_F(Yelsor, SampleRunsFromItsAnswerFile) {
    for (const char* f : {"yelsor.ans", "yelsor.keys", "yelsor_sample.cut"})
        write_file(f, read_file(std::string(PATTERN_SAMPLES) + "/" + f));
    auto r = run_program(YELSOR_EXE, read_file("yelsor.keys"));
    ASSERT_EQ(r.status, 0) << r.errors;
    auto rows = numeric_rows(read_file("yelsor.out"));
    EXPECT_EQ(rows.size(), 3u * 17);
    EXPECT_NEAR(rows[0][1], 1.0, 1e-4);
}

}  // namespace
