// Whole runs of yelsor and quelbar on bad input: hand-written cut files,
// answer files and keyboard lines.  Every run must end (each is stopped
// after 60 s, which counts as a failure), with a message and the status the
// case expects; no file it leaves holds a non-finite word, and the input
// files are as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using pattern_test::fword;
using pattern_test::iword;
using pattern_test::read_bytes;
using test_program::read_file;
using ProgramRun = test_program::Run;

// A run may take at most this long before it counts as hung.
const std::string HANG_GUARD = "timeout 60";

// Cuts at 0, 45, ..., 315 degrees from 0 to 90 by 1 degree (91 points),
// field 2 cos^2 theta + 0.2 in E-theta; `edit` may change line `line`
// (1-based) of the file.
std::string four_cuts(int line = 0, const std::string& edit = "") {
    std::string s;
    char buf[128];
    int n = 0;
    auto put = [&](const std::string& l) {
        ++n;
        s += (n == line ? edit : l) + "\n";
    };
    for (int c = 0; c < 8; ++c) {
        put("cut at " + std::to_string(45 * c));
        std::snprintf(buf, sizeof buf, "0.0 1.0 91 %d.0 1 1 2", 45 * c);
        put(buf);
        for (int j = 0; j <= 90; ++j) {
            const double t = j * 3.14159265358979 / 180;
            std::snprintf(buf, sizeof buf, " %.8E 0.0 0.0 0.0", 0.2 + 1.8 * std::cos(t) * std::cos(t));
            put(buf);
        }
    }
    return s;
}

std::string answers(const std::string& freq, const std::string& azimuths, const std::string& cut = "c.cut") {
    return "n\n" + cut + "\n" + freq + "\n" + azimuths + "\n1\n100\n1\nr.rnm\nn\n";
}

// Every file of the run's folder but its console, error and keyboard
// capture: text files hold no "NaN" nor "Inf", the record files (cut
// record, pattern, resistance files) no 4-byte word that is a NaN or an
// infinity (their integer words are small counts, never such patterns).
void expect_only_finite_words(const ProgramRun& run, const std::string& what) {
    for (const auto& entry : std::filesystem::directory_iterator(run.dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "console.txt" || name == "errors.txt" || name == "keyboard.txt") continue;
        const std::string ext = entry.path().extension().string();
        if (ext == ".out" || ext == ".ans" || ext == ".cut" || ext == ".plt") {
            const std::string text = read_file(entry.path());
            if (ext == ".cut" || ext == ".ans") continue;  // inputs, checked unchanged
            EXPECT_EQ(text.find("NaN"), std::string::npos) << what << ": " << name;
            EXPECT_EQ(text.find("Inf"), std::string::npos) << what << ": " << name;
            continue;
        }
        const std::vector<unsigned char> b = read_bytes(entry.path().string());
        for (std::size_t at = 0; at + 4 <= b.size(); at += 4)
            EXPECT_TRUE(std::isfinite(fword(b, at))) << what << ": " << name << " byte " << at;
    }
}

struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // inputs
    std::string keyboard;
    int status;                   // expected exit status
    std::string message;          // on the console or in the errors
    std::vector<std::string> absent;  // files the run must not have written
};

