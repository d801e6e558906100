// Whole runs of the built sotrel and kalfern executables, driven through
// standard input in a fresh folder per run: answer-file and keyboard
// dialogues, listing files, resistance files, graphs, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "io.h"
#include "reference_dipole.h"
#include "resistance_bytes.h"

namespace {

namespace fs = std::filesystem;
using cd = std::complex<double>;

using ProgramRun = test_program::Run;
using test_program::count_of;
using test_program::lines_of;
using test_program::read_file;
using test_program::run_fresh;

// The table rows of every plane of a listing: for each plane the lines after
// the column header up to the next empty line or the end.
std::vector<std::vector<std::string>> planes_of(const std::string& listing) {
    std::vector<std::vector<std::string>> planes;
    bool in_table = false;
    for (const auto& line : lines_of(listing)) {
        if (line.rfind(" Spacing (wavel.)", 0) == 0) {
            planes.emplace_back();
            in_table = true;
            continue;
        }
        if (line.empty() || line[0] != ' ' || line.find_first_not_of(' ') == std::string::npos) {
            in_table = false;
            continue;
        }
        if (in_table && line.size() >= 15 && std::isdigit(static_cast<unsigned char>(line[14]))) planes.back().push_back(line);
        else in_table = false;
    }
    return planes;
}

using test_program::ResistanceFile;
using test_program::read_resistance;

// The keyboard dialogue of one sotrel or kalfern pass, answer by answer, so
// that a test changes only the answers it is about.
struct Dialogue {
    std::string plots = "n";
    std::string unit = "5";
    std::string dims = "0.5 0.01";
    std::string feed = "0";        // sotrel polarization, or kalfern's two amplitude/phase lines
    std::string freq = "0.2997925";
    std::string height = "0.25";
    std::string tilt = "0";
    std::string points = "200 10";
    std::string sw = "1";
    std::string pattern_pol = "7";  // kalfern only
    std::string sweep = "0.5 1.5 0.5";
    std::string nphi = "1";
    std::string file = "r.nmr";
    std::string per_plane;          // plot answers of every plane
    std::string tail = "n\nn\n";    // New frequency?, Another dipole?

    std::string answers(bool kalfern) const {
        std::string s = plots + "\n" + unit + "\n" + dims + "\n" + feed + "\n" + freq + "\n" + height + "\n" + tilt + "\n" +
                        points + "\n" + sw + "\n";
        if (kalfern) s += pattern_pol + "\n";
        return s;
    }
    // Everything typed at the keyboard.
    std::string keyboard(bool kalfern) const {
        return "1\n" + answers(kalfern) + sweep + "\n" + nphi + "\n" + file + "\n" + per_plane + tail;
    }
    // The answer file (everything but the sweep) ...
    std::string answer_file(bool kalfern) const { return answers(kalfern) + nphi + "\n" + file + "\n" + per_plane + tail; }
    // ... and what is still typed at the keyboard with it.
    std::string keyboard_with_file() const { return "2\nanswers.ans\n" + sweep + "\n"; }
};

const std::string SOTREL = SOTREL_EXE;
const std::string KALFERN = KALFERN_EXE;

// A whole run of the dialogue by sotrel or kalfern: every answer at the
// keyboard, or all but the sweep from an answer file.
ProgramRun run_dialogue(const Dialogue& d, bool kalfern, bool answer_file = false) {
    const std::string& exe = kalfern ? KALFERN : SOTREL;
    if (answer_file) return run_fresh(exe, d.keyboard_with_file(), {{"answers.ans", d.answer_file(kalfern)}});
    return run_fresh(exe, d.keyboard(kalfern));
}

// Graph dialogue of a first graph (new layout): axes, file, titles, pattern, pen.
std::string first_graph(const std::string& plot_file) {
    return "0.5 2 0.5\n-1 1 0.5\n" + plot_file + "\nSpacing (wavelengths)\nNormalized resistance\nn\nn\n1 1\n1\nn\n";
}

double field(const std::string& line, std::size_t at, std::size_t width) { return std::stod(line.substr(at, width)); }

// ---------------------------------------------------------------------------

TEST(Sotrel, AnswerFileWithSeveralFrequenciesDipolesPlanesAndAGraph) {
    // RHC dipole, two frequencies, then an LHC dipole with three planes; one
    // graph of the first plane.
    const std::string answers =
        "y\n5\n0.5 0.01\n-1\n0.2997925\n0.25\n20\n200 10\n1.0\n2\nres1.nmr\n"
        "y\n" + first_graph("plot1.plt") + "n\nn\nn\n"  // plane 1: resistance graph
        "n\nn\nn\nn\n"                                  // plane 2
        "y\n0.35\n0.25\n20\n200 10\n1.0\n1\nres2.nmr\nn\nn\nn\nn\n"
        "n\ny\n0.45 0.01\n1\n0.3\n0.25\n0\n200 10\n1.0\n3\nres3.nmr\n"
        "n\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\nn\n"
        "n\nn\n";
    const ProgramRun run = run_fresh(SOTREL, "2\nanswers.ans\n0.5 2 0.25\n0.5 1.5 0.5\n0.25 1 0.25\n", {{"answers.ans", answers}});
    ASSERT_EQ(run.status, 0) << run.errors << run.console;
    EXPECT_EQ(run.errors, "");

    // answers echoed after their prompts; the sweep is typed and not echoed
    EXPECT_NE(run.console.find(" Enter length units: 1 in., 2 ft, 3 mm, 4 cm, 5 m  5\n"), std::string::npos);
    EXPECT_NE(run.console.find(" Enter length, element diameter  0.5 0.01\n"), std::string::npos);
    EXPECT_NE(run.console.find(" Enter polarization: 0 linear, -1 RHC, +1 LHC  -1.\n"), std::string::npos);
    EXPECT_NE(run.console.find(" Enter points on pole for integrals imped, pattern  200 10\n"), std::string::npos);
    EXPECT_NE(run.console.find(" Enter File Name res1.nmr" + std::string(32, ' ') + "\n"), std::string::npos);
    EXPECT_EQ(count_of(run.console, " Enter Spacing (wavelengths)  Start,Stop,Step  Gain = "), 3);
    EXPECT_NE(run.console.find(" Another dipole? y"), std::string::npos);

    const std::string listing = read_file(run.dir / "sotrel.out");
    EXPECT_EQ(count_of(listing, " Direction of array: "), 6);
    EXPECT_EQ(count_of(listing, " Dipole length:           0.500 m  \n"), 2);
    EXPECT_EQ(count_of(listing, " Dipole length:           0.450 m  \n"), 1);
    EXPECT_EQ(count_of(listing, " Spacing (wavel.)  Resistance   Reactance  Resist. dB Spacing   Coupling\n"), 6);
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 6u);
    const std::size_t rows[6] = {7, 7, 3, 4, 4, 4};
    for (int p = 0; p < 6; ++p) EXPECT_EQ(planes[p].size(), rows[p]) << "plane " << p;
    for (const auto& plane : planes)
        for (const auto& row : plane) EXPECT_EQ(row.size(), 71u) << row;
    EXPECT_EQ(listing.find("NaN"), std::string::npos);

    // each resistance file: header and the resistance column of its planes
    struct Expected { const char* name; int nspc, ncut; float first, step; std::vector<int> planes; };
    const Expected files[] = {{"res1.nmr", 7, 2, 0.5f, 0.25f, {0, 1}}, {"res2.nmr", 3, 1, 0.5f, 0.5f, {2}},
                              {"res3.nmr", 4, 3, 0.25f, 0.25f, {3, 4, 5}}};
    double worst = 0.0;
    for (const Expected& e : files) {
        const ResistanceFile f = read_resistance(run.file(e.name));
        EXPECT_EQ(f.nspc, e.nspc) << e.name;
        EXPECT_EQ(f.ncut, e.ncut) << e.name;
        EXPECT_EQ(f.first, e.first) << e.name;
        EXPECT_EQ(f.step, e.step) << e.name;
        EXPECT_EQ(f.bytes, 4u * (4 + e.nspc * e.ncut)) << e.name;
        ASSERT_EQ(f.values.size(), static_cast<std::size_t>(e.nspc * e.ncut));
        for (std::size_t k = 0; k < e.planes.size(); ++k)
            for (int i = 0; i < e.nspc; ++i) {
                const double printed = field(planes[e.planes[k]][i], 15, 13);
                const double stored = f.values[k * e.nspc + i];
                worst = std::max(worst, std::fabs(stored - printed) / std::max(1e-30, std::fabs(printed)));
            }
    }
    EXPECT_LT(worst, 1e-4) << "stored against printed resistances, relative";
    // record 1 holds the boresight gain of the listing
    const auto gl = listing.find(" Boresidght Gain (dB):");
    ASSERT_NE(gl, std::string::npos);
    EXPECT_NEAR(10 * std::log10(read_resistance(run.file("res1.nmr")).gain), std::stod(listing.substr(gl + 22, 7)), 0.006);

