// TICRA cut files as peers write them, the cut record file's bytes, the
// pattern file's grid and its point queries.
#include <gtest/gtest.h>

#include <cctype>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "cut_file.h"
#include "io.h"
#include "pattern_file.h"
#include "scratch_dir.h"

namespace {

using pattern_test::fword;
using pattern_test::iword;
using pattern_test::read_bytes;
using pattern_test::write_file;
using cplx = std::complex<double>;

const double PI = 3.14159265358979323846;

// A cut file of cuts at the given azimuths written by a small generator:
// every value in a different free-format notation, the chosen line end.
struct CutSpec {
    double th0, dth;
    int n;
    double phi;
};
std::string cut_file(const std::vector<CutSpec>& cuts, int polkind,
                     const std::function<void(double th, double ph, cplx&, cplx&)>& field, const char* eol) {
    std::ostringstream o;
    const char* forms[] = {"%.7E", " %+.9f", "   %g", "%.6e"};
    int k = 0;
    char buf[64];
    for (const auto& c : cuts) {
        o << "Field data in cuts, phi = " << c.phi << eol;
        std::snprintf(buf, sizeof buf, "%.4f  %.6E %d ", c.th0, c.dth, c.n);
        o << buf << "  " << c.phi << "  " << polkind << "  1  2" << eol;
        for (int j = 0; j < c.n; ++j) {
            cplx a, b;
            field(c.th0 + j * c.dth, c.phi, a, b);
            double v[4] = {a.real(), a.imag(), b.real(), b.imag()};
            for (double x : v) {
                std::snprintf(buf, sizeof buf, forms[k++ % 4], x);
                o << buf << (k % 3 == 0 ? "," : " ");
            }
            o << eol;
        }
    }
    return o.str();
}

// Run CUTPAF at the keyboard with the given answers.
float run_cutpaf(const std::string& answers) {
    io::test_begin(answers);
    pattern::reset_patinf();
    float freq = 0.0f;
    CUTPAF(io::KEYBOARD, 19, freq);
    return freq;
}

void query(float th, float ph, num::complex& et, num::complex& ep) { PATINF(19, 2, th, ph, et, ep); }

class CutFile : public pattern_test::ScratchDir {
protected:
    void TearDown() override {
        io::test_end();
        ScratchDir::TearDown();
    }
};

// A field that differs in every point: E1 = cos th + j 0.1 phi/90, E2 = 0.5 sin th - j 0.2.
void marked(double th, double ph, cplx& a, cplx& b) {
    a = cplx(std::cos(th * PI / 180), 0.1 * ph / 90);
    b = cplx(0.5 * std::sin(th * PI / 180), -0.2);
}

TEST_F(CutFile, SeveralCutsCrLfAndMixedNotationGiveTheRecordBytes) {
    std::vector<CutSpec> cuts = {{0, 2, 46, 0}, {0, 2, 46, 90}, {0, 2, 46, 180}, {0, 2, 46, 270}};
    write_file("four.cut", cut_file(cuts, 1, marked, "\r\n"));
    float f = run_cutpaf("four.cut\n9.5\n0,270,4\n");
    EXPECT_EQ(f, 9.5f);
    io::close(19);
    auto b = read_bytes("YELSOR.001");
    const int N = 46, L = 4 * (3 * N + 2);
    ASSERT_EQ(b.size(), std::size_t(L) * 9);
    EXPECT_EQ(fword(b, 0), 9.5f);
    EXPECT_EQ(fword(b, 4), 2.0f);
    EXPECT_EQ(fword(b, 8), 4.0f);
    EXPECT_EQ(fword(b, 12), 46.0f);
    for (int i = 1; i <= 4; ++i) {
        std::size_t t = std::size_t(L) * i, p = std::size_t(L) * (4 + i);
        EXPECT_EQ(fword(b, t), 0.0f);
        EXPECT_EQ(fword(b, p), 90.0f);
        EXPECT_EQ(fword(b, t + 4), float(cuts[i - 1].phi));
        EXPECT_EQ(fword(b, p + 4), float(cuts[i - 1].phi));
        for (int j = 1; j <= N; j += 15) {
            cplx a, c;
            double th = 2.0 * (j - 1);
            marked(th, cuts[i - 1].phi, a, c);
            EXPECT_EQ(fword(b, t + 8 + 12 * (j - 1)), float(th));
            EXPECT_NEAR(fword(b, t + 12 + 12 * (j - 1)), a.real(), 1e-6);
            EXPECT_NEAR(fword(b, t + 16 + 12 * (j - 1)), a.imag(), 1e-6);
            EXPECT_EQ(fword(b, p + 8 + 12 * (j - 1)), float(th));
            EXPECT_NEAR(fword(b, p + 12 + 12 * (j - 1)), c.real(), 1e-6);
            EXPECT_NEAR(fword(b, p + 16 + 12 * (j - 1)), c.imag(), 1e-6);
        }
    }
    // Pattern file: rows at 0, 90, 180, 270 and a wrap row at 360; columns
    // 0 to 90 (no wrap column).
    auto g = read_bytes("YELSOR001.PAF");
    EXPECT_EQ(iword(g, 0), 2);
    EXPECT_EQ(iword(g, 4), 5);
    EXPECT_EQ(iword(g, 8), 46);
    EXPECT_EQ(fword(g, 12), 9.5f);
    EXPECT_EQ(fword(g, 16), 0.0f);
    EXPECT_EQ(fword(g, 20), 90.0f);
    EXPECT_EQ(fword(g, 24), 0.0f);
    EXPECT_EQ(fword(g, 28), 2.0f);
    ASSERT_EQ(g.size(), 16u * (5 * 46 + 2));
    for (int m = 1; m <= 46; ++m) {
        std::size_t r1 = 16 * (std::size_t(m) + 1), r5 = 16 * (std::size_t(4 * 46 + m) + 1);
        for (int w = 0; w < 16; w += 4) EXPECT_EQ(iword(g, r1 + w), iword(g, r5 + w)) << m;
    }
}

TEST_F(CutFile, PolarizationKindsConvertTheComponents) {
    // Table: POLKIND, cut azimuth, E1, E2, expected E-theta, E-phi.
    struct Case {
        int kind;
        double phi;
        cplx e1, e2, eth, eph;
    } cases[] = {
        {2, 0, {1, 0}, {0, 0}, {1 / std::sqrt(2.0), 0}, {0, -1 / std::sqrt(2.0)}},
        {2, 0, {1, 0}, {1, 0}, {std::sqrt(2.0), 0}, {0, 0}},
        {2, 30, {0.3, -0.4}, {0.1, 0.7}, {0.4 / std::sqrt(2.0), 0.3 / std::sqrt(2.0)},
         {-1.1 / std::sqrt(2.0), -0.2 / std::sqrt(2.0)}},
        {3, 90, {0.25, 0.5}, {-0.75, 1}, {-0.75, 1}, {-0.25, -0.5}},
        {3, 0, {0.25, 0.5}, {-0.75, 1}, {0.25, 0.5}, {-0.75, 1}},
        {1, 45, {0.25, 0.5}, {-0.75, 1}, {0.25, 0.5}, {-0.75, 1}},
        {7, 45, {0.25, 0.5}, {-0.75, 1}, {0.25, 0.5}, {-0.75, 1}},
    };
    for (const auto& c : cases) {
        num::complex et, ep;
        pattern::convert_components(c.kind, float(c.phi * 0.01745329), num::complex(c.e1), num::complex(c.e2), et,
                                    ep);
        EXPECT_NEAR(std::abs(cplx(et) - c.eth), 0.0, 1e-6) << c.kind << " " << c.phi;
        EXPECT_NEAR(std::abs(cplx(ep) - c.eph), 0.0, 1e-6) << c.kind << " " << c.phi;
    }
}

TEST_F(CutFile, FirstCutsKindAppliesToEveryCut) {
    // Cut 1 says kind 3, cut 2 kind 1: both converted with kind 3.
    std::string text = "cut one\n0 1 2 90 3 1 2\n1 0 0 0\n1 0 0 0\ncut two\n0 1 2 90 1 1 2\n1 0 0 0\n1 0 0 0\n";
    write_file("k.cut", text);
    run_cutpaf("k.cut\n1\n0 90 2\n");
    io::close(19);
    auto b = read_bytes("YELSOR.001");
    const int L = 4 * 8;
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(fword(b, L * i + 12), 0.0, 1e-6);          // E-theta = E2 = 0
        EXPECT_NEAR(fword(b, L * (2 + i) + 12), -1.0, 1e-6);   // E-phi = -E1
    }
}

