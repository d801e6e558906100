// Patch builders: the Gauss-Legendre rule, the amplitude tables, and the
// current files the builders write, read back by byte offsets.
//
// Sources of truth: published Gauss-Legendre abscissas and weights
// (Abramowitz and Stegun, table 25.4) and the exactness of an N-point rule
// for polynomials of degree 2N - 1; the rim and edge amplitude tables as
// published with the patch model; the square-patch table set against the
// rectangular-patch power integral at L = W (two independent sources of the
// same number); the element geometry of the model (positions on the rim or
// at the edge-cell midpoints, moments amp J times the cell length).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "io.h"
#include "patch_currents.h"
#include "patch_test_support.h"

namespace {

using patch_test::file_bytes;
using patch_test::int_word;
using patch_test::magnetic;
using patch_test::real_word;
using cd = std::complex<double>;

const double PI = 3.141592653589793;

// ---------------------------------------------------------------------------
// Gauss-Legendre rule
// ---------------------------------------------------------------------------

struct Calls {
    // Arguments in call order, so an index into this vector is also the number of the call.
    std::vector<float> at;
    int lit = -1;  // the call that returns 1 (others 0); -1: every call returns 1
};
// The recorder is a plain function with no state of its own, so its log lives here. Each test that
// uses it assigns {} first; otherwise calls from an earlier test would shift every index.
Calls calls;

// With lit at -1 the integrand is the constant 1 and the rule returns the interval length. With
// lit = i it is 1 at call i alone, so the rule returns that point's weight times the half-length
// of the interval. The push comes first, hence the size less one as the index of the current call.
float recorder(float x) {
    calls.at.push_back(x);
    return (calls.lit < 0 || static_cast<int>(calls.at.size()) - 1 == calls.lit) ? 1.0f : 0.0f;
}

// Exponent that monomial reads, since the rule passes its integrand nothing but x. Set it before
// each integration.
int power_k = 0;
float monomial(float x) { return static_cast<float>(std::pow(static_cast<double>(x), power_k)); }

// Two passes per row: the first logs where the rule samples, the second lights only the sample
// found. This relies on GLIN1 and GLIN2 visiting their points in the same order. For order 3 and x
// = 0.7746 the calls are -0.7746, +0.7746, 0, so index 1 is lit and S must be 0.5556. On [-1, 1]
// the half-length is 1, so S is the bare weight.
TEST(GaussLegendre, AbscissasAndWeightsMatchThePublishedTable) {
    // order, abscissa, weight (A&S 25.4); abscissa 0 is the centre point.
    struct Row {
        int n;
        double x, w;
    } rows[] = {
        {3, 0.774596669241, 0.555555555556}, {3, 0.0, 0.888888888889},
        {4, 0.339981043585, 0.652145154863}, {4, 0.861136311594, 0.347854845137},
        {5, 0.538469310106, 0.478628670499}, {5, 0.906179845939, 0.236926885056},
        {5, 0.0, 0.568888888889},            {8, 0.183434642496, 0.362683783378},
        {8, 0.960289856498, 0.101228536290}, {10, 0.148874338982, 0.295524224715},
        {12, 0.981560634247, 0.047175336387}, {16, 0.095012509838, 0.189450610455},
        {16, 0.989400934992, 0.027152459412}, {32, 0.048307665688, 0.096540088515},
        {32, 0.997263861849, 0.007018610009},
    };
    double worst_x = 0, worst_w = 0;
    for (const Row& r : rows) {
        // find the call at +x on [-1, 1], then light only that call
        calls = {};
        float S = 0;
        GLIN1(-1.0f, 1.0f, recorder, r.n, S);
        ASSERT_EQ(static_cast<int>(calls.at.size()), r.n) << "order " << r.n;
        int index = -1;
        for (std::size_t i = 0; i < calls.at.size(); ++i)
            if (std::fabs(calls.at[i] - r.x) < 1e-6) index = static_cast<int>(i);
        // Stop here when nothing matched: an index of -1 would read outside the log, and as lit it
        // would make every call return 1.
        ASSERT_GE(index, 0) << "order " << r.n << " has no abscissa " << r.x;
        worst_x = std::max(worst_x, std::fabs(calls.at[index] - r.x));
        calls = {};
        calls.lit = index;
        GLIN2(-1.0f, 1.0f, recorder, r.n, S);
        worst_w = std::max(worst_w, std::fabs(S - r.w));
    }
    patch_test::report("Gauss-Legendre abscissas", worst_x);
    patch_test::report("Gauss-Legendre weights", worst_w);
    // The bound is close to float resolution: floats just below 1 lie about 6e-8 apart, so
    // rounding alone can cost an abscissa 3e-8.
    EXPECT_LT(worst_x, 1e-7);
    EXPECT_LT(worst_w, 1e-7);
}

TEST(GaussLegendre, EachOrderIntegratesPolynomialsUpToDegreeTwoNMinusOneExactly) {
    // The interval is not centred on zero, so odd powers do not cancel by symmetry and their
    // integrals test the rule as well.
    const float a = -0.4f, b = 1.3f;
    double worst = 0;
    for (int n : {3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 32}) {
        // Degree 2n - 1 is the limit of exactness for n points: order 3 runs k = 0 to 5, order 6
        // runs to 11, and from order 7 on the cap of 12 decides.
        for (int k = 0; k <= 2 * n - 1 && k <= 12; ++k) {
            power_k = k;
            float S = 0;
            GLIN1(a, b, monomial, n, S);
            const double exact = (std::pow(1.3, k + 1) - std::pow(-0.4, k + 1)) / (k + 1);
            // Relative error for integrals above 1 in size, absolute error below that, so a small
            // exact value does not inflate the result.
            worst = std::max(worst, std::fabs(S - exact) / std::max(1.0, std::fabs(exact)));
        }
    }
    patch_test::report("Gauss-Legendre polynomial integrals (relative)", worst);
    EXPECT_LT(worst, 3e-6);
}

TEST(GaussLegendre, OrdersOutsideTheTableGiveZeroWithoutACall) {
    for (int n : {0, 1, 2, 11, 13, 64, -4}) {
        calls = {};
        // A non-zero start shows that the rule itself writes the zero for an order it does not
        // hold.
        float S = 5.0f;
        GLIN1(0.0f, 1.0f, recorder, n, S);
        EXPECT_EQ(S, 0.0f) << n;
        EXPECT_TRUE(calls.at.empty()) << n;
    }
}

// On [1, 3] the centre is 2 and the half-length 1, so the offsets are the bare abscissas. The
// recorder returns 1 throughout, which makes S the interval length, 2. A change of the sampling
// order fails here even though the integral would stay the same.
TEST(GaussLegendre, OrderThreeSamplesBelowAboveThenTheCentre) {
    calls = {};
    float S = 0;
    GLIN2(1.0f, 3.0f, recorder, 3, S);
    ASSERT_EQ(calls.at.size(), 3u);
    EXPECT_NEAR(calls.at[0], 2.0 - 0.7745966692, 1e-6);
    EXPECT_NEAR(calls.at[1], 2.0 + 0.7745966692, 1e-6);
    EXPECT_EQ(calls.at[2], 2.0f);  // the centre last
    EXPECT_NEAR(S, 2.0, 1e-6);
}

TEST(GaussLegendre, EqualLimitsGiveZeroAfterNCallsAtTheLimit) {
    calls = {};
    float S = 1;
    GLIN1(0.7f, 0.7f, recorder, 16, S);
    EXPECT_EQ(S, 0.0f);
    ASSERT_EQ(calls.at.size(), 16u);
    // Exact equality is intended: with a half-length of zero every abscissa must collapse onto the
    // limit without a rounding offset.
    for (float x : calls.at) EXPECT_EQ(x, 0.7f);
}

// y^2 x over y, x its named parameter.
struct InnerY2 {
    // The outer variable travels inside the functor, so the inner integral needs no global to see
    // it.
    float x = 0.0f;
    float operator()(float y) const { return y * y * x; }
};
// Inner integral over y from 0 to 2, which is 8x/3. Four points are exact up to degree 7, so the
// quadratic integrand adds only rounding.
float outer_x(float x) {
    float I = 0;
    GLIN2(0.0f, 2.0f, InnerY2{x}, 4, I);
    return I;
}

TEST(GaussLegendre, OneLevelRunsInsideTheOther) {
    float S = 0;
    // GLIN1 is still summing while outer_x runs GLIN2, so the two levels must not share working
    // state. The outer integral of 8x/3 over [0, 1] gives 4/3.
    GLIN1(0.0f, 1.0f, outer_x, 5, S);
    EXPECT_NEAR(S, 4.0 / 3.0, 1e-6);  // integral of x y^2 over [0,1] x [0,2]
}

// ---------------------------------------------------------------------------
// Amplitude tables
// ---------------------------------------------------------------------------

// The edge amplitude table of the square patch: W/lambda and t.
const std::array<std::array<double, 2>, 22> EDGE_TABLE = {{
    {0.10, 111.6},  {0.12, 93.759}, {0.14, 81.13},  {0.16, 71.755}, {0.18, 64.546}, {0.20, 58.848},
    {0.22, 54.246}, {0.24, 50.458}, {0.26, 47.292}, {0.28, 44.606}, {0.30, 42.296}, {0.32, 40.283},
    {0.34, 38.504}, {0.36, 36.911}, {0.38, 35.464}, {0.40, 34.131}, {0.42, 32.885}, {0.44, 31.707},
    {0.46, 30.579}, {0.48, 29.49},  {0.50, 28.431}, {0.52, 27.398},
}};

// Value at x of the parabola through three points. Each factor l is 1 at its own abscissa and 0 at
// the other two, and x may lie outside them. The abscissas must be distinct, or a denominator
// becomes zero.
double lagrange3(double x, const double* xs, const double* ys) {
    double s = 0;
    for (int i = 0; i < 3; ++i) {
        double l = 1;
        for (int j = 0; j < 3; ++j)
            if (j != i) l *= (x - xs[j]) / (xs[i] - xs[j]);
        s += l * ys[i];
    }
    return s;
}

TEST(SquareTable, EveryTablePointGivesItsAmplitude) {
    double worst = 0;
    for (const auto& row : EDGE_TABLE) {
        // RRADCN returns 4/t^2, so the amplitude comes back as 2/sqrt. At 0.30 the table's 42.296
        // corresponds to about 0.002236.
        const double t = 2.0 / std::sqrt(RRADCN(static_cast<float>(row[0])));
        worst = std::max(worst, std::fabs(t - row[1]) / row[1]);
    }
    patch_test::report("edge table, relative error of t at its 22 points", worst);
    EXPECT_LT(worst, 2e-7);
}

TEST(SquareTable, AgreesWithTheRectangularPowerIntegralAtEqualSides) {
    // The table is the unit-power amplitude of the same edge model whose
    // power the rectangular builder integrates: 1/(t/2)^2 = P(W, W).
    double worst = 0;
    for (const auto& row : EDGE_TABLE) {
        const float F = 3.0f;
        const double lambda = 0.2997925 / 3.0;
        const float W = static_cast<float>(row[0] * lambda);
        float P = 0;
        MPPRD(W, W, F, P);
        const double table = 4.0 / (row[1] * row[1]);
        worst = std::max(worst, std::fabs(P - table) / table);
    }
    patch_test::report("square table against the power integral (relative)", worst);
    // Power goes as 1/t^2, so 2e-4 here allows the two sources to differ by about 1e-4 in
    // amplitude.
    EXPECT_LT(worst, 2e-4);
}

// Far from the table the weights grow and alternate in sign. At 0.05 they are 7.875, -11.25 and
// 4.375, giving t near 179.0. They magnify rounding in the float arithmetic, hence a tolerance of
// 1e-4 where the table points themselves are held to 2e-7.
TEST(SquareTable, OutsideItsRangeTheThreeEndPointsExtrapolate) {
    const double lx[3] = {0.10, 0.12, 0.14}, ly[3] = {111.6, 93.759, 81.13};
    const double hx[3] = {0.48, 0.50, 0.52}, hy[3] = {29.49, 28.431, 27.398};
    for (double x : {0.05, 0.09}) {
        const double t = 2.0 / std::sqrt(RRADCN(static_cast<float>(x)));
        EXPECT_NEAR(t, lagrange3(x, lx, ly), 1e-4 * t) << x;
    }
    for (double x : {0.53, 0.60}) {
        const double t = 2.0 / std::sqrt(RRADCN(static_cast<float>(x)));
        EXPECT_NEAR(t, lagrange3(x, hx, hy), 1e-4 * t) << x;
    }
}

// Modes 5 and 9 expect the same value at 0.10, so modes from 5 up are taken to share a column.
TEST(RimTable, TablePointsOfEveryModeColumn) {
    struct Row {
        double x;
        int m;
        double t;
    } rows[] = {{0.20, 1, 41.159}, {0.06, 0, 100.26}, {0.70, 4, 9.5747}, {0.35, 2, 18.334},
                {0.45, 3, 15.131}, {0.10, 5, 104.39}, {0.10, 9, 104.39}, {0.30, 1, 36.783}};
    for (const Row& r : rows) {
        const double t = 2.0 / std::sqrt(CRADCN(static_cast<float>(r.x), r.m));
        EXPECT_NEAR(t, r.t, 2e-7 * r.t) << r.x << " M " << r.m;
    }
}

// ---------------------------------------------------------------------------
// Current files
// ---------------------------------------------------------------------------

class Builder : public patch_test::ScratchTest {};

// A single element stands for the whole circumference, so its cell length is 2 pi A. It sits at
// phi = 0, where the rim tangent points along +y and the linear weight cos(phi) is 1. The moment
// is therefore purely y-directed.
TEST_F(Builder, CircularRingOfOneElementSitsOnTheXAxisWithTheWholeRim) {
    const float F = 10.0f, A = 0.006f;
    io::open_direct(19, path("c.cur"), 76);
    CPACUR(A, F, 0.0f, 1, 1, 19);
    io::close(19);
    const auto b = file_bytes(path("c.cur"));
    ASSERT_EQ(b.size(), 2u * 76);
    EXPECT_EQ(int_word(b, 1, 0), 1);
    EXPECT_EQ(int_word(b, 1, 1), 2);
    // Wavenumber in radians per metre with F in GHz: 2 pi 10 / 0.2997925 is about 209.6.
    EXPECT_NEAR(real_word(b, 1, 2), 2 * PI * 10 / 0.2997925, 1e-3);
    for (int w = 3; w < 19; ++w) EXPECT_EQ(patch_test::raw_word(b, 1, w), 0u) << w;
    EXPECT_EQ(real_word(b, 2, 0), A);
    EXPECT_EQ(real_word(b, 2, 1), 0.0f);
    // Word 2 is z, zero in the patch plane; the words from there up to the magnetic moment must be
    // zero bits, not merely small numbers.
    for (int w = 2; w < 13; ++w) EXPECT_EQ(patch_test::raw_word(b, 2, w), 0u) << w;
    const double t = 2.0 / std::sqrt(CRADCN(static_cast<float>(A / (0.2997925 / 10)), 1));
    EXPECT_NEAR(std::abs(magnetic(b, 2, 1) - cd(t * 2 * PI * A, 0)), 0.0, 1e-5 * t * A);
    EXPECT_EQ(magnetic(b, 2, 0), cd(0, 0));
}

// The linear weight varies around the rim, so the element at phi = 90 degrees (i = 2) has no
// moment. The circular weights keep the constant size 1/sqrt(2) and carry polarization in their
// phase alone.
TEST_F(Builder, CircularRingLinearAndCircularCurrents) {
    const float F = 5.0f;
    const double lambda = 0.2997925 / 5;
    const float A = static_cast<float>(0.20 * lambda);  // a table point: t = 41.159
    const int N = 8;
    const double step = 2 * PI * A / N, t = 41.159;
    struct Case {
        float pol;
        int sign;  // phase +phi (LHC), -phi (RHC), 0 linear
    } cases[] = {{0.0f, 0}, {1.0f, 1}, {-1.0f, -1}};
    for (const Case& c : cases) {
        io::open_direct(19, path("c.cur"), 76);
        CPACUR(A, F, c.pol, 1, N, 19);
        io::close(19);
        const auto b = file_bytes(path("c.cur"));
        ASSERT_EQ(b.size(), (N + 1u) * 76);
        for (int i = 0; i < N; ++i) {
            const double phi = 2 * PI * i / N;
            EXPECT_NEAR(real_word(b, i + 2, 0), A * std::cos(phi), 1e-7);
            EXPECT_NEAR(real_word(b, i + 2, 1), A * std::sin(phi), 1e-7);
            // the rim tangent times the mode's weight
            const cd w = c.sign == 0 ? cd(std::cos(phi), 0) : std::polar(1.0 / std::sqrt(2.0), c.sign * phi);
            // The tangent (-sin phi, cos phi) gives the direction, t the unit-power amplitude and
            // step the length of rim that the element represents.
            const cd mx = -std::sin(phi) * w * t * step, my = std::cos(phi) * w * t * step;
            EXPECT_NEAR(std::abs(magnetic(b, i + 2, 0) - mx), 0.0, 1e-5 * t * step) << c.pol << " " << i;
            EXPECT_NEAR(std::abs(magnetic(b, i + 2, 1) - my), 0.0, 1e-5 * t * step) << c.pol << " " << i;
            EXPECT_EQ(magnetic(b, i + 2, 2), cd(0, 0));
        }
    }
}

TEST_F(Builder, NoElementsWritesTheHeaderAlone) {
    for (int N : {0, -3}) {
        const std::string name = path("n" + std::to_string(N) + ".cur");
        io::open_direct(19, name, 76);
        CPACUR(0.005f, 10.0f, 0.0f, 1, N, 19);
        io::close(19);
        auto b = file_bytes(name);
        ASSERT_EQ(b.size(), 76u);
        // The header stores the count as computed and does not clamp it: N = -3 leaves -3 here and
        // 4 * -3 = -12 from the edge builder below. The file length shows that no element record
        // follows.
        EXPECT_EQ(int_word(b, 1, 0), N);
        io::open_direct(19, name, 76);
        SPACUR(0.01f, 10.0f, 0.0f, N, 19, 1.0f);
        io::close(19);
        b = file_bytes(name);
        ASSERT_EQ(b.size(), 76u);
        EXPECT_EQ(int_word(b, 1, 0), 4 * N);
    }
}

TEST_F(Builder, RectangleOfOneElementPerEdgeHasOneAtEachEdgeMiddle) {
    const float L = 0.01f, W = 0.015f;
    io::open_direct(19, path("r.cur"), 76);
    RPACUR(L, W, 10.0f, 0.0f, 1, 19, 1.0f);
    io::close(19);
    const auto b = file_bytes(path("r.cur"));
    ASSERT_EQ(b.size(), 5u * 76);
    EXPECT_EQ(int_word(b, 1, 0), 4);
    EXPECT_EQ(int_word(b, 1, 1), 2);
    // Edge order in the file: +x, +y, -x, -y, in records 2 to 5. The other edge tests index their
    // records by the same order.
    const float expect[4][2] = {{L / 2, 0}, {0, W / 2}, {-L / 2, 0}, {0, -W / 2}};
    float P = 0;
    // MPPRD takes the width first, RPACUR the length first. Swapping them here would give the
    // power of a patch turned by 90 degrees.
    MPPRD(W, L, 10.0f, P);
    const double amp = 2 / std::sqrt(P);
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(real_word(b, e + 2, 0), expect[e][0]) << e;
        EXPECT_EQ(real_word(b, e + 2, 1), expect[e][1]) << e;
    }
    EXPECT_NEAR(std::abs(magnetic(b, 2, 1) - amp * W), 0.0, 1e-5 * amp * W);
    EXPECT_NEAR(std::abs(magnetic(b, 4, 1) - amp * W), 0.0, 1e-5 * amp * W);
    EXPECT_EQ(magnetic(b, 3, 0), cd(0, 0));  // x = 0 on the non-radiating edges
    EXPECT_EQ(magnetic(b, 5, 0), cd(0, 0));
}

