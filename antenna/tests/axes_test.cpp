// Tests of the axes, grid, axis numbers, axis titles and trace legend: exact
// records and record order in the plot file, tick and line counts, the worked
// label examples, the limits with their console messages, and a rendering of
// a small page with hp2xx.
//
// Sources: the worked examples of the axis numbering (0.5 on 0 to 5, 10 on
// 0 to 100, 0.1 on 0 to 1, 0.5 on -1 to 1, 5 on -30 to 0), the minor
// subdivision table (1, 10, 0.1 -> 10; 2, 0.2 -> 4; 2.5, 0.25 -> 5; 3 -> 6;
// 4 -> 4; 5, 0.5 -> 5), the record forms of the plot file, and plotter units
// computed as floor(thousandths * 10160 / 9999) in integer arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "axes.h"
#include "io.h"
#include "plot_driver.h"
#include "test_support.h"

namespace {

using antenna_test::is_down;
using antenna_test::is_up;
using antenna_test::read_file;
using antenna_test::rec_x;
using antenna_test::rec_y;

const std::string ETX(1, '\x03');
const std::string LABEL_END = " " + ETX;
const std::string VERTICAL = " DI0.,1.";
const std::string HORIZONTAL = " DI1.,0.";

// Plotter units of a position given in thousandths of an inch.
long long units(long long thousandths) { return thousandths * 10160 / 9999; }

class Axes : public ::testing::Test {
protected:
    void SetUp() override {
        reset_plot_driver();
        reset_gridl();
        io::test_begin("");
        name_ = antenna_test::test_file("axes_", ".plt");
        // The graph's wide frame, the usual character cell, data 0 to 5 on both axes.
        PLOTIF.XLEFT = 1.5f;
        PLOTIF.YBOT = 1.2f;
        PLOTIF.XRIGHT = 9.0f;
        PLOTIF.YTOP = 6.2f;
        PLOTIF.CHWID = 0.114f;
        PLOTIF.CHHGT = 0.15f;
        scales(0.0f, 5.0f, 0.0f, 5.0f);
    }
    void TearDown() override {
        io::test_end();
        reset_plot_driver();
        reset_gridl();
    }
    void scales(float xmin, float xmax, float ymin, float ymax) {
        PLOTIF.XORIG = xmin;
        PLOTIF.YORIG = ymin;
        PLOTIF.XSCAL = (PLOTIF.XRIGHT - PLOTIF.XLEFT) / (xmax - xmin);
        PLOTIF.YSCAL = (PLOTIF.YTOP - PLOTIF.YBOT) / (ymax - ymin);
    }
    void open() { PINITF(2, name_); }
    std::vector<std::string> body() {
        io::close(PLOT_CHANNEL);
        return antenna_test::records_after_init(read_file(name_), antenna_test::PROGRAM_CELL_SIZE);
    }
    std::string name_;
};

// The "LB" texts among the records, without the "LB".
std::vector<std::string> labels(const std::vector<std::string>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs)
        if (r.compare(0, 2, "LB") == 0) out.push_back(r.substr(2));
    return out;
}

// Ticks of an axis: pen-down records other than the axis line, sorted by length.
struct TickCount { int major = 0, minor = 0; };
TickCount x_ticks(const std::vector<std::string>& recs) {
    TickCount t;
    for (std::size_t i = 2; i < recs.size(); ++i) {
        if (!is_down(recs[i])) continue;
        if (rec_y(recs[i]) == units(1400)) ++t.major;   // 0.2 in above the axis at 1.2 in
        else if (rec_y(recs[i]) == units(1300)) ++t.minor;
        else ADD_FAILURE() << recs[i];
    }
    return t;
}

TEST_F(Axes, BottomAxisOfHalfSteps) {
    open();
    XSCALE(0.0f, 0.5f, 5.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 2u + 2 * 11 + 2 * 40 + 1);
    EXPECT_EQ(recs[0], "PU;PA  1524,  1219;");
    EXPECT_EQ(recs[1], "PD;PA  9144,  1219;");
    const TickCount t = x_ticks(recs);
    EXPECT_EQ(t.major, 11);
    EXPECT_EQ(t.minor, 40);   // 5 intervals per step, majors skipped
    // Majors 0.75 in apart from the left end; the last tick on the right end.
    for (int i = 0; i < 11; ++i) {
        const auto& up = recs[2 + 2 * static_cast<std::size_t>(i)];
        EXPECT_TRUE(is_up(up));
        EXPECT_NEAR(rec_x(up), units(1500 + 750 * i), 1) << i;
    }
    // Final pen-up at the last tick place, the right end of the axis.
    EXPECT_EQ(recs.back(), "PU;PA  9144,  1219;");
}

