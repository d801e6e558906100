// Romberg integration in double precision with two independent copies, and
// sin(x)/x.
#include "romberg.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "constants.h"
#include "numerics.h"

using num::D;
using num::store;

namespace engine {

RombergState qrombc8_state;
RombergState qrombc82_state;
RombergTally romberg_tally;

namespace {
// The work of the nest of integrals running now, shared by the threads its
// stages use: how many integrals of it are open, the integrand evaluations
// since its outermost integral began, and whether the bound was reached.
struct RombergNest {
    std::atomic<int> depth{0};
    std::atomic<long> evaluations{0};
    std::atomic<bool> exhausted{false};
};
RombergNest romberg_nest;
}  // namespace

void reset_romberg() {
    qrombc8_state = RombergState{};
    qrombc82_state = RombergState{};
    romberg_tally = RombergTally{};
    romberg_nest.depth = 0;
    romberg_nest.evaluations = 0;
    romberg_nest.exhausted = false;
}

long romberg_evaluations() { return romberg_nest.evaluations; }
bool romberg_work_exhausted() { return romberg_nest.exhausted; }

bool usable_pattern_integral(double T) { return std::isfinite(T) && T > 0.0; }

}  // namespace engine

namespace {

using engine::RombergEnd;
using engine::RombergState;

// One more integral in a tally; integrals may end on several threads at once.
void tally(long& count) { __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED); }

// Points and values of the stages in progress on this thread, one pair per
// level of nesting (an outer stage waits while its points' inner integrals
// run their own stages).
struct StageBuffer {
    std::vector<float> points;
    std::vector<double> values;
};
constexpr int STAGE_LEVELS = 4;
thread_local std::array<StageBuffer, STAGE_LEVELS> stage_buffers;
thread_local int stage_level = 0;

// Stage N through the integrand's stage form: the same points as the loop
// below (each stored in single precision after its step) and the same sum,
// taken in point order.  False when the nesting is too deep for the buffers.
bool stage_trapezoid(RombergState& st, engine::StageIntegrand f, float* X, int IVAR, double A, double B,
                     double& S, int N) {
    if (stage_level >= STAGE_LEVELS) return false;
    StageBuffer& b = stage_buffers[static_cast<std::size_t>(stage_level)];
    float& x = X[IVAR - 1];
    const int count = N == 1 ? 2 : st.IT;
    b.points.resize(static_cast<std::size_t>(count));
    b.values.resize(static_cast<std::size_t>(count));
    float last;
    float tnm = 0.0f;
    if (N == 1) {
        b.points[0] = store(A);
        b.points[1] = store(B);
        last = b.points[1];
    } else {
        tnm = static_cast<float>(st.IT);
        const float del = store((B - A) / D(tnm));
        float p = store(A + D(del) / 2.0);
        for (int j = 0; j < count; ++j) {
            b.points[static_cast<std::size_t>(j)] = p;
            p = store(D(p) + D(del));
        }
        last = p;
    }
    ++stage_level;
    f(X, IVAR, b.points.data(), count, b.values.data());
    --stage_level;
    x = last;
    if (N == 1) {
        S = (B - A) * (b.values[0] + b.values[1]) / 2.0;
        st.IT = 1;
        return true;
    }
    double sum = 0.0;
    for (int j = 0; j < count; ++j) sum += b.values[static_cast<std::size_t>(j)];
    S = (S + (B - A) * sum / D(tnm)) / 2.0;
    st.IT *= 2;
    return true;
}

// Room in the nest's work bound for `count` more evaluations, taken when
// there is; otherwise the nest is marked exhausted and nothing is taken.
bool reserve(long count) {
    engine::RombergNest& nest = engine::romberg_nest;
    if (nest.exhausted.load(std::memory_order_relaxed)) return false;
    long used = nest.evaluations.load(std::memory_order_relaxed);
    do {
        if (used + count > engine::ROMBERG_WORK_LIMIT) {
            nest.exhausted.store(true, std::memory_order_relaxed);
            return false;
        }
    } while (!nest.evaluations.compare_exchange_weak(used, used + count, std::memory_order_relaxed));
    return true;
}

// One integrand evaluation within the work bound; past it 0, and the
// integral stops at its next check.
double evaluate(engine::Integrand FUNC, float* X) { return reserve(1) ? FUNC(X) : 0.0; }

// Stage N of the extended trapezoid rule; the step counter lives in `st`.
void trapezoid(RombergState& st, engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S,
               int N) {
    if (const engine::StageIntegrand f = engine::stage_form(FUNC)) {
        // A whole stage is evaluated or none of it.
        const long count = N == 1 ? 2 : st.IT;
        if (!reserve(count)) return;
        if (stage_trapezoid(st, f, X, IVAR, A, B, S, N)) return;
        // Nested too deep for the stage buffers: point by point below,
        // which counts its evaluations itself.
        engine::romberg_nest.evaluations.fetch_sub(count, std::memory_order_relaxed);
    }
    float& x = X[IVAR - 1];
    if (N == 1) {
        x = store(A);
        double fa = evaluate(FUNC, X);
        x = store(B);
        double fb = evaluate(FUNC, X);
        S = (B - A) * (fa + fb) / 2.0;
        st.IT = 1;
        return;
    }
    float tnm = static_cast<float>(st.IT);
    float del = store((B - A) / D(tnm));
    x = store(A + D(del) / 2.0);
    double sum = 0.0;
    for (int j = 0; j < st.IT && !engine::romberg_nest.exhausted.load(std::memory_order_relaxed); ++j) {
        sum += evaluate(FUNC, X);
        x = store(D(x) + D(del));
    }
    S = (S + (B - A) * sum / D(tnm)) / 2.0;
    st.IT *= 2;
}