TEST_F(CutFile, OneSidedEightCutsQueries) {
    // Generator: 8 one-sided cuts 0..315 of a known pattern, 0..90 by 1.
    auto field = [](double th, double ph, cplx& a, cplx& b) {
        double c = std::cos(th * PI / 180);
        a = cplx(c * std::cos(ph * PI / 180), 0);
        b = cplx(-c * std::sin(ph * PI / 180), 0.1 * c);
    };
    std::vector<CutSpec> cuts;
    for (int i = 0; i < 8; ++i) cuts.push_back({0, 1, 91, 45.0 * i});
    write_file("eight.cut", cut_file(cuts, 1, field, "\n"));
    run_cutpaf("eight.cut\n12\n0,315,8\n");
    num::complex h1, h2;
    PATINF(19, 1, 0, 0, h1, h2);
    const auto& h = pattern::patinf_state().header;
    EXPECT_EQ(h.nrow, 9);
    EXPECT_EQ(h.ncol, 91);
    EXPECT_EQ(h.row0, 0.0f);
    EXPECT_EQ(h.drow, 45.0f);
    EXPECT_EQ(h.col0, 0.0f);
    EXPECT_EQ(h.dcol, 1.0f);
    num::complex et, ep;
    // Grid points: the file's values back (scaled by 0.182637).
    for (double ph : {0.0, 45.0, 135.0, 315.0}) {
        for (double th : {0.0, 17.0, 60.0, 89.0}) {
            query(float(th), float(ph), et, ep);
            cplx a, b;
            field(th, ph, a, b);
            EXPECT_NEAR(std::abs(cplx(et) * 0.182637 - a), 0.0, 3e-6) << th << " " << ph;
            EXPECT_NEAR(std::abs(cplx(ep) * 0.182637 - b), 0.0, 3e-6) << th << " " << ph;
        }
    }
    // Bilinear between rows 0 and 45 and columns 30 and 31.
    query(30.5f, 22.5f, et, ep);
    cplx expect = 0.0;
    for (double th : {30.0, 31.0})
        for (double ph : {0.0, 45.0}) {
            cplx a, b;
            field(th, ph, a, b);
            expect += a / 4.0;
        }
    EXPECT_NEAR(std::abs(cplx(et) * 0.182637 - expect), 0.0, 3e-6);
    // Beyond the last polar angle: zero; azimuth 350 lies between rows 8 and 9.
    query(120.0f, 10.0f, et, ep);
    EXPECT_EQ(et, num::complex(0, 0));
    EXPECT_EQ(ep, num::complex(0, 0));
    query(40.0f, 337.5f, et, ep);
    cplx a0, b0, a1, b1;
    field(40, 315, a0, b0);
    field(40, 0, a1, b1);
    EXPECT_NEAR(std::abs(cplx(et) * 0.182637 - (a0 + a1) / 2.0), 0.0, 3e-6);
    // A negative polar angle is the opposite azimuth: (-30, 10) is (30, 190).
    num::complex e2t, e2p;
    query(-30.0f, 10.0f, et, ep);
    query(30.0f, 190.0f, e2t, e2p);
    EXPECT_NEAR(std::abs(et - e2t), 0.0, 1e-5);
    // Header offsets: 3 dB on E-theta only.
    PATINF(19, 1, 3.0f, 0.0f, et, ep);
    query(20.0f, 45.0f, et, ep);
    cplx a, b;
    field(20, 45, a, b);
    EXPECT_NEAR(std::abs(cplx(et) * 0.182637 - a * std::pow(10.0, 0.15)), 0.0, 5e-6);
    EXPECT_NEAR(std::abs(cplx(ep) * 0.182637 - b), 0.0, 3e-6);
}

