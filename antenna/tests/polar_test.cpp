// Tests of the polar pattern charts.
//
// Sources of the expected values:
//  - Lagrange interpolation reproduces any polynomial of degree below the
//    number of points; through three points at 0, 1, 2 with dyadic x every
//    weight is exact in binary, so the quadratic comes back exactly; the cubic
//    through four points to within a few single-precision roundings.
//  - Geometry in closed form: a point at angle a and radius rho lies at
//    (xc + rho cos a, yc + rho sin a); plotter units are
//    floor(1000 x * 10160 / 9999).  A single coordinate is compared within one
//    unit (single-precision rounding of the page coordinate); a distance from
//    the exact centre within 3 units (each coordinate is truncated twice, to
//    thousandths and to units: up to 2 units low on both axes).
//  - The chart's label texts and fields, the closed/open classification of
//    0..355, -90..90, 0..270, the -40 dB clamp and the thinning of a 0.25
//    degree dashed pattern, as the chart description states them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "dialogue.h"
#include "io.h"
#include "plot_driver.h"
#include "polar.h"
#include "test_support.h"

namespace {

constexpr double DEG = 0.01745329;   // radians per degree as the charts use it

using antenna_test::is_down;
using antenna_test::is_move;
using antenna_test::read_file;
using antenna_test::rec_x;
using antenna_test::rec_y;

// A plot file name that fits the 40-character name field of the dialogues,
// in the test's own scratch folder.
std::string short_name(const std::string& file) {
    return test_scratch::short_file(file, 40);
}

// Plotter units of a page coordinate in inches, exact.
double units(double inches) { return std::floor(inches * 1000.0 * 10160.0 / 9999.0); }

// Largest distance (plotter units) of the move records' points from the
// circle of radius rho about (xc, yc).
double worst_off_circle(const std::vector<std::string>& recs, double xc, double yc, double rho) {
    const double k = 1000.0 * 10160.0 / 9999.0;
    double worst = 0;
    for (const auto& r : recs) {
        const double dx = rec_x(r) - xc * k, dy = rec_y(r) - yc * k;
        worst = std::max(worst, std::fabs(std::hypot(dx, dy) - rho * k));
    }
    return worst;
}

class Polar : public ::testing::Test {
protected:
    void SetUp() override { start(""); }
    void TearDown() override {
        io::test_end();
        reset_plot_driver();
        reset_polar();
        INPUTL.INUNIT = io::KEYBOARD;
    }
    void start(const std::string& keyboard) {
        reset_plot_driver();
        reset_polar();
        antenna_test::reset_dialogue();
        io::test_begin(keyboard);
        name_ = path("plt");
    }
    std::string path(const std::string& ext) { return antenna_test::test_file("polar_", "." + ext); }
    void open() { PINITF(2, name_); }
    // The records after the file's head ("IN;" and, when the test set a
    // character cell first, its character-size record `size`).
    std::vector<std::string> records(const std::string& file, const std::string& size = "") {
        io::close(PLOT_CHANNEL);
        return antenna_test::records_after_init(read_file(file), size);
    }
    std::vector<std::string> body(const std::string& size = "") { return records(name_, size); }
    std::string name_;
};

TEST(Lagrange, ReproducesPolynomials) {
    // Quadratic 3x^2 - 2x + 5 through x = 0, 1, 2: exact at dyadic x.
    const float xa[3] = {0.0f, 1.0f, 2.0f};
    float ya[3];
    auto quad = [](double x) { return 3.0 * x * x - 2.0 * x + 5.0; };
    for (int i = 0; i < 3; ++i) ya[i] = static_cast<float>(quad(xa[i]));
    for (float x : {0.0f, 0.5f, 1.0f, 1.25f, 1.5f, 2.0f, -0.5f, 2.5f, 0.125f})
        EXPECT_EQ(ALGIP(x, xa, ya, 3), static_cast<float>(quad(x))) << x;

    // Cubic x^3 - 4x^2 + x + 2 through 10, 15, 20, 25 (pattern angles):
    // within a few roundings of single precision, relative to the values.
    const float xb[4] = {10.0f, 15.0f, 20.0f, 25.0f};
    float yb[4];
    auto cubic = [](double x) { return x * x * x - 4.0 * x * x + x + 2.0; };
    for (int i = 0; i < 4; ++i) yb[i] = static_cast<float>(cubic(xb[i]));
    double worst = 0;
    for (int s = 0; s <= 30; ++s) {
        const float x = 10.0f + 0.5f * static_cast<float>(s);
        const double rel = std::fabs(ALGIP(x, xb, yb, 4) - cubic(x)) / 12000.0;   // largest |y| on the range
        worst = std::max(worst, rel);
    }
    EXPECT_LT(worst, 5e-7) << "worst relative error " << worst;

    // At the nodes the weights are exactly 0 and 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ALGIP(xb[i], xb, yb, 4), yb[i]);
    // One point: the constant.
    EXPECT_EQ(ALGIP(3.0f, xb, yb, 1), yb[0]);
}

TEST_F(Polar, CircleOfChords) {
    PLOTIF.DASHL = 0.0f;
    open();
    CIRCL(5.0f, 4.0f, 2.0f, 1);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 181u);
    EXPECT_EQ(recs[0], "PU;PA  7112,  4064;");   // (7.0, 4.0) in
    for (std::size_t i = 1; i < recs.size(); ++i) EXPECT_TRUE(is_down(recs[i]));
    const double worst = worst_off_circle(recs, 5.0, 4.0, 2.0);
    EXPECT_LE(worst, 3.0) << "worst distance from the circle, plotter units";
    // The point at 2j degrees.
    for (int j : {45, 90, 135, 180}) {
        const double a = 2.0 * j * DEG;
        EXPECT_NEAR(rec_x(recs[static_cast<std::size_t>(j)]), units(5.0 + 2.0 * std::cos(a)), 1) << j;
        EXPECT_NEAR(rec_y(recs[static_cast<std::size_t>(j)]), units(4.0 + 2.0 * std::sin(a)), 1) << j;
    }
}

