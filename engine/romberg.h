// Romberg integration in double and in single precision, its trapezoid
// stages and polynomial (Neville) extrapolation, and sin(x)/x.  The pattern
// integrands that the programs integrate with it are in
// pattern_integrands.h; the single-precision forms QROMBCN, TRAPZD and POLINT
// and the Gauss-Legendre rules are in quadrature.h.
//
// An integrand is any callable taking the abscissa (single precision) and
// returning the precision's value: `double f(float x)` for QROMBC8, `float
// f(float x)` for QROMBCN.  Its other inputs are its own named members (a
// small struct per integrand, or a lambda's captures); a running peak it
// raises is a member the caller reads afterwards.  The integrator's tables
// live in the call, so an integrand may run another integral inside itself.
//
// An integrand type may also have the stage form
//     void stage(const float* points, int count, double* values);
// values[i] = f(points[i]) for i = 0 .. count-1, its members left as the
// calls one after the other would leave them, bit for bit; it may share the
// points out over threads.  The double-precision trapezoid stages then hand
// it a whole stage at once.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

constexpr int ROMBERG_STAGES = 20;  // stages after the window's start at most
constexpr int POLIN_MAX = 10;

// How an integral ended.
enum class RombergEnd {
    Converged,   // the extrapolation met the relative tolerance (1e-8 in
                 // double, 1e-6 in single precision)
    Zero,        // estimate exactly 0 with zero change (an integrand that is
                 // zero at every sample): counted as converged
    NonFinite,   // a stage or an estimate was NaN or infinite: stopped at once
    StageLimit,  // 20 stages past the window's start (or the tables' end)
                 // without meeting the tolerance; last estimate kept
    WorkLimit,   // the work bound was reached: abandoned, S is NaN.  A
                 // single-precision integral whose first extrapolation lies
                 // beyond the bound is abandoned before its first evaluation.
};

// Bound on the work of one integral.  In double precision it counts the
// integrals nested inside its integrand too: integrand evaluations over the
// whole nest (on every thread it uses) from the start of its outermost
// integral.  A directivity integral that converges needs a few thousand; the
// two-element pattern integral grows with the spacing, to about 3.2 million
// at 32 and 6.2 million at 64 wavelengths.  A nest that never converges
// would run to (2^19 + 1)^2 evaluations.  Reaching the bound abandons every
// level of the nest; below it nothing changes.  A single-precision integral
// (QROMBCN) is bounded by its own points: the stage that would pass the
// bound is not run.
constexpr long ROMBERG_WORK_LIMIT = 1L << 25;

// The two precisions of the one algorithm.  Real is the type of the
// integrand's values, the trapezoid sums, the limits and the result; every
// expression is evaluated in double and rounded to Real where it is stored.
struct DoublePrecision {                         // QROMBC8
    using Real = double;
    static constexpr int TABLE = ROMBERG_STAGES + 1;
    static constexpr float TOLERANCE = 1.0e-8f;  // relative, used in double
    // Counts against the nest's work bound and in romberg_tally().
    static constexpr bool NESTED_WORK = true;
};
struct SinglePrecision {                         // QROMBCN
    using Real = float;
    static constexpr int TABLE = 41;             // sums S(1..41), steps H(1..41)
    static constexpr float TOLERANCE = 1.0e-6f;
    static constexpr bool NESTED_WORK = false;
};

// The tables and counters of one integral.
template <class Precision>
struct RombergTables {
    using Real = typename Precision::Real;
    std::array<Real, Precision::TABLE> S{};   // trapezoid sums by stage
    std::array<float, Precision::TABLE> H{};  // squared steps relative to stage 1
    int IT = 0;                               // points of the next trapezoid stage
    int K0 = 0;                               // last stage before the extrapolation window
    int stages = 0;                           // stages used
    long evaluations = 0;                     // integrand calls of this integral (not nested ones)
    RombergEnd end = RombergEnd::Converged;
};
using RombergState = RombergTables<DoublePrecision>;

// Process-wide tallies of the double-precision integrals since the last
// reset, so a program can tell after a nested integral whether any level of
// it failed.
struct RombergTally {
    long non_finite = 0;   // integrals stopped on a NaN or infinite estimate
    long zero = 0;         // integrals whose integrand was zero at every sample
    long stage_limit = 0;  // integrals that used all 20 stages
    long work_limit = 0;   // outermost integrals abandoned at the work bound
};
const RombergTally& romberg_tally();
void reset_romberg();  // the tally and the nest's work count

