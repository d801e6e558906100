// Whole runs of the six built patch programs, driven through standard input
// in a fresh folder per run: answer-file and keyboard dialogues,
// listing, console and resistance files, graphs, refusals, and the results
// against the patches' closed-form models and against each other.
//
// Sources of truth: the cavity model of the circular patch and the two-slot
// model of the edge patches (horizon gain relative to boresight); the far
// form (G90/2)(sin x + j cos x)/x (in the pattern-integral form with G90
// relative to the pattern's own total); the large-spacing limit of each program's
// own near rows; the pattern-integral resistance of the same patch (another
// method); the resistance file's byte layout.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"
#include "current_bytes.h"
#include "patch_models.h"
#include "resistance_bytes.h"

namespace {

namespace fs = std::filesystem;
using cd = std::complex<double>;
const double PI = 3.141592653589793;

const std::string WIMBAR = WIMBAR_EXE, FELGAN = FELGAN_EXE, TAVRID = TAVRID_EXE;
const std::string BREDOK = BREDOK_EXE, GOMBEL = GOMBEL_EXE, HONDAR = HONDAR_EXE;

using ProgramRun = test_program::Run;
using test_program::count_of;
using test_program::lines_of;
using test_program::run_fresh;

// One plane of a listing: its header quantities and its rows.
struct Plane {
    double phi = 0, horizon_db = 0;
    std::vector<std::string> rows;
};

std::vector<Plane> planes_of(const std::string& listing) {
    std::vector<Plane> planes;
    bool in_table = false;
    double phi = 0, gain = 0;
    for (const auto& line : lines_of(listing)) {
        if (line.rfind(" Direction of array: ", 0) == 0) phi = std::stod(line.substr(21));
        if (line.rfind(" Gain (@90) dB: ", 0) == 0) gain = std::stod(line.substr(16));
        if (line.rfind(" Spacing (wavel.)", 0) == 0) {
            planes.push_back({phi, gain, {}});
            in_table = true;
            continue;
        }
        if (in_table && line.size() >= 15 && std::isdigit(static_cast<unsigned char>(line[14])))
            planes.back().rows.push_back(line);
        else
            in_table = false;
    }
    return planes;
}

double field(const std::string& line, std::size_t at, std::size_t width) { return std::stod(line.substr(at, width)); }

// Reaction rows: s F15.4, R and X 1PE13.4, R dB F10.2, spacing F10.3,
// coupling F10.2.  Resistance rows: s F15.3, R 1PE15.4, R dB F10.2.
struct Row {
    double s = 0;
    cd z;
    double coupling = 0;
    bool valid = true;
};
Row reaction_row(const std::string& line) {
    Row r;
    r.s = field(line, 0, 15);
    if (line.find("receiving") != std::string::npos || line.find("no ") != std::string::npos) {
        r.valid = false;
        return r;
    }
    r.z = cd(field(line, 15, 13), field(line, 28, 13));
    r.coupling = field(line, 61, 10);
    return r;
}
Row resistance_row(const std::string& line) {
    Row r;
    r.s = field(line, 0, 15);
    r.z = cd(field(line, 15, 15), 0);
    return r;
}

using test_program::ResistanceFile;
using test_program::read_resistance;

// The answers of one pass of a patch program, so that a test changes only
// the answers it is about.
struct Dialogue {
    bool reaction = true;     // wimbar, felgan, tavrid
    bool rectangular = false; // felgan, gombel: the width ratio
    std::string plots = "n";
    std::string eps = "2.2";
    std::string unit = "3";
    std::string ratio = "1.5";
    std::string pol = "0";
    std::string points = "16";
    std::string freq = "10";
    std::string sw = "1";
    std::string sweep = "0.5 1.5 0.5";
    std::string nphi = "1";
    std::string file = "r.nmr";
    std::string per_plane;        // plot answers of every plane
    std::string tail = "n\nn\n";  // New frequency?, Another patch?

    std::string head() const {
        std::string s = plots + "\n" + eps + "\n" + unit + "\n";
        if (rectangular) s += ratio + "\n";
        s += pol + "\n";
        if (reaction) s += points + "\n";
        return s + freq + "\n" + sw + "\n";
    }
    std::string rest() const { return nphi + "\n" + file + "\n" + per_plane + tail; }
    // Everything typed at the keyboard.
    std::string keyboard() const { return "1\n" + head() + sweep + "\n" + rest(); }
    // The answer file: the sweep is in it for the reaction form only ...
    std::string answer_file() const { return head() + (reaction ? sweep + "\n" : "") + rest(); }
    // ... and what is typed at the keyboard with it.
    std::string keyboard_with_file() const { return "2\nanswers.ans\n" + (reaction ? "" : sweep + "\n"); }
};

struct ProgramCase {
    const char* name;
    std::string exe;
    bool reaction, rectangular;
};
const ProgramCase PROGRAMS[] = {
    {"wimbar", WIMBAR, true, false}, {"felgan", FELGAN, true, true},   {"tavrid", TAVRID, true, false},
    {"bredok", BREDOK, false, false}, {"gombel", GOMBEL, false, true}, {"hondar", HONDAR, false, false},
};
Dialogue dialogue_for(const ProgramCase& p) {
    Dialogue d;
    d.reaction = p.reaction;
    d.rectangular = p.rectangular;
    return d;
}

ProgramRun run_answers(const ProgramCase& p, const Dialogue& d) {
    return run_fresh(p.exe, d.keyboard_with_file(), {{"answers.ans", d.answer_file()}});
}

std::string console_number(const std::string& text, const std::string& label, std::size_t width) {
    const auto at = text.find(label);
    if (at == std::string::npos) return "";
    return text.substr(at + label.size(), width);
}

// Graph dialogue of a first graph: axes, file, titles, pattern, pen.
std::string first_graph(const std::string& plot_file) {
    return "0.5 2 0.5\n-1 1 0.5\n" + plot_file + "\nSpacing (wavelengths)\nNormalized resistance\nn\nn\n1 1\n1\nn\n";
}

// ---------------------------------------------------------------------------

std::string fixed(double v, int w, int d) {
    char b[64];
    std::snprintf(b, sizeof b, "%*.*f", w, d, v);
    return b;
}

// Every sample answer file (with its keyboard lines) runs to its end and
// leaves a listing of three planes and a resistance file holding them.
TEST(PatchPrograms, SamplesRunEndToEnd) {
    for (const ProgramCase& p : PROGRAMS) {
        const fs::path samples = PATCH_SAMPLES;
        const fs::path ans = samples / (std::string(p.name) + ".ans"), keys = samples / (std::string(p.name) + ".keys");
        ASSERT_TRUE(fs::is_regular_file(ans) && fs::is_regular_file(keys)) << p.name;
        const std::string answers = test_program::read_file(ans), keyboard = test_program::read_file(keys);
        const ProgramRun run = run_fresh(p.exe, keyboard, {{std::string(p.name) + ".ans", answers}});
        ASSERT_EQ(run.status, 0) << p.name << run.errors << run.console;
        EXPECT_EQ(run.errors, "") << p.name;
        const std::string listing = run.file(std::string(p.name) + ".out");
        const auto planes = planes_of(listing);
        ASSERT_EQ(planes.size(), 3u) << p.name;
        EXPECT_EQ(listing.find("NaN"), std::string::npos) << p.name;
        const ResistanceFile f = read_resistance(run.file(std::string(p.name) + ".nmr"));
        EXPECT_EQ(f.ncut, 3) << p.name;
        // the patch as built and its copy for the reaction: the same records
        const std::string built = run.file(std::string(p.name) + ".cur");
        const std::string copy = run.file(std::string(p.name) + "1.cur");
        const bool circular = std::string(p.name) == "wimbar" || std::string(p.name) == "bredok";
        const std::size_t elements = p.reaction ? (circular ? 32 : 4 * (p.rectangular ? 16 : 32)) : 64;
        ASSERT_EQ(built.size(), 76 * (elements + 1)) << p.name;
        EXPECT_EQ(copy, built) << p.name;
        std::int32_t head[2];
        std::memcpy(head, built.data(), 8);
        EXPECT_EQ(head[0], static_cast<std::int32_t>(elements)) << p.name;
        EXPECT_EQ(head[1], 2) << p.name << ": magnetic currents";
        ASSERT_EQ(f.values.size(), 3u * planes[0].rows.size()) << p.name;
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t i = 0; i < planes[k].rows.size(); ++i) {
                const double printed = (p.reaction ? reaction_row : resistance_row)(planes[k].rows[i]).z.real();
                EXPECT_NEAR(f.values[k * planes[k].rows.size() + i], printed, 1e-4 * std::fabs(printed) + 1e-30)
                    << p.name;
            }
    }
}

