// Tests of the HP-GL plot driver: exact records of the plot file, the inch to
// plotter-unit conversion, pen selection, dashed lines and their cycles, and
// the guards against zero patterns and non-finite or huge coordinates.
//
// Sources of the expected values: the record forms and the worked examples of
// the plot-file description (1.5 in -> 1524 units, 6.2 in -> 6298, the 0.52 in
// dashed segment), and the exact ratio 10160/9999 plotter units per
// thousandth of an inch evaluated in integer arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "io.h"
#include "plot_driver.h"
#include "test_support.h"

namespace {

using antenna_test::read_file;

class PlotFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_plot_driver();
        io::test_begin("");
        dir_ = test_scratch::folder().string() + "/";
        name_ = antenna_test::test_file("driver_", ".plt");
    }
    void TearDown() override {
        io::test_end();
        reset_plot_driver();
    }
    void open() { PINITF(2, name_); }
    // Close the plot file and return its records after "IN;".
    std::vector<std::string> body() {
        io::close(PLOT_CHANNEL);
        return antenna_test::records_after_init(read_file(name_));
    }
    std::string dir_, name_;
};

std::string pen_up(const char* x, const char* y) { return std::string("PU;PA") + x + "," + y + ";"; }
std::string pen_down(const char* x, const char* y) { return std::string("PD;PA") + x + "," + y + ";"; }

// Pens of a list of move records: 'd' down, 'u' up.
std::string pens(const std::vector<std::string>& recs) {
    std::string s;
    for (const auto& r : recs) s += r.compare(0, 2, "PD") == 0 ? 'd' : r.compare(0, 2, "PU") == 0 ? 'u' : '?';
    return s;
}

int record_x(const std::string& rec) { return std::stoi(rec.substr(5, 6)); }

TEST_F(PlotFile, InchesToPlotterUnitsTable) {
    struct Row { float inches; const char* units; };
    const Row rows[] = {{1.0f, "  1016"}, {1.2f, "  1219"}, {1.5f, "  1524"}, {6.0f, "  6096"},
                        {6.2f, "  6298"}, {8.7f, "  8839"}, {9.0f, "  9144"}, {0.0f, "     0"}};
    open();
    for (const Row& r : rows) MOVEAP(-1, r.inches, r.inches);
    MOVEAP(1, 8.7f, 6.2f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), std::size(rows) + 1);
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(recs[i], pen_up(rows[i].units, rows[i].units)) << rows[i].inches << " in";
    EXPECT_EQ(recs.back(), pen_down("  8839", "  6298"));
}

TEST_F(PlotFile, ThousandthsToPlotterUnitsAgainstExactRatio) {
    // PX = INT(IX / SX) with SX = 9999/10160 rounded to single precision is
    // one unit below floor(IX * 10160 / 9999) at 7639, 8819 and 9999 only.
    open();
    for (int ix = 0; ix <= 12000; ++ix) SPLOT(1, -1, 1, ix, ix);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 12001u);
    std::vector<int> below;
    int worst = 0;
    for (int ix = 0; ix <= 12000; ++ix) {
        const long long exact = static_cast<long long>(ix) * 10160 / 9999;
        const int got = record_x(recs[static_cast<std::size_t>(ix)]);
        worst = std::max(worst, static_cast<int>(std::llabs(exact - got)));
        if (got != exact) {
            EXPECT_EQ(got, exact - 1) << ix;
            below.push_back(ix);
        }
    }
    EXPECT_EQ(below, (std::vector<int>{7639, 8819, 9999})) << "worst difference " << worst;
}

TEST_F(PlotFile, FileStartsWithInitialiseAndEndsEveryRecordInCrLf) {
    open();
    EXPECT_EQ(PLOTIF.IPUNIT, 13);
    MOVEAP(-1, 1.5f, 1.2f);
    io::close(PLOT_CHANNEL);
    EXPECT_EQ(read_file(name_), "IN;\r\nPU;PA  1524,  1219;\r\n");
}

TEST_F(PlotFile, PenSelectRecord) {
    open();
    for (int pen : {0, 3, 9, 12, -1}) PPEN(pen);
    EXPECT_EQ(body(), (std::vector<std::string>{"SP0;", "SP3;", "SP9;", "SP*;", "SP*;"}));
}