TEST_F(Polar, SimpleChart) {
    PLOTIF.DASHL = 0.0f;
    open();
    CHART(5.0f, 5.0f, 3.5f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 8u + 4 * 181);
    // Diameters: ends at radius r on opposite sides.
    for (std::size_t i = 0; i < 8; ++i) EXPECT_LE(worst_off_circle({recs[i]}, 5.0, 5.0, 3.5), 3.0) << i;
    const double radii[4] = {3.5, 2.625, 1.75, 0.875};
    for (int c = 0; c < 4; ++c) {
        const auto first = recs.begin() + 8 + 181 * c;
        EXPECT_LE(worst_off_circle({first, first + 181}, 5.0, 5.0, radii[c]), 3.0) << radii[c];
    }
}

// Label texts of the "LB" records with the end-of-text and ";" removed.
std::vector<std::string> label_texts(const std::vector<std::string>& recs) {
    std::vector<std::string> out;
    for (const auto& r : recs) {
        if (r.compare(0, 2, "LB") != 0) continue;
        EXPECT_GE(r.size(), 4u);
        EXPECT_EQ(r.substr(r.size() - 2), std::string("\x03;"));
        out.push_back(r.substr(2, r.size() - 4));
    }
    return out;
}

TEST_F(Polar, FullChartLabels) {
    PLOTIF.CHWID = 0.2f;
    PLOTIF.CHHGT = 0.3f;
    open();
    POCLAB(3.75f, 5.1f, 4.0f, 15.0f);
    const auto recs = body("SI 0.333, 0.500;");
    ASSERT_EQ(recs.size(), 1u + 1 + 2 * 24 + 2 * 3 + 1);
    EXPECT_EQ(recs[0], "SI 0.190, 0.250;");
    EXPECT_EQ(recs[1], " DI 0,-1;");
    EXPECT_EQ(recs.back(), "SI 0.333, 0.500;");   // the kept cell restored
    // -165 to 180 in steps of 15: 2 characters for 0 to 90, 3 for 105 to 180
    // and -90 to -15, 4 for -165 to -105; then the rings 10, 20, 30.
    std::vector<std::string> want;
    for (int n = -165; n <= 180; n += 15) {
        const int width = (n >= 0 && n <= 90) ? 2 : (n >= 105 || (n >= -90 && n <= -15)) ? 3 : 4;
        std::string t = std::to_string(n);
        want.push_back(std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t);
    }
    for (const char* ring : {"10", "20", "30"}) want.push_back(ring);
    EXPECT_EQ(label_texts(recs), want);

    // Positions from the label placement rule with the cell 0.114 x 0.15.
    const double r = 3.75, xc = 5.1, yc = 4.0, cw = 0.114, ch = 0.15;
    auto label_pen_up = [&](int n) {
        return recs[2 + 2 * static_cast<std::size_t>((n + 165) / 15)];
    };
    // 0 degrees (on the x axis): d = r + 0.68 ch, w = 1.18 - 0.18.
    EXPECT_NEAR(rec_x(label_pen_up(0)), units(r + 0.68 * ch + xc - 0.25 * ch), 1);
    EXPECT_NEAR(rec_y(label_pen_up(0)), units(1.0 * cw + yc), 1);
    // 90 degrees: d = r + 1.18 cw.
    EXPECT_NEAR(rec_x(label_pen_up(90)), units(xc - 0.25 * ch), 1);
    EXPECT_NEAR(rec_y(label_pen_up(90)), units(1.0 * cw + r + 1.18 * cw + yc), 1);
    // 45 degrees: the corner of the label's cell on the circle.
    {
        const double a = 45 * DEG, u = 1.18 * cw, v = 0.68 * ch;
        const double p = v * std::cos(a) + u * std::sin(a), q = r * r - u * u - v * v;
        const double d = p + std::sqrt(q - p * p);
        EXPECT_NEAR(rec_x(label_pen_up(45)), units(d * std::cos(a) + xc - 0.25 * ch), 1);
        EXPECT_NEAR(rec_y(label_pen_up(45)), units(1.0 * cw + d * std::sin(a) + yc), 1);
    }
    // -120 degrees: a 4-character label, w = 1.68 - 0.18.
    {
        const double a = -120 * DEG, u = -1.68 * cw, v = -0.68 * ch;
        const double p = v * std::cos(a) + u * std::sin(a), q = r * r - u * u - v * v;
        const double d = p + std::sqrt(q - p * p);
        EXPECT_NEAR(rec_x(label_pen_up(-120)), units(d * std::cos(a) + xc - 0.25 * ch), 1);
        EXPECT_NEAR(rec_y(label_pen_up(-120)), units(1.5 * cw + d * std::sin(a) + yc), 1);
    }
    // Ring label 10 dB at 3/4 of the radius.
    const auto& ring = recs[recs.size() - 7];
    EXPECT_NEAR(rec_x(ring), units(xc + 0.75 * r + 0.1 * ch), 1);
    EXPECT_NEAR(rec_y(ring), units(yc + 0.8 * cw), 1);
}

