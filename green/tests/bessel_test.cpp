// Tests of the Bessel function library.
//
// Source of the reference values: the C++17 special functions
// std::cyl_bessel_j, std::cyl_neumann, std::cyl_bessel_i and std::cyl_bessel_k
// in double precision, evaluated at the same single-precision argument that
// the routine receives; derivatives from the identity f_N' = (f_{N-1} -
// f_{N+1}) / 2 with those functions (f_{-1} = -f_1), which the library does not
// use.  A few printed values of Abramowitz and Stegun's tables check the
// references themselves.
//
// Grid: orders 0 to 20; 400 arguments spaced evenly in log x from 0.01 to 50,
// every 0.1 from 0.1 to 50, and each integer 2 to 20 with its single-precision
// neighbours (where BESSJ changes from the downward to the upward recurrence).
//
// Error measures and tolerances (u = 6e-8, one rounding to single precision):
//   J, Y, J', Y': |f - ref| / max(1, |ref|), absolute where the function is of
//     order one, relative where it is large.  Tolerance 1e-7 (the published
//     rational and asymptotic forms are good to 5e-9 for J, 4e-8 for Y) +
//     (N + 1) u (rounding of the result and of each recurrence step) + for
//     x >= 8 the phase term: the asymptotic forms hold their phase x - pi/4
//     (or x - 3 pi/4) in single precision, which costs up to half an ulp of
//     the phase times the amplitude sqrt(2 / (pi x)), about 2e-7 at x = 50.
//     Derivatives: the error divided by max(1, |f_{N+1}| + |(N/x) f_N|), the
//     size of the two terms they are formed from, same tolerance as order N+1.
//   I, K: relative.  Tolerance (N + 1) u + the published bound of the
//     polynomials: 2e-7 for I below 3.75 and for K; 5.5e-7 for I from 3.75 on,
//     where the bound 2.2e-7 is absolute on sqrt(x) exp(-x) I(x), a bracket
//     of about 0.399.
//   BESSI's downward recurrence starts at order m = 2 (N + INT(sqrt(40 N)))
//   whatever x is, from I_{m+1} = 0; that truncation leaves a relative error
//   of I_{m+1} / K_{m+1} |(-1)^N K_N / I_N - K_0 / I_0| (the unwanted solution
//   (-1)^k K_k of the recurrence, normalized by I0).  The table compares I_N
//   only where this predicted error is below 2e-8, i.e. below the argument
//   printed for each order (about 24 for N = 2, 37 for N = 3, beyond 50 from
//   N = 4 on); beyond it a separate test checks that the error is the
//   predicted one.
//   Values beyond single-precision range (Y and K at high order and small
//   argument) must come back as infinities of the right sign, never NaN;
//   values below the smallest normal single (I_N, J_N at high order and small
//   argument) within 1.2e-38 absolute.
#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bessel.h"
#include "io.h"

namespace {

constexpr double U = 6e-8;            // one rounding to single precision
constexpr double JY_BASE = 1e-7;      // published forms of J and Y, with margin
constexpr double I_SMALL_BASE = 2e-7; // I below 3.75
constexpr double I_LARGE_BASE = 5.5e-7;  // I from 3.75 on
constexpr double K_BASE = 2e-7;
constexpr double MILLER_LIMIT = 2e-8; // predicted truncation error where the I table stops
constexpr int MAX_ORDER = 20;
constexpr double INF = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------

double ref_j(int n, double x) {
    if (n < 0) return ((-n) % 2 ? -1.0 : 1.0) * std::cyl_bessel_j(-n, x);
    return std::cyl_bessel_j(n, x);
}
double ref_y(int n, double x) {
    if (n < 0) return ((-n) % 2 ? -1.0 : 1.0) * std::cyl_neumann(-n, x);
    return std::cyl_neumann(n, x);
}
double ref_i(int n, double x) { return std::cyl_bessel_i(n, x); }
double ref_k(int n, double x) { return std::cyl_bessel_k(n, x); }
double ref_jprime(int n, double x) { return 0.5 * (ref_j(n - 1, x) - ref_j(n + 1, x)); }
double ref_yprime(int n, double x) { return 0.5 * (ref_y(n - 1, x) - ref_y(n + 1, x)); }

// Size of the terms -f_{N+1} + (N/x) f_N a derivative is formed from.
double derivative_terms(const std::function<double(int, double)>& f, int n, double x) {
    return std::fabs(f(n + 1, x)) + std::fabs(n / x * f(n, x));
}

// Start order of BESSI's downward recurrence and its predicted truncation error.
int miller_start_i(int n) { return 2 * (n + static_cast<int>(std::sqrt(40.0 * n))); }
double miller_error_i(int n, double x) {
    const int m = miller_start_i(n);
    const double sign = n % 2 ? -1.0 : 1.0;
    return ref_i(m + 1, x) / ref_k(m + 1, x) *
           std::fabs(sign * ref_k(n, x) / ref_i(n, x) - ref_k(0, x) / ref_i(0, x));
}

// ---------------------------------------------------------------------------
// Tolerances
// ---------------------------------------------------------------------------

// Half an ulp of the single-precision phase x - pi/4 times the amplitude.
double phase_term(float x) {
    if (x < 8.0f) return 0.0;
    const float phase = x - 0.785398164f;
    const double half_ulp = 0.5 * (std::nextafter(phase, FLT_MAX) - phase);
    return half_ulp * std::sqrt(2.0 / (M_PI * x));
}
double tol_jy(int n, float x) { return JY_BASE + (n + 1) * U + phase_term(x); }
double tol_i(int n, float x) { return (x < 3.75f ? I_SMALL_BASE : I_LARGE_BASE) + (n + 1) * U; }
double tol_k(int n, float) { return K_BASE + (n + 1) * U; }

// ---------------------------------------------------------------------------
// The argument grid
// ---------------------------------------------------------------------------

std::vector<float> argument_grid() {
    std::vector<float> xs;
    for (int i = 0; i < 400; ++i) xs.push_back(static_cast<float>(0.01 * std::pow(5000.0, i / 399.0)));
    for (int k = 1; k <= 500; ++k) xs.push_back(static_cast<float>(0.1 * k));
    for (int n = 2; n <= MAX_ORDER; ++n) {
        const float x = static_cast<float>(n);
        xs.push_back(std::nextafter(x, 0.0f));
        xs.push_back(x);
        xs.push_back(std::nextafter(x, FLT_MAX));
    }
    for (float s : {2.0f, 3.75f, 8.0f}) {
        xs.push_back(std::nextafter(s, 0.0f));
        xs.push_back(s);
    }
    return xs;
}

// ---------------------------------------------------------------------------
// One routine of the table
// ---------------------------------------------------------------------------

enum class Measure { Oscillating, Relative, Derivative };

struct Routine {
    const char* name;
    int first_order, last_order;
    std::function<float(int, float)> f;
    std::function<double(int, double)> ref;
    std::function<double(int, float)> tol;
    Measure measure;
    std::function<double(int, double)> base;   // Derivative only: the function differentiated
    bool miller_limited = false;                // BESSI: stop where the truncation error shows
};

// Worst point of one routine.
struct Worst {
    double ratio = 0.0, error = 0.0, tol = 0.0, value = 0.0, ref = 0.0;
    float x = 0.0f;
    int n = 0;
    int compared = 0, overflows = 0, underflows = 0;
    std::vector<std::string> failures;  // infinities or NaNs where they do not belong
};

std::string describe(const Routine& r, int n, float x, double v, double ref) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "%s N=%d x=%.9g: got %.9g, reference %.9g", r.name, n, x, v, ref);
    return buf;
}

