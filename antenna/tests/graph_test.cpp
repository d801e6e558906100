// The interactive x-y graph driven through its dialogue: the keyboard as a
// raw byte stream, or an answer file on channel 50 with its echo, in both
// forms of the graph.  Checked: the console transcript byte for byte, and
// the plot file record by record (CR LF ends, record order, the records the
// graph itself places: pens, curve, frame corners, titles, character sizes).
//
// Expected coordinates come from the plot file's definition: a point at x
// inches is written as INT(INT(x 1000) / SX) plotter units, SX = 9999/10160
// in single precision; the frame corners are 1.5, 1.2, 9.0 (8.7), 6.2 (6.0)
// inches, i.e. 1524, 1219, 9144 (8839), 6298 (6096) units.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "axes.h"
#include "curves.h"
#include "dialogue.h"
#include "graph.h"
#include "io.h"
#include "plot_driver.h"
#include "label_geometry.h"
#include "test_support.h"

// The graph's form as the test log names a case, instead of the bytes of
// the value.
void PrintTo(PlotForm form, std::ostream* os) { *os << (form == PlotForm::Current ? "Current" : "Older"); }

namespace {

const std::string FIXTURES = GRAPH_FIXTURES;

using antenna_test::move_record;
using antenna_test::padded;
using antenna_test::plotter_units;
using antenna_test::read_plot;
using PlotFile = antenna_test::PlotRecords;

std::string move_record(bool down, float x, float y) {
    return move_record(down, plotter_units(x), plotter_units(y));
}


// One token per record, separated by blanks: the shape of the file.  Labels
// keep their text, pen and size records their values.
std::string shape(const std::vector<std::string>& records, std::size_t from = 0,
                  std::size_t to = std::string::npos) {
    std::string out;
    for (std::size_t i = from; i < records.size() && i < to; ++i) {
        const std::string& r = records[i];
        std::string t;
        if (r.rfind("PU;PA", 0) == 0) t = "PU";
        else if (r.rfind("PD;PA", 0) == 0) t = "PD";
        else if (r == " \x03") t = "END";
        else if (r == "\x03") t = "LEND";
        else if (r == " DI0.,1.") t = "VERT";
        else if (r == " DI1.,0.") t = "HORZ";
        else if (r.rfind("DI1.,0.;LB", 0) == 0) t = "LEG[" + r.substr(10) + "]";
        else if (r.rfind("LB", 0) == 0) t = "LB[" + r.substr(2) + "]";
        else t = r;
        if (!out.empty()) out += ' ';
        out += t;
    }
    return out;
}

// `tokens` n times, blank separated.
std::string rep(const std::string& tokens, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + tokens;
    return out;
}

class GraphTest : public antenna_test::DirectoryTest {
protected:
    // Each test writes its plot files into a fresh directory of its own, its
    // working directory while it runs (names in the answers are relative),
    // so tests can run in parallel processes.
    void enter_own_directory() {
        make_directory("graph_test");
        ASSERT_EQ(::chdir(dir.c_str()), 0) << dir;
    }
    void SetUp() override {
        if (home_.empty()) {
            char buf[4096];
            ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
            home_ = buf;
            enter_own_directory();
        }
        reset_rcplt();
        reset_raplc();
        reset_plot_driver();
        reset_gridl();
        set_plot_form(PlotForm::Current);
        antenna_test::reset_dialogue();
    }
    void TearDown() override {
        io::test_end();
        if (!home_.empty()) {
            EXPECT_EQ(::chdir(home_.c_str()), 0);
        }
        remove_directory();
        set_plot_form(PlotForm::Current);
        INPUTL.INUNIT = io::KEYBOARD;
    }
    // Start a graph dialogue: the keyboard bytes, and the answer file when named
    // (then answers come from channel 50).
    void begin(const std::string& keyboard, const std::string& answer_file = "") {
        io::test_begin(keyboard);
        seen_ = 0;
        PLOTIF.CHWID = 0.114f;
        PLOTIF.CHHGT = 0.15f;
        if (!answer_file.empty()) {
            io::open_text(io::ANSWER_FILE, FIXTURES + "/" + answer_file, io::TextOpen::Existing);
            INPUTL.INUNIT = io::ANSWER_FILE;
        }
    }
    void graph(const std::vector<float>& x, const std::vector<float>& y) {
        RCPLT(x.data(), y.data(), static_cast<int>(x.size()), INPUTL.INUNIT);
    }
    // Console output since the last call.
    std::string console() {
        const std::string all = io::test_console();
        const std::string fresh = all.substr(seen_);
        seen_ = all.size();
        return fresh;
    }
    std::size_t seen_ = 0;
    std::string home_;
};

const std::vector<float> X5 = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f};
const std::vector<float> Y5 = {0.0f, 0.25f, 1.0f, 0.25f, 0.0f};

// The grid, axes and numbers of a page with x 0..2 step 1 and y 0..1 step
// 0.5: frame, 2 vertical and 2 horizontal grid lines (`line` records each),
// the final move; the x axis line, 3 major and 18 minor ticks, final move;
// the y axis line, 3 major and 8 minor ticks, final move; 3 x numbers, the
// vertical lettering, 3 y numbers, horizontal lettering, pen to (0, 0).
std::string page_axes(const std::string& line) {
    return "SP1; PU PD PD PD PD " + rep(line, 4) + " PU " + rep("PU PD", 1 + 3 + 18) + " PU " +
           rep("PU PD", 1 + 3 + 8) + " PU" +
           " PU LB[0.] END PU LB[1.0 ] END PU LB[2.0 ] END"
           " VERT PU LB[0.] END PU LB[0.5 ] END PU LB[1.0 ] END HORZ PU";
}
const std::string PAGE_AXES_SOLID = page_axes("PU PD");

class GraphKeyboardTest : public GraphTest, public ::testing::WithParamInterface<PlotForm> {};