TEST_F(Polar, HalfChartLabels) {
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    open();
    POCLAH(3.75f, 5.1f, 4.0f, 15.0f);
    const auto recs = body(antenna_test::PROGRAM_CELL_SIZE);
    ASSERT_EQ(recs.size(), 2u + 2 * 13 + 2 * 3 + 1);
    EXPECT_EQ(label_texts(recs),
              (std::vector<std::string>{"-90", "-75", "-60", "-45", "-30", "-15", " 0", "15", "30", "45", "60",
                                        "75", "90", "10", "20", "30"}));
}

TEST_F(Polar, LabelsForOtherStepsAndRefusedSteps) {
    open();
    POCLAB(3.0f, 5.0f, 5.0f, 5.0f);     // -165, -160, ..., 190
    POCLAH(3.0f, 5.0f, 5.0f, 0.0f);     // refused
    POCLAB(3.0f, 5.0f, 5.0f, 0.5f);     // 720 labels: refused
    const auto texts = label_texts(body());
    ASSERT_EQ(texts.size(), 72u + 3);
    EXPECT_EQ(texts[13], "-100");   // 4 characters, as -105
    EXPECT_EQ(texts[14], "-95");
    EXPECT_EQ(texts[32], " -5");    // negative: at least 3 characters
    EXPECT_EQ(texts[33], " 0");
    EXPECT_EQ(texts[52], "95");
    EXPECT_EQ(texts[53], "100");
    EXPECT_EQ(io::test_console(),
              " Polar Error: more than 360 angle labels\n Polar Error: more than 360 angle labels\n");
}

TEST_F(Polar, DetailedFullChart) {
    PLOTIF.DASHL = 0.0f;
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    open();
    SACHART(5.1f, 4.0f, 3.75f);
    const auto recs = body(antenna_test::PROGRAM_CELL_SIZE);
    const std::size_t circles = 8 + 360 + 360 + 180 + 180 + 120 + 120 + 90 + 90;
    ASSERT_EQ(recs.size(), 48 + circles + 361 + 8 + 57);
    // Radials from r/8 to r every 15 degrees.
    for (std::size_t i = 0; i < 48; i += 2) {
        EXPECT_LE(worst_off_circle({recs[i]}, 5.1, 4.0, 3.75 / 8), 3.0);
        EXPECT_LE(worst_off_circle({recs[i + 1]}, 5.1, 4.0, 3.75), 3.0);
    }
    // Circle k at r - (k - 1) r / 8.
    std::size_t at = 48;
    const int chords[8] = {360, 360, 180, 180, 120, 120, 90, 90};
    double worst = 0;
    for (int k = 0; k < 8; ++k) {
        const std::vector<std::string> c(recs.begin() + static_cast<long>(at),
                                         recs.begin() + static_cast<long>(at) + chords[k] + 1);
        worst = std::max(worst, worst_off_circle(c, 5.1, 4.0, 3.75 - k * 3.75 / 8));
        at += static_cast<std::size_t>(chords[k]) + 1;
    }
    EXPECT_LE(worst, 3.0) << "worst distance from the chart circles";
    // The dotted -3 dB circle at 37/40 of the radius: pen down on odd degrees.
    const std::vector<std::string> dotted(recs.begin() + static_cast<long>(at),
                                          recs.begin() + static_cast<long>(at) + 361);
    EXPECT_LE(worst_off_circle(dotted, 5.1, 4.0, 3.75 * 37 / 40), 3.0);
    for (std::size_t j = 1; j <= 360; ++j) EXPECT_EQ(is_down(dotted[j]), j % 2 == 1) << j;
    // Short axes from the centre, then the labels.
    EXPECT_EQ(recs[at + 361], "PU;PA  5181,  4064;");
    EXPECT_EQ(recs[at + 361 + 8], "SI 0.190, 0.250;");
}

TEST_F(Polar, DetailedHalfChart) {
    PLOTIF.DASHL = 0.0f;
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    open();
    SACHARH(5.1f, 4.0f, 3.75f);
    const auto recs = body(antenna_test::PROGRAM_CELL_SIZE);
    const std::size_t arcs = 8 + 180 + 180 + 90 + 90 + 60 + 60 + 45 + 45;
    ASSERT_EQ(recs.size(), 26 + arcs + 181 + 6 + (2 + 26 + 6 + 1));
    // Every arc runs from -90 to +90 degrees: x never left of the centre.
    const double xc_units = 5.1 * 1000 * 10160 / 9999;
    for (std::size_t i = 0; i < 26 + arcs + 181 + 6; ++i) EXPECT_GE(rec_x(recs[i]), xc_units - 1.5) << recs[i];
    // First arc: from the bottom (angle -90) to the top (angle 90).
    EXPECT_EQ(recs[26], "PU;PA  5182,   254;");   // cos of -90 degrees in 0.01745329 rad is 2e-7
    EXPECT_NEAR(rec_y(recs[26 + 180]), units(4.0 + 3.75), 1);
}

// A pattern of `count` values, all at the reference level but the ones set.
std::vector<float> flat(int count, float level) { return std::vector<float>(static_cast<std::size_t>(count), level); }

TEST_F(Polar, InterpolatedCurveClosedAndOpen) {
    struct Row { float first, last, step; bool closed; std::size_t records; };
    // Records: the start, k = 10 sub-steps per interval, the closing move, the
    // final pen-up.
    const Row rows[] = {{0.0f, 355.0f, 5.0f, true, 1 + 72 * 10 + 1 + 1},
                        {-90.0f, 90.0f, 5.0f, false, 1 + 36 * 10 + 1},
                        {0.0f, 270.0f, 5.0f, false, 1 + 54 * 10 + 1}};
    PLOTIF.DASHL = 0.0f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.last);
        open();
        const auto pat = flat(100, -3.0f);
        APPLP(r.first, r.last, r.step, pat.data(), 1, -3.0f, 1, 3.75f, 5.1f, 4.0f, 0.0f);
        const auto recs = body();
        ASSERT_EQ(recs.size(), r.records);
        // All values at the reference: a circle (or arc) at the chart radius.
        EXPECT_LE(worst_off_circle(recs, 5.1, 4.0, 3.75), 3.0);
        if (r.closed) {
            EXPECT_EQ(recs[recs.size() - 2].substr(5), recs[0].substr(5));
        }
        EXPECT_EQ(recs.back().substr(0, 5), "PU;PA");
    }
}

