// Single-precision quadrature of the analytic-beam programs and the patch
// builders: Romberg integration with a minimum refinement (QROMBCN with its
// trapezoid stage TRAPZD and Neville extrapolation POLINT) and N-point
// Gauss-Legendre rules (GLINN).
//
// The integrand is any callable `float f(float x)` of the abscissa, its other
// inputs its own named members (romberg.h).  The Romberg integrator is the
// engine's, in single precision: the integrand's value, the sums, the tables
// and the result are single precision; the relative tolerance is 1e-6, and
// the extrapolation starts only once the trapezoid rule has about NMIN
// intervals.  These integrals do not count against the double-precision
// integrals' nest or tallies.
#pragma once

#include <array>

#include "numerics.h"
#include "romberg.h"

namespace engine {

constexpr int QROMBCN_TABLE = SinglePrecision::TABLE;  // trapezoid sums S(1..41), steps H(1..41)
constexpr int POLINT_MAX = POLIN_MAX;
constexpr int QROMBCN_EXTRA_STAGES = ROMBERG_STAGES;  // stages after K0 at most
// Bound on the integrand evaluations of one QROMBCN integral, the engine's
// bound: 2^25, about a second of quelbar's integrand.  quelbar's integrals
// reach it from a spacing of about 10^4 wavelengths, where single-precision
// sums of that many points no longer meet the tolerance; from about 5 10^5
// wavelengths (NMIN 913000, K0 = 21) even the first extrapolation, at stage
// K0 + 5 after 2^(K0 + 4) + 1 points, lies beyond it.
constexpr long QROMBCN_WORK_LIMIT = ROMBERG_WORK_LIMIT;

// The tables and counters of one QROMBCN integral: S, H, K0 (the last stage
// before the extrapolation window), stages (the last stage used), IT
// (TRAPZD's new points of the next stage), evaluations and end.
using QrombcnState = RombergTables<SinglePrecision>;

// K0 of a minimum interval count: stage K0 has a power of two of intervals
// between 0.57 and 1.15 NMIN (NMIN below 1 counts as 1).
int qrombcn_window(int NMIN);

// Gauss-Legendre tables of GLINN: orders, and for each rule the start of
// its positive nodes (increasing) in GL_NODES and of its weights in
// GL_WEIGHTS (odd orders: the centre weight first).
constexpr int GL_RULES = 11;
extern const std::array<int, GL_RULES> GL_ORDER;
extern const std::array<int, GL_RULES> GL_NODE_START;
extern const std::array<int, GL_RULES> GL_WEIGHT_START;
extern const std::array<float, 54> GL_NODES;
extern const std::array<float, 58> GL_WEIGHTS;
// The rule of order N in the tables, -1 for an order without a table.
int gauss_rule(int N);

}  // namespace engine

// S = integral of FUNC (float FUNC(float)) from A to B, the extrapolation
// window starting at the first stage with about NMIN intervals (NMIN below 1
// counts as 1).  No more than QROMBCN_WORK_LIMIT evaluations (see
// RombergEnd); `state` receives the integral's tables and how it ended.
template <class F>
void QROMBCN(F&& FUNC, float A, float B, int NMIN, float& S, engine::QrombcnState& state) {
    engine::romberg<engine::SinglePrecision>(FUNC, A, B, engine::qrombcn_window(NMIN), S, state);
}
template <class F>
void QROMBCN(F&& FUNC, float A, float B, int NMIN, float& S) {
    engine::QrombcnState state;
    QROMBCN(FUNC, A, B, NMIN, S, state);
}
// Stage N of the extended trapezoid rule (stages 1, 2, 3, ... in order); the
// step counter is state.IT.
template <class F>
void TRAPZD(F&& FUNC, float A, float B, float& S, int N, engine::QrombcnState& state) {
    engine::detail::trapezoid(FUNC, A, B, S, N, state);
}
// Neville in single precision (see engine::neville): IERR 0 ok, -1 N above
// 10 (Y, DY not set), -2 two equal abscissas (Y holds the partial sum).
void POLINT(const float* XA, const float* YA, int N, float XX, float& Y, float& DY, int& IERR);
// N-point Gauss-Legendre rule of FUNC (float FUNC(float)) from A to B; S = 0
// for an order without a table.  It keeps no state, so that it may run
// inside its own integrand.
template <class F>
void GLINN(float A, float B, F&& FUNC, int N, float& S) {
    using num::D;
    using num::store;
    const int rule = engine::gauss_rule(N);
    S = 0.0f;
    if (rule < 0) return;
    const auto r = static_cast<std::size_t>(rule);
    const float half = store((D(B) - D(A)) / 2.0);
    const float mid = store((D(B) + D(A)) / 2.0);
    const int M = N / 2;
    const bool odd = N > 2 * M;
    const int w0 = engine::GL_WEIGHT_START[r];
    const int wstart = odd ? w0 + 1 : w0;
    for (int i = 0; i < M; ++i) {
        const float xi = engine::GL_NODES[static_cast<std::size_t>(engine::GL_NODE_START[r] + i)];
        const float wi = engine::GL_WEIGHTS[static_cast<std::size_t>(wstart + i)];
        S = store(D(S) + D(wi) * D(FUNC(store(D(mid) - D(half) * D(xi)))));
        S = store(D(S) + D(wi) * D(FUNC(store(D(mid) + D(half) * D(xi)))));
    }
    if (odd) {
        S = store((D(S) + D(engine::GL_WEIGHTS[static_cast<std::size_t>(w0)]) * D(FUNC(mid))) * D(half));
    } else {
        S = store(D(half) * D(S));
    }
}