// At the keyboard nothing is echoed, so both forms hold the same dialogue
// and, for pattern 1, write the same file.
TEST_P(GraphKeyboardTest, FirstGraphDrawsAWholePage) {
    set_plot_form(GetParam());
    begin("0,2,1\n0,1,0.5\nfirst.plt\nFrequency (GHz)\nR (ohm)\n"
          "y\nLower title\nyes\nUpper title\n0,1\n3\nn\n");
    graph(X5, Y5);
    EXPECT_EQ(console(),
              " X axis limits:    0.0000E+00   2.0000E+00\n"
              " Enter X axis: start,stop,label increment "
              " Y axis limits:    0.0000E+00   1.0000E+00\n"
              " Enter Y axis: start,stop,label increment "
              " Enter Plot File Name "
              " Enter X axis title\n"
              " Enter Y axis title\n"
              " Add Title? "
              " Enter Lower Title\n"
              " Add Upper Title? "
              " Enter Upper Title\n"
              " Enter # of steps between data, Plot Pattern "
              " Enter Pen Number "
              " Label trace? ");
    io::test_end();

    const PlotFile p = read_plot("first.plt");
    ASSERT_TRUE(p.crlf);
    EXPECT_EQ(shape(p.records),
              "IN; SI 0.190, 0.250; SP3; PU PD PD PD PD " + PAGE_AXES_SOLID +
                  " PU LB[Frequency (GHz)] END PU VERT LB[R (ohm)] END HORZ"
                  " PU LB[Lower title] END SI 0.285, 0.375; PU LB[Upper title] END SI 0.190, 0.250;");
    // The curve: x scale 7.5 / 2, y scale 5 / 1 inches per unit on the wide frame.
    const float ys = static_cast<float>((double(6.2f) - double(1.2f)) / 1.0);
    const std::vector<std::string> curve = {
        move_record(false, 1.5f, 1.2f),
        move_record(true, 3.375f, static_cast<float>(0.25 * ys + double(1.2f))),
        move_record(true, 5.25f, static_cast<float>(1.0 * ys + double(1.2f))),
        move_record(true, 7.125f, static_cast<float>(0.25 * ys + double(1.2f))),
        move_record(true, 9.0f, 1.2f),
    };
    EXPECT_EQ(std::vector<std::string>(p.records.begin() + 3, p.records.begin() + 8), curve);
    // The frame on the wide page.
    const std::vector<std::string> frame = {
        move_record(false, 1524, 1219), move_record(true, 9144, 1219), move_record(true, 9144, 6298),
        move_record(true, 1524, 6298), move_record(true, 1524, 1219)};
    EXPECT_EQ(std::vector<std::string>(p.records.begin() + 9, p.records.begin() + 14), frame);
    // Page titles: the lower one at (XLEFT + CHWID, YTOP + CHHGT / 3), the
    // upper one a character height above it.
    const float xa = static_cast<float>(double(1.5f) + double(0.114f));
    const float ya = static_cast<float>(double(6.2f) + double(0.15f) / 3.0);
    const std::size_t n = p.records.size();
    EXPECT_EQ(p.records[n - 8], move_record(false, xa, ya));
    EXPECT_EQ(p.records[n - 4], move_record(false, xa, static_cast<float>(double(ya) + double(0.15f))));
}

std::string form_name(const ::testing::TestParamInfo<PlotForm>& info) {
    return info.param == PlotForm::Current ? "Current" : "Older";
}

INSTANTIATE_TEST_SUITE_P(BothForms, GraphKeyboardTest,
                         ::testing::Values(PlotForm::Current, PlotForm::Older), form_name);

}  // namespace

namespace {

// The five graphs of the answer file graphs.ans:
//   1. new axes, no lower title, an upper title, pattern 2, pen 2, labelled;
//   2. same page, pattern 1 with one sub-step, pen 4, labelled;
//   3. new page with the same layout: new file, upper title changed,
//      pattern 1, pen 1, not labelled (wide frame);
//   4. same page (no label question on a page without legend), pattern 3;
//   5. new page with new axes: the unrecognised answer to " Add Title? "
//      still draws the (never entered, blank) lower title; no upper title.
const std::vector<float> Y5B = {1.0f, 0.5f, 0.0f, 0.5f, 1.0f};
const std::vector<float> X5C = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
const std::vector<float> Y5C = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f};

std::string yes_no(const char* question, const char* answer) {
    return std::string(question) + padded(answer, 20) + "\n";
}
std::string title(const char* prompt, const char* text) {
    return std::string(prompt) + "\n" + padded(text, 76) + "\n";
}

