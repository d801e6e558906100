// The directivity and two-element pattern integrands of the pattern
// programs, and their theta integrals.
//
// Besides the point-by-point forms, each has a stage form (romberg.h) that
// gives the same values bit for bit, faster:
// - ZELDX and ZELTX take the field of a whole theta stage from the source
//   at once (for the current-element set, the vectorised far field);
// - ZELTX keeps the gain of the element at the directions it has met, for
//   one field: only the array factor depends on the spacing, and the
//   Romberg stages sample the same points at every spacing and plane;
// - ZELDF and ZELTF share the phi points of an outer stage out over the
//   threads, each inner integral with a running peak and tables of its own;
//   the stage sum is then taken in point order, and the running peaks
//   combined as the calls one after the other would leave them (a running
//   maximum does not depend on the order it meets values).
#include "pattern_integrands.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "constants.h"
#include "farfield.h"
#include "farfield_kernel.h"
#include "field_source.h"
#include "romberg.h"
#include "threads.h"

using num::D;
using num::store;

namespace {
double gain_of(num::complex et, num::complex ep) {
    double g = D(constants::GAIN_FACTOR) * D(constants::GAIN_FACTOR);
    return g * (D(et.real()) * D(et.real()) + D(et.imag()) * D(et.imag()) + D(ep.real()) * D(ep.real()) +
                D(ep.imag()) * D(ep.imag()));
}

// The field an integral works with and the rules of its setup (theta
// range, peak rule), handed from call to call.  The integrands' entry points
// take them from their own setup once per call.
struct PatternField {
    engine::FieldSource& source;
    const engine::PatternSetup& setup;
};
PatternField in_force(const engine::PatternSetup& setup) { return {engine::field_of(setup), setup}; }

// The gain of (et, ep), after raising the running peak `running` to the peak
// the setup asks for: that gain, or the gain of one component.
double gain_raising_peak(const engine::PatternSetup& setup, num::complex et, num::complex ep, float& running) {
    const double G = gain_of(et, ep);
    double peak = G;
    if (setup.peak == engine::PeakRule::Component) {
        num::complex a = store(D(et) * D(constants::GAIN_FACTOR));
        num::complex b = store(D(ep) * D(constants::GAIN_FACTOR));
        num::complex c;
        OUTCC(setup.peak_code, a, b, c);
        peak = D(c.real()) * D(c.real()) + D(c.imag()) * D(c.imag());
    }
    if (peak > D(running)) running = store(peak);
    return G;
}
}  // namespace

double ZELDX::operator()(float theta) const {
    num::complex et, ep;
    const PatternField f = in_force(setup);
    f.source.far_field(theta, phi, et, ep);
    return gain_raising_peak(f.setup, et, ep, peak) * std::sin(D(theta));
}

double ZELTX::operator()(float theta) const {
    num::complex et, ep;
    in_force(setup).source.far_field(theta, store(D(phi) - D(phi0)), et, ep);
    double G = gain_of(et, ep);
    // The array factor w is a single-precision variable; V is double.
    float w = store(std::cos(D(pi_s) * std::sin(D(theta)) * std::cos(D(phi)) - D(psi)));
    double V = G * D(w) * D(w);
    if (V > D(peak)) peak = store(V);
    return V * std::sin(D(theta));
}

double ZELDF::operator()(float phi) {
    double S = 0.0;
    QROMBC82(ZELDX{phi, peak, setup}, 0.0, setup.theta_limit, S, inner);
    return S;
}

double ZELTF::operator()(float phi) {
    double S = 0.0;
    QROMBC82(ZELTX{phi, pi_s, phi0, psi, peak, setup}, 0.0, setup.theta_limit, S, inner);
    return S;
}

