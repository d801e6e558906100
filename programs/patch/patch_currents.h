// Microstrip patches over an infinite ground plane as magnetic current
// elements in the plane z = 0, scaled to unit radiated power:
//   circular patch  a ring of N rim elements carrying the TM(M,1) rim field
//                   (CPACUR, KOBERM, CRADCN);
//   rectangular     4N elements along the four edges, length L along x and
//                   width W along y, the power from a double integral of the
//                   two radiating slots' pattern (RPACUR, LUMERM, MPPRD with
//                   PRIN, PRIN2, GLIN1, GLIN2);
//   square          the same edges with L = W, the power from a table by the
//                   side in wavelengths (SPACUR, RRADCN).
// Builders write a current file (76-byte records) on the channel the caller
// opened; record 1 is the header {count, 2 = magnetic, k}, records 2 ... the
// elements with position in words 1-3 and the moment in words 14-19.
//
// POL: 0 linear, -1 right-hand, +1 left-hand circular; any non-zero value is
// the weight of the quadrature mode, and the amplitude is scaled so that the
// patch radiates unit power whatever the weight (the two modes are
// orthogonal: (1 + POL^2 r)/2 of the linear mode's power, r the quadrature
// mode's share, 1 for the circle and the square).  Lengths in metres,
// frequencies in GHz.
//
// The builders return false, and write nothing, when a word of the set would
// not be a finite number in single precision (a frequency so low that the
// moments overflow, a patch whose power underflows).  Given a `set`, they
// also hand back the set as written (the file is not read back).
#pragma once

#include "current.h"
#include "numerics.h"
#include "quadrature.h"

// Circular patch of radius A: N rim elements of mode order M (0 or more).
bool CPACUR(float A, float F, float POL, int M, int N, int IU, engine::CurrentSet* set = nullptr);
// Position POS and current J (dimensionless) of the rim element at arc
// length S from the +x axis.
void KOBERM(float S, float A, float* POS, num::complex* J, float POL, int M);
// 1/(t/2)^2 with t the rim amplitude of mode M at radius X wavelengths,
// interpolated through three of the table's 24 points.
float CRADCN(float X, int M);

// Rectangular patch: N elements per edge, half-patch weight R.
bool RPACUR(float L, float W, float F, float POL, int N, int IU, float R, engine::CurrentSet* set = nullptr);
// Position and current per unit length (unit amplitude) of the element at U
// metres along edge E (1 x = L/2, 2 y = W/2, 3 x = -L/2, 4 y = -W/2).  For
// another E only the z components are set (to zero); x and y are left as
// they were.
void LUMERM(float U, float L, float W, float* POS, num::complex* J, int E, float POL, float R);
// Radiated power P of the resonant mode for unit edge amplitude (the double
// integral divided by 376.73).
void MPPRD(float W, float L, float F, float& P);
// Inner (phi) integrand of MPPRD's power integral at one theta.
struct PRIN2 {
    float half_kw = 0.0f;    // k W / 2
    float sin_theta = 0.0f;  // sin theta
    float slot = 0.0f;       // cos theta sin theta / (cos^2 theta - (pi / (k L))^2)
    float operator()(float phi) const;
};
// Outer (theta) integrand of MPPRD's power integral.
struct PRIN {
    float half_kw = 0.0f;  // k W / 2
    float half_kl = 0.0f;  // k L / 2
    float ratio = 0.0f;    // (pi / (k L))^2
    float operator()(float theta) const;
};
// Gauss-Legendre rule of order N (3 to 10, 12, 16, 32) of FUN (float
// FUN(float)) over A to B.  Another order gives S = 0 without a call.  The
// two are one rule (GLINN); either may run inside the other's integrand.
template <class F>
void GLIN1(float A, float B, F&& FUN, int N, float& S) {
    GLINN(A, B, FUN, N, S);
}
template <class F>
void GLIN2(float A, float B, F&& FUN, int N, float& S) {
    GLINN(A, B, FUN, N, S);
}

// Square patch of side W: N elements per edge.
bool SPACUR(float W, float F, float POL, int N, int IU, float R, engine::CurrentSet* set = nullptr);
// 1/(t/2)^2 with t the edge amplitude at side X wavelengths, interpolated
// through three of the table's 22 points.
float RRADCN(float X);

namespace patch {

// Rows of the builders' amplitude tables.
constexpr int RIM_TABLE_ROWS = 24;
constexpr int EDGE_TABLE_ROWS = 22;

}  // namespace patch