Worst run_routine(const Routine& r, const std::vector<float>& xs) {
    Worst w;
    for (int n = r.first_order; n <= r.last_order; ++n) {
        for (float x : xs) {
            if (r.miller_limited && miller_error_i(n, x) > MILLER_LIMIT) continue;
            const double ref = r.ref(n, x);
            const double v = r.f(n, x);
            if (std::isnan(v)) {
                w.failures.push_back("NaN: " + describe(r, n, x, v, ref));
                continue;
            }
            if (std::fabs(ref) > FLT_MAX || (r.measure == Measure::Derivative && std::fabs(r.base(n + 1, x)) > FLT_MAX)) {
                // Beyond single-precision range (for a derivative: also where
                // the order N+1 it is formed from is): an infinity of the
                // right sign.
                ++w.overflows;
                if (!(std::isinf(v) && (v > 0) == (ref > 0)))
                    w.failures.push_back("overflow: " + describe(r, n, x, v, ref));
                continue;
            }
            if (r.measure == Measure::Relative && std::fabs(ref) < FLT_MIN) {
                ++w.underflows;
                if (!(std::fabs(v - ref) <= FLT_MIN)) w.failures.push_back("underflow: " + describe(r, n, x, v, ref));
                continue;
            }
            double error = std::fabs(v - ref);
            switch (r.measure) {
                case Measure::Oscillating: error /= std::max(1.0, std::fabs(ref)); break;
                case Measure::Relative: error /= std::fabs(ref); break;
                case Measure::Derivative: error /= std::max(1.0, derivative_terms(r.base, n, x)); break;
            }
            const double tol = r.tol(n, x);
            ++w.compared;
            if (!(error / tol <= w.ratio)) {
                w.ratio = error / tol;
                w.error = error;
                w.tol = tol;
                w.value = v;
                w.ref = ref;
                w.x = x;
                w.n = n;
            }
        }
    }
    return w;
}

// HANKEL and HANKPR: worst of the real part against J (J') and the imaginary
// part against +Y (+Y') for KIND 1 and -Y (-Y') for KIND 2.
float hankel_part(bool derivative, int n, float x, int kind, bool imaginary) {
    const std::complex<float> h = derivative ? HANKPR(n, x, kind) : HANKEL(n, x, kind);
    return imaginary ? (kind == 2 ? -h.imag() : h.imag()) : h.real();
}