// The console transcript of that dialogue; the older form does not echo the
// y-axis answers.
std::vector<std::string> dialogue_transcript(bool older) {
    const std::string steps = " Enter # of steps between data, Plot Pattern ";
    const std::string pen = " Enter Pen Number ";
    const std::string name = " Enter Plot File Name ";
    return {
        // 1
        " X axis limits:    0.0000E+00   2.0000E+00\n"
        " Enter X axis: start,stop,label increment  0. 2. 1.\n"
        " Y axis limits:    0.0000E+00   1.0000E+00\n"
        " Enter Y axis: start,stop,label increment " + std::string(older ? "" : " 0. 1. 0.5\n") +
            name + padded("page1.plt", 40) + "\n" +
            title(" Enter X axis title", "Frequency (GHz)") + title(" Enter Y axis title", "R (ohm)") +
            yes_no(" Add Title? ", "n") + yes_no(" Add Upper Title? ", "y") +
            title(" Enter Upper Title", "Upper one") + steps + " 0 2\n" + pen + " 2\n" +
            yes_no(" Label trace? ", "y") + title(" Enter upper trace label", "Trace A") +
            title(" Enter lower trace label", "first curve"),
        // 2
        yes_no(" Plot on Same Page? ", "y") + steps + " 1 1\n" + pen + " 4\n" +
            yes_no(" Label trace? ", "y") + title(" Enter upper trace label", "Trace B") +
            title(" Enter lower trace label", "second"),
        // 3
        yes_no(" Plot on Same Page? ", "n") + yes_no(" Use same plot layout? ", "y") + name +
            padded("page2.plt", 40) + "\n" + yes_no(" Change lower title? ", "n") +
            yes_no(" Change or add upper title? ", "y") + title(" Enter upper title ", "Upper two") +
            steps + " 0 1\n" + pen + " 1\n" + yes_no(" Label trace? ", "n"),
        // 4
        yes_no(" Plot on Same Page? ", "y") + steps + " 0 3\n" + pen + " 5\n",
        // 5
        yes_no(" Plot on Same Page? ", "n") + yes_no(" Use same plot layout? ", "n") +
            " X axis limits:   -1.0000E+00   1.0000E+00\n"
            " Enter X axis: start,stop,label increment  -1. 1. 0.5\n"
            " Y axis limits:    0.0000E+00   2.0000E+00\n"
            " Enter Y axis: start,stop,label increment " + std::string(older ? "" : " 0. 2. 1.\n") +
            name + padded("page3.plt", 40) + "\n" + title(" Enter X axis title", "X again") +
            title(" Enter Y axis title", "Y again") + yes_no(" Add Title? ", "ok") +
            yes_no(" Add Upper Title? ", "n") + steps + " 0 1\n" + pen + " 1\n" + yes_no(" Label trace? ", "n"),
    };
}

class GraphDialogueTest : public GraphTest, public ::testing::WithParamInterface<PlotForm> {};

TEST_P(GraphDialogueTest, AnswerFileOfFiveGraphs) {
    const bool older = GetParam() == PlotForm::Older;
    set_plot_form(GetParam());
    begin("", "graphs.ans");
    const std::vector<std::string> transcript = dialogue_transcript(older);

    // 1. A labelled first curve: narrow frame, dashed curve, legend row 1.
    graph(X5, Y5);
    EXPECT_EQ(console(), transcript[0]);
    io::flush_all();
    const PlotFile p1 = read_plot("page1.plt");
    ASSERT_TRUE(p1.crlf);
    ASSERT_GT(p1.records.size(), 20u);
    EXPECT_EQ(p1.records[0], "IN;");
    EXPECT_EQ(p1.records[1], "SI 0.190, 0.250;");
    EXPECT_EQ(p1.records[2], "SP2;");
    EXPECT_EQ(p1.records[3], move_record(false, 1.5f, 1.2f));
    // The frame of a page with a legend: 1.5 .. 8.7 by 1.2 .. 6.0 inches.
    const std::vector<std::string> narrow = {
        move_record(false, 1524, 1219), move_record(true, 8839, 1219), move_record(true, 8839, 6096),
        move_record(true, 1524, 6096), move_record(true, 1524, 1219)};
    std::size_t sp1 = 0;
    while (sp1 < p1.records.size() && p1.records[sp1] != "SP1;") ++sp1;
    ASSERT_LT(sp1 + 5, p1.records.size());
    EXPECT_EQ(std::vector<std::string>(p1.records.begin() + sp1 + 1, p1.records.begin() + sp1 + 6), narrow);
    // Legend row 1 just before the page: 2/3 cell, sample line of eight dash
    // steps, the two labels, cell restored.
    const std::string legend1 = "SI 0.127, 0.167; PU " + rep("PD PU", 4) +
                                " PU LEG[Trace A] LEND PU LEG[first curve] LEND PU SI 0.190, 0.250;";
    const std::size_t legend_records = 2 + 8 + 1 + 2 + 1 + 2 + 1 + 1;
    EXPECT_EQ(shape(p1.records, sp1 - legend_records, sp1), legend1);
    // The curve between pen 2 and the legend is dashed: pen-down and pen-up alternate.
    const std::string curve1 = shape(p1.records, 4, sp1 - legend_records);
    EXPECT_EQ(curve1.substr(0, 11), "PD PU PD PU");
    // Grid lines are drawn in dash steps (the legend set the dash step):
    // far more than one pen-down record per line.
    std::size_t axis = sp1 + 6;
    int grid_down = 0;
    while (axis < p1.records.size() && !(p1.records[axis].rfind("PU", 0) == 0 &&
                                         p1.records[axis + 1].rfind("PU", 0) == 0))
        grid_down += p1.records[axis++].rfind("PD", 0) == 0;
    EXPECT_GT(grid_down, 100);
    // No lower title (answered no); the upper title in the enlarged cell.
    const std::size_t n1 = p1.records.size();
    EXPECT_EQ(shape(p1.records, n1 - 10),
              "PU VERT LB[R (ohm)] END HORZ SI 0.285, 0.375; PU LB[Upper one] END SI 0.190, 0.250;");
    const float xa = static_cast<float>(double(1.5f) + double(0.114f));
    const float ya = static_cast<float>(double(6.0f) + double(0.15f) / 3.0);
    EXPECT_EQ(p1.records[n1 - 4], move_record(false, xa, static_cast<float>(double(ya) + double(0.15f))));

    // 2. Same page: only the pen, the curve and legend row 2 are added; the
    // sample line of pattern 1 is solid.
    graph(X5, Y5B);
    EXPECT_EQ(console(), transcript[1]);
    io::flush_all();
    const PlotFile p2 = read_plot("page1.plt");
    ASSERT_GE(p2.records.size(), n1);
    EXPECT_EQ(std::vector<std::string>(p2.records.begin(), p2.records.begin() + n1), p1.records);
    EXPECT_EQ(shape(p2.records, n1),
              "SP4; PU " + rep("PD", 8) + " SI 0.127, 0.167; PU " + rep("PD", 8) +
                  " PU LEG[Trace B] LEND PU LEG[second] LEND PU SI 0.190, 0.250;");
    // Row 2 lies three legend character heights (3 x 2/3 x 0.15 in) below row 1.
    int x1, y1, x2, y2;
    ASSERT_EQ(std::sscanf(p1.records[sp1 - legend_records + 1].c_str(), "PU;PA%d,%d;", &x1, &y1), 2);
    ASSERT_EQ(std::sscanf(p2.records[n1 + 11].c_str(), "PU;PA%d,%d;", &x2, &y2), 2);
    EXPECT_EQ(x1, x2);
    EXPECT_NEAR(y1 - y2, 0.3 * 10160 / 9999 * 1000, 1.5);

    // 3. Same layout: a new file with the same axes and axis titles, the
    // wide frame (not labelled), the changed upper title, no lower title.
    graph(X5, Y5);
    EXPECT_EQ(console(), transcript[2]);
    io::flush_all();
    const PlotFile p3 = read_plot("page2.plt");
    ASSERT_TRUE(p3.crlf);
    EXPECT_EQ(shape(p3.records),
              "IN; SI 0.190, 0.250; SP1; PU PD PD PD PD " + PAGE_AXES_SOLID +
                  " PU LB[Frequency (GHz)] END PU VERT LB[R (ohm)] END HORZ"
                  " SI 0.285, 0.375; PU LB[Upper two] END SI 0.190, 0.250;");
    EXPECT_EQ(std::vector<std::string>(p3.records.begin() + 9, p3.records.begin() + 14),
              (std::vector<std::string>{move_record(false, 1524, 1219), move_record(true, 9144, 1219),
                                        move_record(true, 9144, 6298), move_record(true, 1524, 6298),
                                        move_record(true, 1524, 1219)}))
        << "the wide frame of a page without legend";
    EXPECT_EQ(read_plot("page1.plt").records, p2.records) << "the first page is complete";

    // 4. Same page without a legend: no label question, pen 5 and the curve only.
    graph(X5, Y5B);
    EXPECT_EQ(console(), transcript[3]);
    io::flush_all();
    const PlotFile p4 = read_plot("page2.plt");
    ASSERT_GT(p4.records.size(), p3.records.size());
    EXPECT_EQ(p4.records[p3.records.size()], "SP5;");
    const std::string curve4 = shape(p4.records, p3.records.size() + 1);
    EXPECT_EQ(curve4.find("LB"), std::string::npos);
    EXPECT_EQ(curve4.find("SI"), std::string::npos);

    // 5. New axes from the new data; the lower title drawn though never entered.
    graph(X5C, Y5C);
    EXPECT_EQ(console(), transcript[4]);
    io::test_end();
    const PlotFile p5 = read_plot("page3.plt");
    const std::size_t n5 = p5.records.size();
    ASSERT_GT(n5, 12u);
    EXPECT_EQ(shape(p5.records, n5 - 11),
              "PU LB[X again] END PU VERT LB[Y again] END HORZ PU LB[] END");
}

