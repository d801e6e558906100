// Curve drawing into an HP-GL plot file: record counts, clamping to the
// frame, dashed and solid moves, the two forms, and the refusal of curves
// the work tables or the scales cannot hold.
//
// Expected coordinates come from the plot file's definition: a point at x
// inches is written as INT(INT(x 1000) / SX) plotter units, SX = 9999/10160
// rounded to single precision, the product x 1000 formed in double.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "curves.h"
#include "io.h"
#include "plot_driver.h"
#include "test_support.h"

namespace {

using antenna_test::move_record;
using antenna_test::plotter_units;

struct Plot {
    std::vector<std::string> records;
    std::string console;
    bool crlf = true;
    int count(const char* prefix) const {
        int n = 0;
        for (const auto& r : records) n += r.rfind(prefix, 0) == 0;
        return n;
    }
};

// Parse "PU;PA     n,     m;" into its coordinates.
bool coords(const std::string& r, int& px, int& py) {
    return std::sscanf(r.c_str(), "P%*c;PA%d,%d;", &px, &py) == 2;
}

class CurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_plot_driver();
        reset_raplc();
        set_plot_form(PlotForm::Current);
        path_ = antenna_test::test_file("curves_", ".plt");
    }
    void TearDown() override { set_plot_form(PlotForm::Current); }

    // Open a plot file, set the wide frame, run `draw`, return the file.
    template <class F>
    Plot run(F draw, float dashl = 0.0f) {
        io::test_begin("");
        PLOTIF.CHWID = 0.114f;
        PLOTIF.CHHGT = 0.15f;
        PINITF(2, path_);
        PLOTIF.XLEFT = 1.5f;
        PLOTIF.YBOT = 1.2f;
        PLOTIF.XRIGHT = 9.0f;
        PLOTIF.YTOP = 6.2f;
        PLOTIF.DASHL = dashl;
        draw();
        Plot p;
        p.console = io::test_console();
        io::test_end();
        antenna_test::PlotRecords file = antenna_test::read_plot(path_);
        // The character-size record of the file's head is checked here and
        // left out: records[0] is "IN;" and the curve follows it.
        EXPECT_GE(file.records.size(), 2u);
        if (file.records.size() >= 2) {
            EXPECT_EQ(file.records[1], antenna_test::PROGRAM_CELL_SIZE);
            file.records.erase(file.records.begin() + 1);
        }
        p.records = std::move(file.records);
        p.crlf = file.crlf;
        return p;
    }
    std::string path_;
};

TEST_F(CurveTest, SolidCurveDrawsNstepPlusOnePiecesPerInterval) {
    // 100 points, 4 sub-steps: 99 x 5 pieces from the data's own spline.
    std::vector<float> x(100), y(100);
    for (int i = 0; i < 100; ++i) {
        x[i] = 0.075f * i;
        y[i] = 2.5f + 2.0f * std::sin(0.1f * i);
    }
    const Plot p = run([&] { RAPLC(x.data(), y.data(), 100, 0.0f, 0.0f, 7.5f, 5.0f, 4, 1); });
    ASSERT_TRUE(p.crlf);
    ASSERT_EQ(p.records.size(), 1u + 1u + 495u);
    EXPECT_EQ(p.records[0], "IN;");
    // y inches: y YSCAL + YBOT with YSCAL = (6.2 - 1.2) / 5 in single precision.
    const double yscal = static_cast<float>((double(6.2f) - double(1.2f)) / 5.0);
    auto y_inches = [&](float v) { return static_cast<float>(v * yscal + double(1.2f)); };
    EXPECT_EQ(p.records[1], move_record(false, plotter_units(1.5f), plotter_units(y_inches(2.5f))));
    EXPECT_EQ(p.count("PD;PA"), 495);
    EXPECT_EQ(raplc_state().M, 100);
    // Every fifth piece ends on a data point (the spline passes through it).
    int worst = 0;
    for (int i = 1; i < 100; ++i) {
        int px, py;
        ASSERT_TRUE(coords(p.records[1 + 5 * i], px, py));
        const float xin = static_cast<float>((x[i] - 0.0) * 1.0 + 1.5);
        const float yin = y_inches(y[i]);
        worst = std::max({worst, std::abs(px - plotter_units(xin)), std::abs(py - plotter_units(yin))});
    }
    EXPECT_LE(worst, 1) << "worst difference in plotter units " << worst;
}