TEST_F(Axes, MinorSubdivisionFromTheStepMantissa) {
    struct Row { float step; int intervals; };
    const Row rows[] = {{1.0f, 10}, {10.0f, 10}, {0.1f, 10}, {0.01f, 10}, {2.0f, 4}, {0.2f, 4}, {2.5f, 5},
                        {0.25f, 5}, {3.0f, 6}, {4.0f, 4}, {5.0f, 5}, {0.5f, 5}, {-0.5f, 5}, {50.0f, 5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        open();
        scales(0.0f, r.step, 0.0f, 5.0f);
        XSCALE(0.0f, r.step, r.step);   // one step: two majors
        const TickCount t = x_ticks(body());
        EXPECT_EQ(t.major, 2);
        EXPECT_EQ(t.minor, r.intervals - 1);
    }
}

TEST_F(Axes, LeftAxisMirrorsTheBottomOne) {
    open();
    YSCALE(0.0f, 1.0f, 5.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 2u + 2 * 6 + 2 * 45 + 1);
    EXPECT_EQ(recs[0], "PU;PA  1524,  1219;");
    EXPECT_EQ(recs[1], "PD;PA  1524,  6298;");
    int major = 0, minor = 0;
    for (std::size_t i = 2; i + 1 < recs.size(); i += 2) {
        EXPECT_TRUE(is_up(recs[i]));
        EXPECT_EQ(rec_x(recs[i]), 1524);
        EXPECT_EQ(rec_y(recs[i + 1]), rec_y(recs[i]));
        if (rec_x(recs[i + 1]) == units(1700)) ++major;
        else if (rec_x(recs[i + 1]) == units(1600)) ++minor;
        else ADD_FAILURE() << recs[i + 1];
    }
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 45);
    EXPECT_EQ(recs.back(), "PU;PA  1524,  6298;");
}

TEST_F(Axes, AxisWithZeroOrTinyStepDrawsItsLineOnly) {
    for (float step : {0.0f, 1e-6f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(step);
        io::test_begin("");
        open();
        XSCALE(0.0f, step, 5.0f);
        YSCALE(0.0f, step, 5.0f);
        const auto recs = body();
        EXPECT_EQ(recs, (std::vector<std::string>{"PU;PA  1524,  1219;", "PD;PA  9144,  1219;",
                                                  "PU;PA  1524,  1219;", "PU;PA  1524,  1219;",
                                                  "PD;PA  1524,  6298;", "PU;PA  1524,  1219;"}));
        EXPECT_EQ(io::test_console(), " Axis Error: more than 1000 ticks\n Axis Error: more than 1000 ticks\n");
    }
}

TEST_F(Axes, GridOfHalfSteps) {
    PLOTIF.DASHL = 0.0f;
    open();
    GRIDL(0.5f, 0.5f, 0.0f, 0.0f, 5.0f, 5.0f, 1);
    const auto recs = body();
    // Frame, 10 vertical and 10 horizontal lines, the final pen-up.
    ASSERT_EQ(recs.size(), 5u + 20 + 20 + 1);
    EXPECT_EQ(recs[0], "PU;PA  1524,  1219;");
    EXPECT_EQ(recs[1], "PD;PA  9144,  1219;");
    EXPECT_EQ(recs[2], "PD;PA  9144,  6298;");
    EXPECT_EQ(recs[3], "PD;PA  1524,  6298;");
    EXPECT_EQ(recs[4], "PD;PA  1524,  1219;");
    for (int i = 0; i < 10; ++i) {
        const auto& top = recs[5 + 2 * static_cast<std::size_t>(i)];
        const auto& bottom = recs[6 + 2 * static_cast<std::size_t>(i)];
        EXPECT_TRUE(is_up(top));
        EXPECT_EQ(rec_y(top), 6298);
        EXPECT_EQ(rec_y(bottom), 1219);
        EXPECT_NEAR(rec_x(top), units(1500 + 750 * (i + 1)), 1);
    }
    // The last vertical line lies on the frame's right edge.
    EXPECT_EQ(recs[23], "PU;PA  9144,  6298;");
    // Horizontal lines from right to left; the last one on the top edge.
    EXPECT_EQ(recs[25], "PU;PA  9144,  1727;");
    EXPECT_EQ(recs[26], "PD;PA  1524,  1727;");
    EXPECT_EQ(recs[43], "PU;PA  9144,  6298;");
    EXPECT_EQ(recs[45], "PU;PA  9144,  6298;");
    EXPECT_EQ(io::test_console(), "");
}

TEST_F(Axes, DashedGridLines) {
    PLOTIF.DASHL = 0.05f;
    open();
    GRIDL(5.0f, 5.0f, 0.0f, 0.0f, 5.0f, 5.0f, 1);
    const auto recs = body();
    // The one vertical line of 5 in is drawn in 0.05 in steps (the last step
    // falls short in single precision, so 99 or 100 steps), all pen down.
    ASSERT_GT(recs.size(), 6u);
    std::size_t i = 6;
    int steps = 0;
    for (; i < recs.size() && is_down(recs[i]); ++i) ++steps;
    EXPECT_GE(steps, 99);
    EXPECT_LE(steps, 100);
}

TEST_F(Axes, GridStopsAfterOneHundredLines) {
    scales(0.0f, 100.0f, 0.0f, 5.0f);
    open();
    GRIDL(1.0f, 0.5f, 0.0f, 0.0f, 100.0f, 5.0f, 1);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 5u + 200);
    // All 100 are vertical (top to bottom); no horizontal line, no final move.
    for (std::size_t i = 5; i < recs.size(); i += 2) {
        EXPECT_EQ(rec_y(recs[i]), 6298);
        EXPECT_EQ(rec_y(recs[i + 1]), 1219);
    }
    EXPECT_EQ(recs.back(), "PD;PA  9144,  1219;");
    EXPECT_EQ(io::test_console(), " Grid Error: more than 100 lines\n");
}