std::vector<Routine> routines() {
    using M = Measure;
    auto jn = [](int n, float x) { return BESSJN(n, x); };
    auto yn = [](int n, float x) { return BESSYN(n, x); };
    auto tol_jprime = [](int n, float x) { return tol_jy(n + 1, x); };
    std::vector<Routine> t = {
        {"BESSJ0", 0, 0, [](int, float x) { return BESSJ0(x); }, ref_j, tol_jy, M::Oscillating, {}},
        {"BESSJ1", 1, 1, [](int, float x) { return BESSJ1(x); }, ref_j, tol_jy, M::Oscillating, {}},
        {"BESSJ", 2, MAX_ORDER, [](int n, float x) { return BESSJ(n, x); }, ref_j, tol_jy, M::Oscillating, {}},
        {"BESSJN", 0, MAX_ORDER, jn, ref_j, tol_jy, M::Oscillating, {}},
        {"BESJPR", 0, MAX_ORDER, [](int n, float x) { return BESJPR(n, x); }, ref_jprime, tol_jprime,
         M::Derivative, ref_j},
        {"BESSY0", 0, 0, [](int, float x) { return BESSY0(x); }, ref_y, tol_jy, M::Oscillating, {}},
        {"BESSY1", 1, 1, [](int, float x) { return BESSY1(x); }, ref_y, tol_jy, M::Oscillating, {}},
        {"BESSY", 2, MAX_ORDER, [](int n, float x) { return BESSY(n, x); }, ref_y, tol_jy, M::Oscillating, {}},
        {"BESSYN", 0, MAX_ORDER, yn, ref_y, tol_jy, M::Oscillating, {}},
        {"BESYPR", 0, MAX_ORDER, [](int n, float x) { return BESYPR(n, x); }, ref_yprime, tol_jprime,
         M::Derivative, ref_y},
        {"BESSI0", 0, 0, [](int, float x) { return BESSI0(x); }, ref_i, tol_i, M::Relative, {}},
        {"BESSI1", 1, 1, [](int, float x) { return BESSI1(x); }, ref_i, tol_i, M::Relative, {}},
        {"BESSI", 2, MAX_ORDER, [](int n, float x) { return BESSI(n, x); }, ref_i, tol_i, M::Relative, {}, true},
        {"BESSK0", 0, 0, [](int, float x) { return BESSK0(x); }, ref_k, tol_k, M::Relative, {}},
        {"BESSK1", 1, 1, [](int, float x) { return BESSK1(x); }, ref_k, tol_k, M::Relative, {}},
        {"BESSK", 2, MAX_ORDER, [](int n, float x) { return BESSK(n, x); }, ref_k, tol_k, M::Relative, {}},
    };
    for (int kind : {1, 2}) {
        const bool first = kind == 1;
        t.push_back({first ? "HANKEL(1) real" : "HANKEL(2) real", 0, MAX_ORDER,
                     [kind](int n, float x) { return hankel_part(false, n, x, kind, false); }, ref_j, tol_jy,
                     M::Oscillating, {}});
        t.push_back({first ? "HANKEL(1) imag" : "HANKEL(2) imag", 0, MAX_ORDER,
                     [kind](int n, float x) { return hankel_part(false, n, x, kind, true); }, ref_y, tol_jy,
                     M::Oscillating, {}});
        t.push_back({first ? "HANKPR(1) real" : "HANKPR(2) real", 0, MAX_ORDER,
                     [kind](int n, float x) { return hankel_part(true, n, x, kind, false); }, ref_jprime,
                     tol_jprime, M::Derivative, ref_j});
        t.push_back({first ? "HANKPR(1) imag" : "HANKPR(2) imag", 0, MAX_ORDER,
                     [kind](int n, float x) { return hankel_part(true, n, x, kind, true); }, ref_yprime,
                     tol_jprime, M::Derivative, ref_y});
    }
    return t;
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

TEST(BesselReferences, StdSpecialFunctionsMatchPrintedTables) {
    // Abramowitz and Stegun, tables 9.1 and 9.8 (10 figures).
    struct Row { const char* what; double value, printed; };
    const Row rows[] = {
        {"J0(1)", ref_j(0, 1.0), 0.7651976866}, {"J1(1)", ref_j(1, 1.0), 0.4400505857},
        {"Y0(1)", ref_y(0, 1.0), 0.0882569642}, {"Y1(1)", ref_y(1, 1.0), -0.7812128213},
        {"J0(10)", ref_j(0, 10.0), -0.2459357645}, {"Y0(10)", ref_y(0, 10.0), 0.0556711673},
        {"I0(1)", ref_i(0, 1.0), 1.266065878}, {"I1(1)", ref_i(1, 1.0), 0.565159104},
        {"K0(1)", ref_k(0, 1.0), 0.4210244382}, {"K1(1)", ref_k(1, 1.0), 0.6019072302},
    };
    for (const Row& r : rows) EXPECT_NEAR(r.value, r.printed, 5e-10) << r.what;
}

class BesselTable : public ::testing::TestWithParam<int> {};

TEST_P(BesselTable, WorstErrorAgainstStdSpecialFunctions) {
    static const std::vector<Routine> all = routines();
    static const std::vector<float> xs = argument_grid();
    const Routine& r = all[static_cast<std::size_t>(GetParam())];

    io::test_begin("");
    const Worst w = run_routine(r, xs);
    const std::string console = io::test_console();
    io::test_end();

    std::printf("%-15s orders %2d-%2d  %5d points  worst error %.3g at N=%d x=%.7g (tolerance %.3g, ratio %.2f)"
                "  overflows %d underflows %d\n",
                r.name, r.first_order, r.last_order, w.compared, w.error, w.n, w.x, w.tol, w.ratio,
                w.overflows, w.underflows);
    EXPECT_GT(w.compared, 0);
    EXPECT_LE(w.ratio, 1.0) << r.name << " N=" << w.n << " x=" << w.x << ": got " << w.value << ", reference "
                            << w.ref << ", error " << w.error << " above tolerance " << w.tol;
    for (const std::string& f : w.failures) ADD_FAILURE() << f;
    // Orders and arguments inside the domains never reach a bad-argument pause.
    EXPECT_EQ(console, "");
}

INSTANTIATE_TEST_SUITE_P(Routines, BesselTable, ::testing::Range(0, static_cast<int>(routines().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = routines()[static_cast<std::size_t>(info.param)].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(BesselI, TruncationOfTheDownwardRecurrenceBeyondItsLimit) {
    // Beyond the argument where the start order 2 (N + INT(sqrt(40 N))) is
    // too low, BESSI's error is the predicted truncation error: within a
    // factor 2 where it dominates, and never more than tolerance plus twice
    // the prediction.  This pins the start order.
    const std::vector<float> xs = argument_grid();
    for (int n = 2; n <= MAX_ORDER; ++n) {
        float limit = 0.0f;
        double worst_ratio = 0.0;
        for (float x : xs) {
            const double pred = miller_error_i(n, x);
            if (pred <= MILLER_LIMIT) limit = std::max(limit, x);
            if (ref_i(n, x) < FLT_MIN) continue;  // below single-precision range
            const double err = std::fabs(BESSI(n, x) - ref_i(n, x)) / ref_i(n, x);
            EXPECT_LE(err, tol_i(n, x) + 2.0 * pred) << "N=" << n << " x=" << x;
            if (pred > 1e-5) {
                EXPECT_GE(err, 0.5 * pred) << "N=" << n << " x=" << x;
                EXPECT_LE(err, 2.0 * pred) << "N=" << n << " x=" << x;
                worst_ratio = std::max(worst_ratio, err / pred);
            }
        }
        std::printf("BESSI N=%2d start order %3d: compared in the table up to x = %g%s\n", n, miller_start_i(n),
                    limit, limit >= 50.0f ? " (the whole grid)" : "");
    }
    const float x = 50.0f;
    std::printf("BESSI N=2 x=50: error %.3g, predicted %.3g\n",
                std::fabs(BESSI(2, x) - ref_i(2, x)) / ref_i(2, x), miller_error_i(2, x));
}

// ---------------------------------------------------------------------------
// Edge cases
// ---------------------------------------------------------------------------

TEST(BesselEdges, ValuesAtZero) {
    EXPECT_EQ(BESSJN(0, 0.0f), 1.0f);
    EXPECT_EQ(BESSJ0(0.0f), 1.0f);
    EXPECT_EQ(BESSJN(1, 0.0f), 0.0f);
    EXPECT_EQ(BESSI0(0.0f), 1.0f);
    EXPECT_EQ(BESSI1(0.0f), 0.0f);
    for (int n = 2; n <= 40; ++n) {
        EXPECT_EQ(BESSJ(n, 0.0f), 0.0f) << n;
        EXPECT_EQ(BESSJN(n, -0.0f), 0.0f) << n;
        EXPECT_EQ(BESSI(n, 0.0f), 0.0f) << n;  // I_N(0) = 0, not a division by zero
    }
    for (int n = 0; n <= 20; ++n) {
        EXPECT_EQ(BESJPR(n, 0.0f), 0.0f) << n;  // every order, order 1 included
        EXPECT_EQ(BESJPR(n, -0.0f), 0.0f) << n;
    }
}

TEST(BesselEdges, ParityForNegativeArguments) {
    // J_N(-x) = (-1)^N J_N(x), I_N(-x) = (-1)^N I_N(x): exactly, on both
    // branches of J0, J1, I0, I1 and both recurrences of J.
    const std::vector<float> xs = argument_grid();
    int checked = 0;
    for (float x : xs) {
        EXPECT_EQ(BESSJ0(-x), BESSJ0(x)) << x;
        EXPECT_EQ(BESSJ1(-x), -BESSJ1(x)) << x;
        EXPECT_EQ(BESSI0(-x), BESSI0(x)) << x;
        EXPECT_EQ(BESSI1(-x), -BESSI1(x)) << x;
        for (int n = 2; n <= MAX_ORDER; ++n) {
            const float sign = n % 2 ? -1.0f : 1.0f;
            EXPECT_EQ(BESSJN(n, -x), sign * BESSJN(n, x)) << n << " " << x;
            EXPECT_EQ(BESSI(n, -x), sign * BESSI(n, x)) << n << " " << x;
            ++checked;
        }
    }
    std::printf("parity: %d order-argument pairs\n", checked);
}

// The jump of f across a switch s, after removing the function's own change
// between the last single below s and s.
double jump(const std::function<float(float)>& f, const std::function<double(double)>& ref, float s) {
    const float below = std::nextafter(s, 0.0f);
    return (f(s) - f(below)) - (ref(s) - ref(below));
}

TEST(BesselEdges, BranchesMeetAtTheirSwitches) {
    // Both sides of each switch evaluated one ulp apart: the jump beyond the
    // function's own change is within two roundings and the published
    // accuracy: 3e-8 absolute for J and Y (values about 0.2 at 8) plus the
    // asymptotic form's phase rounding (7e-8 at 8), 2e-7 relative for I (at
    // 3.75) and K (at 2).
    struct Case {
        const char* name;
        std::function<float(float)> f;
        std::function<double(double)> ref;
        float at;
        bool relative;
    };
    const Case cases[] = {
        {"J0 at 8", BESSJ0, [](double x) { return ref_j(0, x); }, 8.0f, false},
        {"J0 at -8", BESSJ0, [](double x) { return ref_j(0, -x); }, -8.0f, false},
        {"J1 at 8", BESSJ1, [](double x) { return ref_j(1, x); }, 8.0f, false},
        {"J1 at -8", BESSJ1, [](double x) { return -ref_j(1, -x); }, -8.0f, false},
        {"Y0 at 8", BESSY0, [](double x) { return ref_y(0, x); }, 8.0f, false},
        {"Y1 at 8", BESSY1, [](double x) { return ref_y(1, x); }, 8.0f, false},
        {"I0 at 3.75", BESSI0, [](double x) { return ref_i(0, x); }, 3.75f, true},
        {"I0 at -3.75", BESSI0, [](double x) { return ref_i(0, -x); }, -3.75f, true},
        {"I1 at 3.75", BESSI1, [](double x) { return ref_i(1, x); }, 3.75f, true},
        {"I1 at -3.75", BESSI1, [](double x) { return -ref_i(1, -x); }, -3.75f, true},
        {"K0 at 2", BESSK0, [](double x) { return ref_k(0, x); }, 2.0f, true},
        {"K1 at 2", BESSK1, [](double x) { return ref_k(1, x); }, 2.0f, true},
    };
    for (const Case& c : cases) {
        double j = std::fabs(jump(c.f, c.ref, c.at));
        if (c.relative) j /= std::fabs(c.ref(c.at));
        std::printf("%-12s jump %.3g%s\n", c.name, j, c.relative ? " relative" : "");
        EXPECT_LE(j, c.relative ? 2e-7 : 3e-8 + phase_term(std::fabs(c.at))) << c.name;
    }
    // Where BESSJ changes recurrence (downward at x = N, upward just above).
    double worst = 0.0;
    for (int n = 2; n <= MAX_ORDER; ++n) {
        const float x = static_cast<float>(n);
        const float above = std::nextafter(x, FLT_MAX);
        const double j = std::fabs((BESSJ(n, above) - BESSJ(n, x)) - (ref_j(n, above) - ref_j(n, x)));
        worst = std::max(worst, j);
        EXPECT_LE(j, tol_jy(n, x)) << "N=" << n;
    }
    std::printf("BESSJ at x = N: worst jump %.3g\n", worst);
}

TEST(BesselEdges, HighOrderAtSmallArgumentWithoutOverflow) {
    // J_20(1) = 3.873503009e-25, I_20(1) = 3.966835986e-25 (std functions);
    // the unnormalized downward recurrence would pass 1e38 without rescaling.
    struct Case { int n; float x; };
    const Case cases[] = {{20, 1.0f}, {20, 0.1f}, {30, 1.0f}, {50, 2.0f}, {100, 10.0f}, {40, 0.5f}};
    for (const Case& c : cases) {
        const double rj = ref_j(c.n, c.x), ri = ref_i(c.n, c.x);
        const float j = BESSJ(c.n, c.x), i = BESSI(c.n, c.x);
        std::printf("N=%3d x=%-4g J %.7g (ref %.7g)  I %.7g (ref %.7g)\n", c.n, c.x, j, rj, i, ri);
        if (rj < FLT_MIN) {
            EXPECT_LE(std::fabs(j - rj), FLT_MIN) << c.n << " " << c.x;
        } else {
            EXPECT_NEAR(j / rj, 1.0, 1e-6) << c.n << " " << c.x;
        }
        if (ri < FLT_MIN) {
            EXPECT_LE(std::fabs(i - ri), FLT_MIN) << c.n << " " << c.x;
        } else {
            EXPECT_NEAR(i / ri, 1.0, 2e-6) << c.n << " " << c.x;
        }
    }
}

TEST(BesselEdges, TinyArgumentsWhereTheDownwardRecurrencesOverflow) {
    // Below about 1e-10 one step of the downward recurrence of J or I can
    // grow by more than the 1e-10 rescaling takes off, and the unnormalized
    // values overflow single precision while J_N and I_N are still normal
    // singles: J_2(1e-12) = I_2(1e-12) = 1.25e-25 (the series x^2/8, next
    // term 1e-24 smaller).  Reference: std::cyl_bessel_j and cyl_bessel_i;
    // relative 1e-6 where the value is a normal single, FLT_MIN absolute
    // below that; derivatives against J_N' = (J_{N-1} - J_{N+1}) / 2 likewise
    // where J_N, which they are formed from, is a normal single
    // (J_2'(1e-12) = 2.5e-13); everywhere no NaN.
    double worst = 0.0;
    int compared = 0;
    for (float x : {1e-9f, 2e-10f, 5e-11f, 1e-11f, 3e-12f, 1e-12f, 1e-14f, 1e-18f, 1e-20f, 1e-27f, 1e-30f,
                    1e-38f, 1e-44f}) {
        for (int n : {2, 3, 4, 5, 20, 200}) {
            for (float sx : {x, -x}) {
                // J_N and I_N have the parity of N, J_N' that of N - 1.
                const double sign = (sx < 0 && n % 2) ? -1.0 : 1.0;
                const double prime_sign = sx < 0 ? -sign : 1.0;
                struct Value { const char* name; float got; double ref; bool single_range; };
                const Value values[] = {
                    {"BESSJ", BESSJ(n, sx), sign * ref_j(n, x), std::fabs(ref_j(n, x)) >= FLT_MIN},
                    {"BESSI", BESSI(n, sx), sign * ref_i(n, x), std::fabs(ref_i(n, x)) >= FLT_MIN},
                    // Formed from J_N: comparable only where J_N is a normal single.
                    {"BESJPR", BESJPR(n, sx), prime_sign * ref_jprime(n, x), std::fabs(ref_j(n, x)) >= FLT_MIN},
                };
                for (const Value& v : values) {
                    ASSERT_FALSE(std::isnan(v.got)) << v.name << " " << n << " " << sx;
                    if (!v.single_range) continue;
                    if (std::fabs(v.ref) < FLT_MIN) {
                        EXPECT_LE(std::fabs(v.got - v.ref), FLT_MIN) << v.name << " " << n << " " << sx;
                        continue;
                    }
                    const double e = std::fabs(v.got - v.ref) / std::fabs(v.ref);
                    ++compared;
                    worst = std::max(worst, e);
                    EXPECT_LE(e, 1e-6) << v.name << " N=" << n << " x=" << sx << ": got " << v.got
                                       << ", reference " << v.ref;
                }
            }
        }
    }
    // Worked values: x^2/8 and x/4 at x = 1e-12.
    EXPECT_FLOAT_EQ(BESSJ(2, 1e-12f), 1.25e-25f);
    EXPECT_FLOAT_EQ(BESSI(2, -1e-12f), 1.25e-25f);
    EXPECT_FLOAT_EQ(BESJPR(2, 1e-12f), 2.5e-13f);
    std::printf("tiny arguments: %d normal values, worst relative error %.3g\n", compared, worst);
}

TEST(BesselEdges, HighOrderIBeyondTheSingleRangeOfI0AndOfTheRatio) {
    // BESSI normalizes by I0: where I_N/I0 falls below single range (high
    // order, moderate argument) or I0 itself overflows single precision
    // (|x| > 88.7) while I_N is a normal single, the value must still come
    // out.  Reference std::cyl_bessel_i, relative, the table's tolerance
    // (published bound of the I0 polynomial plus (N + 1) roundings: the
    // single-precision step 2/x enters every one of the N orders); the start
    // orders here are high enough that the truncation error is negligible.
    // No NaN anywhere.
    struct Case { int n; float x; };
    const Case cases[] = {{84, 22.9087f}, {150, 80.0f}, {100, 100.0f}, {50, 100.0f}, {200, 100.0f},
                          {200, 150.0f}, {150, 150.0f}, {300, 200.0f}, {400, 250.0f}, {600, 400.0f}};
    double worst = 0.0;
    for (const Case& c : cases) {
        const double ref = ref_i(c.n, c.x);
        ASSERT_GE(ref, FLT_MIN) << c.n << " " << c.x;
        ASSERT_LE(ref, FLT_MAX) << c.n << " " << c.x;
        for (float sx : {c.x, -c.x}) {
            const double sign = (sx < 0 && c.n % 2) ? -1.0 : 1.0;
            const double e = std::fabs(BESSI(c.n, sx) - sign * ref) / ref;
            worst = std::max(worst, e / tol_i(c.n, c.x));
            EXPECT_LE(e, tol_i(c.n, c.x)) << "N=" << c.n << " x=" << sx << ": got " << BESSI(c.n, sx)
                                          << ", reference " << sign * ref;
        }
    }
    std::printf("high-order I: worst error / tolerance %.3g\n", worst);
    for (int n : {200, 300, 1000, 5000})
        for (float x : {100.0f, 150.0f, 1e3f, 1e4f, 1e6f, 3e38f}) EXPECT_FALSE(std::isnan(BESSI(n, x))) << n << " " << x;
}

TEST(BesselEdges, HighOrderKWhereK0LeavesTheSingleRange) {
    // From x = 85.3 on K0 is below the normal single range (0 from 101.9), yet
    // K_N of high order there is a normal single: K_200(110) = 7.1e17.
    // Reference std::cyl_bessel_k, relative, the table's tolerance (published
    // bound plus (N + 1) roundings).  No NaN anywhere.
    struct Case { int n; float x; };
    const Case cases[] = {{50, 90.0f}, {50, 95.0f}, {100, 100.0f}, {100, 110.0f}, {200, 90.0f},
                          {200, 105.0f}, {200, 110.0f}, {200, 150.0f}, {20, 86.0f}, {40, 90.0f}};
    double worst = 0.0;
    for (const Case& c : cases) {
        const double ref = ref_k(c.n, c.x);
        ASSERT_GE(ref, FLT_MIN) << c.n << " " << c.x;
        ASSERT_LE(ref, FLT_MAX) << c.n << " " << c.x;
        const double e = std::fabs(BESSK(c.n, c.x) - ref) / ref;
        worst = std::max(worst, e / tol_k(c.n, c.x));
        EXPECT_LE(e, tol_k(c.n, c.x)) << "N=" << c.n << " x=" << c.x << ": got " << BESSK(c.n, c.x)
                                      << ", reference " << ref;
    }
    std::printf("high-order K: worst error / tolerance %.3g\n", worst);
    for (int n : {2, 200, 1000, 5000})
        for (float x : {100.0f, 150.0f, 1e3f, 1e4f, 1e6f, 3e38f}) {
            const float k = BESSK(n, x);
            EXPECT_FALSE(std::isnan(k)) << n << " " << x;
            EXPECT_GE(k, 0.0f) << n << " " << x;
        }
}

TEST(BesselEdges, OverflowGivesInfinityOfTheRightSign) {
    // Y_20(0.01) is about -4e62 and K_20(0.01) about 6e61, beyond single
    // precision; the recurrences give infinities, not NaN (two overflowed
    // orders of Y would otherwise subtract to NaN).
    EXPECT_EQ(BESSY(20, 0.01f), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(BESSY(100, 1.0f), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(BESSK(20, 0.01f), std::numeric_limits<float>::infinity());
    EXPECT_EQ(BESYPR(20, 0.01f), std::numeric_limits<float>::infinity());
    const std::complex<float> h = HANKPR(20, 0.01f, 2);
    EXPECT_EQ(h.imag(), -std::numeric_limits<float>::infinity());
}

TEST(BesselEdges, OrdersBeyondTheRecurrenceLimitTakeTheirBounds) {
    // Above BESSEL_ORDER_LIMIT no recurrence runs.  |J_N(x)| <= (|x|/2)^N / N!, so
    // J_N(x) for N of 10^5 and more at |x| up to 1000 is far below the
    // smallest single (ln of the bound about -3e5): 0.  Y_N and K_N there
    // are beyond the largest single (they have overflowed long before order
    // 10^5): -inf and +inf, and so is Y_N' (+inf).  I_N lies between
    // (x/2)^N / N! and that times cosh x: 0 at x = 1, an infinity at
    // x = 1e9 (ln of the lower bound about 1.8e6) of sign (-1)^N.  Where no
    // bound decides (J_N(x) at x of the order's size) the value is NaN, never
    // a recurrence run to 2^31 steps; the highest order's derivative forms
    // no order 2^31.  None of these orders is below 2: no pause.
    const float inf = std::numeric_limits<float>::infinity();
    const int top = std::numeric_limits<int>::max();
    io::test_begin("");
    for (int n : {BESSEL_ORDER_LIMIT + 1, 3000000, top}) {
        for (float x : {-1000.0f, -20.0f, -1.0f, 0.5f, 20.0f, 1000.0f}) {
            EXPECT_EQ(BESSJN(n, x), 0.0f) << n << " " << x;
            EXPECT_EQ(BESJPR(n, x), 0.0f) << n << " " << x;
            EXPECT_EQ(std::abs(HANKEL(n, x, 1).real()), 0.0f) << n << " " << x;
        }
        for (float x : {0.5f, 1.0f, 20.0f}) {
            EXPECT_EQ(BESSYN(n, x), -inf) << n << " " << x;
            EXPECT_EQ(BESYPR(n, x), inf) << n << " " << x;
            EXPECT_EQ(BESSK(n, x), inf) << n << " " << x;
            EXPECT_EQ(BESSI(n, x), 0.0f) << n << " " << x;
            EXPECT_EQ(BESSI(n, -x), 0.0f) << n << " " << x;
        }
        EXPECT_TRUE(std::isnan(BESSJN(n, 1e10f))) << n;
        EXPECT_TRUE(std::isnan(BESJPR(n, 1e10f))) << n;
    }
    EXPECT_EQ(BESSI(200000, 1e9f), inf);
    EXPECT_EQ(BESSI(200001, -1e9f), -inf);
    EXPECT_EQ(BESSI(200000, -1e9f), inf);
    EXPECT_EQ(BESJPR(top, 0.0f), 0.0f);
    EXPECT_EQ(io::test_console(), "");
    io::test_end();
}

TEST(BesselEdges, TheRecurrenceLimitItselfIsStillComputed) {
    // J_nu(nu) = Gamma(1/3) / (2^(2/3) 3^(1/6) pi) nu^(-1/3) (1 + O(nu^(-2/3)))
    // (Debye's transition form, A&S 9.3.31): 0.4473073184 / nu^(1/3), about
    // 9.637e-3 at nu = 1e5, where the correction is below 1e-4.
    const double nu = BESSEL_ORDER_LIMIT;
    const double expected = 0.4473073184 / std::cbrt(nu);
    EXPECT_NEAR(BESSJN(BESSEL_ORDER_LIMIT, float(nu)), expected, 2e-3 * expected);
    // The derivative at the limit takes J_{N+1} from its bound where that
    // decides: at x = 10, J_N and J_{N+1} are both 0.
    EXPECT_EQ(BESJPR(BESSEL_ORDER_LIMIT, 10.0f), 0.0f);
}

TEST(BesselEdges, ArgumentsOutsideTheDomains) {
    // Y and K are real only for x > 0.  At x = 0 and below the library
    // returns the limits as x falls to 0: Y_N -> -inf, Y_N' -> +inf,
    // K_N -> +inf; BESSI(N, 0) = I_N(0) = 0.  No NaN.
    const float ninf = -std::numeric_limits<float>::infinity();
    const float pinf = std::numeric_limits<float>::infinity();
    for (float x : {0.0f, -0.0f, -1e-30f, -1.0f, -8.0f, -50.0f}) {
        EXPECT_EQ(BESSY0(x), ninf) << x;
        EXPECT_EQ(BESSY1(x), ninf) << x;
        EXPECT_EQ(BESSK0(x), pinf) << x;
        EXPECT_EQ(BESSK1(x), pinf) << x;
        for (int n = 2; n <= 20; ++n) {
            EXPECT_EQ(BESSY(n, x), ninf) << n << " " << x;
            EXPECT_EQ(BESSK(n, x), pinf) << n << " " << x;
        }
        for (int n = 0; n <= 20; ++n) {
            EXPECT_EQ(BESSYN(n, x), ninf) << n << " " << x;
            EXPECT_EQ(BESYPR(n, x), pinf) << n << " " << x;
            const std::complex<float> h1 = HANKEL(n, x, 1), h2 = HANKEL(n, x, 2);
            EXPECT_EQ(h1.real(), BESSJN(n, x));
            EXPECT_EQ(h1.imag(), ninf);
            EXPECT_EQ(h2.imag(), pinf);
            const std::complex<float> d1 = HANKPR(n, x, 1);
            EXPECT_EQ(d1.real(), BESJPR(n, x));
            EXPECT_EQ(d1.imag(), pinf);
        }
    }
    // The order test comes first: below order 2, BESSK and BESSI give 0.
    EXPECT_EQ(BESSK(1, 0.0f), 0.0f);
    EXPECT_EQ(BESSK(-3, -1.0f), 0.0f);
    EXPECT_EQ(BESSI(1, 0.0f), 0.0f);
}

TEST(BesselEdges, OrdersBelowTwoOfIAndKAreZeroWithoutMessage) {
    io::test_begin("");
    for (int n : {1, 0, -1, -7}) {
        EXPECT_EQ(BESSK(n, 1.5f), 0.0f) << n;
        EXPECT_EQ(BESSI(n, 1.5f), 0.0f) << n;
        EXPECT_EQ(BESSI(n, -1.5f), 0.0f) << n;
    }
    EXPECT_EQ(io::test_console(), "");
    io::test_end();
}

TEST(BesselEdges, DerivativeOfOrderZeroIsMinusJ1) {
    for (float x : argument_grid()) {
        EXPECT_EQ(BESJPR(0, x), -BESSJ1(x)) << x;
        EXPECT_EQ(BESJPR(0, -x), -BESSJ1(-x)) << x;
    }
}

TEST(BesselHankel, KindsAreConjugatesAndAnyKindButTwoIsTheFirst) {
    for (int n = 0; n <= MAX_ORDER; n += 3) {
        for (float x : {0.3f, 2.0f, 7.5f, 8.0f, 19.0f, 42.0f}) {
            const std::complex<float> h1 = HANKEL(n, x, 1), h2 = HANKEL(n, x, 2);
            EXPECT_EQ(h1.real(), BESSJN(n, x));
            EXPECT_EQ(h1.imag(), BESSYN(n, x));
            EXPECT_EQ(h2, std::conj(h1));
            const std::complex<float> d1 = HANKPR(n, x, 1), d2 = HANKPR(n, x, 2);
            EXPECT_EQ(d1.real(), BESJPR(n, x));
            EXPECT_EQ(d1.imag(), BESYPR(n, x));
            EXPECT_EQ(d2, std::conj(d1));
            for (int kind : {0, 3, -1, -2, 12}) {
                EXPECT_EQ(HANKEL(n, x, kind), h1) << kind;
                EXPECT_EQ(HANKPR(n, x, kind), d1) << kind;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The bad-argument pause
// ---------------------------------------------------------------------------

TEST(BesselPause, BadOrderOfJWritesTheLineOncePerCallAndGoesOn) {
    struct Case {
        const char* what;
        std::function<float()> call;
        std::function<float()> expected;  // the result after the pause
    };
    const Case cases[] = {
        {"BESSJ(1, 2.5)", [] { return BESSJ(1, 2.5f); }, [] { return BESSJ1(2.5f); }},
        {"BESSJ(1, 0.5)", [] { return BESSJ(1, 0.5f); }, [] { return BESSJ1(0.5f); }},
        {"BESSJ(1, -0.5)", [] { return BESSJ(1, -0.5f); }, [] { return BESSJ1(-0.5f); }},
        {"BESSJ(1, 12)", [] { return BESSJ(1, 12.0f); }, [] { return BESSJ1(12.0f); }},
        {"BESSJ(1, -12)", [] { return BESSJ(1, -12.0f); }, [] { return BESSJ1(-12.0f); }},
        {"BESSJ(0, -3)", [] { return BESSJ(0, -3.0f); }, [] { return BESSJ1(3.0f); }},
        {"BESSJ(1, 0)", [] { return BESSJ(1, 0.0f); }, [] { return 0.0f; }},
        {"BESSJN(-2, -3)", [] { return BESSJN(-2, -3.0f); }, [] { return BESSJ1(3.0f); }},
        {"BESSY(1, 2.5)", [] { return BESSY(1, 2.5f); }, [] { return BESSY1(2.5f); }},
        {"BESSY(0, 9)", [] { return BESSY(0, 9.0f); }, [] { return BESSY1(9.0f); }},
        {"BESSYN(-1, 9)", [] { return BESSYN(-1, 9.0f); }, [] { return BESSY1(9.0f); }},
    };
    for (const Case& c : cases) {
        const float expected = c.expected();
        // Three Enter presses waiting; the call must take exactly one.
        io::test_begin("\n\nleft\n");
        const float got = c.call();
        const std::string console = io::test_console();
        std::string next;
        ASSERT_TRUE(io::read_record(io::KEYBOARD, next));
        io::test_end();
        // Above the order no recurrence step runs: J1 itself.  At or below it
        // (|X| <= 1) the downward recurrence gives J1 to its own accuracy.
        EXPECT_NEAR(got, expected, 2e-7) << c.what;
        const std::string line = std::string(c.what).find("BESSY") != std::string::npos
                                     ? "bad argument n in bessy\n"
                                     : "bad argument n in bessj\n";
        EXPECT_EQ(console, line) << c.what;
        EXPECT_EQ(next, "") << c.what << ": the pause read more or less than one keyboard line";
    }
}

TEST(BesselPause, EndOfKeyboardInputCountsAsEnter) {
    io::test_begin("");
    EXPECT_EQ(BESSJ(1, 2.0f), BESSJ1(2.0f));
    EXPECT_EQ(BESSY(-5, 2.0f), BESSY1(2.0f));
    EXPECT_EQ(io::test_console(), "bad argument n in bessj\nbad argument n in bessy\n");
    io::test_end();
}

TEST(BesselPause, HankelOfNegativeOrderPausesForJThenY) {
    io::test_begin("\n\n");
    const std::complex<float> h = HANKEL(-3, 2.0f, 1);
    EXPECT_EQ(io::test_console(), "bad argument n in bessj\nbad argument n in bessy\n");
    io::test_end();
    EXPECT_EQ(h.real(), BESSJ1(2.0f));
    EXPECT_EQ(h.imag(), BESSY1(2.0f));
}

TEST(BesselPause, ReadsTheKeyboardEvenWithAnAnswerFileOpen) {
    // A program in answer-file mode has its answers on channel 50; the pause
    // must take its Enter from the keyboard and leave the answers untouched.
    const std::string path = ::testing::TempDir() + "bessel_pause_answers.txt";
    {
        std::ofstream answers(path);
        answers << "first answer\nsecond answer\n";
    }
    io::test_begin("enter\nkeyboard answer\n");
    io::open_text(io::ANSWER_FILE, path, io::TextOpen::Existing);
    const float j = BESSJ(1, 3.0f);
    std::string answer, keyboard;
    ASSERT_TRUE(io::read_record(io::ANSWER_FILE, answer));
    ASSERT_TRUE(io::read_record(io::KEYBOARD, keyboard));
    EXPECT_EQ(io::test_console(), "bad argument n in bessj\n");
    io::test_end();
    EXPECT_EQ(j, BESSJ1(3.0f));
    EXPECT_EQ(answer, "first answer");
    EXPECT_EQ(keyboard, "keyboard answer");
    std::remove(path.c_str());
}

}  // namespace