void romberg_stages(RombergState& st, engine::Integrand FUNC, float* X, int IVAR, double A, double B,
                    double& S) {
    const double tolerance = D(1.0e-8f);
    st.HJ[0] = 1.0f;
    S = 0.0;
    for (int J = 1; J <= engine::ROMBERG_STAGES; ++J) {
        st.stages = J;
        trapezoid(st, FUNC, X, IVAR, A, B, st.SJ[J - 1], J);
        if (engine::romberg_nest.exhausted.load(std::memory_order_relaxed)) {
            S = std::numeric_limits<double>::quiet_NaN();
            st.end = RombergEnd::WorkLimit;
            return;
        }
        if (!std::isfinite(st.SJ[J - 1])) {
            // A NaN or infinite sample never converges: stop on it.
            S = st.SJ[J - 1];
            st.end = RombergEnd::NonFinite;
            tally(engine::romberg_tally.non_finite);
            return;
        }
        if (J >= 5) {
            double dss = 0.0;
            int ierr = 0;
            POLIN8(&st.HJ[J - 5], &st.SJ[J - 5], 5, 0.0f, S, dss, ierr);
            if (!std::isfinite(S) || !std::isfinite(dss)) {
                st.end = RombergEnd::NonFinite;
                tally(engine::romberg_tally.non_finite);
                return;
            }
            if (std::fabs(dss) < tolerance * std::fabs(S)) {
                st.end = RombergEnd::Converged;
                return;
            }
            if (S == 0.0 && dss == 0.0) {
                // Zero at every sample: the strict relative test cannot pass.
                st.end = RombergEnd::Zero;
                tally(engine::romberg_tally.zero);
                return;
            }
        }
        st.SJ[J] = st.SJ[J - 1];
        st.HJ[J] = store(D(st.HJ[J - 1]) / 4.0);
    }
    st.end = RombergEnd::StageLimit;
    tally(engine::romberg_tally.stage_limit);
}

// One integral.  The outermost one of a nest starts the count of the nest's
// work; the inner ones, on whatever thread, add to it.
void romberg(RombergState& st, engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S) {
    engine::RombergNest& nest = engine::romberg_nest;
    if (nest.depth.fetch_add(1) == 0) {
        nest.evaluations = 0;
        nest.exhausted = false;
    }
    romberg_stages(st, FUNC, X, IVAR, A, B, S);
    if (nest.depth.fetch_sub(1) == 1 && nest.exhausted) tally(engine::romberg_tally.work_limit);
}

}  // namespace

void TRAPZ8(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S, int N) {
    trapezoid(engine::qrombc8_state, FUNC, X, IVAR, A, B, S, N);
}

void TRAPZ82(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S, int N) {
    trapezoid(engine::qrombc82_state, FUNC, X, IVAR, A, B, S, N);
}

void QROMBC8(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S) {
    romberg(engine::qrombc8_state, FUNC, X, IVAR, A, B, S);
}

void QROMBC82(engine::Integrand FUNC, float* X, int IVAR, double A, double B, double& S) {
    romberg(engine::qrombc82_state, FUNC, X, IVAR, A, B, S);
}

void engine::romberg_integrate(RombergState& st, Integrand FUNC, float* X, int IVAR, double A, double B,
                               double& S) {
    romberg(st, FUNC, X, IVAR, A, B, S);
}

void POLIN8(const float* XA, const double* YA, int N, float XX, double& Y, double& DY, int& IERR) {
    IERR = -1;
    if (N > engine::POLIN_MAX) return;
    double C[engine::POLIN_MAX], Dn[engine::POLIN_MAX];
    int ns = 1;
    float dif = store(std::fabs(D(XX) - D(XA[0])));
    for (int i = 1; i <= N; ++i) {
        float dift = store(std::fabs(D(XX) - D(XA[i - 1])));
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
            float ho = store(D(XA[i - 1]) - D(XX));
            float hp = store(D(XA[i + m - 1]) - D(XX));
            double w = C[i] - Dn[i - 1];
            double den = D(ho) - D(hp);
            if (den == 0.0) return;
            den = w / den;
            Dn[i - 1] = D(hp) * den;
            C[i - 1] = D(ho) * den;
        }
        if (2 * ns < N - m) {
            DY = C[ns];
        } else {
            DY = Dn[ns - 1];
            ns = ns - 1;
        }
        Y = Y + DY;
    }
    IERR = 0;
}

float SINC(float X) {
    if (std::fabs(X) < 0.2f) {
        float x2 = store(D(X) * D(X));
        double t = D(x2);
        return store(1.0 - t / 6.0 * (1.0 - t / 20.0 * (1.0 - t / 42.0 * (1.0 - t / 72.0))));
    }
    return store(std::sin(D(X)) / D(X));
}