TEST_F(Axes, GridWithZeroStepsIsBounded) {
    open();
    GRIDL(0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 5.0f, 1);
    GRIDL(std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.0f, 0.0f, 5.0f, 5.0f, 1);
    const auto recs = body();
    // Lines at positions that are not a number write no records.
    EXPECT_EQ(recs.size(), 5u + 200 + 5);
    EXPECT_EQ(io::test_console(), " Grid Error: more than 100 lines\n Grid Error: more than 100 lines\n");
}

TEST_F(Axes, GridFinalMoveKeepsTheLastHeightOfAnEarlierCall) {
    PLOTIF.DASHL = 0.0f;
    open();
    GRIDL(0.5f, 2.5f, 0.0f, 0.0f, 5.0f, 5.0f, 1);    // horizontal lines at 2.5 and 5
    GRIDL(0.5f, -1.0f, 0.0f, 0.0f, 5.0f, 5.0f, 1);   // no horizontal line
    const auto recs = body();
    EXPECT_EQ(recs.back(), "PU;PA  9144,  6298;");
}

// Axis numbers of the x axis for a step and a range.
std::vector<std::string> x_numbers(const std::vector<std::string>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs) {
        if (r == VERTICAL) break;
        if (r.compare(0, 2, "LB") == 0) out.push_back(r.substr(2));
    }
    return out;
}