TEST_F(Polar, InterpolatedCurveFollowsTheValues) {
    // A cardioid-like pattern in dB on 0..355 every 5 degrees; between the
    // pattern angles the drawn radius follows the interpolation of its
    // neighbours, and at the pattern angles it is the value's radius.
    std::vector<float> pat(72);
    for (int i = 0; i < 72; ++i) pat[static_cast<std::size_t>(i)] = static_cast<float>(-20.0 * (1.0 - std::cos(5.0 * i * DEG)) / 2.0);
    PLOTIF.DASHL = 0.0f;
    open();
    APPLP(0.0f, 355.0f, 5.0f, pat.data(), 1, 0.0f, 1, 3.75f, 5.1f, 4.0f, 0.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 723u);
    double worst = 0;
    for (int i = 1; i < 72; ++i) {
        // Sub-step 10 i lands on pattern angle 5 i.
        const auto& rec = recs[static_cast<std::size_t>(10 * i)];
        const double rho = 3.75 * (pat[static_cast<std::size_t>(i)] / 40.0 + 1.0);
        const double a = 5.0 * i * DEG;
        worst = std::max({worst, std::fabs(rec_x(rec) - units(5.1 + rho * std::cos(a))),
                          std::fabs(rec_y(rec) - units(4.0 + rho * std::sin(a)))});
    }
    EXPECT_LE(worst, 1.0) << "worst position error at the pattern angles, plotter units";
}

TEST_F(Polar, DashedQuarterDegreePatternIsThinnedToOneDegree) {
    // 0 to 359.75 every 0.25 degree: 1440 values; a dashed curve plots values
    // 1, 5, 9, ... one degree apart, 360 points, and closes.
    std::vector<float> pat(1440);
    for (std::size_t i = 0; i < pat.size(); ++i) pat[i] = -static_cast<float>(i % 40);
    PLOTIF.DASHL = 0.0f;   // one cycle step per sub-step, so records count the points
    open();
    APPLP(0.0f, 359.75f, 0.25f, pat.data(), 1, 0.0f, 2, 3.75f, 5.1f, 4.0f, 0.0f);
    const auto recs = body();
    for (int i = 0; i < 360; ++i) {
        EXPECT_EQ(applp_state().A[static_cast<std::size_t>(i)], static_cast<float>(i));
        const float v = pat[4 * static_cast<std::size_t>(i)];
        EXPECT_FLOAT_EQ(applp_state().R[static_cast<std::size_t>(i)], v / 40.0f + 1.0f) << i;
    }
    // Closed: A(361) = 360 with R(1), A(362) = 361 with R(2).
    EXPECT_EQ(applp_state().A[360], 360.0f);
    EXPECT_EQ(applp_state().R[360], applp_state().R[0]);
    EXPECT_EQ(applp_state().A[361], 361.0f);
    // Start, one sub-step of one degree per interval (360), close, pen-up.
    ASSERT_EQ(recs.size(), 1u + 360 + 1 + 1);
    // Pattern 2 alternates the pen on every one-degree step.
    EXPECT_TRUE(is_down(recs[1]));
    EXPECT_FALSE(is_down(recs[2]));
}

TEST_F(Polar, DashedCurvesOfStepsThatDoNotDivideADegree) {
    // A dashed curve plots every m-th value, m = INT(1 / step + 0.1), and its
    // points lie at the angles of the values they show: 0.3 degree gives
    // every third value, 0.9 degree apart; 0.7 degree every value.  (Points
    // one degree apart would draw the value of 90 degrees at 100, or at 128.6,
    // and run the pattern past the full turn.)  Each pattern covers 0 to just
    // below 360 and closes.
    struct Row { float step, last; int m, points; };
    const Row rows[] = {{0.3f, 359.7f, 3, 400}, {0.7f, 359.8f, 1, 515}};
    auto db = [](double a) { return -10.0 * (1.0 - std::cos(a * DEG)); };   // 0 to -20 dB
    PLOTIF.DASHL = 0.0f;   // one cycle step per sub-step, so records count the points
    for (const Row& r : rows) {
        SCOPED_TRACE(r.step);
        std::vector<float> pat(1200);
        for (std::size_t i = 0; i < pat.size(); ++i)
            pat[i] = static_cast<float>(db(static_cast<double>(r.step) * static_cast<double>(i)));
        open();
        APPLP(0.0f, r.last, r.step, pat.data(), 1, 0.0f, 2, 3.75f, 5.1f, 4.0f, 0.0f);
        const auto recs = body();
        // Start, one sub-step per interval, the closing move, the final pen-up.
        ASSERT_EQ(recs.size(), static_cast<std::size_t>(r.points) + 3);
        // The plotting step is m data steps, rounded once.
        const float h = static_cast<float>(r.m * static_cast<double>(r.step));
        const std::size_t last = static_cast<std::size_t>(r.points) - 1;
        EXPECT_EQ(applp_state().A[last], static_cast<float>(static_cast<double>(last) * static_cast<double>(h)));
        EXPECT_FLOAT_EQ(applp_state().R[last], pat[last * static_cast<std::size_t>(r.m)] / 40.0f + 1.0f);
        double worst = 0;
        for (int i = 1; i < r.points; ++i) {
            // Sub-step i lands on value m i + 1, at step m i degrees.
            const auto& rec = recs[static_cast<std::size_t>(i)];
            const double angle = static_cast<double>(r.step) * r.m * i;
            const double rho = 3.75 * (db(angle) / 40.0 + 1.0);
            worst = std::max({worst, std::fabs(rec_x(rec) - units(5.1 + rho * std::cos(angle * DEG))),
                              std::fabs(rec_y(rec) - units(4.0 + rho * std::sin(angle * DEG)))});
        }
        std::printf("dashed %.1f-degree curve: worst position error at the values' angles %.0f plotter units\n",
                    static_cast<double>(r.step), worst);
        EXPECT_LE(worst, 2.0) << "worst position error at the values' angles, plotter units";
    }
}