// True when a pattern integral (the T of a directivity or the S2 of a
// two-element pattern) can be used: finite and positive.  An element whose
// pattern vanishes (all feed weights zero) or is not finite gives false; the
// program then refuses the element with a message instead of printing NaN.
bool usable_pattern_integral(double T);

// Integrand evaluations of the last (or running) outermost double-precision
// integral, nested levels included, and whether it was abandoned at
// ROMBERG_WORK_LIMIT.
long romberg_evaluations();
bool romberg_work_exhausted();

// True when F has the stage form (see above).
template <class F, class = void>
struct has_stage_form : std::false_type {};
template <class F>
struct has_stage_form<F, std::void_t<decltype(std::declval<F&>().stage(std::declval<const float*>(), 0,
                                                                        std::declval<double*>()))>>
    : std::true_type {};

namespace detail {
// Promotion to the evaluation type, and rounding to the stored abscissa.
template <class T>
constexpr double wide(T x) {
    return static_cast<double>(x);
}
inline float narrow_float(double x) { return static_cast<float>(x); }

}  // namespace detail

// Neville: Y = value at XX of the polynomial through (XA(i), YA(i)),
// i = 1..N, DY its last correction; the tables in Real, the abscissa
// differences in single precision.  IERR 0 ok, -1 N above 10 (Y, DY not
// set), -2 two equal abscissas (Y holds the sum so far).
template <class Real>
void neville(const float* XA, const Real* YA, int N, float XX, Real& Y, Real& DY, int& IERR) {
    using detail::narrow_float;
    using detail::wide;
    IERR = -1;
    if (N > POLIN_MAX) return;
    Real C[POLIN_MAX], Dn[POLIN_MAX];
    int ns = 1;
    float dif = narrow_float(std::fabs(wide(XX) - wide(XA[0])));
    for (int i = 1; i <= N; ++i) {
        const float dift = narrow_float(std::fabs(wide(XX) - wide(XA[i - 1])));
        if (dift < dif) {
            ns = i;
            dif = dift;
        }
        C[i - 1] = YA[i - 1];
        Dn[i - 1] = YA[i - 1];
    }
    Y = YA[ns - 1];
    ns = ns - 1;
    IERR = -2;
    for (int m = 1; m <= N - 1; ++m) {
        for (int i = 1; i <= N - m; ++i) {
            const float ho = narrow_float(wide(XA[i - 1]) - wide(XX));
            const float hp = narrow_float(wide(XA[i + m - 1]) - wide(XX));
            const Real w = Real(wide(C[i]) - wide(Dn[i - 1]));
            Real den = Real(wide(ho) - wide(hp));
            if (den == Real(0)) return;
            den = Real(wide(w) / wide(den));
            Dn[i - 1] = Real(wide(hp) * wide(den));
            C[i - 1] = Real(wide(ho) * wide(den));
        }
        if (2 * ns < N - m) {
            DY = C[ns];
        } else {
            DY = Dn[ns - 1];
            ns = ns - 1;
        }
        Y = Real(wide(Y) + wide(DY));
    }
    IERR = 0;
}