INSTANTIATE_TEST_SUITE_P(BothForms, GraphDialogueTest,
                         ::testing::Values(PlotForm::Current, PlotForm::Older), form_name);

}  // namespace

namespace {

TEST_F(GraphTest, SameLayoutAtTheKeyboardEditsTheTitleEnteredBefore) {
    // Second graph: a new page with the same layout; the upper title was
    // entered before, so the title editor shows it and takes commands until E.
    begin("0,2,1\n0,1,0.5\nkb1.plt\nF\nR\nn\ny\nOld upper\n0,1\n1\nn\n"
          "n\ny\nkb2.plt\nn\nyes\nRNew upper\nE\n0,1\n2\nn\n");
    graph(X5, Y5);
    console();
    graph(X5, Y5);
    EXPECT_EQ(console(),
              " Plot on Same Page? "
              " Use same plot layout? "
              " Enter Plot File Name "
              " Change lower title? "
              " Change or add upper title? "
              " Enter upper title \n"
              "   " + padded("Old upper", 76) + "\n"
              " / /"
              " Enter # of steps between data, Plot Pattern "
              " Enter Pen Number "
              " Label trace? ");
    io::test_end();
    const PlotFile p = read_plot("kb2.plt");
    EXPECT_EQ(p.records[2], "SP2;");
    const std::size_t n = p.records.size();
    EXPECT_EQ(shape(p.records, n - 5), "SI 0.285, 0.375; PU LB[New upper] END SI 0.190, 0.250;");
    EXPECT_EQ(shape(p.records, n - 10, n - 5), "PU VERT LB[R] END HORZ") << "no lower title (answered no)";
}

// Grid lines are one pen-down record each only when the dash step is 0, that
// is pattern 1 on a page without a trace label; a dashed pattern, or the
// legend's sample line (which sets the 0.05 in dash step), makes them 0.05 in
// steps: about 100 per 5 in vertical line and 144 to 150 per horizontal one.
TEST_F(GraphTest, GridLinesAreSolidOnlyForPatternOneWithoutLegend) {
    struct Case {
        int pattern;
        bool label;
        int min_down, max_down;   // pen-down records of the four grid lines
    };
    const Case cases[] = {
        {1, false, 4, 4},
        {1, true, 2 * 95 + 2 * 140, 2 * 97 + 2 * 145},     // the narrow frame: 4.8 by 7.2 in lines
        {2, false, 2 * 99 + 2 * 149, 2 * 100 + 2 * 150},   // the wide frame: 5 by 7.5 in lines
    };
    for (const Case& k : cases) {
        SetUp();
        const std::string answers = "0,2,1\n0,1,0.5\ngrid.plt\nX\nY\nn\nn\n0," + std::to_string(k.pattern) +
                                    "\n3\n" + (k.label ? "y\nA\nB\n" : "n\n");
        begin(answers);
        graph(X5, Y5);
        io::test_end();
        const PlotFile p = read_plot("grid.plt");
        std::size_t at = 0;
        while (at < p.records.size() && p.records[at] != "SP1;") ++at;
        at += 6;   // the grid's pen select and the frame
        int down = 0, up = 0;
        for (; at + 1 < p.records.size(); ++at) {
            const std::string& r = p.records[at];
            if (r.rfind("PU", 0) == 0 && p.records[at + 1].rfind("PU", 0) == 0) break;   // the grid's final move
            down += r.rfind("PD", 0) == 0;
            up += r.rfind("PU", 0) == 0;
        }
        SCOPED_TRACE("pattern " + std::to_string(k.pattern) + (k.label ? ", labelled" : ""));
        EXPECT_EQ(up, 4) << "one pen-up record per grid line";
        EXPECT_GE(down, k.min_down);
        EXPECT_LE(down, k.max_down);
    }
}

TEST_F(GraphTest, UnusableAxesAreNotDrawn) {
    struct Case {
        const char* axes;
        const char* console_tail;
        std::string plot;
    };
    const std::vector<Case> cases = {
        // Equal x limits: neither the curve (no scale) nor the grid, axes and
        // numbers; the axis titles still.
        {"1,1,0.5\n0,1,0.5\n",
         " Curve not drawn: x axis start equals stop\n Axes not drawn: x axis start equals stop\n",
         "IN; SI 0.190, 0.250; SP1; PU LB[X] END PU VERT LB[Y] END HORZ"},
        // A zero label increment: the curve, no grid, axes or numbers.
        {"0,2,0\n0,1,0.5\n", " Axes not drawn: x axis label increment is 0\n",
         "IN; SI 0.190, 0.250; SP1; PU PD PD PD PD PU LB[X] END PU VERT LB[Y] END HORZ"},
        {"0,2,1\n0,1,0\n", " Axes not drawn: y axis label increment is 0\n",
         "IN; SI 0.190, 0.250; SP1; PU PD PD PD PD PU LB[X] END PU VERT LB[Y] END HORZ"},
        // An increment against the axis direction: no numbers off the page.
        {"0,2,-1\n0,1,0.5\n", " Axes not drawn: x axis label increment has the wrong sign\n",
         "IN; SI 0.190, 0.250; SP1; PU PD PD PD PD PU LB[X] END PU VERT LB[Y] END HORZ"},
        {"0,2,1\n1,0,0.5\n", " Axes not drawn: y axis label increment has the wrong sign\n",
         "IN; SI 0.190, 0.250; SP1; PU PD PD PD PD PU LB[X] END PU VERT LB[Y] END HORZ"},
        {"0,2,1\n1,1,1\n",
         " Curve not drawn: y axis start equals stop\n Axes not drawn: y axis start equals stop\n",
         "IN; SI 0.190, 0.250; SP1; PU LB[X] END PU VERT LB[Y] END HORZ"},
    };
    for (const Case& k : cases) {
        SetUp();
        begin(std::string(k.axes) + "bad.plt\nX\nY\nn\nn\n0,1\n1\nn\n");
        graph(X5, Y5);
        const std::string out = console();
        const std::string tail = k.console_tail;
        ASSERT_GE(out.size(), tail.size()) << k.axes;
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << k.axes;
        io::test_end();
        EXPECT_EQ(shape(read_plot("bad.plt").records), k.plot) << k.axes;
    }
}

// The plot file of a full page, converted by an independent HP-GL reader:
// hp2xx must read every command (none ignored) and draw a picture that is
// neither empty nor black.
TEST_F(GraphTest, PageRendersWithAnIndependentHpglReader) {
    REQUIRE_HP2XX();

    // Normalized resistance of two half-wave dipoles vs spacing, roughly
    // sin(2 pi s) / (2 pi s): two labelled curves, titles, resampled second curve.
    std::vector<float> s(41), r(41), rdb(2001), s2(2001);
    for (int i = 0; i < 41; ++i) {
        s[i] = 0.1f + 0.05f * i;
        r[i] = static_cast<float>(std::sin(2 * M_PI * s[i]) / (2 * M_PI * s[i]));
    }
    for (int i = 0; i < 2001; ++i) {
        s2[i] = 0.1f + 0.001f * i;
        rdb[i] = static_cast<float>(0.5 * std::cos(2 * M_PI * s2[i]) / (1 + s2[i]));
    }
    begin("0,2.5,0.5\n-0.5,1,0.5\nrender.plt\nSpacing (wavelengths)\n"
          "Normalized resistance\ny\nHalf-wave dipoles\ny\nMutual coupling\n4,1\n1\n"
          "y\nR12/R11\nreaction form\n"
          "y\n0,2\n2\ny\nRModel\nE\nRcosine\nE\n");
    graph(s, r);
    graph(s2, rdb);
    io::test_end();
    const antenna_test::Picture pic = antenna_test::render_with_hp2xx("render.plt", "render.pbm", "-d 100");
    ASSERT_EQ(pic.status, 0) << pic.command << "\n" << pic.report;
    EXPECT_NE(pic.report.find("HPGL command(s) ignored: 0"), std::string::npos) << pic.report;

    ASSERT_EQ(pic.magic, "P4");
    ASSERT_GT(pic.width * pic.height, 0);
    ASSERT_TRUE(pic.complete) << "short picture";
    const double fraction = pic.fraction();
    RecordProperty("ink_fraction", std::to_string(fraction));
    EXPECT_GT(fraction, 0.005) << "picture nearly empty";
    EXPECT_LT(fraction, 0.5) << "picture nearly black";
}

}  // namespace