TEST_F(Axes, WorkedAxisNumberExamples) {
    struct Row { float step, vmin, vmax; std::vector<std::string> texts; };
    const std::vector<Row> rows = {
        {0.5f, 0.0f, 5.0f, {"0.", "0.5 ", "1.0 ", "1.5 ", "2.0 ", "2.5 ", "3.0 ", "3.5 ", "4.0 ", "4.5 ", "5.0 "}},
        {10.0f, 0.0f, 100.0f, {"0.", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100."}},
        {0.1f, 0.0f, 1.0f,
         {"0.", "0.10", "0.20", "0.30", "0.40", "0.50", "0.60", "0.70", "0.80", "0.90", "1.00"}},
        {0.5f, -1.0f, 1.0f, {"-1.0", "-0.5", "0.", "0.5 ", "1.0 "}},
        {5.0f, -30.0f, 0.0f, {"-30.", "-25.", "-20.", "-15.", "-10.", "-5", "0."}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        open();
        scales(r.vmin, r.vmax, 0.0f, 5.0f);
        GRDLB(r.step, 1.0f, r.vmin, 0.0f, r.vmax, 5.0f, 1.0f, 1.0f);
        EXPECT_EQ(x_numbers(body()), r.texts);
    }
}

TEST_F(Axes, AxisNumbersRecordOrder) {
    open();
    GRDLB(0.5f, 0.5f, 0.0f, 0.0f, 5.0f, 5.0f, 1.0f, 1.0f);
    const auto recs = body();
    // 11 x numbers, the vertical lettering, 11 y numbers (one per grid line,
    // the start included), the horizontal lettering and the pen-up move to
    // (0, 0).
    ASSERT_EQ(recs.size(), 3u * 11 + 1 + 3 * 11 + 2);
    for (std::size_t i = 0; i < 33; i += 3) {
        EXPECT_TRUE(is_up(recs[i]));
        EXPECT_EQ(recs[i + 1].substr(0, 2), "LB");
        EXPECT_EQ(recs[i + 2], LABEL_END);
    }
    // "0." centred under the left end: 1.5 - 0.114 in, 1.2 - 1.1 x 0.15 in.
    EXPECT_EQ(recs[0], "PU;PA  1408,  1051;");
    EXPECT_EQ(recs[1], "LB0.");
    // "0.5 " (two words) 2 x 0.114 in left of its tick at 2.25 in.
    EXPECT_EQ(recs[3], "PU;PA  2054,  1051;");
    EXPECT_EQ(recs[4], "LB0.5 ");
    EXPECT_EQ(recs[33], VERTICAL);
    for (std::size_t i = 34; i < 67; i += 3) {
        EXPECT_TRUE(is_up(recs[i]));
        EXPECT_EQ(rec_x(recs[i]), units(1455));   // 1.5 - 0.3 x 0.15 in
        EXPECT_EQ(recs[i + 2], LABEL_END);
    }
    // The number of the bottom edge starts on it (centred on its tick it
    // would reach below the frame, into the x numbers).
    EXPECT_EQ(recs[35], "LB0.");
    EXPECT_EQ(rec_y(recs[34]), units(1200));
    // The next ones centred on their ticks: 1.7 in, less 2 x 0.114 in, plus
    // 0.057 in.
    EXPECT_EQ(recs[38], "LB0.5 ");
    EXPECT_NEAR(rec_y(recs[37]), units(1529), 1);
    EXPECT_NEAR(rec_y(recs[40]), units(2029), 1);
    // The number of the top edge ends on it, three characters below 6.2 in
    // (centred it would reach above the frame, into the page titles); the one
    // below it moves down to stay half a character clear of it.
    EXPECT_EQ(recs[65], "LB5.0 ");
    EXPECT_NEAR(rec_y(recs[64]), units(5858), 1);
    EXPECT_EQ(recs[62], "LB4.5 ");
    EXPECT_NEAR(rec_y(recs[61]), units(5459), 1);
    EXPECT_EQ(recs[67], HORIZONTAL);
    EXPECT_EQ(recs[68], "PU;PA     0,     0;");
}

TEST_F(Axes, AxisNumbersWithMultiplier) {
    open();
    GRDLB(0.5f, 1.0f, 0.0f, 0.0f, 5.0f, 5.0f, 10.0f, -1.0f);
    const auto texts = labels(body());
    ASSERT_EQ(texts.size(), 11u + 6);
    EXPECT_EQ(texts[1], "5.");
    EXPECT_EQ(texts[10], "50");
    EXPECT_EQ(texts[11], "0.");
    EXPECT_EQ(texts[12], "-1.0");
    EXPECT_EQ(texts[16], "-5.0");
}

// Expected texts of the numbers `from`, `from` + `step`, ... `to` with one
// decimal, in two-character words.
std::vector<std::string> one_decimal(int from, int step, int to) {
    std::vector<std::string> out;
    for (int v = from; v <= to; v += step) {
        std::string t = v == 0 ? "0." : std::to_string(v) + ".0";
        if (t.size() % 2) t += ' ';
        out.push_back(t);
    }
    return out;
}

TEST_F(Axes, XNumbersStopAfterOneHundredAndOne) {
    scales(0.0f, 100.0f, 0.0f, 5.0f);
    open();
    GRDLB(1.0f, 1.0f, 0.0f, 0.0f, 100.0f, 5.0f, 1.0f, 1.0f);
    const auto recs = body();
    // The 101 numbers of lines 0.075 in apart, up to four characters long:
    // one on every fourth line, in 60 % of the cell, which is restored.
    ASSERT_EQ(recs.size(), 1 + 3u * 26 + 1);
    EXPECT_EQ(recs.front(), "SI 0.114, 0.150;");
    EXPECT_EQ(recs.back(), "SI 0.190, 0.250;");
    EXPECT_EQ(labels(recs), one_decimal(0, 4, 100));
    EXPECT_EQ(io::test_console(),
              " X-axis numbers on one grid line in 4: the lines are too close for a number on each\n"
              " Number of X-axis labels exceeds 100\n");
}

TEST_F(Axes, YNumbersStopAfterOneHundred) {
    scales(0.0f, 5.0f, 0.0f, 200.0f);
    open();
    GRDLB(5.0f, 1.0f, 0.0f, 0.0f, 5.0f, 200.0f, 1.0f, 1.0f);
    const auto recs = body();
    // 2 x numbers, the vertical lettering, the first 101 y numbers (lines
    // 0.025 in apart: one on every tenth line, at half size), the cell
    // restored, the horizontal lettering; no final pen-up move.
    ASSERT_EQ(recs.size(), 3u * 2 + 1 + 1 + 3 * 11 + 1 + 1);
    EXPECT_EQ(recs[6], VERTICAL);
    EXPECT_EQ(recs[7], "SI 0.095, 0.125;");
    EXPECT_EQ(recs[recs.size() - 2], "SI 0.190, 0.250;");
    EXPECT_EQ(recs.back(), HORIZONTAL);
    const auto texts = labels(recs);
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 2, texts.end()), one_decimal(0, 10, 100));
    EXPECT_EQ(io::test_console(),
              " Y-axis numbers on one grid line in 10: the lines are too close for a number on each\n"
              " Number of Y-axis labels exceeds 100\n");
}

TEST_F(Axes, AxisNumbersWithZeroStepOrEqualLimitsAreBounded) {
    open();
    // Zero steps: every number is the start value at the same place, until
    // the limit of 101; lettered once.
    GRDLB(0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 5.0f, 1.0f, 1.0f);
    // Equal limits: one number at the start of each axis.
    GRDLB(1.0f, 1.0f, 2.0f, 3.0f, 2.0f, 3.0f, 1.0f, 1.0f);
    const auto recs = body();
    EXPECT_EQ(io::test_console(),
              " X-axis numbers on one grid line in 101: the lines are too close for a number on each\n"
              " Number of X-axis labels exceeds 100\n");
    EXPECT_EQ(labels(recs), (std::vector<std::string>{"0.", "2.0 ", "3.0 "}));
    EXPECT_EQ(recs.back(), "PU;PA     0,     0;");
}

TEST_F(Axes, NoNumbersOrTitlesWithoutPlotFile) {
    GRDLB(0.5f, 0.5f, 0.0f, 0.0f, 5.0f, 5.0f, 1.0f, 1.0f);
    XNAME(std::string(76, 'x'), 10);
    YNAME(std::string(76, 'y'), 10);
    TRACEL(1, 2, "Resistance", "E-plane");   // its records have nowhere to go
    EXPECT_EQ(PLOTIF.CHWID, 0.114f);
    EXPECT_FALSE(io::is_open(PLOT_CHANNEL));
    EXPECT_EQ(io::test_console(), "");
}

TEST(NumberWords, FormatsAndRefuses) {
    struct Row { float v; int nint, ndec; const char* text; };
    const Row rows[] = {
        {-0.5f, 1, 1, "-0.5"},     {-0.4f, 1, 2, "-0.40 "},      {0.0f, 3, 2, "0."},
        {0.0001f, 1, 3, "0."},     {123.456f, 3, 2, "123.45"},   {7.0f, 3, 0, "7."},
        {1234.5f, 2, 1, "34.5"},   {-30.1f, 2, 0, "-30."},       {-5.1f, 2, 0, "-5"},
        {12345.5f, 5, 6, "12345.500000"}, {5.2f, 2147483647, 0, "5."}, {0.25f, 0, 2, "0.25"},
        {-1.01f, 1, 1, "-1.0"},    {99.99f, 2, 1, "99.9"},
    };
    io::test_begin("");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        std::array<std::string, NUMBH_MAX_WORDS> words;
        int nw = -1;
        NUMBH(r.v, words.data(), r.nint, r.ndec, nw);
        std::string joined;
        for (int j = 0; j < nw; ++j) {
            EXPECT_EQ(words[static_cast<std::size_t>(j)].size(), 2u);
            joined += words[static_cast<std::size_t>(j)];
        }
        EXPECT_EQ(joined, r.text);
    }
    EXPECT_EQ(io::test_console(), "");
    // Too long for the six words, or not a number: refused, nothing written.
    const Row refused[] = {{1234567.0f, 7, 6, ""}, {-12345.5f, 5, 6, ""}, {1.0f, 1, 2147483647, ""},
                           {std::numeric_limits<float>::infinity(), 1, 1, ""},
                           {std::numeric_limits<float>::quiet_NaN(), 1, 1, ""}};
    for (const Row& r : refused) {
        std::array<std::string, NUMBH_MAX_WORDS> words;
        int nw = -1;
        NUMBH(r.v, words.data(), r.nint, r.ndec, nw);
        EXPECT_EQ(nw, 0) << r.v;
    }
    std::string expect;
    for (std::size_t i = 0; i < std::size(refused); ++i) expect += " Axis number does not fit in 12 characters\n";
    EXPECT_EQ(io::test_console(), expect);
    io::test_end();
}