namespace {

std::uint32_t bits_of(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Scratch of one thread's theta stage.
struct StageScratch {
    std::vector<float> phi;
    std::vector<num::complex> et, ep;
    std::vector<double> gain, sin_theta, argument;
    std::vector<float> factor;
};
thread_local StageScratch scratch;

void field_of_stage(engine::FieldSource& source, const float* theta, float phi, int count) {
    const std::size_t n = static_cast<std::size_t>(count);
    scratch.phi.assign(n, phi);
    scratch.et.resize(n);
    scratch.ep.resize(n);
    source.far_fields(theta, scratch.phi.data(), count, scratch.et.data(), scratch.ep.data());
}

// The element's gain at the directions of a theta stage, in this thread's
// scratch.
const double* gains_of_stage(engine::FieldSource& source, const float* theta, float phi, int count) {
    field_of_stage(source, theta, phi, count);
    const std::size_t n = static_cast<std::size_t>(count);
    scratch.gain.resize(n);
    for (std::size_t i = 0; i < n; ++i) scratch.gain[i] = gain_of(scratch.et[i], scratch.ep[i]);
    return scratch.gain.data();
}

// The element's gain at the directions met by ZELTX, for one field: by the
// azimuth of the element pattern, the gains of each theta stage met there.
// The theta points of a stage, and their sines, are shared by all azimuths.
struct ThetaStage {
    std::vector<float> theta;
    std::vector<double> sin_theta;
};
struct GainStage {
    const ThetaStage* stage;
    std::vector<double> gain;
};
struct AzimuthGains {
    std::uint32_t phi_bits = 0;
    std::mutex busy;  // held by the thread working at this azimuth
    std::vector<GainStage> stages;
};
// Gains kept at most (8 bytes each); beyond that the gains are formed
// again at every use, with the same values.
constexpr std::size_t MAX_KEPT_GAINS = std::size_t(1) << 25;

struct GainMemory {
    std::mutex lock;                  // guards the maps
    bool active = false;              // set by ZELTF's stage form for its inner integrals
    unsigned long tag = 0;            // field the gains belong to (FieldSource::field_tag)
    unsigned long generation = 1;     // changes whenever the maps are emptied
    std::atomic<std::size_t> kept{0};
    std::unordered_multimap<std::uint64_t, std::unique_ptr<ThetaStage>> stages;
    std::unordered_map<std::uint32_t, std::unique_ptr<AzimuthGains>> azimuths;

    // Called on one thread, between integrals.
    void forget() {
        stages.clear();
        azimuths.clear();
        kept = 0;
        ++generation;
    }
    const ThetaStage* stage_of(std::uint64_t key, const float* theta, int count) {
        const std::size_t n = static_cast<std::size_t>(count);
        std::lock_guard<std::mutex> hold(lock);
        auto range = stages.equal_range(key);
        for (auto it = range.first; it != range.second; ++it)
            if (std::memcmp(it->second->theta.data(), theta, n * sizeof(float)) == 0) return it->second.get();
        auto s = std::make_unique<ThetaStage>();
        s->theta.assign(theta, theta + n);
        s->sin_theta.resize(n);
        for (std::size_t i = 0; i < n; ++i) s->sin_theta[i] = std::sin(D(theta[i]));
        return stages.emplace(key, std::move(s))->second.get();
    }
    AzimuthGains* azimuth(float phi) {
        std::lock_guard<std::mutex> hold(lock);
        auto& a = azimuths[bits_of(phi)];
        if (!a) {
            a = std::make_unique<AzimuthGains>();
            a->phi_bits = bits_of(phi);
        }
        return a.get();
    }
    bool room_for(int count) {
        const std::size_t n = static_cast<std::size_t>(count);
        if (kept.fetch_add(n) + n <= MAX_KEPT_GAINS) return true;
        kept.fetch_sub(n);
        return false;
    }
};
GainMemory gain_memory;

// The theta stages this thread has met, so that it finds them again without
// taking the memory's lock; valid for one generation of the memory.
struct KnownStages {
    unsigned long generation = 0;
    std::vector<std::pair<std::uint64_t, const ThetaStage*>> stages;
};
thread_local KnownStages known_stages;

const ThetaStage* theta_stage(const float* theta, int count) {
    const std::uint64_t key = (std::uint64_t(static_cast<std::uint32_t>(count)) << 32) | bits_of(theta[0]);
    if (known_stages.generation != gain_memory.generation) {
        known_stages.stages.clear();
        known_stages.generation = gain_memory.generation;
    }
    const std::size_t n = static_cast<std::size_t>(count);
    for (const auto& [k, s] : known_stages.stages)
        if (k == key && std::memcmp(s->theta.data(), theta, n * sizeof(float)) == 0) return s;
    const ThetaStage* s = gain_memory.stage_of(key, theta, count);
    known_stages.stages.emplace_back(key, s);
    return s;
}

// The azimuth entry of the outer point this thread is integrating (found
// before the points are shared out).
thread_local AzimuthGains* current_azimuth = nullptr;

}  // namespace

void ZELDX::stage(const float* theta, int count, double* values) const {
    const PatternField f = in_force(setup);
    field_of_stage(f.source, theta, phi, count);
    for (int i = 0; i < count; ++i) {
        const num::complex et = scratch.et[static_cast<std::size_t>(i)];
        const num::complex ep = scratch.ep[static_cast<std::size_t>(i)];
        values[i] = gain_raising_peak(f.setup, et, ep, peak) * std::sin(D(theta[i]));
    }
}

void ZELTX::stage(const float* theta, int count, double* values) const {
    engine::FieldSource& source = in_force(setup).source;
    const std::size_t n = static_cast<std::size_t>(count);
    const float element_phi = store(D(phi) - D(phi0));
    const double* gain = nullptr;
    const double* sin_theta = nullptr;
    std::unique_lock<std::mutex> held;
    if (gain_memory.active) {
        const ThetaStage* stage = theta_stage(theta, count);
        sin_theta = stage->sin_theta.data();
        AzimuthGains& a = current_azimuth && current_azimuth->phi_bits == bits_of(element_phi)
                              ? *current_azimuth
                              : *gain_memory.azimuth(element_phi);
        held = std::unique_lock<std::mutex>(a.busy);
        for (const GainStage& g : a.stages)
            if (g.stage == stage) gain = g.gain.data();
        if (!gain) {
            gain = gains_of_stage(source, theta, element_phi, count);
            if (gain_memory.room_for(count)) {
                a.stages.push_back({stage, scratch.gain});
                gain = a.stages.back().gain.data();
            }
        }
    } else {
        gain = gains_of_stage(source, theta, element_phi, count);
        scratch.sin_theta.resize(n);
        for (std::size_t i = 0; i < n; ++i) scratch.sin_theta[i] = std::sin(D(theta[i]));
        sin_theta = scratch.sin_theta.data();
    }
    // The array factor w is a single-precision variable; V is double.
    const double cos_phi = std::cos(D(phi));
    scratch.argument.resize(n);
    scratch.factor.resize(n);
    for (std::size_t i = 0; i < n; ++i) scratch.argument[i] = D(pi_s) * sin_theta[i] * cos_phi - D(psi);
    engine::detail::single_cosines(scratch.argument.data(), count, scratch.factor.data());
    for (std::size_t i = 0; i < n; ++i) {
        const float w = scratch.factor[i];
        const double V = gain[i] * D(w) * D(w);
        if (V > D(peak)) peak = store(V);
        values[i] = V * sin_theta[i];
    }
}

namespace {

// Per-thread work of an outer stage: the running peak of each point, the
// inner integral's tables and its value.
struct OuterPoint {
    float peak;
    engine::RombergState state;
    AzimuthGains* azimuth;  // ZELTF: the point's entry in the gain memory
    double seconds;         // time the inner integral took
};
std::vector<OuterPoint> outer_points;

// The inner theta integrals of an outer (phi) stage, one per point, on as
// many threads as the source allows.  `inner(phi, peak)` is the theta
// integrand at the azimuth phi raising `peak`; `element_turn` the angle the
// two-element integrand turns the element pattern by (its gains are kept by
// the azimuth phi - element_turn), or nothing for the directivity.
template <class ThetaIntegrand>
void theta_integrals(const engine::PatternSetup& setup, ThetaIntegrand inner, const float* element_turn, float& peak,
                     engine::RombergState& last_inner, const float* phi, int count, double* values) {
    const PatternField f = in_force(setup);
    engine::FieldSource& source = f.source;
    source.prepare();
    const double limit = f.setup.theta_limit;
    const std::size_t n = static_cast<std::size_t>(count);
    outer_points.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        outer_points[j].peak = peak;
        outer_points[j].azimuth = gain_memory.active && element_turn
                                      ? gain_memory.azimuth(store(D(phi[j]) - D(*element_turn)))
                                      : nullptr;
    }
    auto integral = [&](long j) {
        const auto start = std::chrono::steady_clock::now();
        OuterPoint& p = outer_points[static_cast<std::size_t>(j)];
        p.state = engine::RombergState{};
        current_azimuth = p.azimuth;
        QROMBC82(inner(phi[j], p.peak), 0.0, limit, values[j], p.state);
        current_azimuth = nullptr;
        p.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Shared out over as many threads as the stage's work repays waking:
    // judged by the time an inner integral took in the stage before (the
    // kept gains make later stages far cheaper than the first ones).
    static double seconds_per_point = 1.0e-3;
    constexpr double SECONDS_PER_THREAD = 2.5e-4;  // work that pays for one more thread
    const int threads =
        source.concurrent() ? engine::detail::threads_for(seconds_per_point * count, SECONDS_PER_THREAD) : 1;
    if (threads > 1)
        engine::detail::parallel_for(count, integral, threads);
    else
        for (long j = 0; j < count; ++j) integral(j);
    double work = 0.0;
    for (std::size_t j = 0; j < n; ++j) work += outer_points[j].seconds;
    seconds_per_point = work / count;
    // As after the calls one after the other: the largest running peak, the
    // last inner integral's tables.
    for (std::size_t j = 0; j < n; ++j)
        if (outer_points[j].peak > peak) peak = outer_points[j].peak;
    last_inner = outer_points[n - 1].state;
}

}  // namespace

void ZELDF::stage(const float* phi, int count, double* values) {
    auto theta_integrand = [this](float azimuth, float& p) { return ZELDX{azimuth, p, setup}; };
    theta_integrals(setup, theta_integrand, nullptr, peak, this->inner, phi, count, values);
}

void ZELTF::stage(const float* phi, int count, double* values) {
    engine::FieldSource& source = in_force(setup).source;
    source.prepare();
    const unsigned long tag = source.field_tag();
    if (tag == 0 || tag != gain_memory.tag) {
        gain_memory.forget();
        gain_memory.tag = tag;
    }
    gain_memory.active = tag != 0;
    auto theta_integrand = [this](float azimuth, float& p) { return ZELTX{azimuth, pi_s, phi0, psi, p, setup}; };
    theta_integrals(setup, theta_integrand, &phi0, peak, this->inner, phi, count, values);
    gain_memory.active = false;
}