// The size block, the figures and the plane headers of each program, byte
// for byte, with the dimensions of the patch models: radius
// 1.84118 lambda/(2 pi sqrt eps), length and side lambda/(2 sqrt eps).
TEST(PatchPrograms, SizeBlockAndHeadersByteForByte) {
    const double lambda_mm = 299.7925 / 10.0, root = std::sqrt(2.2);
    const double a = lambda_mm * 1.84118 / (2 * 3.1415927 * root), l = lambda_mm / (2 * root);
    struct Expect {
        std::vector<std::string> listing;
        std::string wavelengths;
    };
    const Expect expect[6] = {
        {{" Operating Frequency (GHz):  10.000", " Effective patch radius:   " + fixed(a, 8, 3) + " mm ",
          " Edge integral points:       16"},
         " Effective diameter (wavelengths): " + fixed(2 * a / lambda_mm, 8, 3)},
        {{" Operating Frequency (GHz):  10.000", " Effective patch resonant length: " + fixed(l, 8, 3) + " mm ",
          " Effective patch width:           " + fixed(1.5 * l, 8, 3) + " mm ",
          " Edge integral points:              16"},
         " Effective width (wavelengths): " + fixed(1.5 * l / lambda_mm, 8, 3)},
        {{" Operating Frequency (GHz):  10.000", " Effective patch width:    " + fixed(l, 8, 3) + " mm ",
          " Edge integral points:       16"},
         " Effective width (wavelengths): " + fixed(l / lambda_mm, 8, 3)},
        {{" Operating Frequency (GHz):  10.000", " Effective patch radius:   " + fixed(a, 8, 3) + " mm "},
         " Effective diameter (wavelengths): " + fixed(2 * a / lambda_mm, 8, 3)},
        {{" Operating Frequency (GHz):  10.000", " Effective patch resonant length: " + fixed(l, 8, 3) + " mm ",
          " Effective patch width:           " + fixed(1.5 * l, 8, 3) + " mm "},
         " Effective resonant length (wavelengths): " + fixed(l / lambda_mm, 8, 3)},
        {{" Operating Frequency (GHz):  10.000", " Effective patch width:    " + fixed(l, 8, 3) + " mm "},
         " Effective width (wavelengths): " + fixed(l / lambda_mm, 8, 3)},
    };
    for (int k = 0; k < 6; ++k) {
        const ProgramCase& p = PROGRAMS[k];
        Dialogue d = dialogue_for(p);
        d.nphi = "2";
        const ProgramRun run = run_fresh(p.exe, d.keyboard());
        ASSERT_EQ(run.status, 0) << p.name << run.errors;
        const std::string listing = run.file(std::string(p.name) + ".out");
        std::string block = "\n";
        for (const auto& line : expect[k].listing) block += line + "\n";
        EXPECT_EQ(listing.rfind(block, 0), 0u) << p.name << "\n" << listing.substr(0, 300);
        EXPECT_NE(run.console.find(block), std::string::npos) << p.name;
        EXPECT_NE(run.console.find(expect[k].wavelengths + "\n Enter Spacing (wavelengths)  Start,Stop,Step "),
                  std::string::npos)
            << p.name;
        if (p.reaction) {
            EXPECT_NE(listing.find(" Spacing (wavel) Switch to vector effective height:    1.00\n E-plane beamwidth: "),
                      std::string::npos);
            EXPECT_NE(listing.find("\n Boresidght Gain (dB):"), std::string::npos);
            EXPECT_EQ(count_of(listing, " Spacing (wavel.)  Resistance   Reactance  Resist. dB Spacing   Coupling\n"), 2);
            EXPECT_NE(run.console.find("\n Enter method switch spacing (wavelengths): "), std::string::npos);
        } else {
            EXPECT_NE(run.console.find("\n Directivity (dB):  "), std::string::npos);
            EXPECT_NE(run.console.find("\n Pattern Peak (dB): "), std::string::npos);
            EXPECT_EQ(count_of(listing, " Spacing (wavel.)  Resistance    Resist. dB\n"), 2);
        }
        EXPECT_EQ(count_of(listing, " Direction of array:    0.00\n"), 1) << p.name;
        EXPECT_EQ(count_of(listing, " Direction of array:   90.00\n"), 1) << p.name;
        EXPECT_NE(run.console.find(" New frequency? "), std::string::npos);
        EXPECT_NE(run.console.find(" Another patch? "), std::string::npos);
    }
}

// Beyond the switch spacing every program's rows are the far form
// j (G/2) exp(-jx)/x, x = 2 pi s, with G the horizon gain: the boresight gain
// times the model's horizon-to-boresight ratio (cavity model for the
// circular patch, two slots for the others), half of the free-space form
// because the patches radiate into the upper half space only.
TEST(PatchPrograms, FarRowsAreHalfTheHorizonGainForm) {
    double worst = 0;
    for (const ProgramCase& p : PROGRAMS) {
        Dialogue d = dialogue_for(p);
        d.sw = "0.3";
        d.sweep = "0.5 3 0.25";
        d.nphi = "3";
        const ProgramRun run = run_fresh(p.exe, d.keyboard());
        ASSERT_EQ(run.status, 0) << p.name << run.errors;
        const std::string g0_text = console_number(run.console, " Boresight gain (dB): ", p.reaction ? 7 : 8);
        ASSERT_FALSE(g0_text.empty());
        const double g0 = std::pow(10.0, std::stod(g0_text) / 10);
        const double root = std::sqrt(2.2);
        const auto planes = planes_of(run.file(std::string(p.name) + ".out"));
        ASSERT_EQ(planes.size(), 3u);
        const bool circular = std::string(p.name) == "wimbar" || std::string(p.name) == "bredok";
        // the closed-form model's horizon-to-boresight ratio
        const patch_model::Pattern model =
            circular ? patch_model::cavity_pattern(1.84118 / root)
                     : patch_model::two_slot_pattern(PI / root, (p.rectangular ? 1.5 : 1.0) * PI / root);
        // The pattern-integral form's far rows are relative to the pattern's
        // own total, as its near rows are: G times D / PMAX.
        double to_total = 1.0;
        if (!p.reaction) {
            const double d_db = std::stod(console_number(run.console, " Directivity (dB):  ", 8));
            const double pk_db = std::stod(console_number(run.console, " Pattern Peak (dB): ", 8));
            to_total = std::pow(10.0, (d_db - pk_db) / 10);
        }
        for (const Plane& plane : planes) {
            const double g = g0 * model(PI / 2, plane.phi * PI / 180) * to_total;
            // No horizon field toward the partner: the near form is kept at
            // every spacing (PatchPrograms.NoFarTermPlaneKeepsTheNearForm).
            if (g < 1e-9 * g0) continue;
            for (const auto& line : plane.rows) {
                const Row r = p.reaction ? reaction_row(line) : resistance_row(line);
                ASSERT_TRUE(r.valid) << line;
                const double x = 2 * PI * r.s;
                const cd far = cd(0, g / 2) * std::exp(cd(0, -x)) / x;
                const double scale = std::max(g0 / 2 / x, 1e-9);
                const double err = p.reaction ? std::abs(r.z - far) : std::fabs(r.z.real() - far.real());
                worst = std::max(worst, err / scale);
                EXPECT_LT(err, 6e-3 * scale) << p.name << " plane " << plane.phi << ": " << line;
                if (p.reaction) {
                    // coupling column: 20 log10 |q|, z = 2q/(1 - q^2)
                    const cd q = r.z / (1.0 + std::sqrt(1.0 + r.z * r.z));
                    EXPECT_NEAR(r.coupling, 20 * std::log10(std::max(std::abs(q), 1e-12)), 0.011) << line;
                }
            }
        }
    }
    std::cout << "[   worst  ] far rows against (G/2) j exp(-jx)/x, relative to G0/(2x): " << worst << std::endl;
}