TEST_F(CutFile, ASingleCutServesEveryAzimuth) {
    // One cut: the azimuth step (stop - start)/(1 - 1) is infinite; the file
    // holds a finite step instead, the largest single 3.4028235E+38, in
    // every case; one row, whose values every azimuth gets back.
    struct Case {
        const char* answers;
        float row0;
        std::uint32_t step_bits;  // record 2, word 2
    } cases[] = {{"0 90 1\n", 0.0f, 0x7f7fffffu}, {"90 0 1\n", 90.0f, 0x7f7fffffu}, {"45 45 1\n", 45.0f, 0x7f7fffffu}};
    write_file("one.cut", cut_file({{0, 1, 91, 0}}, 1, marked, "\n"));
    for (const auto& c : cases) {
        run_cutpaf(std::string("one.cut\n12\n") + c.answers);
        const auto paf = read_bytes("YELSOR001.PAF");
        ASSERT_GE(paf.size(), 32u) << c.answers;
        EXPECT_EQ(iword(paf, 4), 1) << c.answers;  // one row, no wrap row
        EXPECT_EQ(fword(paf, 16), c.row0) << c.answers;
        std::uint32_t bits = 0;
        std::memcpy(&bits, paf.data() + 20, 4);
        EXPECT_EQ(bits, c.step_bits) << c.answers;
        num::complex h1, h2, et, ep;
        PATINF(19, 1, 0, 0, h1, h2);
        for (float ph : {0.0f, 77.0f, 200.0f, -30.0f}) {
            query(40.0f, ph, et, ep);
            cplx a, b;
            marked(40, 0, a, b);
            EXPECT_NEAR(std::abs(cplx(et) * 0.182637 - a), 0.0, 3e-6) << c.answers << ph;
            EXPECT_NEAR(std::abs(cplx(ep) * 0.182637 - b), 0.0, 3e-6) << c.answers << ph;
        }
        io::close(19);
    }
}