TEST(BadInput, EndsWithAMessageAndLeavesNoNonFiniteWord) {
    const std::string cut = four_cuts();
    const std::string sweep = "0,1,0.5\n";
    const std::vector<std::string> pass_files = {"YELSOR.001", "YELSOR001.PAF", "r.rnm"};
    const Case cases[] = {
        // yelsor: frequencies that are not a positive finite number of GHz.
        {"frequency NaN", {{"c.cut", cut}, {"y.ans", answers("NaN", "0,315,8")}}, "2\ny.ans\n" + sweep, 1,
         "Frequency NaN GHz refused: it must be positive", pass_files},
        {"frequency Inf", {{"c.cut", cut}, {"y.ans", answers("Inf", "0,315,8")}}, "2\ny.ans\n" + sweep, 1,
         "Frequency Infinity GHz refused: it must be positive", pass_files},
        {"frequency 1e39", {{"c.cut", cut}, {"y.ans", answers("1e39", "0,315,8")}}, "2\ny.ans\n" + sweep, 1,
         "Frequency Infinity GHz refused", pass_files},
        {"frequency -0", {{"c.cut", cut}, {"y.ans", answers("-0", "0,315,8")}}, "2\ny.ans\n" + sweep, 1,
         "GHz refused: it must be positive", pass_files},
        {"frequency whose wavelength overflows", {{"c.cut", cut}, {"y.ans", answers("1e-40", "0,315,8")}},
         "2\ny.ans\n" + sweep, 1, "its wavelength is beyond the single-precision range", pass_files},
        // yelsor: cut-file values that are not finite.
        {"NaN azimuth in a header", {{"c.cut", four_cuts(95, "0.0 1.0 91 NaN 1 1 2")}, {"y.ans", answers("10", "0,315,8")}},
         "2\ny.ans\n" + sweep, 2, "Cut file c.cut, cut 2, line 95: not a finite number in the header", pass_files},
        {"NaN start angle of cut 2", {{"c.cut", four_cuts(95, "nan 1.0 91 45.0 1 1 2")}, {"y.ans", answers("10", "0,315,8")}},
         "2\ny.ans\n" + sweep, 2, "Cut file c.cut, cut 2, line 95: not a finite number in the header", pass_files},
        {"Inf point value", {{"c.cut", four_cuts(200, " 1.0 0.0 Inf 0.0")}, {"y.ans", answers("10", "0,315,8")}},
         "2\ny.ans\n" + sweep, 2, "Cut file c.cut, cut 3, line 200: not a finite number in the point records",
         pass_files},
        {"NaN point value", {{"c.cut", four_cuts(3, " nan 0.0 0.0 0.0")}, {"y.ans", answers("10", "0,315,8")}},
         "2\ny.ans\n" + sweep, 2, "Cut file c.cut, cut 1, line 3: not a finite number in the point records",
         pass_files},
        // yelsor, keyboard: a refused frequency is asked again.
        {"frequency NaN at the keyboard", {{"c.cut", cut}},
         "1\nn\nc.cut\nNaN\n10\n0,315,8\n1\n100\n" + sweep + "1\nk.rnm\nn\n", 0,
         " Frequency NaN GHz refused: it must be positive\n Enter frequency (GHz) of file ", {}},
        // quelbar: a sweep at 1e30 wavelengths; q = -0.
        {"quelbar at 1e30 wavelengths", {}, "y\n3\n1\n1e30,1e30,1\nn\nn\nn\nn\n", 0,
         "  pattern integral did not converge at this spacing", {}},
        // quelbar: a sweep of 201 spacings whose integrals all reach the work
        // bound: once one has, the larger ones are not integrated.
        {"quelbar at 201 spacings past its precision", {}, "y\n3\n1\n10000,10200,1\nn\nn\nn\nn\n", 0,
         "      10200.000  pattern integral not formed: it did not converge at a smaller spacing", {}},
        {"quelbar with q = -0", {}, "y\n3\n-0\n0,1,0.5\nn\nn\nn\nn\n", 0,
         " 3 dB beamwidth:   180.00 10 dB beamwidth:   180.00", {}},
    };
    for (const Case& c : cases) {
        const std::string exe = std::string(c.what).rfind("quelbar", 0) == 0 ? QUELBAR_EXE : YELSOR_EXE;
        const ProgramRun run = test_program::run_fresh(exe, c.keyboard, c.files, HANG_GUARD);
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.console << run.errors;
        EXPECT_NE((run.console + run.errors).find(c.message), std::string::npos)
            << c.what << "\n" << run.console << run.errors;
        for (const auto& name : c.absent)
            EXPECT_FALSE(std::filesystem::exists(run.dir / name)) << c.what << ": " << name;
        for (const auto& [name, bytes] : c.files) EXPECT_EQ(run.file(name), bytes) << c.what << ": " << name;
        expect_only_finite_words(run, c.what);
        if (exe == QUELBAR_EXE) {
            // The listing has the same row or block as the console.
            EXPECT_EQ(run.console.find("NaN"), std::string::npos) << c.what;
            EXPECT_NE(run.file("quelbar.out").find(c.message), std::string::npos) << c.what << "\n"
                                                                                 << run.file("quelbar.out");
        }
    }
}