// Answers for a run of several passes: patch 1 at two frequencies, patch 2
// at one, each pass with its own POL, switch spacing, sweep, plane count and
// file; a graph of the first plane's resistance of the first pass.
struct MultiRun {
    std::string answers;   // the answer file, or the keyboard after "1"
    std::string sweeps;    // the sweeps typed at the keyboard (pattern form)
};
MultiRun multi_run(const ProgramCase& p, const std::string& pol1, const std::string& pol2, const std::string& stem,
                   bool keyboard) {
    const int questions = p.reaction ? 4 : 3;
    auto no = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "n\n";
        return s;
    };
    const std::string sweeps[3] = {"0.5 2 0.5", "0.75 1.5 0.75", "0.5 1 0.25"};
    // the sweep is in its place of the dialogue at the keyboard and in the
    // answer file of the reaction form; the pattern form types it apart
    const bool inline_sweep = keyboard || p.reaction;
    auto pass_head = [&](const std::string& freq, const std::string& sw, int k) {
        return freq + "\n" + sw + "\n" + (inline_sweep ? sweeps[k] + "\n" : "");
    };
    auto patch_head = [&](const std::string& eps, const std::string& unit, const std::string& pol) {
        return eps + "\n" + unit + "\n" + (p.rectangular ? "1.3\n" : "") + pol + "\n" + (p.reaction ? "12\n" : "");
    };
    MultiRun m;
    m.answers = "y\n" + patch_head("2.2", "3", pol1) + pass_head("10", "1", 0) + "2\n" + stem + "1.nmr\n" + "y\n" +
                first_graph(stem + ".plt") + no(questions - 1) + no(questions) + "y\n" + pass_head("12", "0.6", 1) +
                "1\n" + stem + "2.nmr\n" + no(questions) + "n\ny\n" + patch_head("3", "4", pol2) +
                pass_head("8", "0.6", 2) + "3\n" + stem + "3.nmr\n" + no(3 * questions) + "n\nn\n";
    if (!inline_sweep) m.sweeps = sweeps[0] + "\n" + sweeps[1] + "\n" + sweeps[2] + "\n";
    return m;
}

void expect_multi_run(const ProgramCase& p, const ProgramRun& run, const std::string& stem) {
    ASSERT_EQ(run.status, 0) << p.name << run.errors << run.console;
    EXPECT_EQ(run.errors, "") << p.name;
    const std::string listing = run.file(std::string(p.name) + ".out");
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 6u) << p.name;
    const std::size_t rows[6] = {4, 4, 2, 3, 3, 3};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(planes[k].rows.size(), rows[k]) << p.name << " plane " << k;
    for (const auto& plane : planes)
        for (const auto& row : plane.rows) EXPECT_EQ(row.size(), p.reaction ? 71u : 40u) << row;
    EXPECT_EQ(listing.find("NaN"), std::string::npos) << p.name;
    EXPECT_EQ(count_of(listing, " Operating Frequency (GHz):"), 3) << p.name;
    EXPECT_EQ(count_of(listing, " cm \n"), p.rectangular ? 2 : 1) << p.name;
    EXPECT_EQ(count_of(run.console, " New frequency? "), 3);
    EXPECT_EQ(count_of(run.console, " Another patch? "), 2);
    struct FileCheck {
        std::string name;
        int nspc, ncut, first_plane;
        float first, step;
    } files[] = {{stem + "1.nmr", 4, 2, 0, 0.5f, 0.5f}, {stem + "2.nmr", 2, 1, 2, 0.75f, 0.75f},
                 {stem + "3.nmr", 3, 3, 3, 0.5f, 0.25f}};
    double worst = 0;
    for (const FileCheck& c : files) {
        const ResistanceFile f = read_resistance(run.file(c.name));
        EXPECT_EQ(f.nspc, c.nspc) << c.name;
        EXPECT_EQ(f.ncut, c.ncut) << c.name;
        EXPECT_EQ(f.first, c.first) << c.name;
        EXPECT_EQ(f.step, c.step) << c.name;
        ASSERT_EQ(f.bytes, 4u * (4 + c.nspc * c.ncut)) << c.name;
        for (int k = 0; k < c.ncut; ++k)
            for (int i = 0; i < c.nspc; ++i) {
                const std::string& line = planes[c.first_plane + k].rows[i];
                const double printed = (p.reaction ? reaction_row : resistance_row)(line).z.real();
                worst = std::max(worst, std::fabs(f.values[k * c.nspc + i] - printed) / std::max(1e-30, std::fabs(printed)));
            }
    }
    EXPECT_LT(worst, 1e-4) << p.name << ": stored against printed resistances";
    const std::string plot = run.file(stem + ".plt");
    EXPECT_EQ(plot.rfind("IN;\r\n", 0), 0u) << p.name << ": HP-GL plot file";
}

TEST(PatchPrograms, AnswerFileRunsOverFrequenciesPatchesAndPlanesWithAGraph) {
    for (const ProgramCase& p : PROGRAMS) {
        const MultiRun m = multi_run(p, "0", "0.5", "a", false);
        const ProgramRun run = run_fresh(p.exe, "2\nanswers.ans\n" + m.sweeps, {{"answers.ans", m.answers}});
        expect_multi_run(p, run, "a");
        // every answer from the file is echoed, the sweep only in the reaction form
        EXPECT_NE(run.console.find(" Enter Frequency (GHz)  12.\n"), std::string::npos) << p.name;
        EXPECT_NE(run.console.find(" Enter polarization: 0 linear, -1 RHC, +1 LHC  0.5\n"), std::string::npos);
        EXPECT_EQ(run.console.find(" Start,Stop,Step  0.75 1.5 0.75\n") != std::string::npos, p.reaction) << p.name;
        EXPECT_NE(run.console.find(" Enter File Name a2.nmr" + std::string(34, ' ') + "\n"), std::string::npos);
        // POL 0.5: the beamwidths of the major axis are measured
        EXPECT_EQ(count_of(run.console, " D-plane beamwidth: "), 3) << p.name;
    }
}