TEST_F(CutFile, TwoSidedCutsFoldOntoRows) {
    // Four two-sided cuts at 0, 45, 90, 135 from -180 to 180 by 1.
    std::vector<CutSpec> cuts;
    for (int i = 0; i < 4; ++i) cuts.push_back({-180, 1, 361, 45.0 * i});
    write_file("two.cut", cut_file(cuts, 1, marked, "\n"));
    run_cutpaf("two.cut\n3\n0 135 4\n");
    io::close(19);
    auto g = read_bytes("YELSOR001.PAF");
    EXPECT_EQ(iword(g, 0), 2);
    EXPECT_EQ(iword(g, 4), 9);
    EXPECT_EQ(iword(g, 8), 181);
    EXPECT_EQ(fword(g, 16), 0.0f);
    EXPECT_EQ(fword(g, 20), 45.0f);
    EXPECT_EQ(fword(g, 24), 0.0f);
    EXPECT_EQ(fword(g, 28), 1.0f);
    auto at = [&](int row, int col, int w) { return fword(g, 16 * (std::size_t(row - 1) * 181 + col + 1) + 4 * w); };
    for (int k : {1, 30, 90, 179}) {
        cplx a, b;
        marked(-k, 0, a, b);
        // Row 5 (azimuth 180): cut 1 at polar angle -k, negated.
        EXPECT_NEAR(at(5, k + 1, 0), -a.real(), 1e-6) << k;
        EXPECT_NEAR(at(5, k + 1, 2), -b.real(), 1e-6) << k;
        marked(k, 0, a, b);
        EXPECT_NEAR(at(1, k + 1, 0), a.real(), 1e-6) << k;
        EXPECT_EQ(at(9, k + 1, 0), at(1, k + 1, 0)) << k;
    }
    cplx a, b;
    marked(0, 0, a, b);
    EXPECT_NEAR(at(5, 1, 0), -a.real(), 1e-6);  // pole, negated
    // Polar angle 180 of row 1 comes from the cut's first point (at -180).
    cplx a180, b180;
    marked(-180, 0, a180, b180);
    EXPECT_NEAR(at(1, 181, 0), a180.real(), 1e-6);
}

TEST_F(CutFile, CutsThroughThePoleMustSpanHalfATurn) {
    // Two-sided cuts are folded onto rows half a turn on, so their azimuths
    // must span half a turn without repeating the first; at the keyboard
    // other azimuths are refused and asked again (a single cut serves every
    // azimuth).
    struct Case {
        const char* answers;
        bool accepted;
        int nrow;  // rows of the grid written (after "0 0 1" when refused)
    } cases[] = {
        {"0 90 2\n", true, 5},   {"0 135 4\n", true, 9},  {"135 0 4\n", true, 9},
        {"0 45 2\n", false, 2},  {"0 315 8\n", false, 2}, {"0 0 1\n", true, 2},
    };
    std::vector<CutSpec> cuts;
    for (int i = 0; i < 8; ++i) cuts.push_back({-180, 2, 181, 45.0 * i});
    write_file("pole.cut", cut_file(cuts, 1, marked, "\n"));
    for (const auto& c : cases) {
        run_cutpaf(std::string("pole.cut\n12\n") + c.answers + "0 0 1\n");
        const bool refused = io::test_console().find("must span half a turn") != std::string::npos;
        EXPECT_EQ(refused, !c.accepted) << c.answers;
        const auto paf = read_bytes("YELSOR001.PAF");
        ASSERT_GE(paf.size(), 16u) << c.answers;
        EXPECT_EQ(iword(paf, 4), c.nrow) << c.answers;
        io::close(19);
    }
}