    const std::string plot = read_file(run.dir / "plot1.plt");
    EXPECT_EQ(plot.rfind("IN;\r\n", 0), 0u) << "HP-GL plot file";
    EXPECT_GT(count_of(plot, "PD;PA"), 7);
}

TEST(Sotrel, ListingAgreesWithIndependentIntegrals) {
    // Straight half-wave dipole a quarter wavelength over the ground plane,
    // planes 0 and 90: impedance lines, gain, beamwidths and table rows
    // against the closed-form sinusoidal-current integrals.
    Dialogue d;
    d.points = "200 20";
    d.sw = "2";
    d.sweep = "0.75 1.5 0.25";
    d.nphi = "2";
    const ProgramRun run = run_dialogue(d, false);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string listing = read_file(run.dir / "sotrel.out");
    const double k = 2.0 * reference::PI;
    const cd zs = reference::parallel_mutual(k, 0.25, 0.005, 0.0, 20000);
    const cd zm = reference::parallel_mutual(k, 0.25, 0.5, 0.0);
    const auto total = listing.find("        Total impedance:    ");
    ASSERT_NE(total, std::string::npos);
    const double rin = std::stod(listing.substr(total + 28, 9));
    EXPECT_NEAR(rin, (zs - zm).real(), 0.01);
    EXPECT_NEAR(std::stod(listing.substr(total + 37, 9)), (zs - zm).imag(), 0.01);
    // zenith gain of unit input power 4 eta / (pi R_in)
    const auto g = run.console.find(" Boresight gain (dB): ");
    ASSERT_NE(g, std::string::npos);
    EXPECT_NEAR(std::stod(run.console.substr(g + 22, 8)), 10 * std::log10(4 * reference::ETA / (reference::PI * rin)), 0.005);
    EXPECT_NE(listing.find(" H-plane beamwidth:   120.00\n"), std::string::npos);

    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 2u);
    double worst = 0.0;
    for (int p = 0; p < 2; ++p)
        for (const auto& row : planes[p]) {
            const double s = field(row, 0, 15);
            const cd zlin = reference::ground_plane_mutual(k, 0.25, 0.25, s, p == 1) / rin;
            const cd expected = zlin / (1.0 - zlin * zlin / 4.0);  // -2Q/(1 - Q^2), Q = -zlin/2
            worst = std::max(worst, std::abs(cd(field(row, 15, 13), field(row, 28, 13)) - expected));
            // coupling column 20 log10 |Q|
            EXPECT_NEAR(field(row, 61, 10), 20 * std::log10(std::abs(zlin) / 2), 0.02) << row;
        }
    EXPECT_LT(worst, 5e-4) << "worst |Zn - reference| over the rows";
}

TEST(Kalfern, KeyboardRunWithAGraphAgreesWithIndependentIntegrals) {
    // 0 dB and -200 dB: an almost pure X vee, i.e. the straight dipole; the
    // pattern-integral resistance equals Re Z12 / R_rad.
    Dialogue d;
    d.plots = "y";
    d.feed = "0 0\n-200 0";
    d.points = "200 20";
    d.sw = "2";
    d.sweep = "0.5 2 0.5";
    d.nphi = "2";
    d.file = "k.nmr";
    d.per_plane = "y\n" + first_graph("kplot.plt") + "n\nn\n" + "n\nn\nn\n";
    d.tail = "n\nn\n";
    const ProgramRun run = run_dialogue(d, true);
    ASSERT_EQ(run.status, 0) << run.errors << run.console;
    EXPECT_NE(run.console.find(" Enter X-axis Amplitude (dB), Phase "), std::string::npos);
    EXPECT_NE(run.console.find(" Enter pattern polarization: 2 RHC, 3 LHC, 7 Linear "), std::string::npos);
    EXPECT_NE(run.console.find(" Another patch? "), std::string::npos);
    const std::string listing = read_file(run.dir / "kalfern.out");
    EXPECT_NE(listing.find(" Dipole Self impedance:         73.06    40.65\n"), std::string::npos) << listing;
    EXPECT_EQ(count_of(listing, " Spacing (wavel.)  Resistance    Resist. dB\n"), 2);
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 2u);
    const double k = 2.0 * reference::PI;
    const double rrad = (reference::parallel_mutual(k, 0.25, 0.005, 0.0, 20000) - reference::parallel_mutual(k, 0.25, 0.5, 0.0)).real();
    double worst = 0.0;
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(planes[p].size(), 4u);
        for (const auto& row : planes[p]) {
            EXPECT_EQ(row.size(), 40u) << row;
            const double s = field(row, 0, 15);
            if (p == 0 && s < 0.75) continue;  // collinear dipoles touching end to end
            worst = std::max(worst, std::fabs(field(row, 15, 15) - reference::ground_plane_mutual(k, 0.25, 0.25, s, p == 1).real() / rrad));
        }
    }
    EXPECT_LT(worst, 5e-4) << "worst |R - reference|";
    const ResistanceFile f = read_resistance(run.file("k.nmr"));
    EXPECT_EQ(f.bytes, 4u * (4 + 8));
    EXPECT_EQ(read_file(run.dir / "kplot.plt").rfind("IN;\r\n", 0), 0u);
    EXPECT_TRUE(fs::exists(run.dir / "kalfern.cur"));
    EXPECT_TRUE(fs::exists(run.dir / "kalfern1.cur"));
}

TEST(Sotrel, SameFileNameAtTheNextFrequencyIsRewrittenInPlace) {
    const std::string answers =
        "n\n5\n0.5 0.01\n0\n0.2997925\n0.25\n0\n100 5\n1\n1\nsame.nmr\n"
        "y\n0.2997925\n0.25\n0\n100 5\n1\n1\nsame.nmr\nn\nn\n";
    const ProgramRun run = run_fresh(SOTREL, "2\nanswers.ans\n0.5 2 0.25\n0.75 1.25 0.25\n", {{"answers.ans", answers}});
    ASSERT_EQ(run.status, 0) << run.errors;
    const ResistanceFile f = read_resistance(run.file("same.nmr"));
    EXPECT_EQ(f.bytes, 4u * (4 + 7)) << "not truncated";
    EXPECT_EQ(f.nspc, 3);
    EXPECT_EQ(f.first, 0.75f);
    const auto planes = planes_of(read_file(run.dir / "sotrel.out"));
    ASSERT_EQ(planes.size(), 2u);
    ASSERT_EQ(f.values.size(), 7u);
    // the second sweep's three values, then the first sweep's last four
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.values[i], field(planes[1][i], 15, 13), 1e-4 * std::fabs(f.values[i]));
    for (int i = 3; i < 7; ++i) EXPECT_NEAR(f.values[i], field(planes[0][i], 15, 13), 1e-4 * std::fabs(f.values[i]));
}

TEST(Sotrel, SpacingsThatPutReceivingOnSourcePointsAreReported) {
    // Tilt 0 and 5 points per arm: every multiple of 0.05 wavelength in
    // plane 0 moves elements onto elements, and spacing 0 does in every plane.
    Dialogue d;
    d.points = "100 5";
    d.sweep = "0 0.2 0.05";
    d.nphi = "2";
    const ProgramRun run = run_dialogue(d, false);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string listing = read_file(run.dir / "sotrel.out");
    EXPECT_EQ(count_of(listing, "receiving points lie on source points"), 6) << listing;
    EXPECT_EQ(count_of(run.console, "receiving points lie on source points"), 6);
    for (const char* bad : {"NaN", "Inf", "***"}) EXPECT_EQ(listing.find(bad), std::string::npos) << bad;
    const ResistanceFile f = read_resistance(run.file("r.nmr"));
    ASSERT_EQ(f.values.size(), 10u);
    for (float v : f.values) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(f.values[0], 0.0f);
    EXPECT_NE(f.values[6], 0.0f) << "plane 90 at 0.05 wavelength is a valid reaction";
}

// ---------------------------------------------------------------------------
// Failures: sweeps, refused answers from the answer file and at the keyboard.

struct Failure {
    const char* name;
    bool kalfern;
    bool answer_file;
    Dialogue dialogue;
    int status;
    const char* message;  // expected on the console ("" for none)
};

Dialogue with(void (*change)(Dialogue&)) {
    Dialogue d;
    change(d);
    return d;
}

// The case's name in the test log, instead of the bytes of the case.
void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class Failures : public ::testing::TestWithParam<Failure> {};