TEST_F(Axes, AxisTitles) {
    open();
    std::string title(76, ' ');
    title.replace(0, 15, "Spacing (wavel)");
    XNAME(title, 15);
    XNAME(title, 0);
    XNAME(title, 200);    // clamped to the 76-character field
    YNAME(title, 15);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 3u * 3 + 5);
    // Centred: (9.0 + 1.5) / 2 - 15 x 0.114 / 2 in; 1.2 - 2.5 x 0.15 in.
    EXPECT_EQ(recs[0], "PU;PA  4464,   838;");   // 4.395 in is 4.39499998 in single precision
    EXPECT_EQ(recs[1], "LBSpacing (wavel)");
    EXPECT_EQ(recs[2], LABEL_END);
    EXPECT_EQ(recs[3], "PU;PA  5334,   838;");
    EXPECT_EQ(recs[4], "LB");
    EXPECT_EQ(recs[5], LABEL_END);
    EXPECT_EQ(recs[7], "LB" + title);
    // y title: 1.5 - 1.7 x 0.15 in; ((1.2 + 6.2) - 15 x 0.114) / 2 in.
    EXPECT_EQ(recs[9], "PU;PA  1265,  2890;");
    EXPECT_EQ(recs[10], VERTICAL);
    EXPECT_EQ(recs[11], "LBSpacing (wavel)");
    EXPECT_EQ(recs[12], LABEL_END);
    EXPECT_EQ(recs[13], HORIZONTAL);
}