TEST_F(PlotFile, CharacterSizeRecord) {
    open();
    LTSIZE(0.114f, 0.15f);
    EXPECT_EQ(PLOTIF.CHWID, 0.114f);
    EXPECT_EQ(PLOTIF.CHHGT, 0.15f);
    LTSIZE(0.171f, 0.225f);   // the 1.5-times cell of an upper page title
    EXPECT_EQ(body(), (std::vector<std::string>{"SI 0.190, 0.250;", "SI 0.285, 0.375;"}));
}

// Every plot file opened after the program set its character cell starts
// with the size record of that cell (each side times 2.5/1.5), so that a
// viewer letters the labels at that size: the first file and each later one.
TEST_F(PlotFile, EveryFileStartsWithTheCharacterSizeTheProgramSet) {
    struct Cell { float width, height; const char* head; };
    const Cell cells[] = {
        {0.114f, 0.15f, "IN;\r\nSI 0.190, 0.250;\r\n"},   // the programs' cell
        {0.2f, 0.3f, "IN;\r\nSI 0.333, 0.500;\r\n"},
        {0.0f, 0.0f, "IN;\r\n"},                          // no cell set: nothing to state
    };
    for (const Cell& c : cells) {
        PLOTIF.CHWID = c.width;
        PLOTIF.CHHGT = c.height;
        open();
        const std::string second = dir_ + "driver_size_second.plt";
        PINITF(2, second);
        io::close(PLOT_CHANNEL);
        EXPECT_EQ(read_file(name_), c.head) << c.width;
        EXPECT_EQ(read_file(second), c.head) << c.width;
        std::remove(second.c_str());
    }
}

TEST_F(PlotFile, DriverFunctionsOtherThanMoves) {
    open();
    SPLOT(3, 0, 0, 0, 0);                 // page advance
    SPLOT(7, 0, 0, 0, 0);                 // unknown function: nothing
    SPLOT(1, 2, 1, 1000, 1000);           // pen other than -1 and 1: nothing
    SPLOT(-5, 0, 0, 10160, 10160);        // initialise selecting pen 1
    SPLOT(1, 1, 1, 1500, 1200);
    EXPECT_EQ(body(), (std::vector<std::string>{"PG;", "IN;", "SP1;", pen_down("  1524", "  1219")}));
}

TEST_F(PlotFile, MovesBeforeAnyPlotFileAreIgnored) {
    MOVEAP(-1, 1.0f, 1.0f);
    PPEN(2);
    SPLOT(3, 0, 0, 0, 0);
    EXPECT_EQ(PLOTIF.IPUNIT, 0);
    EXPECT_FALSE(io::is_open(PLOT_CHANNEL));
    open();
    EXPECT_TRUE(body().empty());
}

TEST_F(PlotFile, SecondPlotFileStartsAnewAndLeavesTheFirstComplete) {
    PLOTIF.XLEFT = 1.5f;
    PLOTIF.DASHL = 0.05f;
    open();
    MOVEAP(1, 1.0f, 1.0f);
    const std::string second = dir_ + "driver_second.plt";
    PINITF(2, second);
    MOVEAP(-1, 0.0f, 0.0f);
    // The first file is closed and complete; the plot state is untouched.
    EXPECT_EQ(read_file(name_), "IN;\r\nPD;PA  1016,  1016;\r\n");
    EXPECT_EQ(PLOTIF.XLEFT, 1.5f);
    EXPECT_EQ(PLOTIF.DASHL, 0.05f);
    io::close(PLOT_CHANNEL);
    EXPECT_EQ(read_file(second), "IN;\r\nPU;PA     0,     0;\r\n");
    // Opening an existing name rewrites it from its start.
    PINITF(2, second);
    io::close(PLOT_CHANNEL);
    EXPECT_EQ(read_file(second), "IN;\r\n");
}

TEST_F(PlotFile, DashedSegmentOfHalfAnInch) {
    PLOTIF.DASHL = 0.05f;
    open();
    MOVEPP(-1, 1.0f, 1.0f, 2);
    MOVEPP(1, 1.52f, 1.0f, 2);
    auto recs = body();
    ASSERT_EQ(recs.size(), 11u);
    EXPECT_EQ(recs[0], pen_up("  1016", "  1016"));
    recs.erase(recs.begin());
    EXPECT_EQ(pens(recs), "dudududu" "du");
    // Steps 0.05 in apart, the last 0.50 in from the start: within one unit
    // (the single-precision sum of the steps) of the exact truncated units.
    long long worst = 0;
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const long long exact = (1000 + 50 * static_cast<long long>(i + 1)) * 10160 / 9999;
        worst = std::max(worst, std::llabs(record_x(recs[i]) - exact));
        EXPECT_EQ(recs[i].substr(11), ",  1016;");
    }
    EXPECT_LE(worst, 1) << "worst step position error in plotter units";
    EXPECT_NEAR(record_x(recs.back()), 1524, 1);
}

