// Whole runs of the built horn programs in fresh folders, driven through
// standard input: samples from their answer files, the same dialogues from
// the keyboard, graphs, the refusals of answers that cannot give a horn, and
// the physics seen in the listings:
//   - the far rows continue each program's own near rows in the planes 0, 45
//     and 90 (near rows at 8, 16 and 32 wavelengths and a quarter
//     wavelength beyond, fitted to (a sin x + b cos x)/x: the distance of
//     (a, b) to the far form's halves as the spacing doubles), for linear and
//     circular polarization;
//   - a large TE11 aperture: boresight gain against the closed form
//     (4 pi/lambda^2) pi a^2 2/(chi^2 - 1) (1 + beta/k)^2/(4 beta/k), and the
//     pattern-integral directivity against that gain.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "built_program.h"
#include "current_bytes.h"
#include "horn_test_support.h"
#include "resistance_bytes.h"

using horn_test::plane_rows;
using ProgramRun = test_program::Run;

namespace {

using cd = std::complex<double>;
constexpr double PI = 3.14159265358979;

// A run in a fresh folder of its own, with the error output after the
// console's, so that a message or NaN on either is seen.
ProgramRun run_fresh(const std::string& exe, const std::string& keyboard,
                     const std::map<std::string, std::string>& files = {}) {
    ProgramRun run = test_program::run_fresh(exe, keyboard, files);
    run.console += run.errors;
    return run;
}

const std::string LORVAK = LORVAK_EXE, DERNOL = DERNOL_EXE, NUSKOR = NUSKOR_EXE, PEXLAN = PEXLAN_EXE;
const std::string SAMPLES = HORN_SAMPLES;

// A dialogue as lines, with the sweep lines marked: from an answer file they
// are typed at the keyboard after the file name; from the keyboard they go
// in their place after the switch spacing.
struct Dialogue {
    std::vector<std::string> lines;  // "#" + sweep marks a typed sweep
    std::string answer_file() const {
        std::string s;
        for (const auto& l : lines)
            if (l[0] != '#') s += l + "\n";
        return s;
    }
    std::string keys_for_file() const {
        std::string s = "2\nanswers.ans\n";
        for (const auto& l : lines)
            if (l[0] == '#') s += l.substr(1) + "\n";
        return s;
    }
    std::string keyboard() const {
        std::string s = "1\n";
        for (const auto& l : lines) s += (l[0] == '#' ? l.substr(1) : l) + "\n";
        return s;
    }
};

ProgramRun from_file(const std::string& exe, const Dialogue& d) {
    return run_fresh(exe, d.keys_for_file(), {{"answers.ans", d.answer_file()}});
}

// A TE11 circular horn: diameter (mm), slant radius, patch length, Y-axis
// amplitude and phase, frequency; then per pass the switch spacing and sweep.
struct Pass {
    std::string sw, sweep, nphi = "3";
};
Dialogue circular_te11(const std::string& dia, const std::string& delta, const std::string& y_axis,
                       const std::string& ghz, const std::vector<Pass>& passes,
                       const std::string& slant = "200.") {
    Dialogue d{{"n", dia, "3", slant, "1", "2", "1 1", "0 0", y_axis, "0", delta}};
    for (std::size_t i = 0; i < passes.size(); ++i) {
        d.lines.insert(d.lines.end(), {ghz, passes[i].sw, "#" + passes[i].sweep, passes[i].nphi,
                                        "r" + std::to_string(i) + ".nmr", i + 1 < passes.size() ? "y" : "n"});
    }
    d.lines.push_back("n");
    return d;
}

// A rectangular horn of modes "MX MY", type, "power phase".
struct RectMode {
    std::string numbers, type, power;
};
Dialogue rectangular(const std::string& size, const std::vector<RectMode>& modes, const std::string& cells,
                     const std::string& ghz, const std::vector<Pass>& passes) {
    Dialogue d{{"n", size, "3", "200. 200.", std::to_string(modes.size())}};
    for (const auto& m : modes) d.lines.insert(d.lines.end(), {m.numbers, m.type, m.power});
    d.lines.insert(d.lines.end(), {"n", cells});
    for (std::size_t i = 0; i < passes.size(); ++i) {
        d.lines.insert(d.lines.end(), {ghz, passes[i].sw, "#" + passes[i].sweep, passes[i].nphi,
                                        "r" + std::to_string(i) + ".nmr", i + 1 < passes.size() ? "y" : "n"});
    }
    d.lines.push_back("n");
    return d;
}

// ---------------------------------------------------------------------------
// Far rows as the limit of the near rows
// ---------------------------------------------------------------------------

// Z (or R) by spacing of the plane at `angle` over the listing's passes.
std::map<double, cd> rows_by_spacing(const std::string& listing, const std::string& angle, int first_pass,
                                     int passes, bool reaction) {
    std::map<double, cd> z;
    for (int k = first_pass; k < first_pass + passes; ++k)
        for (const auto& row : plane_rows(listing, angle, k)) {
            if (row.size() < 3) continue;
            z[row[0]] = reaction ? cd(row[1], row[2]) : cd(row[1], 0.0);
        }
    return z;
}

// Distances of the near rows' (a, b) to the far rows' at 8, 16 and 32.
std::vector<double> gaps(const std::map<double, cd>& near, const std::map<double, cd>& far) {
    std::vector<double> g;
    for (double s : {8.0, 16.0, 32.0}) {
        const double x0 = 2 * PI * s, x1 = 2 * PI * (s + 0.25);
        EXPECT_TRUE(near.count(s) && near.count(s + 0.25) && far.count(s) && far.count(s + 0.25)) << s;
        if (!near.count(s) || !far.count(s) || !near.count(s + 0.25) || !far.count(s + 0.25)) return {1, 1, 1};
        // x = 2 pi s is a whole turn: Z x = b there, and a a quarter turn on.
        const cd b_near = near.at(s) * x0, a_near = near.at(s + 0.25) * x1;
        const cd b_far = far.at(s) * x0, a_far = far.at(s + 0.25) * x1;
        g.push_back(std::abs(a_near - a_far) + std::abs(b_near - b_far));
    }
    return g;
}

void expect_far_continues_near(const std::string& what, const std::string& listing, int near_passes,
                               int far_passes, bool reaction) {
    for (const char* angle : {"   0.00", "  45.00", "  90.00"}) {
        const auto near = rows_by_spacing(listing, angle, 1, near_passes, reaction);
        const auto far = rows_by_spacing(listing, angle, near_passes + 1, far_passes, reaction);
        const std::vector<double> g = gaps(near, far);
        std::printf("%s plane %s: gaps %.3g %.3g %.3g\n", what.c_str(), angle, g[0], g[1], g[2]);
        EXPECT_NEAR(g[1] / g[0], 0.5, 0.12) << what << " plane " << angle;
        EXPECT_NEAR(g[2] / g[1], 0.5, 0.12) << what << " plane " << angle;
    }
}

// Passes at one frequency: near rows (switch spacing 100) at 8, 16 and 32
// wavelengths and a quarter beyond, then the far rows (switch 0) there.
std::vector<Pass> limit_passes() {
    std::vector<Pass> passes;
    for (const char* sw : {"100", "0"})
        for (const char* sweep : {"8 8.25 0.25", "16 16.25 0.25", "32 32.25 0.25"}) passes.push_back({sw, sweep});
    return passes;
}

TEST(FarRows, ReactionProgramsContinueTheirNearRows) {
    struct Case {
        const char* what;
        std::string exe;
        Dialogue d;
    };
    const std::vector<Pass> passes = limit_passes();
    const Case cases[] = {
        {"lorvak TE11 linear", LORVAK, circular_te11("20.", "1.", "-200 0", "12", passes)},
        {"lorvak TE11 circular", LORVAK, circular_te11("20.", "1.", "0 90", "12", passes)},
        {"nuskor TE10", NUSKOR, rectangular("30. 20.", {{"1 0", "1", "1 0"}}, "15 10", "12", passes)},
        {"nuskor TE10 + TE01 circular", NUSKOR,
         rectangular("25. 25.", {{"1 0", "1", "1 0"}, {"0 1", "1", "1 90"}}, "10 10", "12", passes)},
    };
    for (const Case& c : cases) {
        const ProgramRun run = from_file(c.exe, c.d);
        ASSERT_EQ(run.status, 0) << c.what << run.console;
        const std::string stem = c.exe == LORVAK ? "lorvak" : "nuskor";
        expect_far_continues_near(c.what, run.file(stem + ".out"), 3, 3, true);
    }
}

// Elements of four cells (a ring of four, a 2 by 2 grid), symmetric under a
// half turn, keep the whole-sphere integrals at 32 wavelengths short.
struct PatternCase {
    const char* what;
    const char* stem;
};
// The case in the test log by its description, not the bytes of the case.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.what; }
class PatternFarRows : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternFarRows, ContinueTheNearRows) {
    const PatternCase& c = GetParam();
    const std::vector<Pass> passes = limit_passes();
    const bool circular = std::string(c.stem) == "dernol";
    Dialogue d;
    if (circular)
        d = circular_te11("20.", "7.5", "-200 0", "12", passes);
    else
        d = rectangular("20. 15.", {{"1 0", "1", "1 0"}}, "2 2", "12", passes);
    const ProgramRun run = from_file(circular ? DERNOL : PEXLAN, d);
    ASSERT_EQ(run.status, 0) << c.what << run.console;
    expect_far_continues_near(c.what, run.file(std::string(c.stem) + ".out"), 3, 3, false);
}

