// The Bessel function library: Bessel functions J and Y, modified Bessel
// functions I and K, Hankel functions and the derivatives of J, Y and the
// Hankel functions, all of integer order N and real argument X.
//
// Arguments and results are single precision; the coefficient tables, the
// square of the argument and the polynomial evaluation are double precision.
// J0, J1, Y0 and Y1 use the published rational approximations below |X| = 8
// and the asymptotic forms from 8 on; I0 and I1 switch at |X| = 3.75, K0 and
// K1 at X = 2 (polynomials of Abramowitz and Stegun 9.8.1 to 9.8.8).  Higher
// orders come from recurrences: upward for J above the order, for Y and K;
// Miller's downward recurrence for J at or below the order and for I.
//
// The recurrences run to orders of BESSEL_ORDER_LIMIT at most: above it
// J and I are 0 where their bound (|X|/2)^N / N! (times cosh X for I) rounds
// to 0 in single precision, I is infinite where (|X|/2)^N / N! alone is
// above the single range, Y and K are infinite where they have overflowed by
// that order; every other value of such an order is NaN.  So no order, up
// to 2^31 - 1 and its derivative, costs more than about 10^5 steps.
//
// The routines keep no state between calls.
#pragma once

#include <complex>

// Highest order that the recurrences run to.  A recurrence costs about one
// step per order, so an order near 2^31 would take seconds per value (the
// cut-off root scans make hundreds of them) and N + 1 would leave the 32-bit
// range; beyond this order no single-precision recurrence of that length
// carries a meaningful result anyway.
constexpr int BESSEL_ORDER_LIMIT = 100000;

// ---------------------------------------------------------------------------
// Bessel functions of the first kind
// ---------------------------------------------------------------------------

// J_N(X) for any order: BESSJ0 for N = 0, BESSJ1 for N = 1, BESSJ otherwise
// (a negative order therefore reaches BESSJ's bad-argument pause).
float BESSJN(int N, float X);
float BESSJ0(float X);
float BESSJ1(float X);
// J_N(X) for N of 2 or more.  A smaller order writes "bad argument n in bessj",
// waits for Enter on the keyboard, and goes on: the result is then J1(X) for
// N = 1 and J1(|X|) for N of 0 or below.  At tiny |X| (below about 1e-12 for
// N = 2), where the downward recurrence leaves single-precision range, the
// result is the leading term (|X|/2)^N / N! of the power series.
float BESSJ(int N, float X);
// dJ_N/dX; 0 at X = 0 for every order.
float BESJPR(int N, float X);

// ---------------------------------------------------------------------------
// Bessel functions of the second kind (defined for X > 0)
// ---------------------------------------------------------------------------
// For X of zero or less, where Y_N is not real, every Y routine returns
// -infinity, the limit of Y_N as X falls to 0, and BESYPR returns +infinity,
// the limit of its derivative: a loud value instead of a NaN.

// Y_N(X): BESSY0 for N = 0, BESSY1 for N = 1, BESSY otherwise.
float BESSYN(int N, float X);
float BESSY0(float X);
float BESSY1(float X);
// Y_N(X) for N of 2 or more.  A smaller order writes "bad argument n in bessy",
// waits for Enter on the keyboard, and goes on with the result Y1(X).
float BESSY(int N, float X);
// dY_N/dX.
float BESYPR(int N, float X);

// ---------------------------------------------------------------------------
// Modified Bessel functions
// ---------------------------------------------------------------------------

float BESSI0(float X);
float BESSI1(float X);
// I_N(X) for N of 2 or more; 0 for a smaller order (no message).  I_N(0) = 0.
// The downward recurrence starts at order 2 (N + INT(sqrt(40 N))) whatever X
// is, so at large X and low order it loses accuracy: for N = 2 the relative
// error passes 1e-7 near X = 30 and is 1.4e-5 at X = 50; for N = 3 it passes
// 1e-7 near X = 40; from N = 4 on it stays below 4e-7 up to X = 50.  At tiny
// |X| (below about 6e-11 for N = 2), where the recurrence leaves
// single-precision range, the result is the leading term (X/2)^N / N! of the
// power series; where I_N/I0 falls below single-precision range or I0
// overflows it (|X| above 88.7), the recurrence and I0 are carried in double
// precision.
float BESSI(int N, float X);

// K_N for X > 0.  For X of zero or less, where K_N is not real, K0, K1 and K
// return +infinity, the limit of K_N as X falls to 0.
float BESSK0(float X);
float BESSK1(float X);
// K_N(X) for N of 2 or more; 0 for a smaller order (no message).  From
// X = 85.3 on, where K0 is below the normal single-precision range, the
// recurrence is carried in double precision.
float BESSK(int N, float X);

// ---------------------------------------------------------------------------
// Hankel functions
// ---------------------------------------------------------------------------

// J_N(X) + j Y_N(X) for KIND other than 2; J_N(X) - j Y_N(X) for KIND = 2.
std::complex<float> HANKEL(int N, float X, int KIND);
// J_N'(X) + j Y_N'(X) for KIND other than 2; J_N'(X) - j Y_N'(X) for KIND = 2.
std::complex<float> HANKPR(int N, float X, int KIND);