TEST_P(Failures, EndAsTheyShould) {
    const Failure& c = GetParam();
    const ProgramRun run = run_dialogue(c.dialogue, c.kalfern, c.answer_file);
    EXPECT_EQ(run.status, c.status) << run.console << run.errors;
    if (*c.message) {
        EXPECT_NE(run.console.find(c.message), std::string::npos) << run.console;
        EXPECT_EQ(count_of(run.console, c.message), 1) << "said once";
    }
    // every file complete on disk: the listing holds the element lines
    const std::string listing = read_file(run.dir / (c.kalfern ? "kalfern.out" : "sotrel.out"));
    if (c.status == 0 || std::string(c.name).find("Sweep") != std::string::npos) {
        EXPECT_NE(listing.find(" D-plane beamwidth:"), std::string::npos) << listing;
    }
}

const Failure failures[] = {
    {"ZeroStepEndsSilently", false, false, with([](Dialogue& d) { d.sweep = "0.5 2 0"; }), 0, ""},
    {"ZeroStepFromAnswerFileRun", true, true, with([](Dialogue& d) { d.feed = "0 0\n0 0"; d.sweep = "0.5 2 0"; }), 0, ""},
    {"SweepTooLong", false, false, with([](Dialogue& d) { d.sweep = "0 3000 1"; }), 1,
     " 3001 spacings: more than the 2001 that the table holds"},
    {"SweepOf2001SpacingsAccepted", false, false, with([](Dialogue& d) { d.sweep = "1 2001 1"; d.sw = "0"; }), 0, ""},
    {"SweepOf2002SpacingsRefused", false, false, with([](Dialogue& d) { d.sweep = "1 2002 1"; d.sw = "0"; }), 1,
     " 2002 spacings: more than the 2001 that the table holds"},
    // typed at the keyboard (also with an answer file): said, and asked again
    {"SweepOfNoSpacing", false, true, with([](Dialogue& d) { d.sweep = "2 0.5 0.5\n0.5 2 0.5"; }), 0,
     " No spacing from 2. to 0.5 in steps of 0.5: the step points away from the last spacing"},
    {"UnitRefusedFromFile", false, true, with([](Dialogue& d) { d.unit = "7"; }), 1,
     " Length unit 7 refused: it must be 1 to 5"},
    {"UnitAskedAgainAtKeyboard", false, false, with([](Dialogue& d) { d.unit = "0\n5"; }), 0,
     " Length unit 0 refused: it must be 1 to 5"},
    {"PolarizationRefusedFromFile", false, true, with([](Dialogue& d) { d.feed = "0.5"; }), 1,
     " Polarization 0.5 refused: it must be 0, -1 or +1"},
    {"PolarizationAskedAgainAtKeyboard", false, false, with([](Dialogue& d) { d.feed = "2\n1"; }), 0,
     " Polarization 2. refused: it must be 0, -1 or +1"},
    {"PatternPointsOverflowTheSet", false, true, with([](Dialogue& d) { d.points = "100 4000"; }), 1,
     " Pattern points 4000 gives 32000 current elements; the set holds 1 to 30000"},
    {"ImpedancePointsOverflowTheSet", true, false, with([](Dialogue& d) { d.feed = "0 0\n0 0"; d.points = "20000 5\n100 5"; }), 0,
     " Impedance points 20000 gives 40000 current elements; the set holds 1 to 30000"},
    {"TooManyPlanesForTheReader", false, true, with([](Dialogue& d) { d.nphi = "182"; }), 1,
     " Number of phi planes 182 refused: it must be 1 to 181 (the array programs' table)"},
    {"PlaneCountAskedAgainAtKeyboard", false, false, with([](Dialogue& d) { d.nphi = "0\n1"; }), 0,
     " Number of phi planes 0 refused: it must be 1 to 181 (the array programs' table)"},
    {"ResistanceFileOnTheListingRefused", false, true, with([](Dialogue& d) { d.file = "sotrel.out"; }), 1,
     " Normalized mutual resistance file sotrel.out refused: the program has that file open already"},
    {"ResistanceFileOnACurrentFileAskedAgain", false, false, with([](Dialogue& d) { d.file = "sotrel1.cur\nr.nmr"; }), 0,
     " Normalized mutual resistance file sotrel1.cur refused: the program has that file open already"},
    {"AllFeedWeightsZero", true, true, with([](Dialogue& d) { d.feed = "-1000 0\n-1000 0"; }), 1,
     " X-axis and Y-axis amplitudes -1000., -1000. dB, phases 0., 0. refused: both feed weights vanish"},
    {"FeedWeightsOverflowAskedAgain", true, false, with([](Dialogue& d) { d.feed = "800 0\n0 0\n0 0\n0 -90"; }), 0,
     " X-axis and Y-axis amplitudes 800., 0. dB, phases 0., 0. refused: the feed weights are not finite"},
    {"SweepNotFinite", false, true, with([](Dialogue& d) { d.sweep = "0 1 nan"; }), 1,
     " Spacing sweep 0. 1. NaN refused: start, stop and step must be finite"},
    {"InfiniteHeightRefused", false, true, with([](Dialogue& d) { d.height = "1e39"; }), 1,
     " Height Infinity and tilt 0. refused: the feed and the arm tips must lie above the ground plane"},
    {"PatternPolarizationRefused", true, true, with([](Dialogue& d) { d.feed = "0 0\n0 0"; d.pattern_pol = "12"; }), 1,
     " Pattern polarization 12 refused: it must be 2, 3 or 7 (or a code 1 to 8)"},
    {"ThinWireRefusedFromFile", false, true, with([](Dialogue& d) { d.dims = "0.5 1e-9"; }), 1,
     " Dipole diameter 1.E-09 is too small for the impedance integral at 0.2997925 GHz"},
    // the diameter is at fault: the dialogue goes back to length and diameter
    {"ThinWireAskedAgainAtKeyboard", false, false,
     with([](Dialogue& d) { d.dims = "0.5 1e-9"; d.points = "100 5\n0.5 0.01\n0\n0.2997925\n0.25\n0\n100 5"; }), 0,
     " Dipole diameter 1.E-09 is too small for the impedance integral at 0.2997925 GHz"},
    {"ArmsBelowTheGroundPlaneRefused", false, true, with([](Dialogue& d) { d.height = "0.1"; d.tilt = "30"; }), 1,
     " Height 0.1 and tilt 30. refused: the feed and the arm tips must lie above the ground plane"},
    // a vee folded flat has no pattern to integrate: refused before the integral
    {"TiltOf90Refused", false, true, with([](Dialogue& d) { d.height = "1"; d.tilt = "90"; }), 1,
     " Element tilt 90. refused: its magnitude must be below 90 degrees"},
    {"TiltOfMinus90AskedAgainAtKeyboard", true, false, with([](Dialogue& d) { d.feed = "0 0\n0 0"; d.height = "1"; d.tilt = "-90\n0.25\n0"; }), 0,
     " Element tilt -90. refused: its magnitude must be below 90 degrees"},
    // the switch spacing is checked like every other real answer
    {"SwitchSpacingNotANumberRefused", false, true, with([](Dialogue& d) { d.sw = "nan"; }), 1,
     " Switch spacing NaN refused: it must be a finite number of wavelengths"},
    {"SwitchSpacingOverflowAskedAgainAtKeyboard", false, false, with([](Dialogue& d) { d.sw = "1e39\n1"; }), 0,
     " Switch spacing Infinity refused: it must be a finite number of wavelengths"},
    // a wire as thick as it is long is no thin wire
    {"DiameterEqualToLengthRefused", false, true, with([](Dialogue& d) { d.dims = "0.5 0.5"; }), 1,
     " Dipole length and diameter 0.5, 0.5 refused: the diameter must be smaller than the length"},
    // gain above directivity: the impedance sum does not hold; asked again from the dimensions
    {"GainAboveDirectivityRefusedFromFile", false, true, with([](Dialogue& d) { d.dims = "0.5 0.3"; }), 1,
     " Boresight gain 8.19 dB exceeds the directivity 7.49 dB at 0.2997925 GHz: the impedance sum has not"
     " converged (raise N1) or the thin-wire model does not hold for these dimensions"},
    {"GainAboveDirectivityAskedAgainAtKeyboard", false, false,
     with([](Dialogue& d) { d.dims = "0.5 0.3"; d.points = "200 10\n0.5 0.01\n0\n0.2997925\n0.25\n0\n200 10"; }), 0,
     " Boresight gain 8.19 dB exceeds the directivity 7.49 dB at 0.2997925 GHz: the impedance sum has not"
     " converged (raise N1) or the thin-wire model does not hold for these dimensions"},
    // a blank plot-file name ends the run at that answer, not after the titles
    {"BlankPlotFileNameEndsAnAnswerFileRun", false, true,
     with([](Dialogue& d) { d.plots = "y"; d.per_plane = "y\n0.5 2 0.5\n-1 1 0.5\n\nSpacing\nR\nn\nn\n1 1\n1\nn\n"; }), 1,
     " Enter Plot File Name " "                                        " "\n Plot file name is blank\n"},
};