TEST(PatchPrograms, KeyboardRunsOverFrequenciesPatchesAndPlanesWithAGraph) {
    for (const ProgramCase& p : PROGRAMS) {
        const MultiRun m = multi_run(p, "1", "-1", "k", true);
        const ProgramRun run = run_fresh(p.exe, "1\n" + m.answers);
        expect_multi_run(p, run, "k");
        EXPECT_NE(run.console.find(" Enter Frequency (GHz) \n Operating"), std::string::npos) << p.name << ": no echo";
    }
}

// The reaction form with z = +2s/(1 - s^2) (magnetic currents) and the
// pattern-integral form agree: Re(2s) of wimbar's rows equals bredok's
// resistance for the same patch and spacings in planes 0, 45 and 90, within
// the ring's discretisation, and closer as wimbar's rim count grows (bredok
// keeps its 64 rim points).
TEST(PatchPrograms, ReactionAgreesWithThePatternIntegral) {
    Dialogue b = dialogue_for(PROGRAMS[3]);
    b.sw = "3";
    b.sweep = "0.5 2 0.5";
    b.nphi = "3";
    const ProgramRun pattern = run_fresh(BREDOK, b.keyboard());
    ASSERT_EQ(pattern.status, 0) << pattern.errors;
    const auto reference = planes_of(pattern.file("bredok.out"));
    ASSERT_EQ(reference.size(), 3u);
    double previous = 1e9;
    for (const char* points : {"4", "5", "8", "32"}) {
        const bool last = std::string(points) == "32";
        Dialogue w = dialogue_for(PROGRAMS[0]);
        w.points = points;
        w.sw = b.sw;
        w.sweep = b.sweep;
        w.nphi = b.nphi;
        const ProgramRun reaction = run_fresh(WIMBAR, w.keyboard());
        ASSERT_EQ(reaction.status, 0) << reaction.errors;
        const auto planes = planes_of(reaction.file("wimbar.out"));
        ASSERT_EQ(planes.size(), 3u);
        double worst = 0;
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(planes[k].rows.size(), reference[k].rows.size());
            for (std::size_t i = 0; i < planes[k].rows.size(); ++i) {
                const cd z = reaction_row(planes[k].rows[i]).z;
                const cd q = z / (1.0 + std::sqrt(1.0 + z * z));
                const double r = resistance_row(reference[k].rows[i]).z.real();
                worst = std::max(worst, std::fabs((2.0 * q).real() - r));
                if (last) {
                    EXPECT_NEAR((2.0 * q).real(), r, 0.01 * std::fabs(r) + 2e-4) << planes[k].rows[i];
                }
            }
        }
        std::cout << "[   worst  ] |Re 2s - R(pattern)| with " << points << " rim points: " << worst << std::endl;
        // the ring's far field converges fast: beyond 8 points the rows agree
        // to the integrations' accuracy
        if (!last) {
            EXPECT_LT(worst, previous) << points;
            previous = worst;
        }
    }
}

// Patches that touch or overlap: a square patch of side 0.5 wavelength
// (eps_r 1) at a spacing of 0.5 wavelength along an edge puts the receiving
// edge on the source edge, and at 0.25 wavelength (and at 0.5 in the
// diagonal plane, 0.354 along each side) the two patches overlap.  Those
// rows say so; the spacing beyond the patch is computed in every plane.
TEST(PatchPrograms, TouchingPatchesAreReportedNotComputed) {
    Dialogue d = dialogue_for(PROGRAMS[2]);
    d.eps = "1";
    d.sw = "1";
    d.sweep = "0.25 0.75 0.25";
    d.nphi = "3";
    const ProgramRun run = run_fresh(TAVRID, d.keyboard());
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string listing = run.file("tavrid.out");
    EXPECT_EQ(listing.find("NaN"), std::string::npos);
    const auto planes = planes_of(listing);
    ASSERT_EQ(planes.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(planes[k].rows.size(), 3u);
        const bool along_edge = k != 1;  // planes 0 and 90
        EXPECT_NE(planes[k].rows[0].find("overlap"), std::string::npos) << planes[k].rows[0];
        EXPECT_NE(planes[k].rows[1].find(along_edge ? "receiving points lie on source points" : "overlap"),
                  std::string::npos)
            << planes[k].rows[1];
        EXPECT_TRUE(reaction_row(planes[k].rows[2]).valid) << planes[k].rows[2];
    }
    // the resistance file holds 0 for the reported spacings
    const ResistanceFile f = read_resistance(run.file("r.nmr"));
    ASSERT_EQ(f.values.size(), 9u);
    EXPECT_EQ(f.values[1], 0.0f);
    EXPECT_EQ(f.values[4], 0.0f);
    EXPECT_NE(f.values[2], 0.0f);
    EXPECT_NE(f.values[5], 0.0f);
}

// A wide pattern that does not fall to half power inside the cut (circular
// patch on eps_r 10: the cavity model's E-plane is about -1.1 dB at 88
// degrees) has no E-plane width; the H-plane width is measured.
TEST(PatchPrograms, WidthOutsideTheCutIsNotAvailable) {
    for (const ProgramCase& p : {PROGRAMS[0], PROGRAMS[3]}) {
        Dialogue d = dialogue_for(p);
        d.eps = "10";
        const ProgramRun run = run_fresh(p.exe, d.keyboard());
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.console.find(" E-plane beamwidth:      n/a\n"), std::string::npos) << p.name;
        EXPECT_EQ(run.console.find(" H-plane beamwidth:      n/a\n"), std::string::npos) << p.name;
        if (p.reaction) {
            EXPECT_NE(run.file("wimbar.out").find(" E-plane beamwidth:      n/a\n"), std::string::npos);
        }
    }
}