TEST_F(CutFile, ACutFromMinus20StaysOneSided) {
    std::vector<CutSpec> cuts = {{-20, 2, 56, 0}};
    write_file("one.cut", cut_file(cuts, 1, marked, "\n"));
    run_cutpaf("one.cut\n1\n0 0 1\n");
    num::complex et, ep;
    PATINF(19, 1, 0, 0, et, ep);
    const auto& h = pattern::patinf_state().header;
    EXPECT_EQ(h.col0, -20.0f);
    EXPECT_EQ(h.ncol, 56);
    EXPECT_EQ(h.nrow, 1);
    // One cut serves every azimuth.
    num::complex e2t, e2p;
    query(40.0f, 0.0f, et, ep);
    query(40.0f, 123.0f, e2t, e2p);
    EXPECT_EQ(et, e2t);
}

TEST_F(CutFile, DirectionsFarFromAFinePolarGridHaveNoField) {
    // Three points 1e-20 degrees apart: a direction tens of degrees away
    // lies some 1e21 steps from the grid, beyond any int; it has no field.
    write_file("fine.cut", cut_file({{10, 1e-20, 3, 0}}, 1, marked, "\n"));
    run_cutpaf("fine.cut\n12\n0 0 1\n");
    num::complex h1, h2, et, ep;
    PATINF(19, 1, 0, 0, h1, h2);
    for (float th : {80.0f, 0.5f, 170.0f}) {
        query(th, 0.0f, et, ep);
        EXPECT_EQ(et, num::complex(0.0f, 0.0f)) << th;
        EXPECT_EQ(ep, num::complex(0.0f, 0.0f)) << th;
    }
}

TEST(Retsp, Edges) {
    struct { float x[3]; float r, t, p; } cases[] = {
        {{0, 0, 0}, 0, 0, 0},
        {{0, 0, -1}, 1, 3.1415927f, 0},
        {{-1, 0, 0}, 1, 1.5707964f, 3.1415927f},
        {{0, -1, 0}, 1, 1.5707964f, -1.5707964f},
        {{0, 0, 2}, 2, 0, 0},
    };
    for (const auto& c : cases) {
        float s[3];
        RETSP(c.x, s);
        EXPECT_FLOAT_EQ(s[0], c.r);
        EXPECT_NEAR(s[1], c.t, 1e-6);
        EXPECT_NEAR(s[2], c.p, 1e-6);
    }
}

// Cut files that would write past a table or cannot be read: a message that
// names the file and the cut, and a non-zero exit.
struct BadFile {
    const char* what;
    std::string text;
    const char* answers;
    const char* message;  // regular expression on standard error
};

// The case in the test log: its description, and as a test name the same
// words run together ("later cut with more points": LaterCutWithMorePoints).
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.what; }
std::string case_name(const ::testing::TestParamInfo<BadFile>& info) {
    std::string name;
    bool start = true;
    for (const char* c = info.param.what; *c; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        if (!std::isalnum(ch)) {
            start = true;
            continue;
        }
        name += start ? static_cast<char>(std::toupper(ch)) : static_cast<char>(ch);
        start = false;
    }
    return name;
}

class BadCutFile : public CutFile, public ::testing::WithParamInterface<BadFile> {};

