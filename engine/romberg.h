// Romberg integration in double precision, its trapezoid stages and
// polynomial extrapolation, and sin(x)/x.  The pattern integrands that the
// programs integrate with it are in pattern_integrands.h.
//
// An integrand is a function of the single-precision parameter vector X
// returning a double.  The integrator writes the abscissa into element IVAR
// (numbered from 1 as in the parameter tables: IVAR = 2 is X(2), stored at
// X[1]) before every call.  QROMBC8 and QROMBC82 are two copies with their
// own state, so that one can run inside the other's integrand (the outer
// integral over phi by QROMBC8, the inner one over theta by QROMBC82).
#pragma once

#include <array>

namespace engine {

using Integrand = double (*)(float* X);

constexpr int ROMBERG_STAGES = 20;
constexpr int POLIN_MAX = 10;

// How the last integral ended.
enum class RombergEnd {
    Converged,   // the extrapolation met the relative tolerance 1e-8
    Zero,        // estimate exactly 0 with zero change (an integrand that is
                 // zero at every sample): counted as converged
    NonFinite,   // a stage or an estimate was NaN or infinite: stopped at once
    StageLimit,  // 20 stages without meeting the tolerance; last estimate kept
    WorkLimit,   // the nest reached ROMBERG_WORK_LIMIT evaluations: abandoned,
                 // S is NaN
};

// Bound on the work of one integral, the integrals nested inside its
// integrand included: integrand evaluations counted over the whole nest
// (on every thread it uses) from the start of its outermost integral.  A
// directivity integral that converges needs a few thousand; the two-element
// pattern integral grows with the spacing, to about 3.2 million at 32 and
// 6.2 million at 64 wavelengths.  A nest that never converges would run to
// (2^19 + 1)^2 evaluations.  Reaching the bound abandons every level of the
// nest; below it nothing changes.
constexpr long ROMBERG_WORK_LIMIT = 1L << 25;

// State of one integrator copy (kept between calls, as the stage routine's
// step counter is).
struct RombergState {
    std::array<double, ROMBERG_STAGES + 1> SJ{};  // trapezoid sums by stage
    std::array<float, ROMBERG_STAGES + 1> HJ{};   // relative squared steps
    int IT = 0;                                   // points of the next stage
    int stages = 0;                               // stages used by the last integral
    RombergEnd end = RombergEnd::Converged;
};
extern RombergState qrombc8_state;   // QROMBC8 and TRAPZ8
extern RombergState qrombc82_state;  // QROMBC82 and TRAPZ82

// Process-wide tallies since the last reset, so a program can tell after a
// nested integral whether any level of it failed.
struct RombergTally {
    long non_finite = 0;   // integrals stopped on a NaN or infinite estimate
    long zero = 0;         // integrals whose integrand was zero at every sample
    long stage_limit = 0;  // integrals that used all 20 stages
    long work_limit = 0;   // outermost integrals abandoned at the work bound
};
extern RombergTally romberg_tally;
void reset_romberg();  // both states and the tally

// True when a pattern integral (the T of a directivity or the S2 of a
// two-element pattern) can be used: finite and positive.  An element whose
// pattern vanishes (all feed weights zero) or is not finite gives false; the
// program then refuses the element with a message instead of printing NaN.
bool usable_pattern_integral(double T);

// Integrand evaluations of the last (or running) outermost integral, nested
// levels included, and whether it was abandoned at ROMBERG_WORK_LIMIT.
long romberg_evaluations();
bool romberg_work_exhausted();

// The form of an integrand that takes a whole trapezoid stage at once:
// values[i] = FUNC(X) with X(IVAR) = points[i], i = 0 .. count-1, every
// other element of X left as the calls one after the other would leave it
// (X(IVAR) itself is the stage routine's).  It gives the same values as the
// calls, bit for bit; it may share the points out over threads.
using StageIntegrand = void (*)(float* X, int IVAR, const float* points, int count, double* values);
// The stage form of FUNC, or nullptr when it has none: the trapezoid stages
// then call FUNC point by point.  (The pattern integrands have stage forms,
// pattern_integrands.cpp.)
StageIntegrand stage_form(Integrand FUNC);

// QROMBC8's algorithm on a state of the caller's, so that integrals can run
// side by side on several threads.
void romberg_integrate(RombergState& st, Integrand FUNC, float* X, int IVAR, double A, double B, double& S);

}  // namespace engine

// S = integral of FUNC over X(IVAR) from A to B.
void QROMBC8(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S);
// Second copy with its own state, for the inner integral of a nested pair.
void QROMBC82(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S);
// Refine the trapezoid sum S to stage N (stage 1: the two end points; stage
// N > 1 adds 2^(N-2) midpoints).  Stages run 1, 2, 3, ... for one integral.
void TRAPZ8(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S, int N);
void TRAPZ82(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S, int N);
// Neville: Y = value at XX of the polynomial through (XA(i), YA(i)),
// i = 1..N, DY its last correction.  IERR 0 ok, -1 N above 10 (Y, DY not
// set), -2 two equal abscissas (Y holds the sum so far).
void POLIN8(const float* XA, const double* YA, int N, float XX, double& Y, double& DY, int& IERR);
// sin(X)/X (series below 0.2).
float SINC(float X);