namespace {

TEST_F(GraphTest, DataBeyondTheCurveTableDrawsThePageWithoutTheCurve) {
    // 32769 points: more than the curve's data spline holds.  The curve is
    // refused; the page is drawn on the scales of the answers.
    std::vector<float> x(32769), y(32769);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = 2.0f * i / 32768.0f;
        y[i] = 0.5f;
    }
    begin("0,2,1\n0,1,0.5\nlong.plt\nFrequency (GHz)\nR (ohm)\nn\nn\n0,1\n3\nn\n");
    graph(x, y);
    const std::string out = console();
    EXPECT_NE(out.find(" Enter Pen Number  Label trace?  Curve not drawn: more than 32768 points\n"),
              std::string::npos)
        << out;
    io::test_end();
    const PlotFile p = read_plot("long.plt");
    EXPECT_EQ(shape(p.records),
              "IN; SI 0.190, 0.250; SP3; " + PAGE_AXES_SOLID + " PU LB[Frequency (GHz)] END PU VERT LB[R (ohm)] END HORZ");
    EXPECT_EQ(std::vector<std::string>(p.records.begin() + 4, p.records.begin() + 9),
              (std::vector<std::string>{move_record(false, 1524, 1219), move_record(true, 9144, 1219),
                                        move_record(true, 9144, 6298), move_record(true, 1524, 6298),
                                        move_record(true, 1524, 1219)}));
}

