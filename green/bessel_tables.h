// Coefficient tables of the Bessel library's approximations (lowest power
// first) and their polynomial evaluation, all in double precision.  Internal
// to the library.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

namespace bessel_detail {

// c[0] + c[1] y + c[2] y^2 + ... by Horner's rule, in double precision.
template <std::size_t K>
constexpr double poly(const std::array<double, K>& c, double y) {
    double s = c[K - 1];
    for (std::size_t i = K - 1; i > 0; --i) s = c[i - 1] + y * s;
    return s;
}

// (x/2)^N / N!, the leading term of the power series of J_N and I_N, in
// double precision.  At the tiny arguments where the downward recurrences
// leave single-precision range it is J_N(x) or I_N(x) to far better than
// single precision (the next term is smaller by x^2 / (4 (N + 1))).  With a
// negative x it carries the sign (-1)^N.
inline double leading_series_term(int N, double x) {
    double term = 1.0;
    for (int k = 1; k <= N && term != 0.0; ++k) term *= (x / 2.0) / k;
    return term;
}

// Above BESSEL_ORDER_LIMIT (bessel.h) the routines run no recurrence; these
// bounds decide their values there.

// ln((|x|/2)^N / N!), the logarithm of the bound |J_N(x)| <= (|x|/2)^N / N!
// and of the lower bound of I_N(|x|); -infinity at x = 0.
inline double log_series_bound(long long N, double x) {
    const double a = x < 0.0 ? -x : x;
    if (a == 0.0) return -HUGE_VAL;
    return static_cast<double>(N) * std::log(a / 2.0) - std::lgamma(static_cast<double>(N) + 1.0);
}
// Below this logarithm a positive value rounds to 0 in single precision
// (half the smallest subnormal, 2^-150).
constexpr double LOG_SINGLE_ZERO = -103.97207708399179;
// Above this logarithm a value rounds to infinity in single precision.
constexpr double LOG_SINGLE_INFINITY = 88.72283908187067;

// Single-precision constants of the approximations.
constexpr float TWO_OVER_PI = 0.636619772f;      // 2/pi: amplitude and logarithm factor
constexpr float QUARTER_PI = 0.785398164f;       // pi/4: phase of J0 and Y0
constexpr float THREE_QUARTER_PI = 2.356194491f; // 3 pi/4: phase of J1 and Y1
constexpr float ASYMPTOTIC_SWITCH = 8.0f;        // J0, J1, Y0, Y1: asymptotic form from here on
constexpr float I_SWITCH = 3.75f;                // I0, I1: large-argument form from here on
constexpr float K_SWITCH = 2.0f;                 // K0, K1: small-argument form up to here
constexpr int MILLER_ACCURACY = 40;              // start order N + sqrt(40 N) of the downward recurrences
constexpr float RESCALE_THRESHOLD = 1e10f;       // downward recurrences rescale above this
constexpr float RESCALE_FACTOR = 1e-10f;         // ... by this factor

constexpr std::size_t RATIONAL_TERMS = 6;   // degree-5 numerators and denominators
constexpr std::size_t ASYMPTOTIC_TERMS = 5; // degree-4 asymptotic polynomials in (8/x)^2
constexpr std::size_t Y1_DENOMINATOR_TERMS = 7;
constexpr std::size_t IK_SMALL_TERMS = 7;   // 9.8.1, 9.8.3, 9.8.5 to 9.8.8
constexpr std::size_t I_LARGE_TERMS = 9;    // 9.8.2, 9.8.4

using Rational = std::array<double, RATIONAL_TERMS>;
using Asymptotic = std::array<double, ASYMPTOTIC_TERMS>;

// J0 below |x| = 8, in y = x^2: J0 = P/Q.
constexpr Rational J0_P = {57568490574.0, -13362590354.0, 651619640.7,
                           -11214424.18, 77392.33017, -184.9052456};
constexpr Rational J0_Q = {57568490411.0, 1029532985.0, 9494680.718,
                           59272.64853, 267.8532712, 1.0};

// J1 below |x| = 8, in y = x^2: J1 = x P/Q.
constexpr Rational J1_P = {72362614232.0, -7895059235.0, 242396853.1,
                           -2972611.439, 15704.48260, -30.16036606};
constexpr Rational J1_Q = {144725228442.0, 2300535178.0, 18583304.74,
                           99447.43394, 376.9991397, 1.0};

// Asymptotic amplitude polynomials of order 0 (J0 and Y0), in y = (8/x)^2.
constexpr Asymptotic P0 = {1.0, -0.1098628627e-2, 0.2734510407e-4,
                           -0.2073370639e-5, 0.2093887211e-6};
constexpr Asymptotic Q0 = {-0.1562499995e-1, 0.1430488765e-3, -0.6911147651e-5,
                           0.7621095161e-6, -0.934935152e-7};

// Asymptotic amplitude polynomials of order 1 (J1 and Y1), in y = (8/x)^2.
constexpr Asymptotic P1 = {1.0, 0.183105e-2, -0.3516396496e-4,
                           0.2457520174e-5, -0.240337019e-6};
constexpr Asymptotic Q1 = {0.04687499995, -0.2002690873e-3, 0.8449199096e-5,
                           -0.88228987e-6, 0.105787412e-6};

// Y0 below x = 8, in y = x^2: Y0 = P/Q + (2/pi) J0(x) ln(x).
constexpr Rational Y0_P = {-2957821389.0, 7062834065.0, -512359803.6,
                           10879881.29, -86327.92757, 228.4622733};
constexpr Rational Y0_Q = {40076544269.0, 745249964.8, 7189466.438,
                           47447.26470, 226.1030244, 1.0};

// Y1 below x = 8, in y = x^2: Y1 = x P/Q + (2/pi) (J1(x) ln(x) - 1/x).
constexpr Rational Y1_P = {-0.4900604943e13, 0.1275274390e13, -0.5153438139e11,
                           0.7349264551e9, -0.4237922726e7, 0.8511937935e4};
constexpr std::array<double, Y1_DENOMINATOR_TERMS> Y1_Q = {
    0.2499580570e14, 0.4244419664e12, 0.3733650367e10, 0.2245904002e8,
    0.1020426050e6, 0.3549632885e3, 1.0};

// I0 below |x| = 3.75, in y = (x/3.75)^2 (A&S 9.8.1).
constexpr std::array<double, IK_SMALL_TERMS> I0_SMALL = {
    1.0, 3.5156229, 3.0899424, 1.2067492, 0.2659732, 0.0360768, 0.0045813};
// I0 from |x| = 3.75, in y = 3.75/|x|, times exp(|x|)/sqrt(|x|) (A&S 9.8.2).
constexpr std::array<double, I_LARGE_TERMS> I0_LARGE = {
    0.39894228, 0.01328592, 0.00225319, -0.00157565, 0.00916281,
    -0.02057706, 0.02635537, -0.01647633, 0.00392377};

// I1/x below |x| = 3.75, in y = (x/3.75)^2 (A&S 9.8.3).
constexpr std::array<double, IK_SMALL_TERMS> I1_SMALL = {
    0.5, 0.87890594, 0.51498869, 0.15084934, 0.02658733, 0.00301532, 0.00032411};
// I1 from |x| = 3.75, in y = 3.75/|x|, times exp(|x|)/sqrt(|x|) (A&S 9.8.4).
constexpr std::array<double, I_LARGE_TERMS> I1_LARGE = {
    0.39894228, -0.03988024, -0.00362018, 0.00163801, -0.01031555,
    0.02282967, -0.02895312, 0.01787654, -0.00420059};

// K0 + ln(x/2) I0 up to x = 2, in y = x^2/4 (A&S 9.8.5).
constexpr std::array<double, IK_SMALL_TERMS> K0_SMALL = {
    -0.57721566, 0.42278420, 0.23069756, 0.03488590, 0.00262698, 0.00010750, 0.0000074};
// K0 above x = 2, in y = 2/x, times exp(-x)/sqrt(x) (A&S 9.8.6).
constexpr std::array<double, IK_SMALL_TERMS> K0_LARGE = {
    1.25331414, -0.07832358, 0.02189568, -0.01062446, 0.00587872, -0.00251540, 0.00053208};

// x (K1 - ln(x/2) I1) up to x = 2, in y = x^2/4 (A&S 9.8.7).
constexpr std::array<double, IK_SMALL_TERMS> K1_SMALL = {
    1.0, 0.15443144, -0.67278579, -0.18156897, -0.01919402, -0.00110404, -0.00004686};
// K1 above x = 2, in y = 2/x, times exp(-x)/sqrt(x) (A&S 9.8.8).
constexpr std::array<double, IK_SMALL_TERMS> K1_LARGE = {
    1.25331414, 0.23498619, -0.03655620, 0.01504268, -0.00780353, 0.00325614, -0.00068245};

}  // namespace bessel_detail