// The pen is lifted at the last point of a curve, also when a closed curve
// has drawn back to its start.  Expected records from the closed form
// (xc + r cos a, yc + r sin a), a in radians as the angle times 0.01745329,
// stored in single precision, to thousandths by truncation, to plotter units
// by truncating the quotient by 9999/10160 in single precision.
TEST_F(Polar, ClosedCurvesLiftThePenAtTheirLastPoint) {
    PLOTIF.DASHL = 0.0f;
    const auto pat = flat(40, 0.0f);
    open();
    // Straight segments at 0, 90, 180, 270 degrees: 270 comes round to 0
    // within 1.2 steps, so the square closes.
    APATQ(0.0f, 270.0f, 90.0f, pat.data(), 1, 0.0f, 1, 2.0f, 5.0f, 4.0f, 0.0f);
    EXPECT_EQ(body(), (std::vector<std::string>{"PU;PA  7112,  4064;", "PD;PA  5080,  6096;", "PD;PA  3048,  4064;",
                                                 "PD;PA  5079,  2032;", "PD;PA  7112,  4064;", "PU;PA  5079,  2032;"}));
    // Interpolated, 0 to 361 every 10 degrees: closed, the last of the 740
    // half-degree sub-steps is at 370 degrees on the outer circle.
    open();
    APPLP(0.0f, 361.0f, 10.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 1u + 37 * 20 + 1 + 1);
    EXPECT_EQ(recs[0], "PU;PA  8128,  5080;");
    EXPECT_EQ(recs[740], "PD;PA  8082,  5608;");
    EXPECT_EQ(recs[741], "PD;PA  8128,  5080;");
    EXPECT_EQ(recs[742], "PU;PA  8082,  5608;");
}

// Line pattern 0 has no dash cycle: the curve is drawn solid.
TEST_F(Polar, PatternZeroDrawsSolid) {
    PLOTIF.DASHL = 0.0f;
    const auto pat = flat(3, 0.0f);
    open();
    APATQ(0.0f, 180.0f, 90.0f, pat.data(), 1, 0.0f, 0, 2.0f, 5.0f, 4.0f, 0.0f);
    EXPECT_EQ(body(), (std::vector<std::string>{"PU;PA  7112,  4064;", "PD;PA  5080,  6096;", "PD;PA  3048,  4064;",
                                                 "PU;PA  3048,  4064;"}));
}

TEST_F(Polar, AngleStepsThatAreNoMultipleOfTheSubStep) {
    // Step 0.75 degree: one sub-step per interval, which must land on the
    // pattern angles 0.75 j (a fixed half-degree sub-step would fall behind).
    const auto pat = flat(41, 0.0f);
    PLOTIF.DASHL = 0.0f;
    open();
    APPLP(0.0f, 30.0f, 0.75f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 1u + 40 + 1);
    double worst = 0;
    const double c = units(5.0);
    for (int j = 1; j <= 40; ++j) {
        const auto& r = recs[static_cast<std::size_t>(j)];
        const double a = std::atan2(rec_y(r) - c, rec_x(r) - c) / DEG;
        worst = std::max(worst, std::fabs(a - 0.75 * j));
    }
    EXPECT_LT(worst, 0.1) << "worst angle error, degrees";
}

TEST_F(Polar, DescendingDashedPatternKeepsItsDirection) {
    // 10 down to 0 every -0.25 degree, dashed: thinned to -1 degree steps.
    std::vector<float> pat(41);
    for (std::size_t i = 0; i < pat.size(); ++i) pat[i] = -static_cast<float>(i);
    PLOTIF.DASHL = 0.0f;
    open();
    APPLP(10.0f, 0.0f, -0.25f, pat.data(), 1, 0.0f, 2, 3.0f, 5.0f, 5.0f, 0.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 1u + 10 + 1);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(applp_state().A[static_cast<std::size_t>(i)], 10.0f - static_cast<float>(i));
        EXPECT_FLOAT_EQ(applp_state().R[static_cast<std::size_t>(i)], 1.0f - 4.0f * static_cast<float>(i) / 40.0f);
    }
}

TEST_F(Polar, LabelsOfATinyChartStayNearIt) {
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    open();
    POCLAB(0.1f, 5.0f, 5.0f, 15.0f);
    const auto recs = body(antenna_test::PROGRAM_CELL_SIZE);
    for (const auto& r : recs) {
        if (!is_move(r)) continue;
        EXPECT_EQ(r.find('*'), std::string::npos) << r;
        EXPECT_LT(std::hypot(rec_x(r) - units(5.0), rec_y(r) - units(5.0)), units(0.6)) << r;
    }
}