TEST_F(Builder, RectangleEdgeCurrentsByPolarization) {
    const float L = 0.009f, W = 0.014f, F = 10.0f;
    const int N = 6;
    float P = 0;
    MPPRD(W, L, F, P);
    const double amp = 2 / std::sqrt(P), dw = W / N, dl = L / N, r2 = std::sqrt(2.0);
    for (float pol : {0.0f, 1.0f, -1.0f, 0.5f}) {
        io::open_direct(19, path("r.cur"), 76);
        RPACUR(L, W, F, pol, N, 19, 1.0f);
        io::close(19);
        const auto b = file_bytes(path("r.cur"));
        ASSERT_EQ(b.size(), (4u * N + 1) * 76);
        // The weights' currents take one real scale, so that the patch
        // radiates unit power whatever the weight (checked against its power
        // integral elsewhere); the linear mode keeps the amplitude as it is.
        // Scale from the first element of edge 1, whose current is 1 plus a
        // quadrature part.
        const double y1 = (0.5 * dw) - W / 2.0;
        const cd first = pol == 0.0f ? cd(1, 0) : (cd(1, 0) + static_cast<double>(pol) * cd(0, -std::sin(PI * y1 / 2))) / r2;
        // Taken from magnitudes, so the scale is real and positive. A wrong phase in the file is
        // not absorbed by it and still shows in the comparison below.
        const double scale = std::abs(magnetic(b, 2, 1)) / std::abs(first * amp * dw);
        if (pol == 0.0f) {
            EXPECT_NEAR(scale, 1.0, 1e-6);
        }
        double worst = 0;
        for (int e = 1; e <= 4; ++e) {
            for (int j = 1; j <= N; ++j) {
                // Record 1 is the header and the edges follow in blocks of N. With N = 6, edge 1
                // fills records 2 to 7 and edge 4 ends at record 25, the last in the file.
                const long rec = 1 + (e - 1) * N + j;
                const bool along_y = (e == 1 || e == 3);
                // Distance of the cell's midpoint from the edge's negative end. All four edges run
                // towards increasing coordinate, not around the perimeter.
                const double u = (j - 0.5) * (along_y ? dw : dl);
                const double x = along_y ? (e == 1 ? L / 2.0 : -L / 2.0) : u - L / 2.0;
                const double y = along_y ? u - W / 2.0 : (e == 2 ? W / 2.0 : -W / 2.0);
                EXPECT_NEAR(real_word(b, rec, 0), x, 1e-8);
                EXPECT_NEAR(real_word(b, rec, 1), y, 1e-8);
                // the linear mode and the quadrature mode of the edge model
                cd lin, quad;
                switch (e) {
                    case 1: lin = 1; quad = cd(0, -std::sin(PI * y / 2)); break;
                    case 2: lin = -std::sin(PI * x / 2); quad = cd(0, -1); break;
                    case 3: lin = 1; quad = cd(0, std::sin(PI * y / 2)); break;
                    default: lin = std::sin(PI * x / 2); quad = cd(0, -1); break;
                }
                const cd j_expect = pol == 0.0f ? lin : (lin + static_cast<double>(pol) * quad) / r2;
                const cd m = j_expect * amp * scale * (along_y ? dw : dl);
                // The current runs along its edge, so the edges at constant x carry only the y
                // component and the other two only the x component.
                const int comp = along_y ? 1 : 0;
                // Measured against the moment of an edge 1 element on every edge, so elements
                // whose expected current is near zero do not blow up the relative error.
                worst = std::max(worst, std::abs(magnetic(b, rec, comp) - m) / (amp * dw));
                EXPECT_EQ(magnetic(b, rec, 1 - comp), cd(0, 0));
                EXPECT_EQ(magnetic(b, rec, 2), cd(0, 0));
            }
        }
        EXPECT_LT(worst, 1e-6) << "POL " << pol;
    }
}