namespace detail {

// The work of the nest of double-precision integrals running now, shared by
// the threads its stages use (romberg.cpp).
bool reserve_work(long count);  // room for `count` evaluations, taken; else the nest is exhausted
void return_work(long count);
bool work_exhausted();
void open_nest();   // the outermost integral starts the count
void close_nest();  // the outermost integral tallies an abandoned nest
void tally(RombergEnd end);

// Points and values of a stage handed to a stage form, one pair per level of
// nesting on this thread; nullptr when nested too deep for the buffers.
struct StageBuffer {
    std::vector<float> points;
    std::vector<double> values;
};
StageBuffer* enter_stage();
void leave_stage();

// One integrand evaluation within the work bound (past it 0, and the
// integral stops at its next check).
template <class P, class F>
typename P::Real evaluate(F& f, float x, RombergTables<P>& st) {
    using Real = typename P::Real;
    static_assert(std::is_same_v<std::invoke_result_t<F&, float>, Real>,
                  "the integrand must return the integrator's precision");
    if constexpr (P::NESTED_WORK)
        if (!reserve_work(1)) return Real(0);
    ++st.evaluations;
    return f(x);
}

// Stage N through the integrand's stage form: the same points as the
// point-by-point stage (each stored in single precision after its step) and
// the same sum, taken in point order.  False when the nesting is too deep
// for the buffers.
template <class P, class F>
bool stage_at_once(F& f, typename P::Real A, typename P::Real B, typename P::Real& S, int N, RombergTables<P>& st) {
    using Real = typename P::Real;
    StageBuffer* b = enter_stage();
    if (!b) return false;
    const int count = N == 1 ? 2 : st.IT;
    b->points.resize(static_cast<std::size_t>(count));
    b->values.resize(static_cast<std::size_t>(count));
    float tnm = 0.0f;
    if (N == 1) {
        b->points[0] = narrow_float(wide(A));
        b->points[1] = narrow_float(wide(B));
    } else {
        tnm = static_cast<float>(st.IT);
        const float del = narrow_float((wide(B) - wide(A)) / wide(tnm));
        float p = narrow_float(wide(A) + wide(del) / 2.0);
        for (int j = 0; j < count; ++j) {
            b->points[static_cast<std::size_t>(j)] = p;
            p = narrow_float(wide(p) + wide(del));
        }
    }
    f.stage(b->points.data(), count, b->values.data());
    st.evaluations += count;
    if (N == 1) {
        S = Real((wide(B) - wide(A)) * (b->values[0] + b->values[1]) / 2.0);
        st.IT = 1;
    } else {
        double sum = 0.0;
        for (int j = 0; j < count; ++j) sum += b->values[static_cast<std::size_t>(j)];
        S = Real((wide(S) + (wide(B) - wide(A)) * sum / wide(tnm)) / 2.0);
        st.IT *= 2;
    }
    leave_stage();
    return true;
}

// Stage N of the extended trapezoid rule (stage 1: the two end points;
// stage N > 1 adds 2^(N-2) midpoints, stepped by repeated addition in single
// precision).  Stages run 1, 2, 3, ... for one integral.
template <class P, class F>
void trapezoid(F& f, typename P::Real A, typename P::Real B, typename P::Real& S, int N, RombergTables<P>& st) {
    using Real = typename P::Real;
    if constexpr (P::NESTED_WORK && has_stage_form<F>::value) {
        // A whole stage is evaluated or none of it.
        const long count = N == 1 ? 2 : st.IT;
        if (!reserve_work(count)) return;
        if (stage_at_once(f, A, B, S, N, st)) return;
        // Nested too deep for the stage buffers: point by point below,
        // which counts its evaluations itself.
        return_work(count);
    }
    if (N == 1) {
        const Real fa = evaluate(f, narrow_float(wide(A)), st);
        const Real fb = evaluate(f, narrow_float(wide(B)), st);
        S = Real((wide(B) - wide(A)) * (wide(fa) + wide(fb)) / 2.0);
        st.IT = 1;
        return;
    }
    const float tnm = static_cast<float>(st.IT);
    const float del = narrow_float((wide(B) - wide(A)) / wide(tnm));
    float x = narrow_float(wide(A) + wide(del) / 2.0);
    Real sum = 0;
    for (int j = 0; j < st.IT; ++j) {
        if constexpr (P::NESTED_WORK)
            if (work_exhausted()) break;
        sum = Real(wide(sum) + wide(evaluate(f, x, st)));
        x = narrow_float(wide(x) + wide(del));
    }
    S = Real((wide(S) + (wide(B) - wide(A)) * wide(sum) / wide(tnm)) / 2.0);
    st.IT *= 2;
}

}  // namespace detail