TEST_F(PlotFile, DashCycleRunsOnAcrossSegments) {
    PLOTIF.DASHL = 0.05f;
    open();
    MOVEPP(-1, 1.0f, 1.0f, 2);
    MOVEPP(1, 1.52f, 1.0f, 2);   // ten steps, ends at 1.50 in with a pen-up step
    MOVEPP(1, 1.63f, 1.0f, 2);   // measured from 1.50: two steps, 1.55 down and 1.60 up
    auto recs = body();
    ASSERT_EQ(recs.size(), 13u);
    EXPECT_EQ(pens({recs.end() - 2, recs.end()}), "du");
    EXPECT_NEAR(record_x(recs[11]), 1550 * 10160 / 9999, 1);
    EXPECT_NEAR(record_x(recs[12]), 1600 * 10160 / 9999, 1);
}

TEST_F(PlotFile, SolidPatternWithoutDashStepIsOneRecordPerMove) {
    PLOTIF.DASHL = 0.0f;
    open();
    MOVEPP(-1, 1.0f, 1.0f, 1);
    MOVEPP(1, 1.0f, 1.0f, 1);     // even a zero-length move writes its record
    MOVEPP(1, 1.5f, 1.2f, 1);
    MOVEPP(1, 9.0f, 6.0f, 1);
    EXPECT_EQ(body(), (std::vector<std::string>{pen_up("  1016", "  1016"), pen_down("  1016", "  1016"),
                                                pen_down("  1524", "  1219"), pen_down("  9144", "  6096")}));
}

TEST_F(PlotFile, SegmentBelowOneMillionthWritesNothingAndKeepsTheCycle) {
    PLOTIF.DASHL = 0.05f;
    open();
    MOVEPP(-1, 1.0f, 1.0f, 2);
    MOVEPP(1, 1.0000005f, 1.0f, 2);
    MOVEPP(1, 1.06f, 1.0f, 2);    // first step of the cycle: pen down
    const auto recs = body();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(pens(recs), "ud");
}

TEST_F(PlotFile, DashCyclesOfEveryPattern) {
    // One cycle step per move (DASHL 0); pens of the steps 0, 1, 2, ... after
    // a pen-up move.
    struct Row { int pattern; const char* steps; };
    const Row rows[] = {
        {1, "dddddddd"},     {2, "dudududu"},     {3, "ddudduddu"},     {4, "ddduddd"},
        {5, "ddududdudu"},   {6, "ddududddudud"}, {7, "ddududu" "ddududu"}, {8, "ddddudud" "ddddudud"},
        {11, "ddddududddd" "dddd"}, {-9, "ddddududd" "dddd"}, {0, "ddddd"},
    };
    PLOTIF.DASHL = 0.0f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pattern);
        reset_plot_driver();
        open();
        MOVEPP(-1, 0.0f, 0.0f, r.pattern);
        const std::string want = r.steps;
        for (std::size_t i = 0; i < want.size(); ++i) MOVEPP(1, 0.1f * static_cast<float>(i + 1), 0.0f, r.pattern);
        auto recs = body();
        ASSERT_EQ(recs.size(), want.size() + 1);
        recs.erase(recs.begin());
        EXPECT_EQ(pens(recs), want);
    }
}

TEST_F(PlotFile, PatternZeroWithDashStepDrawsSolid) {
    PLOTIF.DASHL = 0.05f;
    open();
    MOVEPP(-1, 1.0f, 1.0f, 0);
    MOVEPP(1, 1.26f, 1.0f, 0);
    auto recs = body();
    ASSERT_EQ(recs.size(), 6u);
    recs.erase(recs.begin());
    EXPECT_EQ(pens(recs), "ddddd");
}

TEST_F(PlotFile, HugeAndNonFiniteCoordinates) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    open();
    MOVEAP(1, 1e30f, -1e30f);     // beyond the six-character fields
    MOVEAP(-1, 2000.0f, -200.0f); // 2032000 and -203200 units: too wide as well
    MOVEAP(-1, nan, 1.0f);        // no place on the page: nothing written,
    MOVEAP(1, 1.0f, nan);         // not a stray line to the origin
    MOVEAP(1, inf, -inf);
    // A dashed segment to a point far off the page is one move to its end, a
    // segment to a non-finite point is skipped: no runaway dash loop.
    PLOTIF.DASHL = 0.05f;
    MOVEPP(-1, 1.0f, 1.0f, 2);
    MOVEPP(1, 1e30f, 1.0f, 2);
    MOVEPP(1, nan, nan, 2);
    MOVEPP(1, inf, 1.0f, 2);
    const auto recs = body();
    EXPECT_EQ(recs, (std::vector<std::string>{
                        pen_down("******", "******"), pen_up("******", "******"), pen_down("******", "******"),
                        pen_up("  1016", "  1016"), pen_down("******", "  1016")}));
}