INSTANTIATE_TEST_SUITE_P(Programs, PatternFarRows,
                         ::testing::Values(PatternCase{"dernol TE11 ring of four", "dernol"},
                                           PatternCase{"pexlan TE10 2 by 2", "pexlan"}),
                         [](const auto& info) { return std::string(info.param.stem); });

// ---------------------------------------------------------------------------
// Samples, keyboard dialogues, files
// ---------------------------------------------------------------------------

// The value printed after `label` in the text (the first occurrence).
double printed(const std::string& text, const std::string& label, int occurrence = 1) {
    std::size_t at = 0;
    for (int k = 0; k < occurrence; ++k) {
        at = text.find(label, k == 0 ? 0 : at + 1);
        if (at == std::string::npos) return NAN;
    }
    return std::stod(text.substr(at + label.size(), 12));
}

// One resistance file against the listing's planes of its pass.
void expect_file_matches_listing(const ProgramRun& run, const std::string& file, const std::string& listing,
                                 int pass, const std::vector<std::string>& angles) {
    const test_program::ResistanceFile f = test_program::read_resistance(run.file(file));
    EXPECT_EQ(f.ncut, int(angles.size())) << file;
    EXPECT_NEAR(10 * std::log10(f.gain), printed(listing, " Boresight gain (dB): ", pass), 0.006) << file;
    ASSERT_EQ(f.values.size(), std::size_t(f.nspc) * angles.size()) << file;
    for (std::size_t p = 0; p < angles.size(); ++p) {
        const auto rows = plane_rows(listing, angles[p], pass);
        ASSERT_EQ(rows.size(), std::size_t(f.nspc)) << file << " plane " << angles[p];
        EXPECT_NEAR(f.first, rows.front()[0], 1e-6);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].size() < 2) {
                EXPECT_EQ(f.values[p * f.nspc + i], 0.0f) << "a reported row is stored as 0";
                continue;
            }
            EXPECT_NEAR(f.values[p * f.nspc + i], rows[i][1], 6e-5 * std::fabs(rows[i][1]) + 1e-12) << file << " " << i;
        }
    }
}

std::int32_t header_count(const std::string& bytes) {
    if (bytes.size() < 76) return -1;
    std::int32_t n;
    std::memcpy(&n, bytes.data(), 4);
    return n;
}