TEST_F(CurveTest, LongCurvesAreResampledToAboutSevenThousandPieces) {
    struct Case { int n, nstep, m, pieces; };
    // 2000 x 5 > 7001: 1401 points 1/1400 of the range apart, 7000 pieces.
    // 3000 x 3: 7000/3 + 1 = 2334 points, 2333 x 3 pieces, stopping short of
    // the last abscissa by less than one step.
    for (const Case& k : {Case{2000, 4, 1401, 7000}, Case{3000, 2, 2334, 6999}, Case{7001, 0, 7001, 7000},
                          Case{7002, 0, 7001, 7000}}) {
        SetUp();
        std::vector<float> x(k.n), y(k.n);
        for (int i = 0; i < k.n; ++i) {
            x[i] = static_cast<float>(i) / (k.n - 1) * 7.5f;
            y[i] = 2.5f;
        }
        const Plot p = run([&] { RAPLC(x.data(), y.data(), k.n, 0.0f, 0.0f, 7.5f, 5.0f, k.nstep, 1); });
        EXPECT_EQ(raplc_state().M, k.m) << "n " << k.n;
        EXPECT_EQ(p.count("PD;PA"), k.pieces) << "n " << k.n;
        EXPECT_EQ(p.count("PU;PA"), 1) << "n " << k.n;
        if (k.n * (k.nstep + 1) > 7001) {
            const double h = 7.5 / 7000.0 * (k.nstep + 1);
            EXPECT_NEAR(raplc_state().XW[1] - raplc_state().XW[0], h, 1e-6);
            EXPECT_LT(7.5 - raplc_state().XW[k.m - 1], h);
        }
    }
}

TEST_F(CurveTest, PointsOutsideTheAxesRunAlongTheFrameEdge) {
    // x 0 .. 7.5 and y 0 .. 1 on the 7.5 by 5 in frame; the middle point lies
    // above the top and is drawn on the top edge (6.2 in).
    const float x[] = {0.0f, 3.75f, 7.5f, 9.0f};
    const float y[] = {0.0f, 2.0f, 0.0f, -3.0f};
    const Plot p = run([&] { RAPLC(x, y, 4, 0.0f, 0.0f, 7.5f, 1.0f, 0, 1); });
    const std::vector<std::string> expect = {
        "IN;",
        move_record(false, plotter_units(1.5f), plotter_units(1.2f)),
        move_record(true, plotter_units(5.25f), plotter_units(6.2f)),
        move_record(true, plotter_units(9.0f), plotter_units(1.2f)),
        move_record(true, plotter_units(9.0f), plotter_units(1.2f)),   // right of the frame, below it
    };
    EXPECT_EQ(p.records, expect);
    EXPECT_EQ(plotter_units(6.2f), 6298);
    EXPECT_EQ(PLOTIF.XORIG, 0.0f);
    EXPECT_EQ(PLOTIF.YORIG, 0.0f);
    EXPECT_EQ(PLOTIF.XSCAL, 1.0f);
}

TEST_F(CurveTest, AReversedAxisClampsWithItsOwnDirection) {
    // y axis from 1 down to 0: YSCAL < 0; 2 lies beyond the start (bottom
    // edge), -1 beyond the stop (top edge).
    const float x[] = {0.0f, 3.75f, 7.5f};
    const float y[] = {2.0f, -1.0f, 0.5f};
    const Plot p = run([&] { RAPLC(x, y, 3, 0.0f, 1.0f, 7.5f, 0.0f, 0, 1); });
    ASSERT_EQ(p.records.size(), 4u);
    int px, py;
    ASSERT_TRUE(coords(p.records[1], px, py));
    EXPECT_EQ(py, plotter_units(1.2f));
    ASSERT_TRUE(coords(p.records[2], px, py));
    EXPECT_EQ(py, plotter_units(6.2f));
    EXPECT_LT(PLOTIF.YSCAL, 0.0f);
}