TEST_F(PlotFile, IntegerDashedLine) {
    open();
    PLPAT(0, 2, 50, 0);               // dash length 50 thousandths
    PLPAT(1, 2, 1000, 1000);          // first call: straight to the point
    PLPAT(1, 2, 1520, 1000);          // 520 thousandths: ten dash steps
    const auto recs = body();
    ASSERT_EQ(recs.size(), 11u);
    EXPECT_EQ(recs[0], pen_down("  1016", "  1016"));
    // The first call set the cycle to step 0, so the steps start at step 1.
    EXPECT_EQ(pens({recs.begin() + 1, recs.end()}), "udududud" "ud");
    // Step i at 1000 + 50 i thousandths exactly.
    for (std::size_t i = 1; i < recs.size(); ++i) {
        const long long th = 1000 + 50 * static_cast<long long>(i);
        EXPECT_EQ(record_x(recs[i]), th * 10160 / 9999) << i;
    }
}

TEST_F(PlotFile, IntegerDashedLineEdgeCases) {
    open();
    // Before any initialisation the dash length is 0: one step per call.
    PLPAT(1, 2, 100, 100);
    PLPAT(1, 2, 200, 100);
    // Pattern 0 and a pen of -1.
    PLPAT(0, 0, 50, 0);
    PLPAT(1, 0, 0, 0);
    PLPAT(1, 0, 200, 0);              // three solid steps (the rest is not longer than a dash)
    PLPAT(-1, 3, 400, 0);             // four pen-up steps
    // A segment to the far end of the integer range is one move, not 40
    // million dash steps.
    PLPAT(1, 2, 2147483647, 0);
    // A negative dash length has no steps: one move.
    PLPAT(0, 2, -5, 0);
    PLPAT(1, 2, 0, 0);
    PLPAT(1, 2, 500, 0);
    auto recs = body();
    ASSERT_EQ(recs.size(), 13u);
    EXPECT_EQ(pens(recs), "ud" "d" "ddd" "uuuu" "d" "d" "u");
    EXPECT_EQ(recs[10], pen_down("******", "     0"));
    EXPECT_EQ(recs[12], pen_up("   508", "     0"));
}

TEST_F(PlotFile, CharacterSizeBeforeAnyPlotFile) {
    // A program may set its cell before it opens a plot file: the cell is set
    // and the record has nowhere to go.
    LTSIZE(0.114f, 0.15f);
    EXPECT_EQ(PLOTIF.CHWID, 0.114f);
    EXPECT_EQ(PLOTIF.CHHGT, 0.15f);
    EXPECT_FALSE(io::is_open(PLOT_CHANNEL));
    EXPECT_EQ(io::test_console(), "");
}

TEST(PlotFileDeath, CornerQueryReadsBackFromThePlotChannel) {
    // "OP" asks a plotter for its corners; a plot file has nothing to read
    // back, so the read ends the program with the run-time's message.
    const std::string name = test_scratch::file("driver_corner_query.plt");
    auto run = [&name]() {
        reset_plot_driver();
        PINITF(2, name);
        SPLOT(-3, -1, 0, 0, 0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(2), "End of file");
    EXPECT_EQ(read_file(name), "IN;\r\nIN;\r\nOP\r\n");
}

TEST(PlotFileDeath, ScreenDeviceIsRefused) {
    // The program ends after " VGA NOT SUPPORTED " on the console, a
    // free-format record; no plot file is opened.  The dying process's
    // console goes to a file so that its bytes can be checked.
    const std::string console = test_scratch::file("driver_vga_console.txt");
    const std::string plot = test_scratch::file("driver_vga.plt");
    std::remove(console.c_str());
    std::remove(plot.c_str());
    EXPECT_EXIT(
        {
            if (std::freopen(console.c_str(), "w", stdout) == nullptr) std::abort();
            reset_plot_driver();
            PINITF(1, plot);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(console), " VGA NOT SUPPORTED \n");
    EXPECT_FALSE(std::ifstream(plot).good());
}

}  // namespace