TEST(Samples, RunFromTheirAnswerFilesWithCompleteFiles) {
    struct Case {
        const char* stem;
        std::string exe, current;
        std::vector<std::pair<std::string, int>> files;  // resistance file, pass
        std::vector<int> planes;                         // of each file
        int cells;                                       // elements of the current files (0: not checked)
        int scratch;                                     // mode scratch files
    };
    const Case cases[] = {
        {"lorvak", LORVAK, "lorvak", {{"lorvak10.nmr", 1}, {"lorvak12.nmr", 2}, {"potter.nmr", 3}}, {3, 2, 2}, 0, 0},
        {"dernol", DERNOL, "dernol", {{"dernol.nmr", 1}}, {2}, 0, 0},
        {"nuskor", NUSKOR, "narvis", {{"nuskor10.nmr", 1}, {"nuskor11.nmr", 2}}, {3, 2}, 24 * 18, 3},
        {"pexlan", PEXLAN, "doskel", {{"pexlan.nmr", 1}}, {2}, 10 * 10, 2},
    };
    for (const Case& c : cases) {
        const std::string ans = test_program::read_file(SAMPLES + "/" + c.stem + ".ans");
        const std::string keys = test_program::read_file(SAMPLES + "/" + c.stem + ".keys");
        ASSERT_FALSE(ans.empty()) << c.stem;
        const ProgramRun run = run_fresh(c.exe, keys, {{std::string(c.stem) + ".ans", ans}});
        ASSERT_EQ(run.status, 0) << c.stem << run.console;
        const std::string listing = run.file(std::string(c.stem) + ".out");
        EXPECT_EQ(listing.find("NaN"), std::string::npos) << c.stem;
        EXPECT_EQ(run.console.find("NaN"), std::string::npos) << c.stem;
        EXPECT_EQ(run.console.find("refused"), std::string::npos) << c.stem;
        for (std::size_t k = 0; k < c.files.size(); ++k) {
            SCOPED_TRACE(c.files[k].first);
            const std::vector<std::string> angles =
                c.planes[k] == 3 ? std::vector<std::string>{"   0.00", "  45.00", "  90.00"}
                                 : std::vector<std::string>{"   0.00", "  90.00"};
            expect_file_matches_listing(run, c.files[k].first, listing, c.files[k].second, angles);
        }
        // Both current files hold the summed horn of the last frequency.
        const std::string cur = run.file(c.current + ".cur"), copy = run.file(c.current + "1.cur");
        EXPECT_EQ(cur, copy) << c.stem;
        const std::int32_t n = header_count(cur);
        EXPECT_GT(n, 0);
        EXPECT_EQ(cur.size(), 76u * (n + 1)) << c.stem;
        if (c.cells) {
            EXPECT_EQ(n, c.cells) << c.stem;
        }
        for (int i = 1; i <= c.scratch; ++i) {
            const std::string scratch = run.file("RECH" + std::to_string(i) + ".DAT");
            EXPECT_EQ(header_count(scratch), c.cells) << c.stem << " RECH" << i;
        }
        EXPECT_FALSE(std::filesystem::exists(run.dir / ("RECH" + std::to_string(c.scratch + 1) + ".DAT")));
    }
}

TEST(Samples, CorrugatedHornListingBlocks) {
    const ProgramRun run = run_fresh(LORVAK, test_program::read_file(SAMPLES + "/lorvak.keys"),
                                       {{"lorvak.ans", test_program::read_file(SAMPLES + "/lorvak.ans")}});
    ASSERT_EQ(run.status, 0) << run.console;
    const std::string listing = run.file("lorvak.out");
    EXPECT_EQ(listing.rfind("\n Circular Corrugated horn\n Diameter:                  50.0000 mm \n"
                            " Slant Radius:              150.000 mm \n Depth of corrugations:      7.5000\n"
                            " X axis Ampl.(dB):    0.00 Phase:    0.00\n"
                            " Y axis Ampl.(dB):    0.00 Phase:   90.00 Rotation:    0.00\n",
                            0),
              0u)
        << listing;
    // quarter-wave corrugations: the wall reactance overflows its field, the
    // hybrid ratio is close to 1 (balanced hybrid mode), in both passes
    EXPECT_NE(listing.find(" Wall reactance:           ********\n Hybrid Ratio:               1.00"), std::string::npos);
    EXPECT_NE(listing.find("\n Operating Frequency (GHz):  10.000\n Edge length of patches:     2.5000\n"),
              std::string::npos);
    EXPECT_NE(listing.find("\n Circular Waveguide Horn\n Diameter:                  40.0000 mm \n"
                           " Slant Radius:              120.000 mm \n Bessel order, Zero:          1   1\n"
                           " Smooth wall TE mode\n"),
              std::string::npos);
    EXPECT_NE(listing.find(" Bessel order, Zero:          1   1\n Smooth wall TM mode\n"), std::string::npos);
    EXPECT_NE(listing.find("\n Number of Phi planes:   3\n\n"), std::string::npos);
    // the console shows the largest cut-off of the table: TM11 of 40 mm
    EXPECT_NE(run.console.find(" Maximum Cutoff Frequency =    9.141 Enter Frequency (GHz)"), std::string::npos)
        << run.console;
}

TEST(Samples, CorrugatedModeAfterASmoothFirstModeKeepsTheLastDepth) {
    // Horn 1: corrugated first mode, depth 9 mm (0.3 wavelength at 10 GHz).
    // Horn 2 of the same diameter: a TE11 first mode, then a corrugated mode
    // that is not asked a depth and takes horn 1's: the same wall reactance
    // 376.73 tan(k 9 mm) = -1154.3 ohm at 10 GHz (k = 209.585 rad/m).
    const std::string pass = "10\n0\n1\n";
    const std::string answers = "n\n40.\n3\n200.\n1\n1\n9\n0 0\n-200 0\n0\n4\n" + pass +
                                "a.nmr\nn\ny\n40.\n3\n200.\n2\n2\n1 1\n0 0\n-200 0\n0\n1\n-10 0\n-200 0\n0\n4\n" +
                                pass + "b.nmr\nn\nn\n";
    const ProgramRun run = run_fresh(LORVAK, "2\nanswers.ans\n2 3 1\n2 3 1\n", {{"answers.ans", answers}});
    ASSERT_EQ(run.status, 0) << run.console;
    const std::string listing = run.file("lorvak.out");
    const std::string reactance = " Wall reactance:            -1154.3\n";
    const std::size_t first = listing.find(reactance);
    ASSERT_NE(first, std::string::npos) << listing;
    EXPECT_NE(listing.find(reactance, first + 1), std::string::npos) << listing;
    EXPECT_EQ(listing.find(" Circular Corrugated horn", listing.find(" Smooth wall TE mode")), std::string::npos)
        << "the corrugated-horn block belongs to a corrugated first mode only";
}

// Two rectangular horns of the keyboard tests: TE10 and TE12 with the second
// mode edited in the menu (nuskor), and a square horn of TE10 and TE01 in
// quadrature (pexlan).
const Dialogue EDITED_TE10_TE12{{"n", "60. 45.", "3", "200. 200.", "2", "1 0", "1", "1 0", "1 2", "2", "0.3 180",
                                 "y", "2", "4", "0.25", "1", "1", "0", "0", "12 9", "10", "3", "#2.5 4 0.5", "2",
                                 "a.nmr", "n", "n"}};
const Dialogue SQUARE_TE10_TE01{{"n", "30. 30.", "3", "150. 150.", "2", "1 0", "1", "1 0", "0 1", "1", "1 90", "n",
                                 "6 6", "12", "1.5", "#1 2 0.5", "2", "a.nmr", "n", "n"}};