TEST_F(CurveTest, PatternNumberChoosesSolidDashedOrNothing) {
    // A horizontal segment 0.52 in long: with pattern 2 and 0.05 in dash
    // steps, ten records alternating down and up, the last 0.50 in on.
    const float x[] = {0.0f, 0.52f};
    const float y[] = {2.5f, 2.5f};
    const Plot dashed = run([&] { RAPLC(x, y, 2, 0.0f, 0.0f, 7.5f, 5.0f, 0, 2); }, 0.05f);
    ASSERT_EQ(dashed.records.size(), 12u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dashed.records[2 + i].substr(0, 2), i % 2 == 0 ? "PD" : "PU") << "record " << i;
    int px, py;
    ASSERT_TRUE(coords(dashed.records.back(), px, py));
    EXPECT_NEAR(px, plotter_units(2.0f), 1);

    for (int pattern : {0, -1, -7}) {
        SetUp();
        const Plot none = run([&] { RAPLC(x, y, 2, 0.0f, 0.0f, 7.5f, 5.0f, 3, pattern); });
        EXPECT_EQ(none.records, std::vector<std::string>{"IN;"}) << "pattern " << pattern;
    }
}

TEST_F(CurveTest, OlderFormDrawsEveryMoveDashed) {
    std::vector<float> x(10), y(10);
    for (int i = 0; i < 10; ++i) {
        x[i] = 0.5f * i;
        y[i] = 0.25f * i;
    }
    // Pattern 1 with the dash step 0: the same records in both forms.
    const Plot current = run([&] { RAPLC(x.data(), y.data(), 10, 0.0f, 0.0f, 7.5f, 5.0f, 1, 1); });
    SetUp();
    set_plot_form(PlotForm::Older);
    const Plot older = run([&] { RAPLC(x.data(), y.data(), 10, 0.0f, 0.0f, 7.5f, 5.0f, 1, 1); });
    EXPECT_EQ(current.records, older.records);
    EXPECT_EQ(older.count("PD;PA"), 18);

    // A negative pattern draws with its own cycle of |IPAT| steps, lifted at
    // steps 4 and 6: d d d d u d u d d for nine moves of -7.
    SetUp();
    set_plot_form(PlotForm::Older);
    const Plot negative = run([&] { RAPLC(x.data(), y.data(), 10, 0.0f, 0.0f, 7.5f, 5.0f, 0, -7); });
    std::string kinds;
    for (std::size_t i = 2; i < negative.records.size(); ++i) kinds += negative.records[i][1] == 'D' ? 'd' : 'u';
    EXPECT_EQ(kinds, "ddddudud" "d");

    // Pattern 0 has no cycle: no line at all.
    SetUp();
    set_plot_form(PlotForm::Older);
    const Plot zero = run([&] { RAPLC(x.data(), y.data(), 10, 0.0f, 0.0f, 7.5f, 5.0f, 0, 0); });
    EXPECT_EQ(zero.records, std::vector<std::string>{"IN;"});
}

TEST_F(CurveTest, OnePointOnlyMovesThePen) {
    const float x[] = {3.75f};
    const float y[] = {2.5f};
    for (int nstep : {0, 7000, INT_MAX}) {
        SetUp();
        const Plot p = run([&] { RAPLC(x, y, 1, 0.0f, 0.0f, 7.5f, 5.0f, nstep, 1); });
        ASSERT_EQ(p.records.size(), 2u) << "nstep " << nstep;
        EXPECT_EQ(p.records[1].substr(0, 5), "PU;PA");
    }
}

TEST_F(CurveTest, HugeStepCountsStayBounded) {
    // N (NSTEP + 1) beyond 32 bits: resampled to a single point, nothing drawn
    // after the first move.
    const float x[] = {0.0f, 7.5f};
    const float y[] = {0.0f, 5.0f};
    const Plot p = run([&] { RAPLC(x, y, 2, 0.0f, 0.0f, 7.5f, 5.0f, INT_MAX, 1); });
    EXPECT_EQ(raplc_state().M, 1);
    EXPECT_EQ(p.records.size(), 2u);
}

