// Single-precision quadrature of the analytic-beam programs: Romberg
// integration with a minimum refinement (QROMBCN with its trapezoid stage
// TRAPZD and Neville extrapolation POLINT) and N-point Gauss-Legendre rules
// (GLINN).
//
// The integrand convention is the engine's: a function of the parameter
// vector X (single-precision reals) into whose element IVAR (numbered from
// 1: IVAR = 1 is X[0]) the integrator writes the abscissa before each call.
// Unlike the engine's double-precision QROMBC8, everything here is single
// precision: the integrand's value, the sums, the tables and the result; the
// relative tolerance is 1e-6, and the extrapolation starts only once the
// trapezoid rule has about NMIN intervals.  The state of these routines is
// their own and does not touch the engine's integrators.
#pragma once

#include <array>

namespace pattern {

using SingleIntegrand = float (*)(float* X);

constexpr int QROMBCN_TABLE = 41;  // trapezoid sums S(1..41), steps H(1..41)
constexpr int POLINT_MAX = 10;
constexpr int QROMBCN_EXTRA_STAGES = 20;  // stages after K0 at most
// Bound on the integrand evaluations of one QROMBCN integral, the engine's
// bound (engine/romberg.h): 2^25, about a second of quelbar's integrand.
// quelbar's integrals reach it from a spacing of about 10^4 wavelengths,
// where single-precision sums of that many points no longer meet the
// tolerance; from about 5 10^5 wavelengths (NMIN 913000, K0 = 21) even the
// first extrapolation, at stage K0 + 5 after 2^(K0 + 4) + 1 points, lies
// beyond it.
constexpr long QROMBCN_WORK_LIMIT = 1L << 25;

// How the last QROMBCN integral ended.
enum class RombergEnd {
    Converged,   // the extrapolation met the relative tolerance 1e-6
    Zero,        // the estimate and its correction exactly 0 (an integrand
                 // zero at every sample): ended, counted as converged
    NonFinite,   // a trapezoid sum or an extrapolation not finite: ended at once
    StageLimit,  // K0 + 20 stages (or the tables' end) without meeting the
                 // tolerance; the last estimate kept
    WorkLimit,   // the next stage would pass QROMBCN_WORK_LIMIT evaluations:
                 // abandoned, S is NaN.  An integral whose first
                 // extrapolation lies beyond the bound is abandoned before
                 // its first evaluation.
};

// State kept between calls (static working storage of the routines).
struct QrombcnState {
    std::array<float, QROMBCN_TABLE> S{};  // trapezoid sums by stage
    std::array<float, QROMBCN_TABLE> H{};  // squared step relative to stage 1
    int K0 = 0;        // last stage before the extrapolation window
    int stage = 0;     // last stage used
    int IT = 0;        // TRAPZD: new points of the next stage
    long evaluations = 0;  // integrand calls of the last QROMBCN integral
    RombergEnd end = RombergEnd::Converged;
};
extern QrombcnState qrombcn_state;

struct PolintState {
    std::array<float, POLINT_MAX> C{};
    std::array<float, POLINT_MAX> Dtab{};
};
extern PolintState polint_state;

// Gauss-Legendre tables of GLINN: orders, and for each rule the start of
// its positive nodes (increasing) in GL_NODES and of its weights in
// GL_WEIGHTS (odd orders: the centre weight first).
constexpr int GL_RULES = 11;
extern const std::array<int, GL_RULES> GL_ORDER;
extern const std::array<int, GL_RULES> GL_NODE_START;
extern const std::array<int, GL_RULES> GL_WEIGHT_START;
extern const std::array<float, 54> GL_NODES;
extern const std::array<float, 58> GL_WEIGHTS;

}  // namespace pattern

// S = integral of FUNC over X(IVAR) from A to B, the extrapolation window
// starting at the first stage with about NMIN intervals (NMIN below 1 counts
// as 1).  No more than QROMBCN_WORK_LIMIT evaluations (see RombergEnd).
void QROMBCN(pattern::SingleIntegrand FUNC, float* X, int IVAR, float A, float B, int NMIN, float& S);
// Stage N of the extended trapezoid rule (stages 1, 2, 3, ... in order).
void TRAPZD(pattern::SingleIntegrand FUNC, float* X, int IVAR, float A, float B, float& S, int N);
// Neville: Y = value at XX of the polynomial through (XA(i), YA(i)),
// i = 1..N; DY the last correction.  IERR 0 ok, -1 N above 10 (Y, DY not
// set), -2 two equal abscissas (Y holds the partial sum).
void POLINT(const float* XA, const float* YA, int N, float XX, float& Y, float& DY, int& IERR);
// N-point Gauss-Legendre rule over X(IVAR) from A to B; S = 0 for an order
// without a table.
void GLINN(float A, float B, float* X, int IVAR, pattern::SingleIntegrand FUNC, int N, float& S);