INSTANTIATE_TEST_SUITE_P(Dialogue, Failures, ::testing::ValuesIn(failures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// The zero step ends without a word and without a resistance file.
TEST(Sotrel, ZeroStepEndsWithoutMessageOrFile) {
    Dialogue d;
    d.sweep = "0.5 2 0";
    const ProgramRun run = run_dialogue(d, false);
    EXPECT_EQ(run.status, 0);
    const std::string tail = " Enter Spacing (wavelengths)  Start,Stop,Step ";
    ASSERT_GE(run.console.size(), tail.size());
    EXPECT_EQ(run.console.substr(run.console.size() - tail.size()), tail) << "nothing after the sweep prompt";
    EXPECT_FALSE(fs::exists(run.dir / "r.nmr"));
}

// ---------------------------------------------------------------------------

// The reaction and the pattern integrals share their work out over the
// threads; every byte a run writes must be the same on one thread and on
// four: console, listing, resistance file and both current files.
TEST(ThreadCount, SweepsWriteTheSameBytesOnOneAndOnFourThreads) {
    struct Sweep {
        const char* what;
        std::string exe, stem, answers, keyboard;
    };
    const Sweep sweeps[] = {
        {"sotrel, reaction range, two planes", SOTREL, "sotrel",
         "n\n4\n15 0.2\n-1\n1.0\n7.5\n30\n300 10\n25\n2\nr.nmr\nn\nn\n", "2\nanswers.ans\n0.25 2 0.25\n"},
        // enough near rows for a plane's rows to be formed side by side,
        // and far rows beyond the switch
        {"sotrel, 40 near and 40 far rows, two planes", SOTREL, "sotrel",
         "n\n4\n15 0.2\n-1\n1.0\n7.5\n30\n300 10\n10\n2\nr.nmr\nn\nn\n", "2\nanswers.ans\n0.25 20 0.25\n"},
        {"kalfern, pattern-integral range, two planes", KALFERN, "kalfern",
         "n\n4\n15 0.2\n0 0\n0 -90\n1.0\n7.5\n30\n300 8\n25\n2\n2\nr.nmr\nn\nn\n", "2\nanswers.ans\n0.5 1 0.25\n"},
    };
    for (const Sweep& s : sweeps) {
        std::map<std::string, std::string> written[2];
        const char* threads[2] = {"OMP_NUM_THREADS=1", "OMP_NUM_THREADS=4"};
        for (int t = 0; t < 2; ++t) {
            const ProgramRun run = run_fresh(s.exe, s.keyboard, {{"answers.ans", s.answers}}, threads[t]);
            ASSERT_EQ(run.status, 0) << s.what << " " << threads[t] << run.errors;
            written[t]["console"] = run.console;
            for (const std::string& f : {s.stem + ".out", std::string("r.nmr"), s.stem + ".cur", s.stem + "1.cur"}) {
                ASSERT_TRUE(fs::exists(run.dir / f)) << s.what << " " << threads[t] << " wrote no " << f;
                written[t][f] = read_file(run.dir / f);
            }
        }
        ASSERT_NE(written[0][s.stem + ".out"].find("Direction of array:   90.00"), std::string::npos) << s.what;
        for (const auto& [name, bytes] : written[0]) EXPECT_TRUE(bytes == written[1][name]) << s.what << ": " << name;
    }
}

// The samples run to their end and leave their files; sotrel's has graphs
// on and draws its coupling graph into a plot file that opens with the
// character size of the program's cell.
TEST(Samples, RunToTheirEndWithTheirFiles) {
    for (const char* program : {"sotrel", "kalfern"}) {
        const std::string dir = DIPOLE_SAMPLES;
        const std::string answers = read_file(dir + "/" + program + ".ans");
        const std::string keys = read_file(dir + "/" + program + ".keys");
        ASSERT_FALSE(answers.empty());
        const ProgramRun run = run_fresh(program == std::string("sotrel") ? SOTREL : KALFERN, keys,
                                    {{std::string(program) + ".ans", answers}});
        EXPECT_EQ(run.status, 0) << program << run.errors;
        EXPECT_TRUE(fs::exists(run.dir / (std::string(program) + ".nmr"))) << program;
        EXPECT_EQ(read_file(run.dir / (std::string(program) + ".out")).find("NaN"), std::string::npos);
        if (program == std::string("sotrel")) {
            const std::string plot = read_file(run.dir / "sotrel-coupling.plt");
            EXPECT_EQ(plot.rfind("IN;\r\nSI 0.190, 0.250;\r\nSP1;\r\n", 0), 0u) << plot.substr(0, 40);
            EXPECT_NE(plot.find("LBCoupling (dB)\r\n"), std::string::npos);
        }
    }
}

// An answer file named as one of the program's own outputs would be
// overwritten before it is read: refused before any output is opened and
// asked again at the keyboard, where its name is typed.
TEST(Programs, AnswerFileNamedAsAnOutputIsAskedAgain) {
    struct Case { bool kalfern; const char* name; };
    const Case cases[] = {{false, "sotrel.out"}, {false, "sotrel.cur"}, {false, "sotrel1.cur"},
                          {false, "./sotrel.out"}, {true, "kalfern.out"}, {true, "kalfern1.cur"}};
    for (const Case& c : cases) {
        Dialogue d;
        if (c.kalfern) d.feed = "0 0\n0 0";
        const std::string answers = d.answer_file(c.kalfern);
        const std::string keyboard = std::string("2\n") + c.name + "\nanswers.ans\n" + d.sweep + "\n";
        const ProgramRun run = run_fresh(c.kalfern ? KALFERN : SOTREL, keyboard,
                                           {{"answers.ans", answers}, {c.name, answers}});
        EXPECT_EQ(run.status, 0) << c.name << run.errors;
        const std::string said = std::string(" Enter file  Answer file ") + c.name +
                                 " refused: the program writes that file\n Enter file ";
        EXPECT_EQ(count_of(run.console, said), 1) << c.name << run.console.substr(0, 300);
        EXPECT_NE(read_file(run.dir / (c.kalfern ? "kalfern.out" : "sotrel.out")).find(" D-plane beamwidth:"),
                  std::string::npos)
            << c.name;
    }
}

// An element refused after its description was formed leaves nothing of it
// in the listing: from an answer file the listing stays empty; at the
// keyboard it holds only the element that was accepted.  (A frequency of
// 1e38 GHz gives no finite impedance; a diameter of 0.3 m on a 0.5 m dipole
// a gain above the directivity.)
TEST(Sotrel, RefusedElementLeavesNothingInTheListing) {
    struct Case { const char* what; bool answer_file; void (*change)(Dialogue&); int status; int blocks; };
    const Case cases[] = {
        {"frequency 1e38 from the answer file", true, [](Dialogue& d) { d.freq = "1e38"; }, 1, 0},
        {"frequency 1e38 at the keyboard", false,
         [](Dialogue& d) { d.freq = "1e38"; d.points = "200 10\n0.2997925\n0.25\n0\n200 10"; }, 0, 1},
        {"gain above directivity from the answer file", true, [](Dialogue& d) { d.dims = "0.5 0.3"; }, 1, 0},
    };
    for (const Case& c : cases) {
        const Dialogue d = with(c.change);
        const ProgramRun run = run_dialogue(d, false, c.answer_file);
        EXPECT_EQ(run.status, c.status) << c.what << run.errors;
        const std::string listing = read_file(run.dir / "sotrel.out");
        EXPECT_EQ(count_of(listing, " Frequency (GHz):"), c.blocks) << c.what << listing;
        EXPECT_EQ(count_of(listing, " Dipole Self impedance:"), c.blocks) << c.what;
        for (const char* bad : {"NaN", "Inf", "***"}) EXPECT_EQ(listing.find(bad), std::string::npos) << c.what << bad;
        // no current file holds a non-finite word (header word 3, every
        // element word); the frequency is refused before the file is written
        for (const char* name : {"sotrel.cur", "sotrel1.cur"}) {
            const std::string bytes = read_file(run.dir / name);
            for (std::size_t r = 0; r * 76 + 76 <= bytes.size(); ++r)
                for (int w = (r == 0 ? 2 : 0); w < (r == 0 ? 3 : 19); ++w) {
                    float v;
                    std::memcpy(&v, bytes.data() + r * 76 + 4 * w, 4);
                    EXPECT_TRUE(std::isfinite(v)) << c.what << ": " << name << " record " << r + 1 << " word " << w + 1;
                }
        }
    }
}

// A directory named as the answer file is said to be one, and nothing is
// written: the run ends before the listing is opened.
TEST(Sotrel, DirectoryNamedAsTheAnswerFileIsSaidToBeOne) {
    const ProgramRun run = run_fresh(SOTREL, "2\n.\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors, " Answer file . is a directory, not a file of answers\n");
    EXPECT_FALSE(fs::exists(run.dir / "sotrel.out"));
}

// A coupling above 0 dB is more than passive elements can couple: the rows
// stand, followed by a line that says so (console and listing); a plane
// whose couplings all lie below 0 dB has no such line.
TEST(Sotrel, CouplingAboveZeroDbIsNamed) {
    Dialogue d;
    d.dims = "0.93 0.01";   // near full wave: the reaction sum's model breaks down at half a wavelength
    d.tilt = "30";
    d.sweep = "0.5 1.5 0.5";
    d.nphi = "2";
    const ProgramRun run = run_dialogue(d, false);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string listing = read_file(run.dir / "sotrel.out");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 2u);
    int above = 0;
    for (const auto& row : planes[0]) above += field(row, 61, 10) > 0.0;
    ASSERT_EQ(above, 1) << "the 0.5-wavelength row of plane 0";
    const std::string note = "\n Coupling above 0 dB at 1 of 3 spacings: more than passive elements can couple;"
                             " the element's current model does not hold at these spacings\n";
    EXPECT_NE(listing.find(planes[0].back() + note), std::string::npos) << listing;
    EXPECT_NE(run.console.find(planes[0].back() + note), std::string::npos);
    int above90 = 0;
    for (const auto& row : planes[1]) above90 += field(row, 61, 10) > 0.0;
    EXPECT_EQ(count_of(listing, " Coupling above 0 dB"), above90 > 0 ? 2 : 1);
}

// ---------------------------------------------------------------------------
// Whole transcripts, line by line: every text byte for byte, every number in
// its field of the stated width and form.  A template line is literal text
// with fields {Fw.d}, {PEw.d} and {Iw}.

bool field_matches(const std::string& kind, int w, int d, const std::string& text) {
    if (static_cast<int>(text.size()) != w) return false;
    const std::string dd = std::to_string(d);
    std::regex shape;
    if (kind == "F") shape = std::regex(" *-?[0-9]*\\.[0-9]{" + dd + "}");
    else if (kind == "PE") shape = std::regex(" *-?[0-9]\\.[0-9]{" + dd + "}E[-+][0-9]{2}");
    else shape = std::regex(" *-?[0-9]+");
    return std::regex_match(text, shape);
}

// Empty when `line` fits `tmpl`, otherwise what differs.
std::string mismatch(const std::string& tmpl, const std::string& line) {
    static const std::regex token("\\{(F|PE|I)([0-9]+)(?:\\.([0-9]+))?\\}");
    std::size_t at = 0;  // position in line
    auto begin = std::sregex_iterator(tmpl.begin(), tmpl.end(), token);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const std::string literal = tmpl.substr(last, static_cast<std::size_t>(it->position()) - last);
        if (line.compare(at, literal.size(), literal) != 0) return "text at column " + std::to_string(at + 1);
        at += literal.size();
        const int w = std::stoi((*it)[2]);
        const int d = (*it)[3].matched ? std::stoi((*it)[3]) : 0;
        if (!field_matches((*it)[1], w, d, line.substr(at, static_cast<std::size_t>(w))))
            return "field " + it->str() + " at column " + std::to_string(at + 1);
        at += static_cast<std::size_t>(w);
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    const std::string tail = tmpl.substr(last);
    if (line.substr(at) != tail) return "text at column " + std::to_string(at + 1);
    return "";
}

void expect_transcript(const std::vector<std::string>& tmpl, const std::string& text, const std::string& what) {
    const auto lines = lines_of(text);
    EXPECT_EQ(lines.size(), tmpl.size()) << what << ":\n" << text;
    int bad = 0;
    for (std::size_t i = 0; i < std::min(lines.size(), tmpl.size()); ++i) {
        const std::string why = mismatch(tmpl[i], lines[i]);
        if (!why.empty()) ++bad;
        EXPECT_EQ(why, "") << what << " line " << i + 1 << "\n  got:      [" << lines[i] << "]\n  template: [" << tmpl[i] << "]";
    }
    EXPECT_EQ(bad, 0) << what << ": lines that differ";
    EXPECT_EQ(text.empty() ? '\n' : text.back(), '\n') << what << " ends with a complete line";
}

std::string yes_no_echo(const std::string& answer) { return answer + std::string(20 - answer.size(), ' '); }

TEST(Transcript, SotrelFromAnAnswerFile) {
    // Tilted linear vee, one plane, one reaction spacing and one far spacing.
    const std::string answers = "n\n5\n0.5 0.01\n0\n0.2997925\n0.25\n30\n100 5\n0.6\n1\nr.nmr\nn\nn\n";
    const ProgramRun run = run_fresh(SOTREL, "2\nanswers.ans\n0.5 1 0.5\n", {{"answers.ans", answers}});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> console = {
        " Mutual Resistance of Vee Dipole inf Gr.Pl.",
        " Enter input: 1 keyboard, 2 file  Enter file  Plot outputs? " + yes_no_echo("n"),
        " Enter length units: 1 in., 2 ft, 3 mm, 4 cm, 5 m " + io::free_format({5}),
        " Enter length, element diameter " + io::free_format({0.5f, 0.01f}),
        " Enter polarization: 0 linear, -1 RHC, +1 LHC " + io::free_format({0.0f}),
        " Enter Frequency (GHz) " + io::free_format({0.2997925f}),
        " Enter ground plane height of dipole " + io::free_format({0.25f}),
        " Enter element tilt " + io::free_format({30.0f}),
        " Enter points on pole for integrals imped, pattern " + io::free_format({100, 5}),
        " Dipole Self impedance:     {F9.3}{F9.3}",
        "        Mutual impedance:   {F9.3}{F9.3}",
        "        Total impedance:    {F9.3}{F9.3}",
        " Boresight gain (dB): {F8.3}",
        " Directivity (dB):  {F8.3}",
        " Pattern Peak (dB): {F8.3}",
        " Enter method switch spacing (wavelengths): " + io::free_format({0.6f}),
        " E-plane beamwidth: {F8.2}",
        " H-plane beamwidth: {F8.2}",
        " D-plane beamwidth: {F8.2}",
        " Enter Spacing (wavelengths)  Start,Stop,Step  Gain = {F8.3}",
        " Enter # Phi plane directions (0 - 90) of array " + io::free_format({1}),
        " Normalized Mutual Resistance File Output ",
        " Enter File Name r.nmr" + std::string(35, ' '),
        "",
        " Direction of array:    0.00",
        " Gain (@90) dB: {F7.2}",
        " Spacing (wavel.)  Resistance   Reactance  Resist. dB Spacing   Coupling",
        "         0.5000{PE13.4}{PE13.4}{F10.2}     0.500{F10.2}",
        "         1.0000{PE13.4}{PE13.4}{F10.2}     1.000{F10.2}",
        " Near and far-field forms differ by{F7.2} dB at the switch spacing   0.600: a larger switch spacing is advised",
        " New frequency? " + yes_no_echo("n"),
        " Another dipole? " + yes_no_echo("n"),
    };
    expect_transcript(console, run.console, "console");
    const std::vector<std::string> listing = {
        " Dipole length:           0.500 m  ",
        " Dipole Diameter:        0.0100",
        " Center height:           0.250",
        " Element tilt (deg):      30.00",
        " Frequency (GHz):         0.300",
        " Dipole Self impedance:     {F9.3}{F9.3}",
        "        Mutual impedance:   {F9.3}{F9.3}",
        "        Total impedance:    {F9.3}{F9.3}",
        " Spacing (wavel) Switch to vector effective height:    0.60",
        " E-plane beamwidth: {F8.2}",
        " H-plane beamwidth: {F8.2}",
        " D-plane beamwidth: {F8.2}",
        " Boresidght Gain (dB):{F7.2}",
        " Number of Phi planes:   1",
        "",
        "",
        " Direction of array:    0.00",
        " Gain (@90) dB: {F7.2}",
        " Spacing (wavel.)  Resistance   Reactance  Resist. dB Spacing   Coupling",
        "         0.5000{PE13.4}{PE13.4}{F10.2}     0.500{F10.2}",
        "         1.0000{PE13.4}{PE13.4}{F10.2}     1.000{F10.2}",
        " Near and far-field forms differ by{F7.2} dB at the switch spacing   0.600: a larger switch spacing is advised",
    };
    expect_transcript(listing, read_file(run.dir / "sotrel.out"), "listing");
    // the resistance file byte for byte: 6 records of 4 bytes, little-endian;
    // record 2 the two 16-bit counts, records 3 and 4 the reals 0.5 and 0.5
    const std::string nmr = read_file(run.dir / "r.nmr");
    ASSERT_EQ(nmr.size(), 24u);
    EXPECT_EQ(nmr.substr(4, 12), std::string("\x02\x00\x01\x00\x00\x00\x00\x3f\x00\x00\x00\x3f", 12));
    // current files: the pattern set (8 N2 = 40 elements) over the longer
    // impedance vee (2 N1 = 200) in sotrel.cur, its copy alone in sotrel1.cur
    const std::string cur = read_file(run.dir / "sotrel.cur"), copy = read_file(run.dir / "sotrel1.cur");
    EXPECT_EQ(cur.size(), 201u * 76u);
    ASSERT_EQ(copy.size(), 41u * 76u);
    EXPECT_EQ(cur.substr(0, copy.size()), copy);
    std::int32_t head[2];
    float ak;
    std::memcpy(head, copy.data(), 8);
    std::memcpy(&ak, copy.data() + 8, 4);
    EXPECT_EQ(head[0], 40);
    EXPECT_EQ(head[1], 1) << "electric elements";
    EXPECT_EQ(ak, static_cast<float>(2.0 * static_cast<double>(3.14159274f)));
    // the console's numbers are the listing's
    const auto con = lines_of(run.console);
    const auto lst = lines_of(read_file(run.dir / "sotrel.out"));
    if (con.size() == console.size() && lst.size() == listing.size()) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(con[9 + k], lst[5 + k]);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(con[16 + k], lst[9 + k]);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(con[24 + k], lst[16 + k]);
    }
}

TEST(Transcript, KalfernAtTheKeyboard) {
    // Keyboard answers are not echoed: every prompt is followed directly by
    // the next output.
    const std::string keys = "1\nn\n5\n0.5 0.01\n0 0\n0 -90\n0.2997925\n0.25\n30\n100 5\n0.6\n2\n0.5 1 0.5\n1\nk.nmr\nn\nn\n";
    const ProgramRun run = run_fresh(KALFERN, keys);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> console = {
        " Mutual Resistance of Vee Dipole inf Gr.Pl.",
        " Enter input: 1 keyboard, 2 file  Plot outputs?  Enter length units: 1 in., 2 ft, 3 mm, 4 cm, 5 m "
        " Enter length, element diameter  Enter X-axis Amplitude (dB), Phase  Enter Y-axis Amplitude (dB), Phase "
        " Enter Frequency (GHz)  Enter ground plane height of dipole  Enter element tilt "
        " Enter points on pole for integrals imped, pattern  Dipole Self impedance:     {F9.2}{F9.2}",
        "        Mutual impedance:   {F9.2}{F9.2}",
        "        Total impedance:    {F9.2}{F9.2}",
        " Boresight gain (dB): {F8.3}",
        " Directivity (dB):  {F8.3}",
        " Pattern Peak (dB): {F8.3}",
        " Enter method switch spacing (wavelengths):  Enter pattern polarization: 2 RHC, 3 LHC, 7 Linear "
        " E-plane beamwidth: {F8.2}",
        " H-plane beamwidth: {F8.2}",
        " D-plane beamwidth: {F8.2}",
        " Enter Spacing (wavelengths)  Start,Stop,Step  Gain = {F8.3}",
        " Enter # Phi plane directions (0 - 90) of array  Normalized Mutual Resistance File Output ",
        " Enter File Name ",
        " Direction of array:    0.00",
        " Gain (@90) dB: {F7.2}",
        " Spacing (wavel.)  Resistance    Resist. dB",
        "          0.500{PE15.4}{F10.2}",
        "          1.000{PE15.4}{F10.2}",
        " Near and far-field forms differ by{F7.2} dB at the switch spacing   0.600: a larger switch spacing is advised",
        " New frequency?  Another patch? ",
    };
    // The last prompt has no line end: complete it for the comparison.
    expect_transcript(console, run.console + "\n", "console");
    const std::vector<std::string> listing = {
        " Dipole length:           0.500 m  ",
        " Dipole Diameter:        0.0100",
        " Center height:           0.250",
        " Element tilt (deg):      30.00",
        " Frequency (GHz):         0.300",
        " Dipole Self impedance:     {F9.2}{F9.2}",
        "        Mutual impedance:   {F9.2}{F9.2}",
        "        Total impedance:    {F9.2}{F9.2}",
        " Spacing (wavel) Switch to vector effective height:    0.60",
        " E-plane beamwidth: {F8.2}",
        " H-plane beamwidth: {F8.2}",
        " D-plane beamwidth: {F8.2}",
        " Boresidght Gain (dB):{F7.2}",
        " Number of Phi planes:   1",
        "",
        "",
        " Direction of array:    0.00",
        " Gain (@90) dB: {F7.2}",
        " Spacing (wavel.)  Resistance    Resist. dB",
        "          0.500{PE15.4}{F10.2}",
        "          1.000{PE15.4}{F10.2}",
        " Near and far-field forms differ by{F7.2} dB at the switch spacing   0.600: a larger switch spacing is advised",
    };
    expect_transcript(listing, read_file(run.dir / "kalfern.out"), "listing");
}

// A right-hand circular element with arms drooping 30 degrees: it radiates
// along the horizon in every plane, so its far branch has a real G90.
Dialogue drooping_circular_vee(bool kalfern) {
    Dialogue d;
    d.feed = kalfern ? "0 0\n0 -90" : "-1";
    d.tilt = "30";
    d.points = "100 5";
    return d;
}

// Beyond the switch spacing kalfern uses the far form
// R + jX = j (G90' /2) exp(-jx)/x, x = 2 pi s (half the free-space form: both
// elements radiate into the upper half space only), G90' = G90 D / PMAX the
// horizon gain relative to the pattern's own total, by which the near rows
// are normalised.  Checked against the G90, D and PMAX printed (2 and 3
// decimals in dB: 0.12 % and 0.02 % in power).
TEST(FarBranch, KalfernRowsFollowHalfTheHorizonGain) {
    Dialogue d = drooping_circular_vee(true);
    d.sw = "0.1";
    d.sweep = "0.5 3 0.25";
    d.nphi = "3";
    const ProgramRun run = run_dialogue(d, true);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string listing = read_file(run.dir / "kalfern.out");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 3u);
    std::vector<double> g90;
    for (std::size_t at = listing.find(" Gain (@90) dB: "); at != std::string::npos;
         at = listing.find(" Gain (@90) dB: ", at + 1))
        g90.push_back(std::pow(10.0, std::stod(listing.substr(at + 16, 7)) / 10.0));
    ASSERT_EQ(g90.size(), 3u);
    auto db_after = [&run](const std::string& label) {
        const std::size_t at = run.console.find(label);
        return at == std::string::npos ? 0.0 : std::stod(run.console.substr(at + label.size(), 8));
    };
    const double to_total = std::pow(10.0, (db_after(" Directivity (dB):  ") - db_after(" Pattern Peak (dB): ")) / 10.0);
    ASSERT_GT(to_total, 0.9);
    for (double& g : g90) g *= to_total;
    double worst = 0.0;
    for (int p = 0; p < 3; ++p) {
        ASSERT_GT(g90[p], 1e-3) << "the tilted vee radiates along the horizon";
        ASSERT_EQ(planes[p].size(), 11u);
        for (const auto& row : planes[p]) {
            const double x = 2.0 * reference::PI * field(row, 0, 15);
            const cd zn = cd(0.0, 1.0) * (g90[p] / 2.0) * std::exp(cd(0.0, -x)) / x;
            worst = std::max(worst, std::fabs(field(row, 15, 15) - zn.real()) / std::abs(zn));
        }
    }
    EXPECT_LT(worst, 2e-3) << "kalfern: worst |R - far form| / |Zn|";
}