// The same dialogue from the keyboard and from an answer file gives the same
// listing, resistance files and current files.
TEST(Keyboard, DialoguesGiveTheAnswerFileRunsFiles) {
    struct Case {
        const char* what;
        std::string exe, stem;
        Dialogue d;
    };
    Dialogue corrugated{{"n", "2.", "1", "6.", "2", "1", "0.3", "0 0", "-200 0", "0", "3", "1 1", "-15 0", "-200 0",
                         "45", "0.1", "10", "3", "#3 5 0.5", "2", "a.nmr", "y", "11", "3", "#3 5 0.5", "1", "b.nmr",
                         "n", "n"}};
    // TE11 and TM01 (a TM11 mode would be below its cut-off at 10 GHz).
    Dialogue potter{{"n", "30.", "3", "90.", "2", "2", "1 1", "0 0", "-200 0", "0", "3", "0 1", "-8 0", "-200 0",
                     "0", "3.", "10", "1.5", "#1 2 0.25", "2", "a.nmr", "n", "n"}};
    const Case cases[] = {
        {"lorvak corrugated and TM11 in inches, two frequencies", LORVAK, "lorvak", corrugated},
        {"dernol TE11 and TM01", DERNOL, "dernol", potter},
        {"nuskor edited TE10 and TE12", NUSKOR, "narvis", EDITED_TE10_TE12},
        {"pexlan TE10 and TE01", PEXLAN, "doskel", SQUARE_TE10_TE01},
    };
    for (const Case& c : cases) {
        const ProgramRun file = from_file(c.exe, c.d);
        const ProgramRun keys = run_fresh(c.exe, c.d.keyboard());
        ASSERT_EQ(file.status, 0) << c.what << file.console;
        ASSERT_EQ(keys.status, 0) << c.what << keys.console;
        const std::string program = c.exe == LORVAK ? "lorvak" : c.exe == DERNOL ? "dernol" : c.exe == NUSKOR ? "nuskor" : "pexlan";
        const std::string listing = keys.file(program + ".out");
        EXPECT_FALSE(listing.empty()) << c.what;
        EXPECT_EQ(listing, file.file(program + ".out")) << c.what;
        EXPECT_EQ(keys.file("a.nmr"), file.file("a.nmr")) << c.what;
        EXPECT_EQ(keys.file(c.stem + ".cur"), file.file(c.stem + ".cur")) << c.what;
        EXPECT_EQ(keys.console.find("refused"), std::string::npos) << c.what << keys.console;
        EXPECT_NE(keys.console.find(" Another horn? "), std::string::npos) << c.what;
    }
}

TEST(Keyboard, RefusedAnswersAreAskedAgain) {
    // unit 7, zero modes, a TM root beyond the scan, then good answers
    const std::string keys =
        "1\nn\n20\n7\n3\n200\n0\n1\n3\n0 9\n0 1\n0 0\n-200 0\n0\n1.5\n12\n0\n2 3 1\n1\nr.nmr\nn\nn\n";
    const ProgramRun run = run_fresh(LORVAK, keys);
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_NE(run.console.find("Length unit 7 refused: it must be 1 to 5\n Enter length units"), std::string::npos)
        << run.console;
    EXPECT_NE(run.console.find("Number of modes 0 refused: it must be 1 to 31\n Enter number of modes"),
              std::string::npos);
    EXPECT_NE(run.console.find("TM mode of Bessel order 0, zero 9 refused: no such cut-off root below KC a = 20\n"
                               " Enter Bessel Order, zero"),
              std::string::npos);
    EXPECT_EQ(plane_rows(run.file("lorvak.out"), "   0.00").size(), 2u);
}

// A rectangular horn refused after its modes were entered (mode powers that
// sum to 0) is asked again from its dimensions, and a circular horn's
// amplitudes refused after its block lines are asked again; either run then
// writes the same listing, resistance file and current files as the run
// without the refused answers.
TEST(Keyboard, RefusedHornLeavesNothingInTheListing) {
    struct Case {
        const char* what;
        std::string exe, program, stem;
        std::vector<std::string> refused;   // the refused answers
        Dialogue accepted;                  // the whole dialogue without them
        std::vector<std::string> messages;  // on the console of the refused run
        std::size_t at = 1;                 // where the refused answers stand
    };
    // Circular: amplitudes of -1000 dB (a weight that underflows single
    // precision) for the first mode, after its horn block lines, refused and
    // asked again.  Accepted: a TE11 first mode and a corrugated second one,
    // refused since no depth was given, then a TM01.
    const std::vector<std::string> amplitudes_underflowing{"-1000 0", "-1000 0"};
    Dialogue potter{{"n", "30.", "3", "90.", "2", "2", "1 1", "0 0", "-200 0", "0", "1", "3", "0 1", "-8 0",
                     "-200 0", "0", "3.", "10", "1.5", "#1 2 0.25", "2", "a.nmr", "n", "n"}};
    Dialogue te11{{"n", "30.", "3", "90.", "1", "2", "1 1", "0 0", "-200 0", "0", "3.", "10", "1.5", "#1 2 0.25",
                   "2", "a.nmr", "n", "n"}};
    // Rectangular: powers 0 entered, or a power edited to 0 in the menu.
    const std::vector<std::string> rect_zero{"20 15", "3", "200 200", "2", "1 0", "1", "0 0", "0 1", "1", "0 90",
                                             "n"};
    const std::vector<std::string> rect_edited{"20 15", "3", "200 200", "1", "1 0", "1", "1 0", "y", "1", "4", "0",
                                               "0", "0"};
    const std::string circular_refusal = "Amplitudes -1000., -1000. dB refused";
    const std::string rect_refusal = "Mode powers refused: they sum to 0.";
    const Case cases[] = {
        {"lorvak after amplitudes that underflow", LORVAK, "lorvak", "lorvak", amplitudes_underflowing, potter,
         {circular_refusal, "Mode 2 refused as corrugated: no corrugation depth has been given"}, 7},
        {"dernol after amplitudes that underflow", DERNOL, "dernol", "dernol", amplitudes_underflowing, te11,
         {circular_refusal}, 7},
        {"nuskor after a horn whose power was edited to 0", NUSKOR, "nuskor", "narvis", rect_edited, EDITED_TE10_TE12,
         {rect_refusal}},
        {"pexlan after a horn of powers 0", PEXLAN, "pexlan", "doskel", rect_zero, SQUARE_TE10_TE01, {rect_refusal}},
    };
    for (const Case& c : cases) {
        Dialogue with_refused = c.accepted;
        with_refused.lines.insert(with_refused.lines.begin() + static_cast<long>(c.at), c.refused.begin(),
                                  c.refused.end());
        const ProgramRun plain = run_fresh(c.exe, c.accepted.keyboard());
        const ProgramRun run = run_fresh(c.exe, with_refused.keyboard());
        EXPECT_EQ(plain.status, 0) << c.what << plain.console;
        EXPECT_EQ(run.status, 0) << c.what << run.console;
        if (plain.status != 0 || run.status != 0) continue;
        for (const std::string& m : c.messages) EXPECT_NE(run.console.find(m), std::string::npos) << c.what << "\n" << m;
        const std::string listing = plain.file(c.program + ".out");
        EXPECT_NE(listing.find(" Number of Phi planes:   2"), std::string::npos) << c.what << listing;
        EXPECT_EQ(run.file(c.program + ".out"), listing) << c.what;
        EXPECT_EQ(run.file("a.nmr"), plain.file("a.nmr")) << c.what;
        EXPECT_EQ(run.file(c.stem + ".cur"), plain.file(c.stem + ".cur")) << c.what;
    }
}