std::string points(int n, const char* line = "1 0 0 0\n") {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

TEST_P(BadCutFile, IsRefusedNamingFileAndCut) {
    const auto& p = GetParam();
    write_file("bad.cut", p.text);
    EXPECT_EXIT(run_cutpaf(std::string("bad.cut\n1\n") + p.answers), ::testing::ExitedWithCode(2), p.message)
        << p.what;
    // Refused before either file of the pass was written; the cut file as it was.
    EXPECT_FALSE(std::filesystem::exists("YELSOR.001")) << p.what;
    EXPECT_FALSE(std::filesystem::exists("YELSOR001.PAF")) << p.what;
    EXPECT_EQ(pattern_test::read_file("bad.cut"), p.text) << p.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCutFile,
    ::testing::Values(
        BadFile{"later cut with more points", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 1 5 90 1 1 2\n" + points(5),
                "0 90 2\n", "Cut file bad.cut, cut 2, line 7: polar-angle grid"},
        BadFile{"later cut with fewer points", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 1 2 90 1 1 2\n" + points(2),
                "0 90 2\n", "cut 2, line 7: polar-angle grid"},
        BadFile{"later cut with another start", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n5 1 3 90 1 1 2\n" + points(3),
                "0 90 2\n", "cut 2, line 7: polar-angle grid"},
        BadFile{"later cut with another step", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 2 3 90 1 1 2\n" + points(3),
                "0 90 2\n", "cut 2, line 7: polar-angle grid"},
        BadFile{"zero polar step", "a\n0 0 3 0 1 1 2\n" + points(3), "0 0 1\n", "cut 1, line 2: polar-angle step"},
        BadFile{"angles below -180", "a\n-200 1 3 0 1 1 2\n" + points(3), "0 0 1\n", "cut 1, line 2: polar angles"},
        BadFile{"ends in the points of cut 2", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 1 3 90 1 1 2\n" + points(1),
                "0 90 2\n", "Cut file bad.cut, cut 2: the file ends"},
        BadFile{"fewer cuts than announced", "a\n0 1 3 0 1 1 2\n" + points(3), "0 90 2\n",
                "Cut file bad.cut, cut 2: the file ends"},
        BadFile{"no header", "a\n", "0 0 1\n", "cut 1: the file ends"},
        BadFile{"a value that is no number", "a\n0 1 3 0 1 1 2\n" + points(2) + "1 0 x 0\n", "0 0 1\n",
                "cut 1, line 5: not a number"},
        // Values that are no finite single-precision number, in a later
        // cut's header or in a point, and a field part beyond 1e15: the
        // message names the line, and no cut record or pattern file is
        // written (a NaN start once slipped through the grid comparison).
        BadFile{"not a number as a later cut's start", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\nnan 1 3 90 1 1 2\n" +
                    points(3), "0 90 2\n", "cut 2, line 7: not a finite number in the header"},
        BadFile{"infinite later step", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 inf 3 90 1 1 2\n" + points(3),
                "0 90 2\n", "cut 2, line 7: not a finite number in the header"},
        BadFile{"not a number as an azimuth", "a\n0 1 3 NaN 1 1 2\n" + points(3), "0 0 1\n",
                "cut 1, line 2: not a finite number in the header"},
        BadFile{"infinite azimuth of cut 2", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 1 3 -Infinity 1 1 2\n" +
                    points(3), "0 90 2\n", "cut 2, line 7: not a finite number in the header"},
        BadFile{"not a number in a point", "a\n0 1 3 0 1 1 2\n" + points(3) + "b\n0 1 3 90 1 1 2\n" + points(1) +
                    "1 nan 0 0\n" + points(1), "0 90 2\n", "cut 2, line 9: not a finite number in the point records"},
        BadFile{"infinite point value", "a\n0 1 3 0 1 1 2\n" + points(2) + "1 0 0 inf\n", "0 0 1\n",
                "cut 1, line 5: not a finite number in the point records"},
        BadFile{"point value beyond single range", "a\n0 1 3 0 1 1 2\n1e39 0 0 0\n" + points(2), "0 0 1\n",
                "cut 1, line 3: not a finite number in the point records"},
        BadFile{"field part beyond 1e15", "a\n0 1 3 0 1 1 2\n" + points(1) + "0 0 -2e15 0\n" + points(1), "0 0 1\n",
                "cut 1, line 4: field value -2.E\\+15 in the point records beyond 1.E\\+15"}),
    case_name);

TEST_F(CutFile, PointLimitsEndTheRun) {
    // 36002 points fail the first check; 161 points in 201 cuts the second.
    write_file("big.cut", "a\n0 0.005 36002 0 1 1 2\n");
    EXPECT_EXIT(run_cutpaf("big.cut\n1\n0 0 1\n"), ::testing::ExitedWithCode(1), "");
    write_file("many.cut", "a\n0 1 161 0 1 1 2\n");
    EXPECT_EXIT(run_cutpaf("many.cut\n1\n0 200 201\n"), ::testing::ExitedWithCode(1), "");
    io::test_begin("");
    io::test_end();
}

TEST_F(CutFile, NumberOfCutsBelowOneIsAskedAgainAtTheKeyboard) {
    write_file("one.cut", "a\n0 1 3 0 1 1 2\n" + points(3));
    run_cutpaf("one.cut\n1\n0 90 0\n0 90 -2\n0 0 1\n");
    std::string out = io::test_console();
    EXPECT_NE(out.find(" The number of cuts must be 1 or more."), std::string::npos);
    EXPECT_EQ(pattern::patinf_state().ready, false);
    io::close(19);
}

}  // namespace