TEST_F(Polar, RadiusScaleKindsAndTheFortyDecibelClamp) {
    // Straight segments at 0, 90, 180 degrees (open): values at the
    // reference, 50 dB below it (clamped to the centre) and 20 dB below.
    PLOTIF.DASHL = 0.0f;
    open();
    const float db[3] = {10.0f, -40.0f, -10.0f};
    APATQ(0.0f, 180.0f, 90.0f, db, 1, 10.0f, 1, 2.0f, 5.0f, 4.0f, 0.0f);
    // Power and voltage: 10 dB and 20 dB below are a tenth of the radius.
    const float p[3] = {0.0f, -10.0f, -10.0f};
    APATQ(0.0f, 180.0f, 90.0f, p, 2, 0.0f, 1, 2.0f, 5.0f, 4.0f, 0.0f);
    const float v[3] = {0.0f, -20.0f, -20.0f};
    APATQ(0.0f, 180.0f, 90.0f, v, 3, 0.0f, 1, 2.0f, 5.0f, 4.0f, 0.0f);
    // An unknown kind keeps the factor of the point before (0 at first).
    APATQ(0.0f, 180.0f, 90.0f, v, 7, 0.0f, 1, 2.0f, 5.0f, 4.0f, 0.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 4u * 4);
    EXPECT_EQ(recs[0], "PU;PA  7112,  4064;");   // reference on the outer circle
    EXPECT_EQ(recs[1], "PD;PA  5080,  4064;");   // -50 dB at the centre
    EXPECT_NEAR(rec_x(recs[2]), units(5.0 - 1.0), 1);   // -20 dB at half the radius
    EXPECT_EQ(recs[3].substr(5), recs[2].substr(5));
    EXPECT_EQ(recs[4], "PU;PA  7112,  4064;");
    for (std::size_t i : {5u, 9u}) {
        EXPECT_NEAR(rec_y(recs[i]), units(4.0 + 0.2), 1) << i;
        EXPECT_NEAR(rec_x(recs[i]), units(5.0), 1) << i;
    }
    EXPECT_NEAR(rec_x(recs[10]), units(5.0 - 0.2), 1);
    for (std::size_t i = 12; i < 16; ++i) EXPECT_EQ(recs[i].substr(5), "  5080,  4064;") << i;
}

TEST_F(Polar, StraightSegmentsCloseFullCircles) {
    PLOTIF.DASHL = 0.0f;
    struct Row { float first, last, step; std::size_t records; };
    const Row rows[] = {{0.0f, 355.0f, 5.0f, 72 + 1 + 1}, {-90.0f, 90.0f, 5.0f, 37 + 1}, {0.0f, 270.0f, 5.0f, 55 + 1},
                        {0.0f, 360.0f, 5.0f, 73 + 1 + 1}};
    const auto pat = flat(80, 0.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.last);
        open();
        APATQ(r.first, r.last, r.step, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);
        const auto recs = body();
        EXPECT_EQ(recs.size(), r.records);
        EXPECT_LE(worst_off_circle(recs, 5.0, 5.0, 3.0), 3.0);
    }
}

TEST_F(Polar, ShortClosedPatternsStayFinite) {
    // Closed patterns of 1, 2 and 3 points: the interpolation windows would
    // repeat a point; every drawn point must stay on the page.
    PLOTIF.DASHL = 0.0f;
    const float pat[3] = {0.0f, -10.0f, -20.0f};
    struct Row { float first, last, step; };
    for (const Row& r : {Row{10.0f, 10.0f, 5.0f}, Row{0.0f, 180.0f, 180.0f}, Row{0.0f, 240.0f, 120.0f}}) {
        SCOPED_TRACE(r.step);
        open();
        APPLP(r.first, r.last, r.step, pat, 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);
        const auto recs = body();
        ASSERT_GE(recs.size(), 3u);
        for (const auto& rec : recs) {
            ASSERT_TRUE(is_move(rec)) << rec;
            EXPECT_EQ(rec.find('*'), std::string::npos) << rec;
            // Within the chart's outer circle (the factor never exceeds 1 much).
            EXPECT_LE(std::hypot(rec_x(rec) - units(5.0), rec_y(rec) - units(5.0)), units(3.0) * 1.6) << rec;
        }
    }
    // Two points of an open pattern (0 and 10 degrees of a range to 15): a
    // straight interpolation between them.
    open();
    APPLP(0.0f, 15.0f, 10.0f, pat, 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 1u + 20 + 1);
    EXPECT_NEAR(std::hypot(rec_x(recs[10]) - units(5.0), rec_y(recs[10]) - units(5.0)),
                3.0 * (1.0 - 5.0 / 40.0) * 10160.0 / 9.999, 1.5);
}

TEST_F(Polar, NothingIsWrittenWithoutPlotFile) {
    const auto pat = flat(72, 0.0f);
    PPATR(0.0f, 355.0f, 5.0f, pat.data(), 0.0f, 1, 2, 1);
    EXPECT_FALSE(io::is_open(PLOT_CHANNEL));
    EXPECT_EQ(io::test_console(), "");
}

TEST_F(Polar, RefusedCurves) {
    const auto pat = flat(4000, 0.0f);
    open();
    APPLP(0.0f, 359.9f, 0.1f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);   // 3600 points
    APPLP(0.0f, 10.0f, 0.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);    // zero step
    APPLP(0.0f, 10.0f, 400.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);  // beyond a turn
    APATQ(0.0f, 10.0f, 0.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);    // zero step
    APATQ(0.0f, 359.0f, 0.01f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);  // 35901 points
    APPLP(0.0f, -10.0f, 5.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);   // no points
    const float nan = std::numeric_limits<float>::quiet_NaN();
    APPLP(0.0f, nan, 5.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);      // angles no numbers
    APATQ(nan, 10.0f, 5.0f, pat.data(), 1, 0.0f, 1, 3.0f, 5.0f, 5.0f, 0.0f);
    EXPECT_TRUE(body().empty());
    EXPECT_EQ(io::test_console(),
              " Polar Error: more than 1441 pattern points\n"
              " Polar Error: angle step of zero\n"
              " Polar Error: angle step beyond a full turn\n"
              " Polar Error: angle step of zero\n"
              " Polar Error: more than 32768 pattern points\n"
              " Polar Error: pattern angles not numbers\n"
              " Polar Error: pattern angles not numbers\n");
}

