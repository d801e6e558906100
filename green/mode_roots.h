// Circular-waveguide mode roots: the cut-off wavenumbers of smooth-wall TE
// and TM modes, the transverse wavenumber of the hybrid mode of a corrugated
// guide, and the false-position root finder that serves them (and the
// beam-zero search of the pattern programs).
//
// A characteristic function takes one argument, a vector of single-precision
// reals, and reads its trial abscissa from one element of it; the root finder
// writes that element.  Vector elements are numbered from 1 in the argument
// IDX (element IDX is B[IDX - 1]).
//
// Argument vector of the cut-off functions CEHZER and CMHZER:
//   B[0] trial transverse wavenumber x in 1/m, B[1] not read,
//   B[2] guide radius a in m, B[3] Bessel order n as a real (truncated).
#pragma once

// Characteristic function of one real vector.
using RootFunction = float (*)(const float* B);

// How a root search ended.  The finders return their results exactly as the
// classic routines do (sentinels included); callers that must not take a
// sentinel for a root ask for this status.
enum class RootStatus {
    found,          // converged to the tolerance (or hit an exact zero)
    not_bracketed,  // same sign at both ends: result 1.5 X2
    no_convergence  // 30 steps without reaching the tolerance: result 0.66 X1
};

// Hybrid-mode parameters handed to HYBRF by HYMK11.
struct HybridModeParameters {
    float HYA = 0.0f;   // guide radius a, m
    float HYXS = 0.0f;  // wall surface reactance, ohm
    float HYK = 0.0f;   // free-space wavenumber k, rad/m
    float HYN = 0.0f;   // Bessel order of the hybrid mode as a real
};
extern HybridModeParameters HYBM;

// False position for a root of FUNC in element IDX of B between X1 and X2,
// to the abscissa tolerance XACC.  Not bracketed: 1.5 X2; no convergence in
// 30 steps: 0.66 X1.  On return B[IDX - 1] holds the last abscissa evaluated.
float RTFLSP(RootFunction FUNC, float X1, float X2, float* B, int IDX, float XACC,
             RootStatus* status = nullptr);

// TE cut-off function J_n'(x a) and TM cut-off function J_n(x a).
float CEHZER(const float* B);
float CMHZER(const float* B);

// Cut-off wavenumber KC (1/m) of the TE (CEHCUT) or TM (CMHCUT) mode of
// Bessel order N and root number M in a guide of radius A (m), searched for
// KC a from 0.05 to 20.  KC = 0 when the root is not found there (and then
// status, if given, says why); a sentinel of the refinement is never passed
// on as KC: it gives KC = 0 as well.  An order of 20 or more (whose first
// root lies beyond KC a = 20) and a negative order give KC = 0 at once,
// status not_bracketed, without evaluating a Bessel function.
void CEHCUT(float A, int N, int M, float& KC, RootStatus* status = nullptr);
void CMHCUT(float A, int N, int M, float& KC, RootStatus* status = nullptr);

// Characteristic function of the hybrid mode at the trial transverse
// wavenumber X[0] (1/m), with the parameters of HYBM.
float HYBRF(const float* X);

// Transverse wavenumber KC (1/m) of the order-1 hybrid mode of a corrugated
// guide of radius A (m) with wall reactance XS (ohm) at wavenumber K (rad/m).
// The result is RTFLSP's, sentinels included; status says whether it is a root.
void HYMK11(float A, float XS, float K, float& KC, RootStatus* status = nullptr);