// The side is decided by x, not by y: edge 1 lies at x = +L/2 and gets sqrt(4) = 2 even where y is
// negative, while edge 3 at x = -L/2 gets 1/2. On edges 2 and 4 the factor changes along the edge
// with the sign of x. The first argument is the distance from the edge's negative end, so 0.002 on
// an edge of length 0.01 means x = -0.003.
TEST_F(Builder, HalfPatchWeightScalesThePositiveSideBySqrtRAndTheNegativeByItsInverse) {
    float pos[3] = {9, 9, 9};
    num::complex J[3];
    LUMERM(0.002f, 0.01f, 0.012f, pos, J, 1, 0.0f, 4.0f);  // y < 0 on edge 1
    EXPECT_FLOAT_EQ(J[1].real(), 2.0f);
    LUMERM(0.002f, 0.01f, 0.012f, pos, J, 3, 0.0f, 4.0f);
    EXPECT_FLOAT_EQ(J[1].real(), 0.5f);
    LUMERM(0.002f, 0.01f, 0.012f, pos, J, 2, 0.0f, 4.0f);  // x = -0.003: g = 1/2
    EXPECT_NEAR(J[0].real(), 0.5 * std::sin(PI * 0.003 / 2), 1e-8);
    LUMERM(0.008f, 0.01f, 0.012f, pos, J, 4, 0.0f, 4.0f);  // x = +0.003: g = 2
    EXPECT_NEAR(J[0].real(), 2.0 * std::sin(PI * 0.003 / 2), 1e-8);
    // another edge number sets only the z components
    pos[0] = pos[1] = 7.0f;
    J[0] = J[1] = num::complex(3.0f, 3.0f);
    LUMERM(0.002f, 0.01f, 0.012f, pos, J, 5, 0.0f, 1.0f);
    EXPECT_EQ(pos[0], 7.0f);
    EXPECT_EQ(pos[2], 0.0f);
    EXPECT_EQ(J[0], num::complex(3.0f, 3.0f));
    EXPECT_EQ(J[2], num::complex(0.0f, 0.0f));
}