// The two dialogues of the full chart on a plot file: the interpolated curve
// asks "Plot on same page?", the straight segments "Same Coordinates?"; yes
// keeps the chart and takes a new line pattern and pen, no starts a new chart
// and asks for the file name again.
TEST_F(Polar, FullChartDialoguesFromTheKeyboard) {
    struct Case {
        const char* routine;
        const char* question;
        std::size_t curve_records;   // records of the first pattern's curve
        void (*plot)(const float* pattern, float reference, int& device);
        const PolarDialogState* state;
    };
    const Case cases[] = {
        // 72 intervals of 10 sub-steps, the closing moves, the final pen-up.
        {"PPATP", " Plot on same page? ", 723,
         [](const float* p, float ref, int& device) { PPATP(0.0f, 355.0f, 5.0f, p, ref, device, io::KEYBOARD); },
         &ppatp_state()},
        // The caller's device (a plot file); 72 segment moves, the closing
        // move, the final pen-up.
        {"PPATQ", " Same Coordinates? ", 74,
         [](const float* p, float ref, int& device) {
             device = 2;
             PPATQ(0.0f, 355.0f, 5.0f, p, ref, device, io::KEYBOARD);
         },
         &ppatq_state()},
    };
    for (const Case& c : cases) {
        const std::string file = short_name(std::string("polar_dialogue_") + c.routine + "_1.plt");
        const std::string second = short_name(std::string("polar_dialogue_") + c.routine + "_2.plt");
        start(file + "\n1\n3\n" "y\n2,4\n" "n\n" + second + "\n1\n5\n");
        name_ = file;
        const auto pat = flat(72, 0.0f);
        int device = 0;
        c.plot(pat.data(), 0.0f, device);
        EXPECT_EQ(device, 2) << c.routine;
        EXPECT_EQ(c.state->started, 2) << c.routine;
        EXPECT_EQ(PLOTIF.DASHL, 0.0f) << c.routine;
        c.plot(pat.data(), -3.0f, device);   // same page
        EXPECT_EQ(PLOTIF.DASHL, 0.05f) << c.routine;
        c.plot(pat.data(), 0.0f, device);    // new file
        const std::string q = c.question;
        EXPECT_EQ(io::test_console(), " Enter Plot File Name  Enter Plot Pattern  Enter pen number " + q +
                                          " Enter Plot Pattern, Pen Number " + q +
                                          " Enter Plot File Name  Enter Plot Pattern  Enter pen number ")
            << c.routine;
        const auto first = records(name_);
        // Pen 1 for the chart, the chart (1982 records), the pen, the curve; then
        // the second curve's pen and dashed curve.
        ASSERT_GT(first.size(), 1982u + 2) << c.routine;
        EXPECT_EQ(first[0], "SP1;") << c.routine;
        EXPECT_EQ(first[1983], "SP3;") << c.routine;
        std::size_t pen4 = 0;
        for (std::size_t i = 1984; i < first.size(); ++i)
            if (first[i] == "SP4;") pen4 = i;
        EXPECT_EQ(pen4, 1984u + c.curve_records) << c.routine;
        EXPECT_EQ(first.back().substr(0, 5), "PU;PA") << c.routine;
        const auto second_recs = records(second);
        ASSERT_GT(second_recs.size(), 1983u) << c.routine;
        EXPECT_EQ(second_recs[0], "SP1;") << c.routine;
        EXPECT_EQ(second_recs[1983], "SP5;") << c.routine;
    }
}

TEST_F(Polar, HalfChartDialogueFromAnAnswerFile) {
    name_ = short_name("polar_dialogue_half.plt");
    const std::string answers = path("ans");
    {
        std::ofstream a(answers);
        a << name_ << "\n2, 0.1\n6\n" << "1\n3 2\n";
    }
    io::open_text(io::ANSWER_FILE, answers, io::TextOpen::Existing);
    INPUTL.INUNIT = io::ANSWER_FILE;
    const auto pat = flat(37, 0.0f);
    int device = 0;
    PPATH(-90.0f, 90.0f, 5.0f, pat.data(), 0.0f, device, io::ANSWER_FILE);
    EXPECT_EQ(PLOTCC.IHFLAG, 2);
    EXPECT_EQ(PLOTIF.DASHL, 0.1f);   // the dash step as entered
    PPATH(-90.0f, 90.0f, 5.0f, pat.data(), 0.0f, device, io::ANSWER_FILE);
    const std::string name40 = antenna_test::padded(name_, 40);
    EXPECT_EQ(io::test_console(),
              " Enter Plot File Name " + name40 + "\n Enter Plot Pattern, Plotter Incr (in.)  2 0.1\n"
              " Enter pen number  6\n Enter 1 for Same Coordinates  1\n Enter Plot Pattern, Pen Number  3 2\n");
    const auto recs = records(name_);
    EXPECT_EQ(recs[0], "SP1;");
    EXPECT_NE(std::find(recs.begin(), recs.end(), "SP6;"), recs.end());
    EXPECT_EQ(recs.back().substr(0, 5), "PU;PA");
    EXPECT_NE(std::find(recs.begin(), recs.end(), "SP2;"), recs.end());
}