TEST_F(Axes, TraceLegendRows) {
    // The graph's legend frame and dash step.
    PLOTIF.XRIGHT = 8.7f;
    PLOTIF.YTOP = 6.0f;
    PLOTIF.DASHL = 0.05f;
    open();
    std::string upper(16, ' '), lower(20, ' ');
    upper.replace(0, 10, "Resistance");
    TRACEL(1, 2, upper, lower);
    TRACEL(2, 0, "E-plane", "0123456789012345678901234");
    const auto recs = body();
    // Row 1: cell 2/3 of 0.114 x 0.15, a sample of eight dash steps (nine
    // steps of 0.05 in measured in single precision fall just short), the two
    // labels, the cell restored.
    ASSERT_EQ(recs.size(), 18u + 9);
    EXPECT_EQ(recs[0], "SI 0.127, 0.167;");
    EXPECT_TRUE(is_up(recs[1]));
    // Anchor: 8.7 + 1.5 x 0.076 in, 6.0 - 1.5 x 0.1 in.
    EXPECT_EQ(recs[1], "PU;PA  8955,  5943;");
    std::string dash_pens;
    for (std::size_t i = 2; i < 10; ++i) dash_pens += is_down(recs[i]) ? 'd' : is_up(recs[i]) ? 'u' : '?';
    EXPECT_EQ(dash_pens, "dudududu");
    EXPECT_EQ(recs[10], "PU;PA  9451,  5892;");
    EXPECT_EQ(recs[11], "DI1.,0.;LBResistance");
    EXPECT_EQ(recs[12], ETX);
    EXPECT_EQ(recs[13], "PU;PA  9451,  5790;");
    EXPECT_EQ(recs[14], "DI1.,0.;LB ");   // a blank label is one blank
    EXPECT_EQ(recs[15], ETX);
    EXPECT_EQ(recs[16], recs[13]);
    EXPECT_EQ(recs[17], "SI 0.190, 0.250;");
    // Row 2, pattern 0: no sample line; 3 x 0.1 in lower; label 2 cut at 20.
    EXPECT_EQ(recs[18], "SI 0.127, 0.167;");
    EXPECT_EQ(recs[19], "PU;PA  9451,  5588;");
    EXPECT_EQ(recs[20], "DI1.,0.;LBE-plane");
    EXPECT_EQ(recs[23], "DI1.,0.;LB01234567890123456789");
    EXPECT_EQ(recs[25], recs[22]);
    EXPECT_EQ(recs[26], "SI 0.190, 0.250;");
    EXPECT_EQ(PLOTIF.CHWID, 0.114f);
    EXPECT_EQ(PLOTIF.CHHGT, 0.15f);
}