TEST_F(GraphTest, PlotFileNameOfAnOpenFileIsAskedAgainAtTheKeyboard) {
    // A listing open on channel 66 must not be overwritten by the plot; the
    // name is asked again and the second name is used.
    begin("0,2,1\n0,1,0.5\nlisting.out\nsafe.plt\nFrequency (GHz)\nR (ohm)\nn\nn\n0,1\n3\nn\n");
    io::open_text(66, "listing.out", io::TextOpen::Rewrite);
    io::write_record(66, " listing line");
    graph(X5, Y5);
    const std::string out = console();
    EXPECT_NE(out.find(" Enter Plot File Name  Plot file listing.out refused: the program has that file open"
                       " already\n Enter Plot File Name "),
              std::string::npos)
        << out;
    io::test_end();
    EXPECT_EQ(antenna_test::read_file("listing.out"), " listing line\n");
    EXPECT_EQ(read_plot("safe.plt").records.front(), "IN;");
}

TEST_F(GraphTest, BlankPlotFileNameIsAskedAgainAtOnceAtTheKeyboard) {
    // The blank name is refused at its answer, before the titles are asked;
    // the next name is used.
    begin("0,2,1\n0,1,0.5\n\nnamed.plt\nX\nY\nn\nn\n0,1\n3\nn\n");
    graph(X5, Y5);
    const std::string out = console();
    EXPECT_NE(out.find(" Enter Plot File Name  Plot file name is blank\n Enter Plot File Name  Enter X axis title"),
              std::string::npos)
        << out;
    io::test_end();
    EXPECT_EQ(read_plot("named.plt").records.front(), "IN;");
}