namespace detail {

template <class P>
void finish(RombergTables<P>& st, RombergEnd end) {
    st.end = end;
    if constexpr (P::NESTED_WORK) tally(end);
}

// Abandoned at the work bound.
template <class P>
void abandon(typename P::Real& S, RombergTables<P>& st) {
    S = std::numeric_limits<typename P::Real>::quiet_NaN();
    st.end = RombergEnd::WorkLimit;
}

// Points evaluated by stages 1 to J: 2^(J-1) + 1.
constexpr long stage_points(int J) { return (1L << (J - 1)) + 1; }

// Whether the extrapolation of the five stages up to J to step 0 ends the
// integral, S then its value.
template <class P>
bool extrapolation_ends(RombergTables<P>& st, int J, typename P::Real& S) {
    using Real = typename P::Real;
    Real dss = 0;
    int ierr = 0;
    neville(&st.H[J - 5], &st.S[J - 5], 5, 0.0f, S, dss, ierr);
    if (!std::isfinite(S) || !std::isfinite(dss)) {
        finish(st, RombergEnd::NonFinite);
        return true;
    }
    if (std::fabs(wide(dss)) < wide(P::TOLERANCE) * std::fabs(wide(S))) {
        st.end = RombergEnd::Converged;
        return true;
    }
    if (S == Real(0) && dss == Real(0)) {
        // Zero at every sample: the strict relative test cannot pass.
        finish(st, RombergEnd::Zero);
        return true;
    }
    return false;
}

template <class P, class F>
void romberg_stages(F& f, typename P::Real A, typename P::Real B, int K0, typename P::Real& S,
                    RombergTables<P>& st) {
    st.K0 = K0;
    st.evaluations = 0;
    st.H[0] = 1.0f;
    S = typename P::Real(0);
    // When the first extrapolation (stage K0 + 5) lies beyond the work bound
    // the integral cannot converge within it: abandoned before any
    // evaluation.
    const int first_extrapolation = K0 + 5;
    if (first_extrapolation > P::TABLE - 1 || stage_points(first_extrapolation) > ROMBERG_WORK_LIMIT) {
        st.stages = 0;
        return abandon(S, st);
    }
    const int last = std::min(K0 + ROMBERG_STAGES, P::TABLE - 1);
    for (int J = 1; J <= last; ++J) {
        if (stage_points(J) > ROMBERG_WORK_LIMIT) return abandon(S, st);
        st.stages = J;
        trapezoid(f, A, B, st.S[J - 1], J, st);
        if (P::NESTED_WORK && work_exhausted()) return abandon(S, st);
        if (!std::isfinite(st.S[J - 1])) {
            // A NaN or infinite sample never converges: stop on it.
            S = st.S[J - 1];
            return finish(st, RombergEnd::NonFinite);
        }
        if (J - K0 >= 5 && extrapolation_ends(st, J, S)) return;
        st.S[J] = st.S[J - 1];
        st.H[J] = narrow_float(wide(st.H[J - 1]) / 4.0);
    }
    finish(st, RombergEnd::StageLimit);
}

}  // namespace detail

// S = integral of f from A to B in precision P, the extrapolation window
// starting after stage K0 (0: from the first stage); `st` receives the
// integral's tables, stage count, evaluations and end.  In double precision
// the outermost integral of a nest starts the count of the nest's work; the
// inner ones, on whatever thread, add to it.
template <class P, class F>
void romberg(F& f, typename P::Real A, typename P::Real B, int K0, typename P::Real& S, RombergTables<P>& st) {
    if constexpr (P::NESTED_WORK) detail::open_nest();
    detail::romberg_stages(f, A, B, K0, S, st);
    if constexpr (P::NESTED_WORK) detail::close_nest();
}

}  // namespace engine

// S = integral of FUNC (double FUNC(float)) from A to B; `state` receives the
// integral's tables and how it ended.
template <class F>
void QROMBC8(F&& FUNC, double A, double B, double& S, engine::RombergState& state) {
    engine::romberg<engine::DoublePrecision>(FUNC, A, B, 0, S, state);
}
template <class F>
void QROMBC8(F&& FUNC, double A, double B, double& S) {
    engine::RombergState state;
    QROMBC8(FUNC, A, B, S, state);
}
// The inner integral of a nested pair: the same integrator (its tables live
// in the call, so it runs inside another integral's integrand as it is).
template <class F>
void QROMBC82(F&& FUNC, double A, double B, double& S, engine::RombergState& state) {
    QROMBC8(FUNC, A, B, S, state);
}
template <class F>
void QROMBC82(F&& FUNC, double A, double B, double& S) {
    QROMBC8(FUNC, A, B, S);
}
// Refine the trapezoid sum S to stage N (stages 1, 2, 3, ... for one
// integral); the step counter is state.IT.
template <class F>
void TRAPZ8(F&& FUNC, double A, double B, double& S, int N, engine::RombergState& state) {
    engine::detail::trapezoid(FUNC, A, B, S, N, state);
}
template <class F>
void TRAPZ82(F&& FUNC, double A, double B, double& S, int N, engine::RombergState& state) {
    TRAPZ8(FUNC, A, B, S, N, state);
}
// Neville in double precision with single-precision abscissas (see
// engine::neville).
void POLIN8(const float* XA, const double* YA, int N, float XX, double& Y, double& DY, int& IERR);
// sin(X)/X (series below 0.2).
float SINC(float X);