// Answers that would overrun a table, divide by zero or give NaN are refused
// with a message naming the answer: from an answer file the run ends with
// status 1; at the keyboard the question is asked again.
TEST(PatchPrograms, AnswersOutsideTheirRangeAreRefused) {
    struct Case {
        int program;
        const char* what;
        std::string Dialogue::*answer;
        const char* value;
        const char* message;
    } cases[] = {
        {0, "unit 0", &Dialogue::unit, "0", "Length unit 0 refused"},
        {3, "unit 6", &Dialogue::unit, "6", "Length unit 6 refused"},
        {1, "permittivity 0", &Dialogue::eps, "0", "Dielectric constant 0. refused"},
        {5, "permittivity -2", &Dialogue::eps, "-2", "Dielectric constant -2. refused"},
        {4, "permittivity below 1", &Dialogue::eps, "0.5", "Dielectric constant 0.5 refused"},
        {2, "permittivity not a number", &Dialogue::eps, "NaN", "Dielectric constant NaN refused"},
        {1, "ratio 0", &Dialogue::ratio, "0", "Width ratio 0. refused"},
        {4, "ratio -1", &Dialogue::ratio, "-1", "Width ratio -1. refused"},
        {0, "no rim points", &Dialogue::points, "0", "Edge integral points 0 refused"},
        {0, "rim points beyond the set", &Dialogue::points, "30001", "Edge integral points 30001"},
        {2, "edge points beyond the set", &Dialogue::points, "7501", "Edge integral points 7501"},
        {0, "frequency 0", &Dialogue::freq, "0", "Frequency 0. GHz refused"},
        {1, "infinite frequency", &Dialogue::freq, "Inf", "Frequency Infinity GHz refused"},
        {0, "polarization not a number", &Dialogue::pol, "NaN", "Polarization NaN refused"},
        {3, "frequency -5", &Dialogue::freq, "-5", "Frequency -5. GHz refused"},
        {1, "no planes", &Dialogue::nphi, "0", "Number of phi planes 0 refused"},
        {4, "planes beyond the reader", &Dialogue::nphi, "40000", "Number of phi planes 40000 refused"},
        {2, "resistance file on the listing", &Dialogue::file, "tavrid.out", "tavrid.out"},
        {5, "resistance file on the current file", &Dialogue::file, "hondar1.cur", "hondar1.cur"},
    };
    for (const Case& c : cases) {
        const ProgramCase& p = PROGRAMS[c.program];
        Dialogue d = dialogue_for(p);
        d.*c.answer = c.value;
        const ProgramRun run = run_answers(p, d);
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.console;
        EXPECT_NE(run.console.find(c.message), std::string::npos) << c.what << "\n" << run.console;
        EXPECT_EQ(run.file("r.nmr"), "") << c.what;
        // at the keyboard: refused, asked again, and the run goes on
        Dialogue k = dialogue_for(p);
        k.*c.answer = std::string(c.value) + "\n" + (k.*c.answer);
        const ProgramRun again = run_fresh(p.exe, k.keyboard());
        EXPECT_EQ(again.status, 0) << c.what << "\n" << again.console;
        EXPECT_NE(again.console.find(c.message), std::string::npos) << c.what;
        EXPECT_EQ(planes_of(again.file(std::string(p.name) + ".out")).size(), 1u) << c.what;
    }
}

// Answers that weight the currents beyond single precision (a width ratio
// of 1e30) give the patch no finite gain: the element is refused before any table or resistance file, so no
// infinity or NaN reaches the listing or record 1 of the file; at the
// keyboard the patch's answers are asked again and the run goes on.
TEST(PatchPrograms, PatchWithoutAFiniteGainIsRefused) {
    struct Case {
        int program;
        std::string Dialogue::*answer;
        const char* value;
    } cases[] = {
        {1, &Dialogue::ratio, "1e30"},
        {4, &Dialogue::ratio, "1e30"},
    };
    const std::string message = "Element refused: its boresight gain has no finite value at 10. GHz";
    for (const Case& c : cases) {
        const ProgramCase& p = PROGRAMS[c.program];
        const std::string what = std::string(p.name) + " " + c.value;
        Dialogue d = dialogue_for(p);
        d.*c.answer = c.value;
        const ProgramRun run = run_answers(p, d);
        EXPECT_EQ(run.status, 1) << what << "\n" << run.console;
        EXPECT_NE(run.console.find(message), std::string::npos) << what << "\n" << run.console;
        EXPECT_FALSE(fs::exists(run.dir / "r.nmr")) << what;
        const std::string listing = run.file(std::string(p.name) + ".out");
        EXPECT_EQ(listing.find("Inf"), std::string::npos) << what;
        EXPECT_EQ(listing.find("NaN"), std::string::npos) << what;

        // at the keyboard: the patch's answers again, from the permittivity
        auto element = [](const Dialogue& x) {
            std::string e = x.eps + "\n" + x.unit + "\n";
            if (x.rectangular) e += x.ratio + "\n";
            e += x.pol + "\n";
            return x.reaction ? e + x.points + "\n" : e;
        };
        const Dialogue good = dialogue_for(p);
        const std::string keys = "1\n" + good.plots + "\n" + element(d) + good.freq + "\n" + element(good) +
                                 good.freq + "\n" + good.sw + "\n" + good.sweep + "\n" + good.rest();
        const ProgramRun again = run_fresh(p.exe, keys);
        EXPECT_EQ(again.status, 0) << what << "\n" << again.console;
        EXPECT_NE(again.console.find(message), std::string::npos) << what;
        EXPECT_EQ(count_of(again.console, " Patch substrate dielectric constant "), 2) << what;
        const std::string again_listing = again.file(std::string(p.name) + ".out");
        const auto planes = planes_of(again_listing);
        ASSERT_EQ(planes.size(), 1u) << what << "\n" << again.console;
        EXPECT_EQ(planes[0].rows.size(), 3u) << what;
        EXPECT_EQ(again_listing.find("Inf"), std::string::npos) << what;
        EXPECT_EQ(again_listing.find("NaN"), std::string::npos) << what;
        const ResistanceFile f = read_resistance(again.file("r.nmr"));
        EXPECT_TRUE(std::isfinite(f.gain) && f.gain > 1.0f) << what;
    }
}

// Patches a thousandth of a wavelength apart (with a polarization weight of
// 1e19, which radiates unit power like any other) overlap: the rows say so;
// the elements do not coincide, and the rows do not say they do.
TEST(PatchPrograms, OverflowingReactionIsNotReportedAsCoincidentPoints) {
    Dialogue d = dialogue_for(PROGRAMS[2]);
    d.pol = "1e19";
    d.points = "4";
    d.sweep = "0.001 0.011 0.005";
    const ProgramRun run = run_answers(PROGRAMS[2], d);
    ASSERT_EQ(run.status, 0) << run.console;
    const auto planes = planes_of(run.file("tavrid.out"));
    ASSERT_EQ(planes.size(), 1u);
    ASSERT_EQ(planes[0].rows.size(), 3u);
    EXPECT_NE(planes[0].rows[0].find("the two elements overlap at this spacing"), std::string::npos)
        << planes[0].rows[0];
    for (const auto& row : planes[0].rows) EXPECT_EQ(row.find("receiving points"), std::string::npos) << row;
}

// The spacing count's limits: a zero step ends the run at once without a
// message and without a resistance file; 2001 spacings are taken.
TEST(PatchPrograms, SpacingCountLimits) {
    for (const ProgramCase& p : {PROGRAMS[1], PROGRAMS[5]}) {
        Dialogue d = dialogue_for(p);
        d.sweep = "0.5 1 0";
        const ProgramRun stop = run_answers(p, d);
        EXPECT_EQ(stop.status, 0) << p.name;
        EXPECT_FALSE(fs::exists(stop.dir / "r.nmr")) << p.name;
        EXPECT_NE(stop.file(std::string(p.name) + ".out").find(" Operating Frequency"), std::string::npos);
    }
    Dialogue d = dialogue_for(PROGRAMS[0]);
    d.points = "4";
    d.sw = "0";
    d.sweep = "1 2001 1";
    const ProgramRun full = run_answers(PROGRAMS[0], d);
    ASSERT_EQ(full.status, 0) << full.errors;
    const ResistanceFile f = read_resistance(full.file("r.nmr"));
    EXPECT_EQ(f.nspc, 2001);
    EXPECT_EQ(f.values.size(), 2001u);
}

// At a zero spacing the two-element pattern is the element's own, doubled in
// amplitude: the pattern-integral resistance is 1 to the accuracy of the
// integrations.
TEST(PatchPrograms, PatternIntegralAtZeroSpacingIsOne) {
    for (const ProgramCase& p : {PROGRAMS[3], PROGRAMS[4], PROGRAMS[5]}) {
        Dialogue d = dialogue_for(p);
        d.sweep = "0 0.5 0.5";
        d.nphi = "2";
        const ProgramRun run = run_fresh(p.exe, d.keyboard());
        ASSERT_EQ(run.status, 0) << run.errors;
        const auto planes = planes_of(run.file(std::string(p.name) + ".out"));
        ASSERT_EQ(planes.size(), 2u);
        for (const Plane& plane : planes) EXPECT_NEAR(resistance_row(plane.rows[0]).z.real(), 1.0, 1e-3) << p.name;
    }
}

