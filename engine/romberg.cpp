// The shared work bound and tallies of the double-precision Romberg
// integrals, the stage buffers of the stage forms, the double-precision
// Neville form and sin(x)/x.
#include "romberg.h"

#include <array>
#include <atomic>
#include <cmath>
#include <vector>

#include "numerics.h"

using num::D;
using num::store;

namespace engine {

namespace {
RombergTally integral_tally;
// The work of the nest of integrals running now, shared by the threads its
// stages use: how many integrals of it are open, the integrand evaluations
// since its outermost integral began, and whether the bound was reached.
struct RombergNest {
    std::atomic<int> depth{0};
    std::atomic<long> evaluations{0};
    std::atomic<bool> exhausted{false};
};
RombergNest romberg_nest;

// One more integral in a tally; integrals may end on several threads at once.
void count_one(long& count) { __atomic_fetch_add(&count, 1, __ATOMIC_RELAXED); }

// Points and values of the stages in progress on this thread, one pair per
// level of nesting (an outer stage waits while its points' inner integrals
// run their own stages).
constexpr int STAGE_LEVELS = 4;
thread_local std::array<detail::StageBuffer, STAGE_LEVELS> stage_buffers;
thread_local int stage_level = 0;
}  // namespace

const RombergTally& romberg_tally() { return integral_tally; }

void reset_romberg() {
    integral_tally = RombergTally{};
    romberg_nest.depth = 0;
    romberg_nest.evaluations = 0;
    romberg_nest.exhausted = false;
}

long romberg_evaluations() { return romberg_nest.evaluations; }
bool romberg_work_exhausted() { return romberg_nest.exhausted; }

bool usable_pattern_integral(double T) { return std::isfinite(T) && T > 0.0; }

namespace detail {

bool reserve_work(long count) {
    RombergNest& nest = romberg_nest;
    if (nest.exhausted.load(std::memory_order_relaxed)) return false;
    long used = nest.evaluations.load(std::memory_order_relaxed);
    do {
        if (used + count > ROMBERG_WORK_LIMIT) {
            nest.exhausted.store(true, std::memory_order_relaxed);
            return false;
        }
    } while (!nest.evaluations.compare_exchange_weak(used, used + count, std::memory_order_relaxed));
    return true;
}

void return_work(long count) { romberg_nest.evaluations.fetch_sub(count, std::memory_order_relaxed); }

bool work_exhausted() { return romberg_nest.exhausted.load(std::memory_order_relaxed); }

void open_nest() {
    if (romberg_nest.depth.fetch_add(1) == 0) {
        romberg_nest.evaluations = 0;
        romberg_nest.exhausted = false;
    }
}

void close_nest() {
    if (romberg_nest.depth.fetch_sub(1) == 1 && romberg_nest.exhausted) count_one(integral_tally.work_limit);
}

void tally(RombergEnd end) {
    switch (end) {
        case RombergEnd::NonFinite: count_one(integral_tally.non_finite); break;
        case RombergEnd::Zero: count_one(integral_tally.zero); break;
        case RombergEnd::StageLimit: count_one(integral_tally.stage_limit); break;
        case RombergEnd::Converged:
        case RombergEnd::WorkLimit: break;
    }
}

StageBuffer* enter_stage() {
    if (stage_level >= STAGE_LEVELS) return nullptr;
    return &stage_buffers[static_cast<std::size_t>(stage_level++)];
}

void leave_stage() { --stage_level; }

}  // namespace detail
}  // namespace engine

void POLIN8(const float* XA, const double* YA, int N, float XX, double& Y, double& DY, int& IERR) {
    engine::neville(XA, YA, N, XX, Y, DY, IERR);
}

float SINC(float X) {
    if (std::fabs(X) < 0.2f) {
        float x2 = store(D(X) * D(X));
        double t = D(x2);
        return store(1.0 - t / 6.0 * (1.0 - t / 20.0 * (1.0 - t / 42.0 * (1.0 - t / 72.0))));
    }
    return store(std::sin(D(X)) / D(X));
}