TEST(Plots, GraphOfTheFirstPlane) {
    const std::string graph = "y\n2 4 0.5\n-0.01 0.01 0.005\nr.plt\nSpacing (wavelengths)\nResistance\nn\nn\n1 1\n1\nn\n";
    struct Case {
        std::string exe, answers, keys;
    };
    const Case cases[] = {
        {LORVAK, "y\n20\n3\n200\n1\n2\n1 1\n0 0\n-200 0\n0\n2\n12\n0\n1\nr.nmr\n" + graph + "n\nn\nn\nn\n",
         "2\nanswers.ans\n2 4 0.5\n"},
        {PEXLAN, "y\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\nn\n4 3\n12\n0\n1\nr.nmr\n" + graph + "n\nn\nn\nn\n",
         "2\nanswers.ans\n2 4 0.5\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_fresh(c.exe, c.keys, {{"answers.ans", c.answers}});
        ASSERT_EQ(run.status, 0) << run.console;
        const std::string plot = run.file("r.plt");
        EXPECT_EQ(plot.rfind("IN;", 0), 0u) << plot.substr(0, 40);
        EXPECT_NE(plot.find("PD"), std::string::npos);
        EXPECT_NE(run.console.find(" Plot normalized reactance? "), std::string::npos);
    }
}

// A plot file named as a mode scratch file would be rewritten by the next
// pass's mode files: refused at that answer (answer file: the run ends).
TEST(Plots, PlotFileNamedAsAScratchFileIsRefused) {
    const std::string graph = "y\n2 4 0.5\n-0.01 0.01 0.005\nRECH1.DAT\n";
    const std::string answers = "y\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\nn\n4 3\n12\n0\n1\nr.nmr\n" + graph;
    const ProgramRun run = run_fresh(PEXLAN, "2\nanswers.ans\n2 4 0.5\n", {{"answers.ans", answers}});
    EXPECT_EQ(run.status, 1) << run.console;
    EXPECT_NE(run.console.find("Plot file RECH1.DAT refused: the program writes that file itself"), std::string::npos)
        << run.console;
}

// ---------------------------------------------------------------------------
// Mode sums
// ---------------------------------------------------------------------------

TEST(ModeSums, EveryFrequencyStartsFromAClearedSet) {
    // A pass at 19 GHz before the pass at 20 GHz leaves the same summed horn
    // (TE11 and TM11, both above their cut-offs) in the current files as the
    // pass at 20 GHz alone.
    const std::string horn = "n\n20.\n3\n200.\n2\n2\n1 1\n0 0\n0 90\n0\n3\n1 1\n-6 0\n-200 0\n30\n1.5\n";
    const std::string pass12 = "20\n0\n1\nb.nmr\n";
    const ProgramRun two = run_fresh(LORVAK, "2\nanswers.ans\n2 3 1\n2 3 1\n",
                                       {{"answers.ans", horn + "19\n0\n1\na.nmr\ny\n" + pass12 + "n\nn\n"}});
    const ProgramRun one = run_fresh(LORVAK, "2\nanswers.ans\n2 3 1\n", {{"answers.ans", horn + pass12 + "n\nn\n"}});
    ASSERT_EQ(two.status, 0) << two.console;
    ASSERT_EQ(one.status, 0) << one.console;
    EXPECT_FALSE(one.file("lorvak.cur").empty());
    EXPECT_EQ(two.file("lorvak.cur"), one.file("lorvak.cur"));
    EXPECT_EQ(two.file("b.nmr"), one.file("b.nmr"));
}

TEST(ModeSums, EveryElementStartsFromAClearedSet) {
    // A horn of fine patches (many elements), then one of coarse patches
    // (fewer), then the fine horn again: the third leaves the same current
    // files and the same reaction rows as the fine horn alone.  A sum that
    // started from the elements left by the horns before would carry the
    // fine horn's currents in the elements beyond the coarse horn's count.
    auto horn = [](const char* patch) {
        return std::string("20.\n3\n200.\n2\n2\n1 1\n0 0\n0 90\n0\n3\n1 1\n-6 0\n-200 0\n30\n") + patch + "\n";
    };
    const std::string pass = "20\n5\n1\n";  // 20 GHz, reaction up to 5 wavelengths, one plane
    const ProgramRun three =
        run_fresh(LORVAK, "2\nanswers.ans\n2 3 1\n2 3 1\n2 3 1\n",
                  {{"answers.ans", "n\n" + horn("1.5") + pass + "a.nmr\nn\ny\n" + horn("3.0") + pass +
                                       "c.nmr\nn\ny\n" + horn("1.5") + pass + "b.nmr\nn\nn\n"}});
    const ProgramRun one =
        run_fresh(LORVAK, "2\nanswers.ans\n2 3 1\n", {{"answers.ans", "n\n" + horn("1.5") + pass + "b.nmr\nn\nn\n"}});
    ASSERT_EQ(three.status, 0) << three.console;
    ASSERT_EQ(one.status, 0) << one.console;
    EXPECT_FALSE(one.file("lorvak.cur").empty());
    EXPECT_EQ(three.file("lorvak.cur"), one.file("lorvak.cur"));
    EXPECT_EQ(three.file("lorvak1.cur"), one.file("lorvak1.cur"));
    EXPECT_EQ(three.file("b.nmr"), one.file("b.nmr"));
}

TEST(ModeSums, PowersAndPhasesOfTheRectangularModes) {
    auto run_with = [](const std::string& modes, int n) {
        return run_fresh(NUSKOR, "2\nanswers.ans\n2 3 1\n",
                           {{"answers.ans", "n\n30. 20.\n3\n200. 200.\n" + std::to_string(n) + "\n" + modes +
                                                "n\n9 6\n12\n0\n1\nr.nmr\nn\nn\n"}});
    };
    // One mode: its phase has no effect on any result.
    const ProgramRun p0 = run_with("1 0\n1\n2 0\n", 1), p90 = run_with("1 0\n1\n2 90\n", 1);
    ASSERT_EQ(p0.status, 0) << p0.console;
    ASSERT_EQ(p90.status, 0) << p90.console;
    EXPECT_EQ(p0.file("narvis.cur"), p90.file("narvis.cur"));
    EXPECT_EQ(p0.file("r.nmr"), p90.file("r.nmr"));
    // Two modes: the phase of the first is applied too; powers 1 and 3 are
    // shared 0.25 and 0.75, and the table shows them as entered.
    const ProgramRun a = run_with("1 0\n1\n1 0\n1 1\n1\n3 0\n", 2), b = run_with("1 0\n1\n1 90\n1 1\n1\n3 90\n", 2);
    ASSERT_EQ(a.status, 0) << a.console;
    ASSERT_EQ(b.status, 0) << b.console;
    EXPECT_NE(a.file("nuskor.out").find("    1            1            0      1.000    0.00\n"
                                        "    1            1            1      3.000    0.00\n"),
              std::string::npos)
        << a.file("nuskor.out");
    const horn_test::FileSet sa = horn_test::read_current_file((a.dir / "narvis.cur").string());
    const horn_test::FileSet sb = horn_test::read_current_file((b.dir / "narvis.cur").string());
    const horn_test::FileSet te10 = horn_test::read_current_file((a.dir / "RECH1.DAT").string());
    const horn_test::FileSet te11 = horn_test::read_current_file((a.dir / "RECH2.DAT").string());
    ASSERT_EQ(sa.count, 54);
    ASSERT_EQ(sb.count, 54);
    double worst = 0.0, worst_phase = 0.0;
    for (std::size_t i = 0; i < sa.elements.size(); ++i)
        for (int q = 0; q < 2; ++q) {
            const cd want = 0.5 * te10.elements[i].m[q] + std::sqrt(0.75) * te11.elements[i].m[q];
            worst = std::max(worst, std::abs(sa.elements[i].m[q] - want));
            // the same sum turned by 90 degrees
            worst_phase = std::max(worst_phase, std::abs(sb.elements[i].m[q] - cd(0, 1) * sa.elements[i].m[q]));
        }
    EXPECT_LT(worst, 1e-6);
    EXPECT_LT(worst_phase, 1e-6);
}

TEST(ModeSums, EditMenu) {
    // mode 1: a choice outside 0 to 5 shows the menu again; the Y-axis
    // number and then the type are changed (TE10 to TM11); 0 leaves the
    // menu, mode number 0 the editing.
    const std::string answers =
        "n\n30. 30.\n3\n200. 200.\n1\n1 0\n1\n1 0\ny\n1\n7\n3\n1\n1\n2\n0\n0\n9 9\n12\n0\n1\nr.nmr\nn\nn\n";
    const ProgramRun run = run_fresh(NUSKOR, "2\nanswers.ans\n2 3 1\n", {{"answers.ans", answers}});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_EQ(test_program::count_of(run.console, " 0 stop\n"), 4) << run.console;
    EXPECT_NE(run.console.find(" 1. Mode type: 1 TE, 2 TM  2\n 2. X-axis mode   1\n 3. Y-axis mode   1\n"),
              std::string::npos)
        << run.console;
    EXPECT_NE(run.file("nuskor.out").find("    2            1            1      1.000    0.00\n"), std::string::npos);
}

TEST(ModeSums, EditedModesAreCheckedWhenTheEditingEnds) {
    // TE1,0 turned into TM1,1 with the type changed first passes through
    // TM1,0, which has no field: only the modes left when the editing ends
    // must be modes.  Left as TM1,0 it is refused there; from the keyboard
    // the mode number is asked again and the mode can still be mended.
    const std::string horn = "n\n30. 30.\n3\n200. 200.\n1\n1 0\n1\n1 0\ny\n";
    const std::string rest = "9 9\n12\n0\n1\nr.nmr\nn\nn\n";
    struct Case {
        const char* what;
        bool keyboard;
        std::string edits;
        int status;
        std::string row;  // the mode table's row in the listing (status 0)
    };
    const Case cases[] = {
        {"type first, then the Y-axis number", false, "1\n1\n2\n3\n1\n0\n0\n", 0,
         "    2            1            1      1.000    0.00\n"},
        {"type alone", false, "1\n1\n2\n0\n0\n", 1, ""},
        {"type alone, mended at the keyboard", true, "1\n1\n2\n0\n0\n1\n3\n1\n0\n0\n", 0,
         "    2            1            1      1.000    0.00\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun run =
            c.keyboard ? run_fresh(NUSKOR, "1\n" + horn + c.edits + "9 9\n12\n0\n2 3 1\n1\nr.nmr\nn\nn\n")
                       : run_fresh(NUSKOR, "2\nanswers.ans\n2 3 1\n", {{"answers.ans", horn + c.edits + rest}});
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.console;
        if (c.status != 0 || c.keyboard) {
            EXPECT_NE(run.console.find("Mode 1 (TM1,0) refused: a TM mode needs both mode numbers 1 or more"),
                      std::string::npos)
                << c.what << "\n" << run.console;
        }
        if (c.status == 0) {
            EXPECT_NE(run.file("nuskor.out").find(c.row), std::string::npos) << c.what << run.file("nuskor.out");
            EXPECT_EQ(plane_rows(run.file("nuskor.out"), "   0.00").size(), 2u) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Refusals
// ---------------------------------------------------------------------------

TEST(Refusals, AnswersThatCannotGiveAHornEndTheAnswerFileRun) {
    struct Case {
        const char* what;
        std::string exe, answers, message;
        std::string file_name = "answers.ans";
    };
    const std::string te11 = "1\n2\n1 1\n0 0\n-200 0\n0\n";
    const std::string tail = "12\n0\n1\nr.nmr\nn\nn\n";
    const Case cases[] = {
        {"unit code", LORVAK, "n\n20\n6\n", "Length unit 6 refused: it must be 1 to 5"},
        {"no mode", LORVAK, "n\n20\n3\n200\n0\n", "Number of modes 0 refused: it must be 1 to 31"},
        {"32 modes", LORVAK, "n\n20\n3\n200\n32\n", "Number of modes 32 refused: it must be 1 to 31"},
        {"mode type 4", LORVAK, "n\n20\n3\n200\n1\n4\n", "Mode type 4 refused: it must be 1, 2 or 3"},
        {"TE root not found", LORVAK, "n\n20\n3\n200\n1\n2\n0 7\n", "TE mode of Bessel order 0, zero 7 refused"},
        {"corrugated after a TE mode", LORVAK, "n\n20\n3\n200\n2\n2\n1 1\n0 0\n-200 0\n0\n1\n",
         "Mode 2 refused as corrugated: no corrugation depth has been given"},
        {"slant radius below the radius", LORVAK, "n\n20\n3\n5\n", "Slant radius 5. refused"},
        {"grid beyond the set", LORVAK, "n\n20\n3\n200\n" + te11 + "0.05\n", "current elements"},
        {"no patch", LORVAK, "n\n20\n3\n200\n" + te11 + "50\n", "it leaves no patch on the aperture"},
        {"mode below its cut-off", DERNOL, "n\n20\n3\n200\n" + te11 + "1\n5\n",
         "Mode 1 (TE1,1) refused at 5. GHz: it is at or below its cut-off frequency"},
        {"corrugated mode below cut-off", LORVAK, "n\n10\n3\n200\n1\n1\n2\n0 0\n-200 0\n0\n1\n10\n",
         "Corrugated mode 1 has no hybrid-mode root at 10. GHz"},
        {"no plane", LORVAK, "n\n20\n3\n200\n" + te11 + "1\n12\n0\n0\n", "Number of phi planes 0 refused"},
        {"ten rectangular modes", NUSKOR, "n\n20 15\n3\n200 200\n10\n", "Number of modes 10 refused: it must be 1 to 9"},
        {"rectangular mode type 3", NUSKOR, "n\n20 15\n3\n200 200\n1\n1 0\n3\n1 0\n", "the mode type must be 1 or 2"},
        {"TE00", NUSKOR, "n\n20 15\n3\n200 200\n1\n0 0\n1\n1 0\n", "TE0,0 has no transverse field"},
        {"TM10", PEXLAN, "n\n20 15\n3\n200 200\n1\n1 0\n2\n1 0\n", "a TM mode needs both mode numbers 1 or more"},
        {"negative power", NUSKOR, "n\n20 15\n3\n200 200\n1\n1 0\n1\n-1 0\n", "the power must be 0 or more"},
        {"powers summing to 0", NUSKOR, "n\n20 15\n3\n200 200\n1\n1 0\n1\n0 0\nn\n",
         "Mode powers refused: they sum to 0."},
        {"slant radius 0", PEXLAN, "n\n20 15\n3\n0 200\n", "Slant radii 0., 200. refused: neither may be 0"},
        {"no cell along x", NUSKOR, "n\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\nn\n0 3\n",
         "Integral numbers 0, 3 refused: both must be 1 or more"},
        {"grid beyond the set", PEXLAN, "n\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\nn\n200 200\n", "current elements"},
        {"rectangular mode below cut-off", NUSKOR, "n\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\nn\n4 3\n5\n",
         "Mode 1 (TE1,0) is at or below its cut-off at 5. GHz"},
        {"edited power refused", NUSKOR, "n\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\ny\n1\n4\n-2\n",
         "Edit of mode 1 refused: the power must be 0 or more"},
        {"resistance file named as a scratch file", PEXLAN,
         "n\n20 15\n3\n200 200\n1\n1 0\n1\n1 0\nn\n4 3\n12\n0\n1\nRECH2.DAT\n",
         "Normalized mutual resistance file RECH2.DAT refused: the program writes that file itself"},
    };
    for (const Case& c : cases) {
        const ProgramRun run =
            run_fresh(c.exe, "2\n" + c.file_name + "\n2 3 1\n", {{c.file_name, c.answers + tail}});
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.console;
        EXPECT_NE(run.console.find(c.message), std::string::npos) << c.what << "\n" << run.console;
        EXPECT_EQ(run.console.find("NaN"), std::string::npos) << c.what;
    }
}

// An answer file named as a mode scratch file is refused before any output
// is opened and asked again at the keyboard (here the keyboard then ends).
TEST(Refusals, AnswerFileNamedAsAScratchFileIsAskedAgain) {
    const ProgramRun run = run_fresh(NUSKOR, "2\nRECH1.DAT\n", {{"RECH1.DAT", "n\n"}});
    EXPECT_NE(run.console.find(" Enter file  Answer file RECH1.DAT refused: the program writes that file\n Enter file "),
              std::string::npos)
        << run.console;
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.console.find("Mode scratch file"), std::string::npos) << "refused at once, not after the modes";
}

// ---------------------------------------------------------------------------
// Gain and directivity
// ---------------------------------------------------------------------------

TEST(Gain, LargeTE11ApertureAgainstTheClosedFormAndTheDirectivity) {
    // 120 mm at 10 GHz (4 wavelengths), flat phase (slant radius 1000 km);
    // far rows only.
    const ProgramRun run = from_file(DERNOL, circular_te11("120.", "3.", "-200 0", "10", {{"0", "1 2 1", "1"}}, "1e9"));
    ASSERT_EQ(run.status, 0) << run.console;
    const double g0 = printed(run.console, " Boresight gain (dB): "), d = printed(run.console, " Directivity (dB):  ");
    const double k = 2 * PI * 10 / 0.2997925, a = 0.06, chi = 1.8411837813;
    const double beta = std::sqrt(k * k - (chi / a) * (chi / a));
    const double lambda = 2 * PI / k;
    const double closed = 4 * PI / (lambda * lambda) * PI * a * a * 2 / (chi * chi - 1) * (1 + beta / k) *
                          (1 + beta / k) / (4 * beta / k);
    std::printf("4-wavelength TE11: G0 %.3f dB, D %.3f dB, closed form %.3f dB\n", g0, d, 10 * std::log10(closed));
    EXPECT_NEAR(g0, 10 * std::log10(closed), 0.05);
    EXPECT_NEAR(d, g0, 0.1);
    // and its uniform-phase limit (beta/k -> 1): (pi D/lambda)^2 0.8368
    EXPECT_NEAR(g0, 10 * std::log10(std::pow(PI * 0.12 / lambda, 2) * 2 / (chi * chi - 1)), 0.05);
}

TEST(Gain, TE10ApertureAgainstTheClosedForm) {
    const ProgramRun run =
        from_file(NUSKOR, rectangular("60. 45.", {{"1 0", "1", "1 0"}}, "60 45", "10", {{"0", "3 4 1", "1"}}));
    ASSERT_EQ(run.status, 0) << run.console;
    // 200 mm slant radii: the phase error costs gain; compare at 1e9 mm
    const ProgramRun flat = run_fresh(
        NUSKOR, "2\nanswers.ans\n3 4 1\n",
        {{"answers.ans", "n\n60. 45.\n3\n1e9 1e9\n1\n1 0\n1\n1 0\nn\n60 45\n10\n0\n1\nr.nmr\nn\nn\n"}});
    ASSERT_EQ(flat.status, 0) << flat.console;
    const double g_flared = printed(run.console, " Boresight gain (dB): ");
    const double g = printed(flat.console, " Boresight gain (dB): ");
    const double k = 2 * PI * 10 / 0.2997925, A = 0.06, B = 0.045;
    const double beta = std::sqrt(k * k - (PI / A) * (PI / A));
    const double lambda = 2 * PI / k;
    const double closed = 4 * PI / (lambda * lambda) * 8 * A * B / (PI * PI) * (1 + beta / k) * (1 + beta / k) /
                          (4 * beta / k);
    EXPECT_NEAR(g, 10 * std::log10(closed), 0.02);
    EXPECT_LT(g_flared, g);
}

// ---------------------------------------------------------------------------
// Bad input: refused before any file holds a non-finite word, and in time
// ---------------------------------------------------------------------------

using test_program::first_non_finite_record;

// Each class of bad answer from an answer file ends the run with status 1
// and a message naming it, and leaves no non-finite word in any current or
// scratch file: apertures and slant radii whose currents leave single
// precision, amplitudes that are infinite or underflow, modes below their
// cut-off (one behaviour for both horn kinds), and frequencies at which the
// aperture's lobes are finer than the directivity integral can resolve
// within its work bound (refused before the integration, not after it).
TEST(Refusals, BadAnswersAreRefusedBeforeAnyFileHoldsANonFiniteWord) {
    struct Case {
        const char* what;
        std::string exe, answers, message;
        std::vector<std::string> files;  // current and scratch files to check
    };
    const std::string te11 = "1\n2\n1 1\n0 0\n-200 0\n0\n";
    const std::string tail = "12\n0\n1\nr.nmr\nn\nn\n";
    const std::string te10 = "1\n1 0\n1\n1 0\nn\n";
    const std::vector<std::string> circular{"lorvak.cur", "lorvak1.cur"}, circular_p{"dernol.cur", "dernol1.cur"};
    const std::vector<std::string> narvis{"narvis.cur", "narvis1.cur", "RECH1.DAT"};
    const std::vector<std::string> doskel{"doskel.cur", "doskel1.cur", "RECH1.DAT"};
    const Case cases[] = {
        {"aperture of 1e30", NUSKOR, "n\n1e30 1e30\n3\n200 200\n" + te10 + "4 3\n" + tail,
         "not finite numbers in single precision", narvis},
        {"slant radius of 1e-39", PEXLAN, "n\n20 15\n3\n1e-39 200\n" + te10 + "4 3\n" + tail,
         "not finite numbers in single precision", doskel},
        {"circular aperture of 1e30", LORVAK, "n\n1e30\n3\n1e31\n" + te11 + "1e29\n" + tail,
         "not finite numbers in single precision", circular},
        {"amplitude of -Inf dB", LORVAK, "n\n20\n3\n200\n1\n2\n1 1\n-Inf 0\n0 0\n", "Amplitudes -Inf", circular},
        {"amplitude of -1e39 dB", DERNOL, "n\n20\n3\n200\n1\n2\n1 1\n0 0\n-1e39 0\n", "dB refused", circular_p},
        {"amplitude of 1000 dB", LORVAK, "n\n20\n3\n200\n1\n2\n1 1\n1000 0\n0 0\n", "dB refused", circular},
        {"TM11 below its cut-off", LORVAK, "n\n20\n3\n200\n2\n2\n1 1\n0 0\n-200 0\n0\n3\n1 1\n-8 0\n-200 0\n0\n1\n" + tail,
         "Mode 2 (TM1,1) refused at 12. GHz: it is at or below its cut-off frequency", circular},
        {"TM11 below its cut-off, pattern form", DERNOL,
         "n\n20\n3\n200\n2\n2\n1 1\n0 0\n-200 0\n0\n3\n1 1\n-8 0\n-200 0\n0\n1\n" + tail,
         "Mode 2 (TM1,1) refused at 12. GHz: it is at or below its cut-off frequency", circular_p},
        {"circular aperture of 1000 wavelengths", DERNOL, "n\n30\n3\n200\n" + te11 + "1\n10000\n0\n1\nr.nmr\nn\nn\n",
         "pattern samples to resolve its lobes", circular_p},
        {"rectangular aperture of 1414 wavelengths", PEXLAN,
         "n\n30 30\n3\n200 200\n" + te10 + "10 10\n10000\n0\n1\nr.nmr\nn\nn\n", "pattern samples to resolve its lobes",
         doskel},
    };
    for (const Case& c : cases) {
        const ProgramRun run = run_fresh(c.exe, "2\nanswers.ans\n2 3 1\n", {{"answers.ans", c.answers}});
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.console;
        EXPECT_NE(run.console.find(c.message), std::string::npos) << c.what << "\n" << run.console;
        EXPECT_EQ(run.console.find("NaN"), std::string::npos) << c.what;
        EXPECT_EQ(run.console.find("Inf dB:"), std::string::npos) << c.what;
        for (const std::string& name : c.files)
            EXPECT_EQ(first_non_finite_record(run.file(name)), 0) << c.what << ": " << name;
        const std::string program = c.exe == LORVAK ? "lorvak" : c.exe == DERNOL ? "dernol" : c.exe == NUSKOR ? "nuskor" : "pexlan";
        const std::string listing = run.file(program + ".out");
        EXPECT_EQ(listing.find("Inf"), std::string::npos) << c.what << "\n" << listing;
        EXPECT_EQ(listing.find("NaN"), std::string::npos) << c.what;
    }
}

}  // namespace