TEST_F(Builder, SquarePatchAtATablePointCarriesTheTableAmplitude) {
    const float F = 10.0f;
    const float lambda = 0.2997925f / F;
    const float W = 0.30f * lambda;
    const int N = 4;
    io::open_direct(19, path("s.cur"), 76);
    SPACUR(W, F, 0.0f, N, 19, 1.0f);
    io::close(19);
    const auto b = file_bytes(path("s.cur"));
    ASSERT_EQ(b.size(), (4u * N + 1) * 76);
    EXPECT_EQ(int_word(b, 1, 0), 4 * N);
    const double dw = W / N;
    // First and last elements of edges 1 and 3, whose linear current is 1, so dividing the moment
    // by the cell length leaves the table's amplitude at W = 0.30 lambda.
    for (long rec : {2L, 5L, 10L, 13L}) EXPECT_NEAR(magnetic(b, rec, 1).real() / dw, 42.296, 42.296 * 2e-6) << rec;
    // the same bytes as the rectangular builder's for L = W, but for the amplitude
    io::open_direct(19, path("r.cur"), 76);
    RPACUR(W, W, F, 0.0f, N, 19, 1.0f);
    io::close(19);
    const auto r = file_bytes(path("r.cur"));
    for (long rec = 2; rec <= 4 * N + 1; ++rec) {
        for (int w = 0; w < 3; ++w) EXPECT_EQ(real_word(b, rec, w), real_word(r, rec, w));
        EXPECT_NEAR(std::abs(magnetic(b, rec, 1) - magnetic(r, rec, 1)), 0.0, 2e-4 * 42.296 * dw);
    }
}

TEST_F(Builder, MoreElementsThanTheSetHoldsAreRefused) {
    io::open_direct(19, path("big.cur"), 76);
    // The call runs in a child process that must exit with code 2 and name the limit on stderr, so
    // the test itself carries on with unit 19 still open.
    EXPECT_EXIT(CPACUR(0.005f, 10.0f, 0.0f, 1, 30001, 19), ::testing::ExitedWithCode(2), "30000");
    // Four edges of 7501 elements make 30004, while 7500 per edge would fill the limit of 30000
    // exactly.
    EXPECT_EXIT(SPACUR(0.01f, 10.0f, 0.0f, 7501, 19, 1.0f), ::testing::ExitedWithCode(2), "30000");
    io::close(19);
}

}  // namespace