// Record layout of the normalized mutual resistance file: 4-byte
// little-endian records, the gain, the two 16-bit counts, first spacing,
// step, then each plane's resistances.
TEST(PatchPrograms, ResistanceFileBytes) {
    Dialogue d = dialogue_for(PROGRAMS[2]);
    d.sweep = "0.75 1.25 0.25";
    d.nphi = "2";
    const ProgramRun run = run_answers(PROGRAMS[2], d);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string b = run.file("r.nmr");
    ASSERT_EQ(b.size(), 4u * (4 + 6));
    auto u8 = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(b[i])); };
    EXPECT_EQ(u8(4) | (u8(5) << 8), 3u);  // spacings
    EXPECT_EQ(u8(6) | (u8(7) << 8), 2u);  // planes
    auto word = [&](std::size_t rec) { return u8(4 * rec) | (u8(4 * rec + 1) << 8) | (u8(4 * rec + 2) << 16) | (u8(4 * rec + 3) << 24); };
    EXPECT_EQ(word(2), 0x3F400000u);  // 0.75
    EXPECT_EQ(word(3), 0x3E800000u);  // 0.25
    const std::string g = console_number(run.console, " Boresight gain (dB): ", 7);
    float gain;
    std::memcpy(&gain, b.data(), 4);
    EXPECT_NEAR(10 * std::log10(gain), std::stod(g), 0.006);
    const auto planes = planes_of(run.file("tavrid.out"));
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) {
            float v;
            std::memcpy(&v, b.data() + 4 * (4 + 3 * k + i), 4);
            EXPECT_NEAR(v, reaction_row(planes[k].rows[i]).z.real(), 1e-4 * std::fabs(v));
        }
}

// The far branch is the large-spacing limit of the same program's near
// branch, in every plane and polarization.  Near rows z(s) at 4, 8 and 16
// wavelengths are written as j C exp(-jx)/x (R = |C| sin(x - arg C)/x for a
// real far factor); C tends to the far rows' constant, the distance halving
// as the spacing doubles (the amplitude's and the phase lag's 1/x terms).
TEST(PatchPrograms, FarRowsContinueTheNearRows) {
    for (int k : {0, 1, 2}) {
        const ProgramCase& p = PROGRAMS[k];
        struct Case {
            const char* pol;
            const char* nphi;
        } cases[] = {{"0", "3"}, {"-1", "3"}, {"1", "3"}, {"0.5", "3"}};
        for (const Case& c : cases) {
            const char* pol = c.pol;
            Dialogue d = dialogue_for(p);
            d.pol = pol;
            d.sweep = "4 16 4";
            d.nphi = c.nphi;
            d.sw = "100";
            const ProgramRun near = run_fresh(p.exe, d.keyboard());
            d.sw = "0.1";
            const ProgramRun far = run_fresh(p.exe, d.keyboard());
            ASSERT_EQ(near.status, 0) << near.errors;
            ASSERT_EQ(far.status, 0) << far.errors;
            const auto np = planes_of(near.file(std::string(p.name) + ".out"));
            const auto fp = planes_of(far.file(std::string(p.name) + ".out"));
            ASSERT_EQ(np.size(), fp.size());
            auto constant0 = [](const Row& r) {
                const double x = 2 * PI * r.s;
                return cd(0, -1) * r.z * x * std::exp(cd(0, x));
            };
            // the size of the far constant in the plane of largest horizon gain
            const double reference = std::abs(constant0(reaction_row(fp[0].rows[0])));
            for (std::size_t q = 0; q < np.size(); ++q) {
                auto constant = [](const Row& r) {
                    const double x = 2 * PI * r.s;
                    return cd(0, -1) * r.z * x * std::exp(cd(0, x));
                };
                const cd c_far = constant(reaction_row(fp[q].rows[0]));
                double dist[4];
                for (int i = 0; i < 4; ++i) dist[i] = std::abs(constant(reaction_row(np[q].rows[i])) - c_far);
                // spacings 4, 8, 12, 16: the distance falls like 1/s
                const std::string where = std::string(p.name) + " POL " + pol + " plane " + std::to_string(np[q].phi);
                const double scale = std::max(std::abs(c_far), reference);
                if (dist[0] < 1e-4 * scale) continue;  // already at the far form
                // halving (or faster, where the 1/x term vanishes by symmetry)
                EXPECT_LT(dist[1] / dist[0], 0.65) << where << " " << dist[0] << " " << dist[1];
                EXPECT_LT(dist[3] / dist[1], 0.65) << where << " " << dist[1] << " " << dist[3];
                EXPECT_LT(dist[3], 0.1 * scale) << where;
            }
        }
    }
}

// In the 90-degree plane the horizon fields of every patch toward its
// partner vanish: the far form has no 1/s term there and is no limit of the
// near rows (which fall as 1/s^2).  With the switch at 2 wavelengths that
// plane says so once in its header and keeps the near form: every row of it
// is the row of the same run with the switch beyond the sweep (1000), while
// the 0-degree plane turns to the far form beyond the switch.
TEST(PatchPrograms, NoFarTermPlaneKeepsTheNearForm) {
    const std::string note =
        " Far-field term toward the partner negligible in this direction: near form at every spacing\n";
    for (const ProgramCase& p : PROGRAMS) {
        Dialogue d = dialogue_for(p);
        d.sweep = "2 10 0.5";
        d.nphi = "2";
        d.sw = "2";
        const ProgramRun at2 = run_fresh(p.exe, d.keyboard());
        d.sw = "1000";
        const ProgramRun at1000 = run_fresh(p.exe, d.keyboard());
        ASSERT_EQ(at2.status, 0) << p.name << at2.errors;
        ASSERT_EQ(at1000.status, 0) << p.name << at1000.errors;
        const std::string listing = at2.file(std::string(p.name) + ".out");
        const auto switched = planes_of(listing);
        const auto near = planes_of(at1000.file(std::string(p.name) + ".out"));
        ASSERT_EQ(switched.size(), 2u) << p.name;
        ASSERT_EQ(near.size(), 2u) << p.name;
        ASSERT_EQ(switched[1].phi, 90.0);
        EXPECT_EQ(switched[1].rows, near[1].rows) << p.name;
        ASSERT_EQ(switched[1].rows.size(), 17u) << p.name;
        EXPECT_EQ(count_of(listing, note), 1) << p.name;
        EXPECT_EQ(count_of(at2.console, note), 1) << p.name;
        EXPECT_GT(listing.find(note), listing.find(" Direction of array:   90.00\n")) << p.name;
        EXPECT_EQ(count_of(at1000.file(std::string(p.name) + ".out"), note), 0) << p.name;
        // the 0-degree plane: the near row at the switch, far rows beyond
        ASSERT_EQ(switched[0].rows.size(), 17u) << p.name;
        EXPECT_EQ(switched[0].rows[0], near[0].rows[0]) << p.name;
        int differ = 0;
        for (std::size_t i = 1; i < 17; ++i) differ += switched[0].rows[i] != near[0].rows[i];
        EXPECT_GT(differ, 8) << p.name << ": the far form beyond the switch in the 0-degree plane";
    }
}