// sotrel's far rows continue its near rows: with the reaction at every
// spacing (switch 100) and with the far form at every spacing (switch 0), the
// rows at s and s + 1/4 give the coefficients of Zn x = A sin x + B cos x
// (x = 2 pi s: sin x = 0 at s, cos x = 0 at s + 1/4).  The distance of the
// near coefficients from the far ones falls as 1/x: it halves from 8 to 16
// and from 16 to 32 wavelengths, for linear, right-hand and left-hand
// circular elements in the planes 0, 45 and 90 degrees (where the horizon
// field vanishes, as toward the ends of the linear element, the limit is 0
// and the near coefficients fall to it as 1/x).  The far rows' coupling
// column is 20 log10 |q|, Zn = 2q/(1 - q^2) (to 0.01 dB; -240 below 1e-12).
TEST(FarBranch, SotrelFarRowsAreTheLimitOfItsNearRows) {
    const double starts[3] = {8.0, 16.0, 32.0};
    for (const char* pol : {"-1", "0", "1"}) {
        std::vector<std::vector<std::string>> planes[2];
        for (int far = 0; far < 2; ++far) {
            Dialogue d;
            d.feed = pol;
            d.tilt = "30";
            d.points = "100 10";
            d.sw = far ? "0" : "100";
            d.sweep = "8 32.25 0.25";
            d.nphi = "3";
            const ProgramRun run = run_dialogue(d, false);
            ASSERT_EQ(run.status, 0) << pol << run.errors;
            planes[far] = planes_of(read_file(run.dir / "sotrel.out"));
            ASSERT_EQ(planes[far].size(), 3u) << pol;
        }
        for (int p = 0; p < 3; ++p) {
            const auto& near_rows = planes[0][static_cast<std::size_t>(p)];
            const auto& far_rows = planes[1][static_cast<std::size_t>(p)];
            ASSERT_EQ(near_rows.size(), 98u);
            ASSERT_EQ(far_rows.size(), 98u);
            auto z = [](const std::string& row) { return cd(field(row, 15, 13), field(row, 28, 13)); };
            double dist[3] = {};
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = static_cast<std::size_t>((starts[k] - 8.0) / 0.25 + 0.5);
                ASSERT_NEAR(field(near_rows[i], 0, 15), starts[k], 1e-4);
                const double x1 = 2.0 * reference::PI * starts[k], x2 = x1 + reference::PI / 2.0;
                const cd b_near = z(near_rows[i]) * x1, a_near = z(near_rows[i + 1]) * x2;
                const cd b_far = z(far_rows[i]) * x1, a_far = z(far_rows[i + 1]) * x2;
                dist[k] = std::abs(a_near - a_far) + std::abs(b_near - b_far);
                // the far form's own coefficients: B = j A
                EXPECT_LT(std::abs(b_far - cd(0.0, 1.0) * a_far), 1e-4 * std::abs(a_far) + 1e-6);
                for (std::size_t r : {i, i + 1}) {
                    const cd zn = z(far_rows[r]);
                    const double q = std::abs(zn / (1.0 + std::sqrt(1.0 + zn * zn)));
                    EXPECT_NEAR(field(far_rows[r], 61, 10), q > 1e-12 ? 20.0 * std::log10(q) : -240.0, 0.01);
                }
            }
            std::printf("[  limit   ] POL %2s plane %d: distance %.3g, %.3g, %.3g at 8, 16, 32 wavelengths\n", pol, p,
                        dist[0], dist[1], dist[2]);
            ASSERT_GT(dist[0], 1e-5) << "POL " << pol << " plane " << p << ": the near rows carry a 1/x term";
            for (int k = 1; k < 3; ++k) {
                const double ratio = dist[k] / dist[k - 1];
                EXPECT_GT(ratio, 0.35) << "POL " << pol << " plane " << p << " at " << starts[k];
                EXPECT_LT(ratio, 0.65) << "POL " << pol << " plane " << p << " at " << starts[k];
            }
        }
    }
}