TEST_F(CurveTest, CurvesTheWorkTablesOrScalesCannotHoldAreRefused) {
    struct Case {
        const char* what;
        int n, nstep;
        float xmin, ymin, xmax, ymax;
        const char* message;
        bool scaled;   // the axes are usable: scales and origin are set for the page
    };
    const std::vector<Case> cases = {
        {"too many points", 32769, 0, 0, 0, 7.5f, 5, " Curve not drawn: more than 32768 points\n", true},
        {"negative steps", 8000, -1, 0, 0, 7.5f, 5, " Curve not drawn: negative number of steps between data\n", true},
        {"very negative steps", 100, -5, 0, 0, 7.5f, 5, " Curve not drawn: negative number of steps between data\n", true},
        {"no points", 0, 0, 0, 0, 7.5f, 5, " Curve not drawn: no points\n", true},
        {"equal x limits", 10, 0, 2, 0, 2, 5, " Curve not drawn: x axis start equals stop\n", false},
        {"equal y limits", 10, 0, 0, 3, 7.5f, 3, " Curve not drawn: y axis start equals stop\n", false},
        {"infinite x limit", 10, 0, 0, 0, INFINITY, 5, " Curve not drawn: x axis limits not finite\n", false},
        {"NaN y limit", 10, 0, 0, NAN, 7.5f, 5, " Curve not drawn: y axis limits not finite\n", false},
    };
    std::vector<float> x(32769), y(32769, 1.0f);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = 0.001f * i;
    for (const Case& k : cases) {
        SetUp();
        const Plot p = run([&] {
            PLOTIF.XSCAL = 0.25f;
            PLOTIF.XORIG = -3.0f;
            RAPLC(x.data(), y.data(), k.n, k.xmin, k.ymin, k.xmax, k.ymax, k.nstep, 1);
        });
        EXPECT_EQ(p.console, k.message) << k.what;
        EXPECT_EQ(p.records, std::vector<std::string>{"IN;"}) << k.what;
        EXPECT_EQ(PLOTIF.XSCAL, k.scaled ? 1.0f : 0.25f) << k.what;
        EXPECT_EQ(PLOTIF.XORIG, k.scaled ? 0.0f : -3.0f) << k.what;
    }
}

TEST_F(CurveTest, DataThatIsNotFiniteIsRefused) {
    // A value that is not finite (a dB value of a zero resistance, say)
    // makes the whole spline infinite or not a number: the curve is refused,
    // never drawn towards the page origin, and the axes keep their scales.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> xs = {{0, 1, 2, 3}, {0, 1, 2, 3}, {0, 1, nan, 3}, {0, 1, 2, inf}};
    const std::vector<std::vector<float>> ys = {{1, -inf, 1, 2}, {1, 2, nan, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    for (int pattern : {1, 2}) {
        for (std::size_t c = 0; c < xs.size(); ++c) {
            SetUp();
            const Plot p = run([&] { RAPLC(xs[c].data(), ys[c].data(), 4, 0.0f, 0.0f, 7.5f, 5.0f, 3, pattern); },
                               pattern == 1 ? 0.0f : 0.05f);
            EXPECT_EQ(p.console, " Curve not drawn: data values not finite\n") << c;
            EXPECT_EQ(p.records, std::vector<std::string>{"IN;"}) << c;
            EXPECT_EQ(PLOTIF.XSCAL, 1.0f) << c;
        }
    }
}

TEST(Plimit, ClampsAlongTheAxisDirection) {
    struct Case { float v, vmin, vmax, scale, r; };
    const Case cases[] = {
        {5, 0, 1, 2.0f, 1}, {5, 1, 0, -2.0f, 1}, {-5, 1, 0, -2.0f, 0}, {-5, 0, 1, 2.0f, 0},
        {0.5f, 0, 1, 2.0f, 0.5f}, {0.5f, 1, 0, -2.0f, 0.5f}, {0.5f, 1, 0, 0.0f, 0.5f},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PLIMIT(k.v, k.vmin, k.vmax, k.scale), k.r)
            << "PLIMIT(" << k.v << ", " << k.vmin << ", " << k.vmax << ", " << k.scale << ")";
}

}  // namespace