// Where the two forms differ by more than 1 dB at the switch spacing, one
// line after the plane's table (listing and console) says by how much and
// advises a larger switch spacing; elsewhere no such line.  The step is
// measured here from other runs of the same program: near rows (switch
// beyond the sweep) and far rows (switch below it) at the switch and a
// quarter wavelength beyond, |z| at the switch of an impedance table, the
// two-point amplitude of a resistance table.  Programs, planes 0 and 45
// degrees and switch spacings on both sides of the threshold.
TEST(PatchPrograms, SwitchStepWarningWhereTheFormsDisagree) {
    const std::string advice = " dB at the switch spacing";
    int warned = 0, quiet = 0;
    for (const ProgramCase& p : PROGRAMS) {
        for (const char* sw : {"0.5", "1", "2"}) {
            const double s = std::stod(sw);
            Dialogue d = dialogue_for(p);
            d.nphi = "3";
            d.sweep = std::string(sw) + " " + std::to_string(s + 0.25) + " 0.25";
            double size[2][2] = {};  // [near, far][plane]
            for (int form = 0; form < 2; ++form) {
                d.sw = form == 0 ? "1000" : "-1";
                const ProgramRun run = run_fresh(p.exe, d.keyboard());
                ASSERT_EQ(run.status, 0) << p.name << run.errors;
                const auto planes = planes_of(run.file(std::string(p.name) + ".out"));
                ASSERT_EQ(planes.size(), 3u);
                for (int q = 0; q < 2; ++q) {
                    ASSERT_EQ(planes[q].rows.size(), 2u) << p.name;
                    if (p.reaction) {
                        size[form][q] = std::abs(reaction_row(planes[q].rows[0]).z);
                    } else {
                        size[form][q] = std::hypot(resistance_row(planes[q].rows[0]).z.real(),
                                                   resistance_row(planes[q].rows[1]).z.real());
                    }
                }
            }
            d.sw = sw;
            d.sweep = std::string(sw) + " " + std::to_string(s + 0.5) + " 0.25";
            const ProgramRun run = run_fresh(p.exe, d.keyboard());
            ASSERT_EQ(run.status, 0) << p.name << run.errors;
            const std::string listing = run.file(std::string(p.name) + ".out");
            std::vector<std::string> notes(3);
            int plane = -1;
            for (const auto& line : lines_of(listing)) {
                if (line.rfind(" Direction of array: ", 0) == 0) ++plane;
                if (plane >= 0 && line.rfind(" Near and far-field forms differ by", 0) == 0) {
                    EXPECT_TRUE(notes[plane].empty()) << p.name << ": one line per plane";
                    notes[plane] = line;
                    EXPECT_NE(run.console.find(line + "\n"), std::string::npos) << line;
                }
            }
            for (int q = 0; q < 2; ++q) {
                const double step = 20 * std::log10(size[1][q] / size[0][q]);
                const std::string where = std::string(p.name) + " switch " + sw + " plane " + std::to_string(45 * q);
                if (std::fabs(std::fabs(step) - 1.0) < 0.03) continue;  // at the threshold: rows' rounding decides
                if (std::fabs(step) > 1.0) {
                    ++warned;
                    ASSERT_FALSE(notes[q].empty()) << where << " step " << step;
                    EXPECT_NEAR(std::stod(notes[q].substr(35, 7)), std::fabs(step), 0.02) << where;
                    EXPECT_EQ(notes[q].substr(42), advice + fixed(s, 8, 3) + ": a larger switch spacing is advised")
                        << where;
                } else {
                    ++quiet;
                    EXPECT_TRUE(notes[q].empty()) << where << " step " << step << ": " << notes[q];
                }
            }
        }
    }
    EXPECT_GT(warned, 4);
    EXPECT_GT(quiet, 4);
}

// The edge patches' pattern-integral far rows (gombel, hondar) are the limit
// of their near rows.  With x = 2 pi s the near rows at s - 1/4 and s
// (s = 8, 16, 32: sin x = 0, cos x = 1) give the coefficients of
// R x = a sin x + b cos x; the far form is A sin x with the far rows' A.  The
// distance |(a - A, b)| halves as the spacing doubles in the planes 0, 45
// and 90 degrees for linear and circular patches.  (A far form on the
// nominal unit power instead of the pattern's own total leaves a gap that
// stays at 1 - G0/D, about 11 %.)
TEST(PatchPrograms, EdgePatchPatternFarRowsAreTheLimitOfTheirNearRows) {
    const double starts[3] = {8, 16, 32};
    for (int k : {4, 5}) {
        const ProgramCase& p = PROGRAMS[k];
        for (const char* pol : {"0", "-1"}) {
            Dialogue d = dialogue_for(p);
            d.pol = pol;
            d.nphi = "3";
            d.sw = "-1";
            d.sweep = "7.75 32 0.25";
            const ProgramRun far = run_fresh(p.exe, d.keyboard());
            ASSERT_EQ(far.status, 0) << far.errors;
            const auto fp = planes_of(far.file(std::string(p.name) + ".out"));
            ASSERT_EQ(fp.size(), 3u);
            double gap[3][3] = {};
            for (int j = 0; j < 3; ++j) {
                d.sw = "100";
                d.sweep = std::to_string(starts[j] - 0.25) + " " + std::to_string(starts[j]) + " 0.25";
                const ProgramRun near = run_fresh(p.exe, d.keyboard());
                ASSERT_EQ(near.status, 0) << near.errors;
                const auto np = planes_of(near.file(std::string(p.name) + ".out"));
                ASSERT_EQ(np.size(), 3u);
                for (int q = 0; q < 3; ++q) {
                    ASSERT_EQ(np[q].rows.size(), 2u) << np[q].rows.front();
                    const double x = 2 * PI * starts[j];
                    const Row before = resistance_row(np[q].rows[0]), at = resistance_row(np[q].rows[1]);
                    ASSERT_NEAR(at.s, starts[j], 1e-3);
                    const double a = -before.z.real() * (x - PI / 2), b = at.z.real() * x;
                    const Row far_row = resistance_row(fp[q].rows[0]);  // at 7.75: sin x = -1
                    const double A = -far_row.z.real() * (2 * PI * far_row.s);
                    gap[q][j] = std::hypot(a - A, b);
                }
            }
            for (int q = 0; q < 3; ++q) {
                std::printf("[  limit   ] %s POL %2s plane %2d: gap %.3g, %.3g, %.3g at 8, 16, 32 wavelengths\n",
                            p.name, pol, 45 * q, gap[q][0], gap[q][1], gap[q][2]);
                for (int j = 1; j < 3; ++j)
                    EXPECT_LT(gap[q][j], 0.65 * gap[q][j - 1]) << p.name << " POL " << pol << " plane " << 45 * q;
            }
        }
    }
}