// kalfern's far rows continue its near rows in the same way: one run of three
// frequency passes sweeps s and s + 1/4 for s = 8, 16 and 32 wavelengths,
// with the pattern integral (switch 100) and with the far form (switch 0).
// The resistance alone gives Rn x = A sin x + B cos x with the far form's
// B = 0; the distance |A - A far| + |B| halves as the spacing doubles, for
// an X-vee-only (linear), a right-hand and a left-hand circular feed in the
// planes 0, 45 and 90 degrees.
TEST(FarBranch, KalfernFarRowsAreTheLimitOfItsNearRows) {
    const double starts[3] = {8.0, 16.0, 32.0};
    const char* feeds[3] = {"0 0\n-200 0", "0 0\n0 -90", "0 0\n0 90"};
    const char* names[3] = {"X only", "RHC", "LHC"};
    for (int f = 0; f < 3; ++f) {
        const char* feed = feeds[f];
        std::vector<std::vector<std::string>> planes[2];
        for (int far = 0; far < 2; ++far) {
            Dialogue d;
            d.feed = feed;
            d.tilt = "30";
            d.points = "100 10";
            d.sw = far ? "0" : "100";
            d.nphi = "3";
            // the first pass from the dialogue, two more at the same frequency
            std::string keyboard = "1\n" + d.answers(true) + "8 8.25 0.25\n3\nr.nmr\ny\n";
            const std::string pass = d.freq + "\n" + d.height + "\n" + d.tilt + "\n" + d.points + "\n" + d.sw + "\n" +
                                     d.pattern_pol + "\n";
            keyboard += pass + "16 16.25 0.25\n3\nr.nmr\ny\n" + pass + "32 32.25 0.25\n3\nr.nmr\nn\nn\n";
            const ProgramRun run = run_fresh(KALFERN, keyboard);
            ASSERT_EQ(run.status, 0) << feed << run.errors;
            planes[far] = planes_of(read_file(run.dir / "kalfern.out"));
            ASSERT_EQ(planes[far].size(), 9u) << feed;
        }
        for (int p = 0; p < 3; ++p) {
            double dist[3] = {};
            for (int k = 0; k < 3; ++k) {
                const auto& near_rows = planes[0][static_cast<std::size_t>(3 * k + p)];
                const auto& far_rows = planes[1][static_cast<std::size_t>(3 * k + p)];
                ASSERT_EQ(near_rows.size(), 2u);
                ASSERT_EQ(far_rows.size(), 2u);
                ASSERT_NEAR(field(near_rows[0], 0, 15), starts[k], 1e-4);
                const double x1 = 2.0 * reference::PI * starts[k], x2 = x1 + reference::PI / 2.0;
                const double b_near = field(near_rows[0], 15, 15) * x1, a_near = field(near_rows[1], 15, 15) * x2;
                const double b_far = field(far_rows[0], 15, 15) * x1, a_far = field(far_rows[1], 15, 15) * x2;
                EXPECT_LT(std::fabs(b_far), 1e-5 + 1e-4 * std::fabs(a_far)) << "the far form's resistance is A sin x";
                dist[k] = std::fabs(a_near - a_far) + std::fabs(b_near - b_far);
            }
            std::printf("[  limit   ] feed %s plane %d: distance %.3g, %.3g, %.3g at 8, 16, 32 wavelengths\n",
                        names[f], p, dist[0], dist[1], dist[2]);
            ASSERT_GT(dist[0], 1e-5) << feed << " plane " << p << ": the near rows carry a 1/x term";
            for (int k = 1; k < 3; ++k) {
                const double ratio = dist[k] / dist[k - 1];
                EXPECT_GT(ratio, 0.35) << feed << " plane " << p << " at " << starts[k];
                EXPECT_LT(ratio, 0.65) << feed << " plane " << p << " at " << starts[k];
            }
        }
    }
}

