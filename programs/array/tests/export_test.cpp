// The TICRA exporter: phase quantization, .isp and .exi files byte by byte
// for a small array, a steered beam's phases against the plane-wave phase
// with and without quantization, the array factor of the written files
// peaking at the steering angle, feed errors, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "array_fixtures.h"
#include "ticra_export.h"

using namespace array_test;

namespace {

const std::string JANDRO = JANDRO_EXE;

using ProgramRun = test_program::Run;

class Jandro : public ScratchTest {
protected:
    ProgramRun run(const std::string& keyboard, const std::map<std::string, std::string>& files = {}) {
        return test_program::run_in(dir, JANDRO, keyboard, files);
    }
    std::string file(const std::string& name) const { return read_file(dir / name); }
};

std::string pad(const std::string& s, std::size_t w) {
    std::string t = s;
    t.resize(w, ' ');
    return t;
}

// Element lines of an excitation file: amplitude dB and phase degrees.
struct Excitation {
    double a, p;
};
std::vector<Excitation> excitations(const std::string& exi) {
    std::vector<Excitation> out;
    const auto lines = lines_of(exi);
    for (std::size_t k = 2; k < lines.size(); ++k) out.push_back({std::stod(lines[k].substr(5, 10)), std::stod(lines[k].substr(15, 10))});
    return out;
}
// Positions of an element-position file.
std::vector<std::array<double, 3>> positions(const std::string& isp) {
    std::vector<std::array<double, 3>> out;
    const auto lines = lines_of(isp);
    for (std::size_t k = 3; k < lines.size(); ++k)
        out.push_back({std::stod(lines[k].substr(5, 14)), std::stod(lines[k].substr(19, 14)), std::stod(lines[k].substr(33, 14))});
    return out;
}

// Degrees brought into (-180, 180].
double wrap(double d) {
    d = std::fmod(d, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// The beam dialogue of one array: no taper, efficiency 0, the beam answer,
// no feed errors.
std::string answers(const std::string& beam, const std::string& errors = "0 0") {
    return "a.kol\nb.isp\n1\nline\nsrc\nc.exi\n0 0 1 1\n0\n" + beam + errors + "\nn\nn\n";
}

}  // namespace

TEST(Quphs, NearestMultipleOfTheStep) {
    struct Case {
        double deg;
        int bits;
        double expect;
    } cases[] = {{22.4, 3, 0},    {22.6, 3, 45},   {180, 3, 180},   {-10, 3, 360},  {90, 1, 0},
                 {90.1, 1, 180},  {-100, 1, 180},  {350, 2, 360},   {-200, 2, 180}, {11.0, 4, 0},
                 {11.5, 4, 22.5}, {-33.0, 4, 337.5}, {400, 16, 40.0}};
    for (const Case& c : cases) {
        const double got = ticra::QUPHS(static_cast<float>(c.deg * 0.01745329), c.bits) / 0.01745329;
        EXPECT_NEAR(got, c.expect, c.bits == 16 ? 0.006 : 2e-4) << c.deg << " deg, " << c.bits << " bits";
    }
    // The turn is the single-precision 6.283185: minus one turn leaves a
    // remainder of zero, which is no negative phase.
    EXPECT_EQ(ticra::QUPHS(-6.283185f, 3), 0.0f);
    EXPECT_EQ(ticra::QUPHS(6.283185f, 3), 0.0f);
}

// The amplitude is 8.68589 ln(|e| / ANORM) with the single-precision
// constant 8.68589: for excitations 1 and 0.33013254 the second element's
// amplitude, -10.0755004883 dB, lies just past the halfway point of the
// written digit (the constant in double gives -10.0754995346, "-10.075").
// Figures from an IEEE single-precision simulation of the stored values.
TEST_F(Jandro, AmplitudeFromTheSinglePrecisionConstant) {
    const std::vector<El> els = {{0, 0, 0, 1.0f, 0.0f}, {0.5, 0, 0, 0.33013254404067993f, 0.0f}};
    const ProgramRun r = run("1\nj.ans\n", {{"a.kol", array_bytes(10.0f, els)}, {"j.ans", answers("0\n")}});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    const auto lines = lines_of(file("c.exi"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "    1    -0.449     0.000");
    EXPECT_EQ(lines[3], "    2   -10.076     0.000");
}

// A three-element array without taper, beam or errors: the two files, line
// by line, from the figures worked out by hand (positions in inches at
// 11.80285 GHz, where a wavelength is one inch; amplitudes
// 20 log10(|e| / sqrt 7); phases of the excitations).
TEST_F(Jandro, ElementPositionAndExcitationFilesByteForByte) {
    const std::vector<El> els = {{0, 0, 0, 1.0f, 0.0f, 0.1f, 0.2f, 0.3f},
                                 {0.5, 0.25, 0, 0.0f, 2.0f, 0, 0, 0},
                                 {-0.5, 1.0, 0.1, -1.0f, -1.0f, -0.1f, 0.05f, 0.2f}};
    const std::string ans = "a.kol\nb.isp\n1\nThree elements\nhorn_pattern\nc.exi\n0 0 5 5\n0\n0\n0 0\nn\nn\n";
    const ProgramRun r = run("1\nj.ans\n", {{"a.kol", array_bytes(11.80285f, els)}, {"j.ans", ans}});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    const std::string src = pad("horn_pattern", 40);
    EXPECT_EQ(file("b.isp"), pad("Three elements", 60) + "\n" + pad("++++", 60) + "\nin\n" +
                                 "    1  0.000000E+00  0.000000E+00  0.000000E+00   11.459    5.730   22.918  " + src + "\n" +
                                 "    2  5.000001E-01  2.500000E-01  0.000000E+00    0.000    0.000    0.000  " + src + "\n" +
                                 "    3 -5.000001E-01  1.000000E+00  1.000000E-01    2.865   -5.730    5.730  " + src + "\n");
    EXPECT_EQ(file("c.exi"), pad("Three elements", 60) + "\n" + pad("++++", 60) + "\n" +
                                 "    1    -8.451     0.000\n"
                                 "    2    -2.430    90.000\n"
                                 "    3    -5.441  -135.000\n");
    EXPECT_NE(r.console.find(" Number of Elements:      3\n Frequency:            11.803GHz\n"), std::string::npos);
    EXPECT_NE(r.console.find(" Enter quadratic phase taper (deg) X,Y, Max Radius X,Y      0.00     0.00     5.00     5.00\n"),
              std::string::npos);
    EXPECT_NE(r.console.find(" Enter label \nThree elements" + std::string(46, ' ') + "\n"), std::string::npos);
    EXPECT_EQ(file("jandro.out"), "\n Excitation file out: " + pad("c.exi", 40) +
                                      "\n X-axis Quadratic phase taper (deg):    0.00 Radius:    5.000"
                                      "\n Y-axis Quadratic phase taper (deg):    0.00 Radius:    5.000"
                                      "\n Array efficiency dB:    0.00"
                                      "\n Feed (1 Sigma) error, dB:    0.00 Phase:    0.00\n"
                                      "\n  No.            Element Position            Ampl(dB)  Phase"
                                      "\n    1  0.00000E+00  0.00000E+00  0.00000E+00   -8.45    0.00"
                                      "\n    2  5.00000E-01  2.50000E-01  0.00000E+00   -2.43   90.00"
                                      "\n    3 -5.00000E-01  1.00000E+00  1.00000E-01   -5.44 -135.00\n");
}

// Positions come from the wavenumber k0 = 0.5323447 FREQ0 stored in single
// precision, then x = KX / k0 stored: at 10 GHz the half, 0.7 and 4
// wavelengths of a line fall on the last digit's halfway points, where the
// stored k0 decides.  Fields worked out in an IEEE single-precision
// simulation of those two stores (a k0 kept in double gives 5.901426E-01,
// 8.261997E-01 and 4.721141E+00).
TEST_F(Jandro, PositionsFromTheStoredWavenumber) {
    const std::vector<El> els = {{0.5, 0, 0}, {0.7, 0, 0}, {4.0, 0, 0}};
    const ProgramRun r = run("1\nj.ans\n", {{"a.kol", array_bytes(10.0f, els)}, {"j.ans", answers("0\n")}});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    const auto lines = lines_of(file("b.isp"));
    ASSERT_EQ(lines.size(), 6u);
    const char* expect[] = {"5.901425E-01", "8.261996E-01", "4.721140E+00"};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[3 + i].substr(5, 14), std::string("  ") + expect[i]) << i;
}

// A line of 16 elements half a wavelength apart steered to 25 degrees at the
// design frequency: the phases are the plane-wave phase -k x sin 25, and
// with 3-bit shifters its nearest multiple of 45 degrees; the array factor
// of the written files peaks at 25 degrees.  The second beam adds a taper
// of 40 degrees at the edge and the efficiency -1 dB.
TEST_F(Jandro, SteeredBeamPhasesAndThePeakOfTheWrittenArray) {
    std::vector<El> els;
    for (int i = 0; i < 16; ++i) els.push_back({0.5 * i, 0.0, 0.0, 1.0f, 0.0f});
    struct Case {
        const char* what;
        std::string beam;
        int bits;
        double peak_tolerance;
    } cases[] = {{"no quantization", "1\n25 0\n10\nn\n", 0, 0.1},
                 {"3 bits", "1\n25 0\n10\ny\n3\n", 3, 1.5},
                 {"4 bits", "1\n25 0\n10\ny\n4\n", 4, 1.0}};
    const double k = 2.0 * PI * 10.0 / 11.80285;  // rad per inch at 10 GHz
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = run("1\nj.ans\n", {{"a.kol", array_bytes(10.0f, els)}, {"j.ans", answers(c.beam)}});
        ASSERT_EQ(r.status, 0) << r.console << r.errors;
        const auto ex = excitations(file("c.exi"));
        const auto pos = positions(file("b.isp"));
        ASSERT_EQ(ex.size(), 16u);
        ASSERT_EQ(pos.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            const double plane = wrap(-180.0 * i * std::sin(25.0 * PI / 180.0));
            const double expect = c.bits == 0 ? plane : std::round(plane / (360.0 / (1 << c.bits))) * (360.0 / (1 << c.bits));
            EXPECT_NEAR(wrap(ex[i].p - expect), 0.0, 2e-3) << i << " " << ex[i].p;
            if (c.bits > 0) {
                EXPECT_GE(ex[i].p, 0.0);
                EXPECT_LE(ex[i].p, 360.0);
            }
            EXPECT_NEAR(ex[i].a, -10.0 * std::log10(16.0), 1e-3);
        }
        double best = -1, at = 0;
        for (double th = -60; th <= 60; th += 0.05) {
            std::complex<double> af = 0;
            for (int i = 0; i < 16; ++i)
                af += std::pow(10.0, ex[i].a / 20) *
                      std::exp(std::complex<double>(0, ex[i].p * PI / 180 + k * pos[i][0] * std::sin(th * PI / 180)));
            if (std::abs(af) > best) best = std::abs(af), at = th;
        }
        EXPECT_NEAR(at, 25.0, c.peak_tolerance);
    }

    // Second beam: taper 40 degrees at the radius 7.5 (in user units, here
    // inches) on x, efficiency -1 dB, no beam: bit count kept from the last
    // beam formed.
    const std::string two = "a.kol\nb.isp\n1\nline\nsrc\nc.exi\n0 0 1 1\n0\n1\n25 0\n10\ny\n3\n0 0\ny\n"
                            "d.exi\n40 0 7.5 1\n-1\n0\n0 0\nn\nn\n";
    const ProgramRun r = run("1\nj.ans\n", {{"a.kol", array_bytes(10.0f, els)}, {"j.ans", two}});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    const auto ex = excitations(file("d.exi"));
    const auto pos = positions(file("b.isp"));
    for (int i = 0; i < 16; ++i) {
        const double taper = 40.0 * std::pow(pos[i][0] / 7.5, 2);
        const double expect = std::round(wrap(taper) / 45.0) * 45.0;
        EXPECT_NEAR(wrap(ex[i].p - expect), 0.0, 2e-3) << i;
        EXPECT_NEAR(ex[i].a, -10.0 * std::log10(16.0) - 1.0, 1e-3);
    }
}

// Feed errors: zero sigmas give the deterministic files; large amplitude
// errors drive some elements to nothing, written as the floor; a zero
// excitation is written as the floor; nothing is ever infinite or NaN.
TEST_F(Jandro, FeedErrorsZeroExcitationsAndTheFloor) {
    std::vector<El> els;
    for (int i = 0; i < 40; ++i) els.push_back({0.5 * (i % 8), 0.5 * (i / 8), 0.0, i == 7 ? 0.0f : 1.0f, 0.0f});
    const std::map<std::string, std::string> files = {{"a.kol", array_bytes(10.0f, els)}};
    ProgramRun r = run("1\nj.ans\n", {{"a.kol", files.at("a.kol")}, {"j.ans", answers("0\n")}});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string plain = file("c.exi");
    EXPECT_NE(plain.find("\n    8  -240.000     0.000\n"), std::string::npos) << plain;

    r = run("1\nj.ans\n", {{"j.ans", answers("0\n", "1 10")}});
    ASSERT_EQ(r.status, 0) << r.errors;
    const auto noisy = excitations(file("c.exi"));
    const auto clean = excitations(plain);
    double da = 0, dp = 0;
    int changed = 0;
    for (std::size_t i = 0; i < clean.size(); ++i) {
        if (i == 7) continue;
        da += std::pow(noisy[i].a - clean[i].a, 2);
        dp += std::pow(wrap(noisy[i].p - clean[i].p), 2);
        changed += noisy[i].p != clean[i].p;
    }
    EXPECT_EQ(changed, 39);
    EXPECT_GT(std::sqrt(dp / 39), 5.0);   // 10 degrees rms, 39 draws
    EXPECT_LT(std::sqrt(dp / 39), 16.0);
    EXPECT_GT(std::sqrt(da / 39), 0.6);   // about 1 dB rms
    EXPECT_LT(std::sqrt(da / 39), 1.6);

    // 40 dB: 1 + 99 g is zero or less for about half the elements.
    r = run("1\nj.ans\n", {{"j.ans", answers("0\n", "40 0")}});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string wild = file("c.exi");
    int floors = 0;
    for (const auto& e : excitations(wild)) {
        EXPECT_TRUE(std::isfinite(e.a) && std::isfinite(e.p));
        floors += e.a == -240.0;
    }
    EXPECT_GT(floors, 5);
    EXPECT_EQ(wild.find("NaN"), std::string::npos);
    EXPECT_EQ(wild.find("Inf"), std::string::npos);
    EXPECT_EQ(wild.find("*"), std::string::npos);
    EXPECT_EQ(file("jandro.out").find("NaN"), std::string::npos);

    // The same answers give the same files in every run.
    r = run("1\nj.ans\n", {{"j.ans", answers("0\n", "1 10")}});
    ASSERT_EQ(r.status, 0);
    const auto again = excitations(file("c.exi"));
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].p, noisy[i].p);
}