// The pattern-integral programs' figures against the closed-form models:
// directivity and principal-plane widths of the cavity model (circular) and
// of two slots (rectangular, square); the circular patch's boresight gain
// equals its directivity (unit power), the edge patches' exceeds it by the
// share their power integral leaves out (about 0.5 dB at eps_r 2.2).
TEST(PatchPrograms, FiguresAgreeWithTheClosedFormModels) {
    const double root = std::sqrt(2.2);
    for (int k : {3, 4, 5, 0}) {
        const ProgramCase& p = PROGRAMS[k];
        const ProgramRun run = run_fresh(p.exe, dialogue_for(p).keyboard());
        ASSERT_EQ(run.status, 0) << run.errors;
        const bool circular = k == 0 || k == 3;
        const patch_model::Pattern model =
            circular ? patch_model::cavity_pattern(1.84118 / root)
                     : patch_model::two_slot_pattern(PI / root, (p.rectangular ? 1.5 : 1.0) * PI / root);
        const double d = 10 * std::log10(patch_model::directivity(model));
        const double g0 = std::stod(console_number(run.console, " Boresight gain (dB): ", p.reaction ? 7 : 8));
        if (!p.reaction) {
            const double dp = std::stod(console_number(run.console, " Directivity (dB):  ", 8));
            EXPECT_NEAR(dp, d, 0.01) << p.name;
            EXPECT_NEAR(g0 - dp, circular ? 0.0 : 0.53, circular ? 0.01 : 0.05) << p.name;
        } else {
            EXPECT_NEAR(g0, d, 0.011) << p.name;
        }
        const double e = std::stod(console_number(run.console, " E-plane beamwidth: ", 8));
        const double h = std::stod(console_number(run.console, " H-plane beamwidth: ", 8));
        EXPECT_NEAR(e, patch_model::half_power_width(model, 0.0), 0.3) << p.name;
        EXPECT_NEAR(h, patch_model::half_power_width(model, PI / 2), 0.3) << p.name;
    }
}

// For circular polarization the reaction's far form is not the horizon gain
// form: turning a circularly polarized patch by phi turns its field's phase
// by -/+ phi (right- and left-hand), so the unconjugated product of the two
// horizon fields is G90 exp(-/+ 2j phi), G90 = G0 (J0(ka) - J2(ka))^2 / 2 in
// the cavity model.  The pattern-integral form keeps (G90/2) sin x/x.
TEST(PatchPrograms, CircularPolarizationFarRowsTurnWithThePlane) {
    const double ka = 1.84118 / std::sqrt(2.2);
    const double j = std::cyl_bessel_j(0.0, ka) - std::cyl_bessel_j(2.0, ka);
    for (const char* pol : {"-1", "1"}) {
        const double hand = std::string(pol) == "-1" ? -1.0 : 1.0;
        for (int k : {0, 3}) {
            const ProgramCase& p = PROGRAMS[k];
            Dialogue d = dialogue_for(p);
            d.pol = pol;
            d.sw = "0.3";
            d.sweep = "0.5 2 0.25";
            d.nphi = "3";
            const ProgramRun run = run_fresh(p.exe, d.keyboard());
            ASSERT_EQ(run.status, 0) << run.errors;
            const double g0 = std::pow(10.0, std::stod(console_number(run.console, " Boresight gain (dB): ", p.reaction ? 7 : 8)) / 10);
            const double g90 = g0 * j * j / 2;
            for (const Plane& plane : planes_of(run.file(std::string(p.name) + ".out"))) {
                EXPECT_NEAR(plane.horizon_db, 10 * std::log10(g90), 0.011) << p.name << " " << pol;
                const cd g = p.reaction ? g90 * std::exp(cd(0, 2 * hand * plane.phi * PI / 180)) : cd(g90, 0);
                for (const auto& line : plane.rows) {
                    const Row r = p.reaction ? reaction_row(line) : resistance_row(line);
                    const double x = 2 * PI * r.s;
                    const cd far = cd(0, 0.5) * g * std::exp(cd(0, -x)) / x;
                    const double err = p.reaction ? std::abs(r.z - far) : std::fabs(r.z.real() - far.real());
                    EXPECT_LT(err, 5e-3 * g90 / 2 / x) << p.name << " POL " << pol << " plane " << plane.phi << ": " << line;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Bad input: refused before anything non-finite reaches a file
// ---------------------------------------------------------------------------

using test_program::first_non_finite_record;

// A frequency so low, or a width ratio so small, that the patch's size in
// the length unit or its unit-power moments leave single precision: every
// program refuses the answer (status 1, the answer named) before a current
// file, the listing or the console shows a non-finite number.
TEST(PatchPrograms, AnswersBeyondSinglePrecisionAreRefusedBeforeAnyFileHoldsThem) {
    struct Case {
        const char* what;
        std::string freq, ratio, message;
        bool rectangular_only;
    };
    const Case cases[] = {
        {"tiny frequency", "1e-39", "1.5", "GHz refused", false},
        {"tiny width ratio", "10", "1e-39", "Width ratio", true},
        {"width ratio whose power underflows", "10", "1e-30", "Width ratio", true},
    };
    for (const Case& c : cases)
        for (const ProgramCase& p : PROGRAMS) {
            if (c.rectangular_only && !p.rectangular) continue;
            Dialogue d = dialogue_for(p);
            d.freq = c.freq;
            d.ratio = c.ratio;
            const ProgramRun run = run_answers(p, d);
            const std::string where = std::string(c.what) + ", " + p.name;
            EXPECT_EQ(run.status, 1) << where << "\n" << run.console;
            EXPECT_NE(run.console.find(c.message), std::string::npos) << where << "\n" << run.console;
            for (const std::string& name : {std::string(p.name) + ".cur", std::string(p.name) + "1.cur"})
                EXPECT_EQ(first_non_finite_record(run.file(name)), 0) << where << ": " << name;
            for (const std::string& text : {run.console, run.file(std::string(p.name) + ".out")}) {
                EXPECT_EQ(text.find("Infinity"), std::string::npos) << where;
                EXPECT_EQ(text.find("NaN"), std::string::npos) << where;
            }
        }
}

// Two patches whose outlines cross (circle: spacing below the diameter;
// rectangle and square: below the length along the array's axis x and the
// width along y) have no reaction: the row says so, as the horn programs'
// rows do, instead of a coupling above 0 dB.
TEST(PatchPrograms, OverlappingPatchesAreReportedInTheirRows) {
    struct Case {
        const char* what;
        int program;  // index into PROGRAMS
        std::string sweep;
        // per plane (0 and 90 degrees), per spacing: overlap expected
        std::vector<std::vector<bool>> overlap;
    };
    // eps 2.2: circle diameter 0.395, rectangle length 0.337 and width 0.506
    // (ratio 1.5), square side 0.337 wavelengths.
    const Case cases[] = {
        {"circle", 0, "0.25 0.5 0.25", {{true, false}, {true, false}}},
        {"rectangle", 1, "0.25 0.5 0.25", {{true, false}, {true, true}}},
        {"square", 2, "0.25 0.5 0.25", {{true, false}, {true, false}}},
    };
    for (const Case& c : cases) {
        const ProgramCase& p = PROGRAMS[c.program];
        Dialogue d = dialogue_for(p);
        d.sweep = c.sweep;
        d.nphi = "2";
        const ProgramRun run = run_answers(p, d);
        ASSERT_EQ(run.status, 0) << c.what << "\n" << run.console;
        const auto planes = planes_of(run.file(std::string(p.name) + ".out"));
        ASSERT_EQ(planes.size(), 2u) << c.what;
        for (std::size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(planes[k].rows.size(), c.overlap[k].size()) << c.what;
            for (std::size_t i = 0; i < c.overlap[k].size(); ++i) {
                const std::string& row = planes[k].rows[i];
                EXPECT_EQ(row.find("overlap") != std::string::npos, c.overlap[k][i]) << c.what << "\n" << row;
                if (!c.overlap[k][i]) {
                    EXPECT_LT(reaction_row(row).coupling, 0.0) << c.what << "\n" << row;
                }
            }
        }
        EXPECT_EQ(run.console.find("Coupling above 0 dB"), std::string::npos) << c.what;
    }
}

}  // namespace