TEST(FarBranch, ZeroSpacingIsReportedNotComputed) {
    for (const bool kalfern : {false, true}) {
        Dialogue d = drooping_circular_vee(kalfern);
        d.sw = "-1";
        d.sweep = "0 1 0.5";
        d.nphi = "2";
        const ProgramRun run = run_dialogue(d, kalfern);
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string listing = read_file(run.dir / (kalfern ? "kalfern.out" : "sotrel.out"));
        const std::string zero_row = std::string(kalfern ? "          0.000" : "         0.0000") +
                                     "  the far-field form has no value at this spacing\n";
        EXPECT_EQ(count_of(listing, zero_row), 2) << listing;
        EXPECT_EQ(count_of(run.console, zero_row), 2);
        for (const char* bad : {"NaN", "nan", "Inf", "inf", "***"}) EXPECT_EQ(listing.find(bad), std::string::npos) << bad;
        const ResistanceFile f = read_resistance(run.file("r.nmr"));
        ASSERT_EQ(f.values.size(), 6u);
        for (float v : f.values) EXPECT_TRUE(std::isfinite(v));
        EXPECT_NE(f.values[1], 0.0f) << "the other spacings are computed";
    }
}

// A run that ends at a zero step of its second frequency leaves the first
// frequency's resistance file and the listing complete on disk.
TEST(Sotrel, FilesCompleteWhenAZeroStepEndsTheRun) {
    const std::string answers =
        "n\n5\n0.5 0.01\n0\n0.2997925\n0.25\n30\n100 5\n1\n2\nfirst.nmr\n"
        "y\n0.35\n0.25\n30\n100 5\n1\n";
    const ProgramRun run = run_fresh(SOTREL, "2\nanswers.ans\n0.5 1.5 0.5\n0.5 1 0\n", {{"answers.ans", answers}});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    const ResistanceFile f = read_resistance(run.file("first.nmr"));
    EXPECT_EQ(f.bytes, 4u * (4 + 3 * 2));
    EXPECT_EQ(f.nspc, 3);
    EXPECT_EQ(f.ncut, 2);
    const std::string listing = read_file(run.dir / "sotrel.out");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 2u);
    ASSERT_EQ(f.values.size(), 6u);
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(f.values[3 * p + i], field(planes[p][i], 15, 13), 1e-4 * std::fabs(f.values[3 * p + i]));
    // the second pass got as far as its beamwidths
    EXPECT_EQ(count_of(listing, " D-plane beamwidth:"), 2);
    EXPECT_EQ(listing.back(), '\n');
}