// Refusals: from the answer file the run ends with status 1 and the reason;
// at the keyboard the question is asked again.  A radius of zero under a
// taper of zero degrees is no taper and is accepted.
TEST_F(Jandro, RefusedNamesAndAnswers) {
    const std::vector<El> els = {{0, 0, 0}, {0.5, 0, 0}, {1.0, 0, 0}};
    const std::string a = array_bytes(10.0f, els);
    struct Case {
        const char* what;
        std::string answers, expect, keyboard;
        std::string array = "";  // the array file, when not the one above
    } cases[] = {
        {"isp onto the array file", "a.kol\na.kol\n", "Element-position file a.kol refused",
         "0\na.kol\na.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n0\n0 0\nn\nn\n"},
        {"exi onto the isp file", "a.kol\nb.isp\n1\nl\ns\nb.isp\n", "Excitation file b.isp refused",
         "0\na.kol\nb.isp\n1\nl\ns\nb.isp\nc.exi\n0 0 1 1\n0\n0\n0 0\nn\nn\n"},
        {"exi onto the array file", "a.kol\nb.isp\n1\nl\ns\na.kol\n", "Excitation file a.kol refused", ""},
        {"exi onto the listing", "a.kol\nb.isp\n1\nl\ns\njandro.out\n", "Excitation file jandro.out refused", ""},
        {"unit code", "a.kol\nb.isp\n7\n", "Length unit 7 refused: it must be 1 to 5", ""},
        {"zero radius under a taper", "a.kol\nb.isp\n1\nl\ns\nc.exi\n10 0 0 1\n", "a taper over a radius of zero has no value",
         "0\na.kol\nb.isp\n1\nl\ns\nc.exi\n10 0 0 1\n0 0 0 0\n0\n0\n0 0\nn\nn\n"},
        {"no phase bits", "a.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n1\n10 0\n10\ny\n0\n",
         "Number of phase bits 0 refused: it must be 1 to 16",
         "0\na.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n1\n10 0\n10\ny\n0\n17\n31\n5\n0 0\nn\nn\n"},
        {"efficiency without an amplitude", "a.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n1e6\n",
         "its amplitude factor is not a finite positive number", ""},
        // (x / 1e-30)^2 degrees overflows the single-precision phase.
        {"taper over a radius too small for a phase", "a.kol\nb.isp\n1\nl\ns\nc.exi\n1 0 1e-30 1\n",
         "refused: the phase of element 2 has no finite value",
         "0\na.kol\nb.isp\n1\nl\ns\nc.exi\n1 0 1e-30 1\n1 0 1 1\n0\n0\n0 0\nn\nn\n"},
        // 10^(1000/20) - 1 has no single-precision value.
        {"amplitude error without a value", "a.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n0\n1000 0\n",
         "Feed error 1000. 0. refused: its amplitude or phase errors have no finite value",
         "0\na.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n0\n1000 0\n0.5 0\nn\nn\n"},
        {"phase error without a value", "a.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n0\n0 1e38\n",
         "Feed error 0. 1.E+38 refused: its amplitude or phase errors have no finite value", ""},
        // At 1 GHz element 2 lies 5.9 inches out: k_b x overflows.
        {"steering beyond a phase", "a.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n1\n90 0\n3e38\n",
         "Beam pointing frequency 3.E+38 GHz refused: the phase of element 2 has no finite value",
         "0\na.kol\nb.isp\n1\nl\ns\nc.exi\n0 0 1 1\n0\n1\n90 0\n3e38\n1\nn\n0 0\nn\nn\n",
         array_bytes(1.0f, els)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& kol = c.array.empty() ? a : c.array;
        ProgramRun r = run("1\nj.ans\n", {{"a.kol", kol}, {"j.ans", c.answers}});
        EXPECT_EQ(r.status, 1) << r.console << r.errors;
        EXPECT_NE(r.console.find(" " + c.expect), std::string::npos) << r.console;
        EXPECT_EQ(file("a.kol"), kol);
        EXPECT_FALSE(fs::exists(dir / "c.exi"));
        if (!c.keyboard.empty()) {
            r = run(c.keyboard, {{"a.kol", kol}});
            EXPECT_EQ(r.status, 0) << r.console << r.errors;
            EXPECT_NE(r.console.find(" " + c.expect), std::string::npos) << r.console;
            const std::string exi = file("c.exi");
            EXPECT_EQ(excitations(exi).size(), 3u);
            EXPECT_EQ(exi.find("NaN"), std::string::npos) << exi;
            EXPECT_EQ(exi.find("Inf"), std::string::npos) << exi;
            EXPECT_EQ(file("a.kol"), kol);
        }
        fs::remove(dir / "c.exi");
    }
}

// An efficiency-weighted copy written by morvind and exported: the exported
// amplitudes are those of the excitations scaled by each element's
// efficiency (-10 log10 of its resistance sum, isotropic element), relative
// to the root of the scaled total power; positions and angles are those of
// the input file.
TEST_F(Jandro, ExportOfAnEfficiencyWeightedCopy) {
    std::vector<El> els;
    for (int i = 0; i < 6; ++i) els.push_back({0.4 * (i % 3), 0.45 * (i / 3), 0.0, 1.0f + 0.2f * i, 0.0f, 0.1f * i, 0.0f, 0.0f});
    const std::string iso =
        nmr_bytes(1.0f, 0.01f, 0.01f, table(1, 2400, 0.01, 0.01, [](double s, double) { return r_isotropic(s); }));
    write_file(dir / "a.kol", array_bytes(10.0f, els));
    write_file(dir / "iso.nmr", iso);
    const ProgramRun m =
        test_program::run_in(dir, MORVIND_EXE, "1\nm.ans\n", {{"m.ans", "a.kol\n1\niso.nmr\n0\nn\n10 10 1\n1\nw.kol\nn\n"}});
    ASSERT_EQ(m.status, 0) << m.console << m.errors;

    const std::string ans = "w.kol\nw.isp\n1\ncopy\nsrc\nw.exi\n0 0 1 1\n0\n0\n0 0\nn\nn\n";
    const ProgramRun r = run("1\nj.ans\n", {{"j.ans", ans}});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    std::vector<double> scaled;
    double power = 0;
    for (const El& a : els) {
        double t = 0;
        for (const El& b : els) t += r_isotropic(std::hypot(a.x - b.x, a.y - b.y));
        scaled.push_back(a.re / std::sqrt(t));
        power += scaled.back() * scaled.back();
    }
    const auto ex = excitations(file("w.exi"));
    const auto pos = positions(file("w.isp"));
    ASSERT_EQ(ex.size(), els.size());
    for (std::size_t i = 0; i < els.size(); ++i) {
        EXPECT_NEAR(ex[i].a, 20.0 * std::log10(scaled[i] / std::sqrt(power)), 1e-3) << i;
        EXPECT_NEAR(pos[i][0], els[i].x * 11.80285 / 10.0, 1e-5) << i;
        EXPECT_NEAR(std::stod(lines_of(file("w.isp"))[3 + i].substr(56, 9)), 0.1 * i / 0.01745329, 1e-3) << i;
    }
}