TEST_F(Axes, BundledScalesAxesAndNumbers) {
    open();
    GRAF(0.0f, 1.0f, 10.0f, -20.0f, 5.0f, 0.0f, 1, 1.0f, 1.0f);
    EXPECT_EQ(PLOTIF.XORIG, 0.0f);
    EXPECT_EQ(PLOTIF.YORIG, -20.0f);
    EXPECT_FLOAT_EQ(PLOTIF.XSCAL, 0.75f);
    EXPECT_FLOAT_EQ(PLOTIF.YSCAL, 0.25f);
    GRAF(1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 5.0f, 1, 1.0f, 1.0f);   // refused
    EXPECT_FLOAT_EQ(PLOTIF.XSCAL, 0.75f);
    const auto recs = body();
    const auto texts = labels(recs);
    ASSERT_EQ(texts.size(), 11u + 5);
    EXPECT_EQ(texts[0], "0.");
    EXPECT_EQ(texts[11], "-20.");
    EXPECT_EQ(texts[12], "-15.");
    EXPECT_EQ(texts[15], "0.");
    EXPECT_EQ(recs[0], "PU;PA  1524,  1219;");   // the x axis comes first
    EXPECT_EQ(io::test_console(), " Graph Error: axis start equals axis stop\n");
}

// A small page rendered by hp2xx: frame, grid, ticks, numbers, titles, a
// dashed line and a legend row must give a non-empty picture.
TEST_F(Axes, PageRendersWithHp2xx) {
    REQUIRE_HP2XX();
    PLOTIF.XRIGHT = 8.7f;
    PLOTIF.YTOP = 6.0f;
    scales(0.0f, 5.0f, -30.0f, 0.0f);
    open();
    PPEN(1);
    PLOTIF.DASHL = 0.05f;
    MOVEPP(-1, 1.5f, 1.2f, 2);
    MOVEPP(1, 8.7f, 6.0f, 2);
    TRACEL(1, 2, "Resistance", "E-plane");
    PLOTIF.DASHL = 0.0f;
    GRIDL(0.5f, 5.0f, 0.0f, -30.0f, 5.0f, 0.0f, 1);
    XSCALE(0.0f, 0.5f, 5.0f);
    YSCALE(-30.0f, 5.0f, 0.0f);
    GRDLB(0.5f, 5.0f, 0.0f, -30.0f, 5.0f, 0.0f, 1.0f, 1.0f);
    XNAME("Spacing (wavelengths)", 21);
    YNAME("Coupling (dB)", 13);
    io::close(PLOT_CHANNEL);

    const antenna_test::Picture pic = antenna_test::render_with_hp2xx(name_, name_ + ".pbm", "-q");
    ASSERT_EQ(pic.status, 0) << pic.command << "\n" << pic.report;
    // P4 header: "P4", width, height, then packed rows.
    ASSERT_EQ(pic.magic, "P4");
    ASSERT_GT(pic.width, 100);
    ASSERT_GT(pic.height, 100);
    ASSERT_TRUE(pic.complete) << "short picture";
    const double fraction = pic.fraction();
    // Lines and lettering cover a few percent of the page, far from empty or full.
    EXPECT_GT(fraction, 0.005) << pic.ink << " of " << pic.width << " x " << pic.height;
    EXPECT_LT(fraction, 0.5);
}

}  // namespace