TEST_F(GraphTest, BlankPlotFileNameEndsAnAnswerFileRunAtThatAnswer) {
    // The whole-program runs show the message at that answer.
    EXPECT_EXIT(
        {
            antenna_test::write_file("answers.ans", "0,2,1\n0,1,0.5\n\nX title\nY title\n");
            io::open_text(io::ANSWER_FILE, "answers.ans", io::TextOpen::Existing);
            INPUTL.INUNIT = io::ANSWER_FILE;
            graph(X5, Y5);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(GraphTest, PlotFileNameOfTheLastPlotMayBeNamedAgain) {
    // The plot file still open from the previous graph is rewritten from its
    // start, as a new plot file always is.
    begin("0,2,1\n0,1,0.5\nsame.plt\nX\nY\nn\nn\n0,1\n3\nn\n"
          "n\nn\n0,2,1\n0,1,0.5\nsame.plt\nE\nE\nn\nn\n0,1\n3\nn\n");
    graph(X5, Y5);
    graph(X5, Y5);
    const std::string out = console();
    EXPECT_EQ(out.find("refused"), std::string::npos) << out;
    io::test_end();
    EXPECT_EQ(read_plot("same.plt").records.front(), "IN;");
}

TEST_F(GraphTest, PlotFileNameOfAnOpenFileEndsAnAnswerFileRun) {
    EXPECT_EXIT(
        {
            antenna_test::write_file("answers.ans", "0,2,1\n0,1,0.5\nanswers.ans\n");
            io::open_text(io::ANSWER_FILE, "answers.ans", io::TextOpen::Existing);
            INPUTL.INUNIT = io::ANSWER_FILE;
            graph(X5, Y5);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(antenna_test::read_file("answers.ans"), "0,2,1\n0,1,0.5\nanswers.ans\n");
}

}  // namespace

namespace {

using antenna_test::axis_lines;
using antenna_test::Box;
using antenna_test::PlacedLabel;
using antenna_test::placed_labels;
using antenna_test::units_of;

// Where a page's labels stand, read back from its plot file: the graphs of
// the five samples with a plot (their axes, axis titles and page titles from
// their answers) and graphs of small numbers like the horn sample's on a
// finer grid, with a legend of the widest labels the legend holds.  Every
// number inside the page and clear of the others, one per grid line, the
// lowest included.
TEST_F(GraphTest, EveryGridLineHasAReadableNumberOnThePage) {
    struct Case {
        const char* name;
        float x0, x1, xi, y0, y1, yi;
        const char* xtitle;
        const char* ytitle;
        const char* lower;   // nullptr: no page title
        bool legend;
        int y_every = 1;     // a y number on every grid line, or on one in y_every
    };
    const char* spacing = "Spacing (wavelengths)";
    const char* resistance = "Normalized mutual resistance";
    const Case cases[] = {
        {"sotrel-coupling", 0.5f, 5, 0.5f, -60, -10, 10, spacing, "Coupling (dB)",
         "Crossed vee dipoles over ground, RHC, 1 GHz, array plane 0 deg", false},
        {"wimbar-resistance", 0.5f, 4, 0.5f, -0.15f, 0.15f, 0.05f, spacing, resistance,
         "Circular patches on a 2.2 substrate, 10 GHz, array plane 0 deg", false},
        {"lorvak-resistance", 2, 6, 0.5f, -0.002f, 0.002f, 0.001f, spacing, resistance,
         "Corrugated horn, 50 mm aperture, 10 GHz, array plane 0 deg", false},
        {"quelbar", 0, 3, 0.5f, -1, 1, 0.5f, spacing, "Normalized resistance", nullptr, false},
        {"zenbor", 8, 12, 1, 10, 20, 2, "Frequency (GHz)", "Directivity (dB)", nullptr, false},
        // Numbers of seven characters on grid lines 0.6 in apart.
        {"small-numbers", 2, 6, 0.5f, -0.002f, 0.002f, 0.0005f, spacing, resistance,
         "Corrugated horn, 50 mm aperture, 10 GHz, array plane 0 deg", true},
        {"small-legend", 2, 6, 0.5f, -0.002f, 0.002f, 0.001f, spacing, resistance, "Horn", true},
        // 21 x lines 0.36 in apart for numbers up to 0.46 in long; 51 y
        // lines 0.1 in apart, too close for numbers of five characters even
        // at half size: they stand on one line in four.
        {"fine-grid", 0, 100, 5, 0, 1, 0.02f, "X", "Y", nullptr, false, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        const std::string file = std::string(k.name) + ".plt";
        auto num = [](float v) { return std::to_string(v); };
        const std::string answers =
            num(k.x0) + "," + num(k.x1) + "," + num(k.xi) + "\n" + num(k.y0) + "," + num(k.y1) + "," +
            num(k.yi) + "\n" + file + "\n" + k.xtitle + "\n" + k.ytitle + "\n" +
            (k.lower ? "y\n" + std::string(k.lower) + "\n" : std::string("n\n")) + "n\n1,1\n1\n" +
            (k.legend ? "y\nSixteen chars ab\nTwenty characters ab\n" : "n\n");
        begin(answers);
        const std::vector<float> x = {k.x0, k.x1};
        const std::vector<float> y = {k.y0, k.y1};
        graph(x, y);
        const std::string out = console();
        const std::string thinned = " Y-axis numbers on one grid line in " + std::to_string(k.y_every) +
                                    ": the lines are too close for a number on each\n";
        EXPECT_EQ(out.find(thinned) != std::string::npos, k.y_every > 1) << out;
        EXPECT_EQ(out.find("X-axis numbers"), std::string::npos) << out;
        io::test_end();
        const PlotFile p = read_plot(file);
        ASSERT_TRUE(p.crlf) << p.fault;
        const std::vector<PlacedLabel> labels = placed_labels(p.records);
        const double right = k.legend ? 8.7 : 9.0, top = k.legend ? 6.0 : 6.2;
        const Box frame{units_of(1.5), units_of(1.2), units_of(right), units_of(top)};
        antenna_test::expect_readable_numbers(labels, frame, axis_lines(k.x0, k.x1, k.xi, 1.5, right),
                                              axis_lines(k.y0, k.y1, k.yi, 1.2, top, k.y_every));
        if (k.legend) {
            // The legend's labels whole, beside the frame.
            int legend = 0;
            for (const PlacedLabel& l : labels) {
                if (l.text != "Sixteen chars ab" && l.text != "Twenty characters ab") continue;
                ++legend;
                EXPECT_GT(l.box.x0, frame.x1) << l.text;
            }
            EXPECT_EQ(legend, 2);
        }
    }
}

TEST_F(GraphTest, TraceLabelsLongerThanTheLegendAreCutAndSaidSo) {
    begin("0,2,1\n0,1,0.5\nlegend.plt\nX\nY\nn\nn\n1,1\n1\n"
          "y\nNormalized mutual resistance\nE-plane, 90 degree array plane\n");
    graph(X5, Y5);
    const std::string out = console();
    EXPECT_NE(out.find(" Enter upper trace label\n Upper trace label cut to its first 16 characters:"
                       " Normalized mutua\n Enter lower trace label\n Lower trace label cut to its first"
                       " 20 characters: E-plane, 90 degree a\n"),
              std::string::npos)
        << out;
    io::test_end();
    const std::string plot = shape(read_plot("legend.plt").records);
    EXPECT_NE(plot.find("LEG[Normalized mutua] LEND PU LEG[E-plane, 90 degree a] LEND"), std::string::npos)
        << plot;
    // Labels that fit are not mentioned.
    SetUp();
    begin("0,2,1\n0,1,0.5\nfits.plt\nX\nY\nn\nn\n1,1\n1\ny\nSixteen chars ab\nTwenty characters ab\n");
    graph(X5, Y5);
    EXPECT_EQ(console().find("cut"), std::string::npos);
}

}  // namespace

namespace {

GraphTitle title_of(const std::string& text) { return GraphTitle{padded(text, 76), static_cast<int>(text.size())}; }

// The dialogue alone: the answers come back as settings and nothing is
// drawn; the plot file is not opened until the page is.
TEST_F(GraphTest, DialogueReturnsItsAnswersAndDrawsNothing) {
    begin("0,2,1\n0,1,0.5\nfirst.plt\nFrequency (GHz)\nR (ohm)\ny\nLower title\nn\n0,2\n3\n"
          "y\nNormalized mutual resistance\nshort\n"
          "y\n1,1\n4\nn\n");
    GraphSettings g = ask_graph(X5.data(), Y5.data(), 5, INPUTL.INUNIT);
    g.legend = ask_trace_legend(INPUTL.INUNIT);
    EXPECT_FALSE(std::filesystem::exists("first.plt"));
    EXPECT_EQ(PLOTIF.IPUNIT, 0) << "no plot file opened";
    EXPECT_EQ(PLOTIF.XRIGHT, 0.0f) << "no frame set";

    EXPECT_EQ(g.x.start, 0.0f);
    EXPECT_EQ(g.x.stop, 2.0f);
    EXPECT_EQ(g.x.step, 1.0f);
    EXPECT_EQ(g.y.start, 0.0f);
    EXPECT_EQ(g.y.stop, 1.0f);
    EXPECT_EQ(g.y.step, 0.5f);
    EXPECT_EQ(g.file, "first.plt");
    EXPECT_EQ(g.device, 2);
    EXPECT_TRUE(g.new_page);
    EXPECT_TRUE(g.whole_page);
    EXPECT_EQ(g.row, 1);
    EXPECT_TRUE(g.grid);
    EXPECT_EQ(g.grid_pattern, 1);
    EXPECT_TRUE(g.numbers);
    EXPECT_EQ(g.xnum_step, 1.0f);
    EXPECT_EQ(g.ynum_step, 0.5f);
    EXPECT_EQ(g.xmul, 1.0f);
    EXPECT_EQ(g.ymul, 1.0f);
    EXPECT_EQ(g.xtitle.text, padded("Frequency (GHz)", 76));
    EXPECT_EQ(g.xtitle.length, 15);
    EXPECT_EQ(g.ytitle.text, padded("R (ohm)", 76));
    EXPECT_EQ(g.ytitle.length, 7);
    EXPECT_EQ(g.lower.text, padded("Lower title", 76));
    EXPECT_EQ(g.lower.length, 11);
    EXPECT_TRUE(g.draw_lower);
    EXPECT_FALSE(g.draw_upper) << "answered no";
    EXPECT_EQ(g.steps, 0);
    EXPECT_EQ(g.pattern, 2);
    EXPECT_EQ(g.pen, 3);
    EXPECT_TRUE(g.legend.page_has_legend);
    EXPECT_TRUE(g.legend.labelled);
    EXPECT_EQ(g.legend.upper, "Normalized mutua");
    EXPECT_EQ(g.legend.lower, padded("short", 20));

    // A further curve on the same page, not labelled: row 2, nothing of the
    // page to draw again, the page keeps its legend frame.
    open_graph_page(g);
    draw_graph(g, X5.data(), Y5.data(), 5);
    console();
    GraphSettings h = ask_graph(X5.data(), Y5B.data(), 5, INPUTL.INUNIT);
    h.legend = ask_trace_legend(INPUTL.INUNIT);
    EXPECT_EQ(console(),
              " Plot on Same Page? "
              " Enter # of steps between data, Plot Pattern "
              " Enter Pen Number "
              " Label trace? ");
    EXPECT_FALSE(h.new_page);
    EXPECT_FALSE(h.whole_page);
    EXPECT_EQ(h.row, 2);
    EXPECT_EQ(h.steps, 1);
    EXPECT_EQ(h.pattern, 1);
    EXPECT_EQ(h.pen, 4);
    EXPECT_EQ(h.file, g.file);
    EXPECT_EQ(h.x.stop, 2.0f);
    EXPECT_EQ(h.y.stop, 1.0f);
    EXPECT_TRUE(h.legend.page_has_legend);
    EXPECT_FALSE(h.legend.labelled);
}

// The new page's plot file is opened once the pen is answered, before the
// trace legend is asked: a run whose answer file ends at " Label trace? "
// leaves the page's file started.
TEST_F(GraphTest, PlotFileIsOpenedBeforeTheLegendQuestion) {
    antenna_test::write_file("early.ans", "0,2,1\n0,1,0.5\nearly.plt\nX\nY\nn\nn\n0,1\n3\n");
    EXPECT_EXIT(
        {
            begin("");
            io::open_text(io::ANSWER_FILE, "early.ans", io::TextOpen::Existing);
            INPUTL.INUNIT = io::ANSWER_FILE;
            graph(X5, Y5);
        },
        ::testing::ExitedWithCode(2), "End of file");
    EXPECT_EQ(read_plot("early.plt").records, (std::vector<std::string>{"IN;", "SI 0.190, 0.250;"}));
}

// The drawing alone, from settings made by hand: it reads no answer (the
// keyboard is empty) and writes the page of the settings; a further curve
// on the page adds its pen and curve only.
TEST_F(GraphTest, DrawingFromSettingsAsksNothing) {
    begin("");
    GraphSettings g;
    g.x = GraphAxis{0.0f, 2.0f, 1.0f};
    g.y = GraphAxis{0.0f, 1.0f, 0.5f};
    g.file = "drawn.plt";
    g.device = 2;
    g.new_page = true;
    g.whole_page = true;
    g.row = 1;
    g.grid = true;
    g.grid_pattern = 1;
    g.numbers = true;
    g.xnum_step = 1.0f;
    g.ynum_step = 0.5f;
    g.xtitle = title_of("Frequency (GHz)");
    g.ytitle = title_of("R (ohm)");
    g.lower = title_of("Lower title");
    g.upper = title_of("Upper title");
    g.draw_lower = true;
    g.draw_upper = true;
    g.steps = 0;
    g.pattern = 1;
    g.pen = 3;
    open_graph_page(g);
    draw_graph(g, X5.data(), Y5.data(), 5);

    GraphSettings more = g;
    more.new_page = false;
    more.whole_page = false;
    more.row = 2;
    more.pen = 4;
    draw_graph(more, X5.data(), Y5B.data(), 5);
    EXPECT_EQ(console(), "");
    io::test_end();

    const PlotFile p = read_plot("drawn.plt");
    ASSERT_TRUE(p.crlf);
    EXPECT_EQ(shape(p.records),
              "IN; SI 0.190, 0.250; SP3; PU PD PD PD PD " + PAGE_AXES_SOLID +
                  " PU LB[Frequency (GHz)] END PU VERT LB[R (ohm)] END HORZ"
                  " PU LB[Lower title] END SI 0.285, 0.375; PU LB[Upper title] END SI 0.190, 0.250;"
                  " SP4; PU PD PD PD PD");
    // The second curve on the wide frame: from (0, 1) to (2, 1), the top corners.
    const std::size_t n = p.records.size();
    EXPECT_EQ(p.records[n - 5], move_record(false, 1524, 6298));
    EXPECT_EQ(p.records[n - 1], move_record(true, 9144, 6298));
}

}  // namespace
