// Precision convention of the whole suite.
//
// Every variable that the programs keep is single precision (`float`), but
// every expression is evaluated in double precision and rounded to single
// precision only where its result is stored.  In C++ `float * float` stays
// float, so an expression is started with a promotion to double (`D(x)`, or a
// double operand), and the result is narrowed with `store()` exactly where the
// value is kept.  A truncation to an integer acts on the double value
// (`trunc_int(double)`), never on a rounded float.
//
// The build uses -ffp-contract=off so that no fused multiply-add changes a
// rounding; never build with -ffast-math.
#pragma once

#include <climits>
#include <cmath>
#include <complex>

namespace num {

using real = float;             // stored type
using dreal = double;           // evaluation type
using complex = std::complex<float>;
using dcomplex = std::complex<double>;

// Promote a stored value to the evaluation type.
constexpr double D(float x) { return static_cast<double>(x); }
inline dcomplex D(const complex& z) { return dcomplex(z.real(), z.imag()); }

// Round an evaluated value to the stored type.
constexpr float store(double x) { return static_cast<float>(x); }
inline complex store(const dcomplex& z) { return complex(static_cast<float>(z.real()), static_cast<float>(z.imag())); }

// Fortran INT(): truncation toward zero of the double-precision value.
// A non-finite or out-of-range value saturates (NaN gives 0) instead of
// invoking undefined behaviour; callers that loop on the result must still
// guard their own bounds.
inline int trunc_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x);
}

// Fortran NINT(): nearest integer, halves away from zero, saturating.
inline int nint(double x) {
    if (std::isnan(x)) return 0;
    return trunc_int(x >= 0.0 ? x + 0.5 : x - 0.5);
}

// Fortran MOD for integers (sign of the dividend); b must not be 0.
constexpr int imod(int a, int b) { return a % b; }

// Fortran SIGN(a, b): |a| with the sign of b (b = 0 counts as positive).
inline double sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

}  // namespace num