// ---------------------------------------------------------------------------
// Whole runs through several frequencies and elements with a graph, the
// forms not covered above: kalfern from an answer file, sotrel at the keyboard.

struct FileCheck { const char* name; int nspc, ncut; std::size_t first_plane; };

// Each file's header and values against the listing's planes in order.
void expect_files(const fs::path& dir, const std::vector<std::vector<std::string>>& planes, const FileCheck* files,
                  int nfiles, std::size_t value_at, std::size_t value_width) {
    double worst = 0.0;
    for (int k = 0; k < nfiles; ++k) {
        const FileCheck& c = files[k];
        const ResistanceFile f = read_resistance(read_file(dir / c.name));
        EXPECT_EQ(f.nspc, c.nspc) << c.name;
        EXPECT_EQ(f.ncut, c.ncut) << c.name;
        ASSERT_EQ(f.bytes, 4u * static_cast<std::size_t>(4 + c.nspc * c.ncut)) << c.name;
        for (int p = 0; p < c.ncut; ++p) {
            ASSERT_LT(c.first_plane + p, planes.size());
            const auto& rows = planes[c.first_plane + p];
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.nspc)) << c.name;
            for (int i = 0; i < c.nspc; ++i) {
                const double printed = field(rows[i], value_at, value_width);
                worst = std::max(worst, std::fabs(f.values[p * c.nspc + i] - printed) / std::max(1e-30, std::fabs(printed)));
            }
        }
    }
    EXPECT_LT(worst, 1e-4) << "worst stored against printed resistance, relative";
}

TEST(Kalfern, AnswerFileWithSeveralFrequenciesPatchesAndAGraph) {
    // RHC-fed patch at two frequencies (pattern codes 2 and 3), then a linear
    // one; a graph of the first plane's resistance.
    const std::string answers =
        "y\n4\n15 0.2\n0 0\n0 -90\n1.0\n7.5\n30\n100 5\n0.6\n2\n2\nka.nmr\n"
        "y\n" + first_graph("kp1.plt") + "n\nn\n" "n\nn\nn\n"
        "y\n1.2\n7.5\n30\n100 5\n0.6\n3\n1\nkb.nmr\nn\nn\nn\n"
        "n\ny\n14 0.2\n0 0\n-200 0\n1.0\n7.5\n0\n100 5\n0.6\n7\n1\nkc.nmr\nn\nn\nn\n"
        "n\nn\n";
    const ProgramRun run = run_fresh(KALFERN, "2\nk.ans\n0.5 1 0.5\n0.5 1.5 0.5\n0.5 1 0.25\n", {{"k.ans", answers}});
    ASSERT_EQ(run.status, 0) << run.errors << run.console;
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.console.find(" Enter Y-axis Amplitude (dB), Phase " + io::free_format({0.0f, -90.0f}) + "\n"), std::string::npos);
    EXPECT_NE(run.console.find(" Enter pattern polarization: 2 RHC, 3 LHC, 7 Linear " + io::free_format({3}) + "\n"), std::string::npos);
    // the older graph form does not echo the y-axis answers
    EXPECT_NE(run.console.find(" Enter Y axis: start,stop,label increment  Enter Plot File Name kp1.plt"), std::string::npos);
    EXPECT_EQ(count_of(run.console, " New frequency? "), 3);
    EXPECT_EQ(count_of(run.console, " Another patch? " + yes_no_echo("y")), 1);
    EXPECT_EQ(count_of(run.console, " Plot coupling (dB)? "), 0);
    const std::string listing = read_file(run.dir / "kalfern.out");
    EXPECT_EQ(count_of(listing, " Dipole length:          15.000 cm \n"), 2);
    EXPECT_EQ(count_of(listing, " Dipole length:          14.000 cm \n"), 1);
    EXPECT_EQ(count_of(listing, " D-plane beamwidth: "), 3);
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 4u);
    const FileCheck files[] = {{"ka.nmr", 2, 2, 0}, {"kb.nmr", 3, 1, 2}, {"kc.nmr", 3, 1, 3}};
    expect_files(run.dir, planes, files, 3, 15, 15);
    EXPECT_EQ(read_file(run.dir / "kp1.plt").rfind("IN;\r\n", 0), 0u);
    EXPECT_EQ(listing.find("NaN"), std::string::npos);
}

TEST(Sotrel, KeyboardRunWithSeveralFrequenciesDipolesAndACouplingGraph) {
    const std::string coupling_graph =
        "0.5 1.5 0.5\n-60 0 10\nsc.plt\nSpacing (wavelengths)\nCoupling (dB)\nn\nn\n1 1\n1\nn\n";
    const std::string keys =
        "1\ny\n5\n0.5 0.01\n1\n0.2997925\n0.25\n10\n100 5\n1\n0.5 1.5 0.5\n1\ns1.nmr\n"
        "n\nn\nn\ny\n" + coupling_graph +
        "y\n0.35\n0.25\n10\n100 5\n1\n0.5 1 0.5\n2\ns2.nmr\nn\nn\nn\nn\nn\nn\nn\nn\n"
        "n\ny\n0.45 0.01\n0\n0.3\n0.25\n0\n100 5\n1\n0.25 0.5 0.25\n1\ns3.nmr\nn\nn\nn\nn\n"
        "n\nn\n";
    const ProgramRun run = run_fresh(SOTREL, keys);
    ASSERT_EQ(run.status, 0) << run.errors << run.console;
    EXPECT_EQ(run.errors, "");
    // nothing is echoed at the keyboard
    EXPECT_NE(run.console.find(" Enter polarization: 0 linear, -1 RHC, +1 LHC  Enter Frequency (GHz) "), std::string::npos);
    EXPECT_EQ(count_of(run.console, " Plot coupling (dB)? "), 4);
    EXPECT_EQ(count_of(run.console, " Another dipole? "), 2);
    const std::string listing = read_file(run.dir / "sotrel.out");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 4u);
    for (const auto& plane : planes)
        for (const auto& row : plane) EXPECT_EQ(row.size(), 71u) << row;
    const FileCheck files[] = {{"s1.nmr", 3, 1, 0}, {"s2.nmr", 2, 2, 1}, {"s3.nmr", 2, 1, 3}};
    expect_files(run.dir, planes, files, 3, 15, 13);
    const std::string plot = read_file(run.dir / "sc.plt");
    EXPECT_EQ(plot.rfind("IN;\r\n", 0), 0u);
    EXPECT_GT(count_of(plot, "PD;PA"), 2);
}

// A full-wave dipole has a current node at its feed: its input impedance
// referred to the feed current is enormous (the impedance fields overflow),
// but the unit-power scale, the gain and the coupling are finite and
// continuous with the lengths beside it, in any length unit.
TEST(Sotrel, FullWaveDipoleIsComputed) {
    struct Case { const char* unit; const char* dims; const char* height; };
    const Case cases[] = {{"5", "0.997 0.01", "0.25"}, {"5", "1 0.01", "0.25"}, {"4", "100 1", "25"},
                          {"5", "1.003 0.01", "0.25"}};
    double gain[4] = {}, r1[4] = {};
    for (int k = 0; k < 4; ++k) {
        Dialogue d;
        d.unit = cases[k].unit;
        d.dims = cases[k].dims;
        d.height = cases[k].height;
        d.points = "100 10";
        d.sw = "2";
        d.sweep = "1.5 2 0.5";
        const ProgramRun run = run_dialogue(d, false);
        ASSERT_EQ(run.status, 0) << run.console;
        const std::string listing = read_file(run.dir / "sotrel.out");
        for (const char* bad : {"NaN", "Inf"}) EXPECT_EQ(listing.find(bad), std::string::npos) << bad;
        const auto g = run.console.find(" Boresight gain (dB): ");
        ASSERT_NE(g, std::string::npos);
        gain[k] = std::stod(run.console.substr(g + 22, 8));
        const auto planes = planes_of(listing);
        ASSERT_EQ(planes.size(), 1u);
        ASSERT_EQ(planes[0].size(), 2u);
        r1[k] = field(planes[0][0], 15, 13);
    }
    EXPECT_EQ(gain[1], gain[2]) << "metres and centimetres";
    EXPECT_EQ(r1[1], r1[2]);
    // within the change between the neighbours 0.3 % shorter and longer
    const double spread = std::fabs(gain[3] - gain[0]);
    EXPECT_LE(std::fabs(gain[1] - (gain[0] + gain[3]) / 2), spread + 0.002) << gain[0] << " " << gain[1] << " " << gain[3];
    EXPECT_LT(spread, 0.05);
    EXPECT_GT(std::fabs(r1[1]), 1e-3) << "a reaction, not a vanishing far term";
    EXPECT_LT(std::fabs(r1[1] - (r1[0] + r1[3]) / 2), std::fabs(r1[3] - r1[0]) + 1e-4) << r1[0] << " " << r1[1] << " " << r1[3];
}

}  // namespace