// The cut file's cuts reversed and the azimuths given descending describe
// the pattern of the ascending run: the same pattern file, the same
// listing (once the grid's rows had a negative step, every azimuth past the
// first cut fell outside the grid and the integrals ran to their bound).
TEST(BadInput, DescendingAzimuthsGiveTheAscendingPattern) {
    // Eight cuts that differ: field 1.8 cos^2 theta + 0.2 + 0.1 (azimuth / 45).
    auto cuts = [](bool reversed) {
        std::string s;
        char buf[128];
        for (int k = 0; k < 8; ++k) {
            const int c = reversed ? 7 - k : k;
            s += "cut at " + std::to_string(45 * c) + "\n";
            std::snprintf(buf, sizeof buf, "0.0 1.0 91 %d.0 1 1 2\n", 45 * c);
            s += buf;
            for (int j = 0; j <= 90; ++j) {
                const double t = j * 3.14159265358979 / 180;
                std::snprintf(buf, sizeof buf, " %.8E 0.0 0.0 0.0\n", 0.2 + 0.1 * c + 1.8 * std::cos(t) * std::cos(t));
                s += buf;
            }
        }
        return s;
    };
    const std::string keys = "2\ny.ans\n0,2,0.5\n";
    const ProgramRun up = test_program::run_fresh(YELSOR_EXE, keys, {{"c.cut", cuts(false)}, {"y.ans", answers("10", "0,315,8")}},
                                           HANG_GUARD);
    const ProgramRun down = test_program::run_fresh(
        YELSOR_EXE, keys, {{"c.cut", cuts(true)}, {"y.ans", answers("10", "315,0,8")}}, HANG_GUARD);
    ASSERT_EQ(up.status, 0) << up.console << up.errors;
    ASSERT_EQ(down.status, 0) << down.console << down.errors;
    EXPECT_EQ(down.file("YELSOR001.PAF"), up.file("YELSOR001.PAF"));
    EXPECT_EQ(down.file("yelsor.out"), up.file("yelsor.out"));
    EXPECT_EQ(down.file("yelsor.out").find("did not converge"), std::string::npos) << down.file("yelsor.out");
    EXPECT_EQ(down.file("r.rnm"), up.file("r.rnm"));
}

// One cut: the pattern file's row step is finite (the largest single), one
// row, and the run completes with every word finite.
TEST(BadInput, OneCutFileGetsAFiniteRowStep) {
    std::string one = four_cuts();
    one = one.substr(0, one.find("cut at 45"));
    for (const char* azimuths : {"0,90,1", "90,0,1", "45,45,1"}) {
        const ProgramRun run = test_program::run_fresh(YELSOR_EXE, "2\ny.ans\n0,1,0.5\n",
                                                {{"c.cut", one}, {"y.ans", answers("10", azimuths)}}, HANG_GUARD);
        ASSERT_EQ(run.status, 0) << azimuths << "\n" << run.console << run.errors;
        const std::vector<unsigned char> paf = read_bytes((run.dir / "YELSOR001.PAF").string());
        ASSERT_GE(paf.size(), 32u);
        EXPECT_EQ(iword(paf, 4), 1) << azimuths;
        EXPECT_EQ(fword(paf, 20), 3.4028235e38f) << azimuths;
        expect_only_finite_words(run, azimuths);
    }
}

}  // namespace