// The full chart's dialogues from an answer file: every numeric answer is
// echoed as a free-format record, the file name as its 40-character field,
// the yes/no answer as its 20 columns.
TEST_F(Polar, FullChartDialoguesFromAnAnswerFile) {
    struct Case { const char* routine; const char* question; bool straight; };
    for (const Case& c : {Case{"PPATP", " Plot on same page? ", false}, Case{"PPATQ", " Same Coordinates? ", true}}) {
        SCOPED_TRACE(c.routine);
        start("");
        name_ = short_name(std::string("polar_answers_") + c.routine + ".plt");
        const std::string answers = path(std::string(c.routine) + ".ans");
        antenna_test::write_file(answers, name_ + "\n1\n3\nyes\n2, 4\n");
        io::open_text(io::ANSWER_FILE, answers, io::TextOpen::Existing);
        INPUTL.INUNIT = io::ANSWER_FILE;
        const auto pat = flat(72, 0.0f);
        int device = 2;
        for (int call = 0; call < 2; ++call) {
            if (c.straight)
                PPATQ(0.0f, 355.0f, 5.0f, pat.data(), 0.0f, device, io::ANSWER_FILE);
            else
                PPATP(0.0f, 355.0f, 5.0f, pat.data(), 0.0f, device, io::ANSWER_FILE);
        }
        io::close(io::ANSWER_FILE);
        EXPECT_EQ(io::test_console(), " Enter Plot File Name " + antenna_test::padded(name_, 40) +
                                          "\n Enter Plot Pattern  1\n Enter pen number  3\n" + c.question +
                                          antenna_test::padded("yes", 20) + "\n Enter Plot Pattern, Pen Number  2 4\n");
        EXPECT_EQ(PLOTIF.DASHL, 0.05f);
        const auto recs = records(name_);
        ASSERT_GT(recs.size(), 1984u);
        EXPECT_EQ(recs[0], "SP1;");
        EXPECT_EQ(recs[1983], "SP3;");
        EXPECT_NE(std::find(recs.begin() + 1984, recs.end(), "SP4;"), recs.end());
    }
}

// On the half chart only 1 keeps the chart: any other answer starts a new one.
TEST_F(Polar, HalfChartDialogueOtherAnswerStartsANewChart) {
    name_ = short_name("polar_dialogue_h1.plt");
    const std::string second = short_name("polar_dialogue_h2.plt");
    io::test_begin(name_ + "\n1, 0\n3\n" "2\n" + second + "\n2, 0.2\n5\n");
    const auto pat = flat(37, 0.0f);
    int device = 0;
    PPATH(-90.0f, 90.0f, 5.0f, pat.data(), 0.0f, device, io::KEYBOARD);
    PPATH(-90.0f, 90.0f, 5.0f, pat.data(), 0.0f, device, io::KEYBOARD);
    EXPECT_EQ(device, 2);
    EXPECT_EQ(PLOTIF.DASHL, 0.2f);
    EXPECT_EQ(io::test_console(),
              " Enter Plot File Name  Enter Plot Pattern, Plotter Incr (in.)  Enter pen number "
              " Enter 1 for Same Coordinates  Enter Plot File Name  Enter Plot Pattern, Plotter Incr (in.) "
              " Enter pen number ");
    const auto first = records(name_);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], "SP1;");
    EXPECT_EQ(std::find(first.begin(), first.end(), "SP5;"), first.end());
    const auto second_recs = records(second);
    ASSERT_FALSE(second_recs.empty());
    EXPECT_EQ(second_recs[0], "SP1;");
    EXPECT_NE(std::find(second_recs.begin(), second_recs.end(), "SP5;"), second_recs.end());
}

TEST_F(Polar, StraightSegmentsWithoutDialogue) {
    const auto pat = flat(72, 0.0f);
    PLOTIF.DASHL = 0.0f;
    open();
    PPATR(0.0f, 355.0f, 5.0f, pat.data(), 0.0f, 1, 7, 1);
    PPATR(0.0f, 355.0f, 5.0f, pat.data(), 0.0f, 1, 8, 0);
    const auto recs = body();
    ASSERT_EQ(recs.size(), 1u + 1982 + 1 + 74 + 1 + 74);
    EXPECT_EQ(recs[0], "SP1;");
    EXPECT_EQ(recs[1983], "SP7;");
    EXPECT_EQ(recs[1983 + 75], "SP8;");
}

TEST(PolarDeath, StraightSegmentDialogueRefusesTheScreen) {
    const float pat[2] = {0.0f, 0.0f};
    auto run = [&pat]() {
        reset_polar();
        io::test_begin("1\n1\n");
        PPATQ(0.0f, 10.0f, 10.0f, pat, 0.0f, 1, io::KEYBOARD);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Polar, ChartRendersWithHp2xx) {
    REQUIRE_HP2XX();
    std::vector<float> pat(72);
    for (int i = 0; i < 72; ++i) {
        const double c = std::cos(5.0 * i * DEG);
        pat[static_cast<std::size_t>(i)] = static_cast<float>(10.0 * std::log10(std::max(c * c, 1e-5)));
    }
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    PLOTIF.DASHL = 0.05f;
    open();
    PPATR(0.0f, 355.0f, 5.0f, pat.data(), 0.0f, 2, 2, 1);
    io::close(PLOT_CHANNEL);
    const antenna_test::Picture pic = antenna_test::render_with_hp2xx(name_, name_ + ".pbm", "-q");
    ASSERT_EQ(pic.status, 0) << pic.command << "\n" << pic.report;
    ASSERT_EQ(pic.magic, "P4");
    ASSERT_TRUE(pic.complete) << "short picture";
    const double fraction = pic.fraction();
    EXPECT_GT(fraction, 0.005);
    EXPECT_LT(fraction, 0.5);
}

}  // namespace
