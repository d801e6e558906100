// Element figures of the coupling programs.
#include "element_figures.h"

#include <cmath>

#include "beamwidth.h"
#include "constants.h"
#include "farfield.h"
#include "field_source.h"
#include "io.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "vector3.h"

using num::D;
using num::store;

namespace coupling {

namespace {

// Multiplies field components, so a gain, being a squared magnitude, carries its square, about
// 0.03336.
constexpr float FIELD_TO_GAIN = constants::GAIN_FACTOR;  // 0.182637
constexpr float LEVEL_3DB = 3.0103f;

void scaled_field(engine::FieldSource& source, float theta, float phi, num::complex& eth, num::complex& eph) {
    source.far_field(theta, phi, eth, eph);
    eth = store(num::D(eth) * D(FIELD_TO_GAIN));
    eph = store(num::D(eph) * D(FIELD_TO_GAIN));
}

float squared(num::complex w) { return store(std::norm(num::D(w))); }

float component_gain(int code, num::complex eth, num::complex eph) {
    num::complex w;
    OUTCC(code, eth, eph, w);
    return squared(w);
}

}  // namespace

float boresight_gain(engine::FieldSource& source, GainRule rule, int code) {
    num::complex eth, eph;
    scaled_field(source, 0.0f, 0.0f, eth, eph);
    switch (rule) {
        case GainRule::Total: return component_gain(9, eth, eph);
        case GainRule::Chosen: return component_gain(code, eth, eph);
        case GainRule::CircularOrMajor: break;
    }
    float g0 = 0.0f;
    // Code 3 seeds the maximum whatever its value. A NaN there therefore stays to the end, since
    // no comparison against it is true, while a NaN at code 4 or 5 is passed over.
    for (int c = 3; c <= 5; ++c) {
        const float g = component_gain(c, eth, eph);
        if (c == 3 || g > g0) g0 = g;
    }
    return g0;
}

float boresight_gain(GainRule rule, int code) { return boresight_gain(engine::current_element_field(), rule, code); }

float boresight_gain() { return boresight_gain(GainRule::CircularOrMajor); }

float horizon_gain(engine::FieldSource& source, float phi) {
    num::complex eth, eph;
    scaled_field(source, store(D(constants::PI) / 2.0), phi, eth, eph);
    return component_gain(9, eth, eph);
}

float horizon_gain(float phi) { return horizon_gain(engine::current_element_field(), phi); }

HorizonFields horizon_fields(engine::FieldSource& source, float phi) {
    HorizonFields f;
    const float half_pi = store(D(constants::PI) / 2.0);
    const float back = store(D(phi) + D(constants::PI));
    scaled_field(source, half_pi, phi, f.eth1, f.eph1);
    scaled_field(source, half_pi, back, f.eth2, f.eph2);
    const float dir1[3] = {1.0f, half_pi, phi};
    const float dir2[3] = {1.0f, half_pi, back};
    float t1[3], p1[3], t2[3], p2[3];
    ATHET(dir1, t1);
    APHI(dir1, p1);
    ATHET(dir2, t2);
    APHI(dir2, p2);
    // The components belong to local unit vectors, and phi-hat reverses between phi and phi + pi:
    // at phi = 0 it is (0, 1, 0) ahead and (0, -1, 0) behind. Summing into x, y, z puts both
    // fields in one frame before they are multiplied.
    for (int k = 0; k < 3; ++k) {
        f.h1[k] = store(num::D(f.eth1) * D(t1[k]) + num::D(f.eph1) * D(p1[k]));
        f.h2[k] = store(num::D(f.eth2) * D(t2[k]) + num::D(f.eph2) * D(p2[k]));
    }
    return f;
}

HorizonFields horizon_fields(float phi) { return horizon_fields(engine::current_element_field(), phi); }

float horizon_value(engine::FieldSource& source, Horizon rule, float phi) {
    // Both gain rules return before the switch, which lists them only to cover the enum. They need
    // no vector fields.
    if (rule == Horizon::TotalGain) return horizon_gain(source, phi);
    if (rule == Horizon::TurnedMeanGain) {
        const float ahead = -phi;
        const float behind = store(D(constants::PI) - D(phi));
        return store((D(horizon_gain(source, ahead)) + D(horizon_gain(source, behind))) / 2.0);
    }
    const HorizonFields f = horizon_fields(source, phi);
    num::dcomplex sum(0.0, 0.0);
    switch (rule) {
        case Horizon::ComponentProduct:
            // Multiplies in the local frames, so the phi term has the opposite sign to the
            // global-frame product. With all four components equal to 1 this gives 1 + 1 = 2, the
            // global form 1 - 1 = 0.
            sum = num::D(f.eth1) * std::conj(num::D(f.eth2)) + num::D(f.eph1) * std::conj(num::D(f.eph2));
            break;
        case Horizon::GlobalConjugateProduct:
            for (int k = 0; k < 3; ++k) sum += num::D(f.h1[k]) * std::conj(num::D(f.h2[k]));
            break;
        case Horizon::GlobalProduct:
            // The minus sign drops out in the magnitude returned below, so the result is the size
            // of horizon_product's value, up to rounding.
            for (int k = 0; k < 3; ++k) sum += num::D(f.h1[k]) * -num::D(f.h2[k]);
            break;
        case Horizon::TotalGain:
        case Horizon::TurnedMeanGain: break;
    }
    return store(std::abs(sum));
}

float horizon_value(Horizon rule, float phi) { return horizon_value(engine::current_element_field(), rule, phi); }

num::complex horizon_product(engine::FieldSource& source, float phi) {
    const HorizonFields f = horizon_fields(source, phi);
    num::dcomplex sum(0.0, 0.0);
    for (int k = 0; k < 3; ++k) sum += num::D(f.h1[k]) * num::D(f.h2[k]);
    return store(sum);
}

num::complex horizon_product(float phi) { return horizon_product(engine::current_element_field(), phi); }

// Call this before resistance(), which reads dir_. The returned reference is to that member, so a
// later call overwrites what the caller sees.
const Directivity& PatternIntegrals::directivity() {
    dir_ = Directivity{};
    ZELDF directivity{};
    directivity.setup = setup_;
    QROMBC8(directivity, 0.0, 2.0 * constants::DPI, dir_.T);
    // The integrand object gathers its peak while it is being evaluated, so the peak is complete
    // only after QROMBC8 returns.
    dir_.PMAX = directivity.peak;
    dir_.converged = !engine::romberg_work_exhausted();
    // A pattern of constant gain PMAX has T = 4 pi PMAX and gives 1. A zero T yields infinity or
    // NaN, which the isfinite test below turns into usable = false.
    dir_.D = 4.0 * constants::DPI * D(dir_.PMAX) / dir_.T;
    dir_.usable = dir_.converged && engine::usable_pattern_integral(dir_.T) && dir_.PMAX > 0.0f &&
                  std::isfinite(dir_.D);
    return dir_;
}

// Without an earlier directivity() call dir_.usable is still false, so the result is 0 with
// `usable` false.
float PatternIntegrals::resistance(float s, float phi, bool& usable) {
    ZELTF pattern{};
    pattern.pi_s = store(D(constants::PI) * D(s));
    pattern.phi0 = phi;
    pattern.psi = 0.0f;
    // Handed in here and read back after the integration, so the maximum runs on from call to
    // call; directivity() does not reset it.
    pattern.peak = pattern_peak_;
    pattern.setup = setup_;
    double S2 = 0.0;
    QROMBC8(pattern, 0.0, 2.0 * constants::DPI, S2);
    pattern_peak_ = pattern.peak;
    // The `usable` expression does not read this flag; callers get it through
    // resistance_converged().
    resistance_converged_ = !engine::romberg_work_exhausted();
    // With D = 1.5, PMAX = 1 and S2 = 2 pi, R = 1.5 - 1 = 0.5.
    const double R = dir_.D * S2 / (2.0 * constants::DPI * D(dir_.PMAX)) - 1.0;
    usable = dir_.usable && engine::usable_pattern_integral(S2) && std::isfinite(R);
    return usable ? store(R) : 0.0f;
}

Beamwidths beamwidths(engine::FieldSource& source, int code) {
    Beamwidths bw;
    float peak = 0.0f, angpk = 0.0f;
    PATBW(source, 0.0f, -88.0f, 88.0f, 1.0f, 2, code, LEVEL_3DB, peak, angpk, bw.e, 0.0f, 0.0f);
    // Read before the next PATBW call, because patbw_state() is common to the three cuts.
    bw.e_ok = engine::patbw_state().width_available;
    PATBW(source, 90.0f, -88.0f, 88.0f, 1.0f, 2, code, LEVEL_3DB, peak, angpk, bw.h, 0.0f, 0.0f);
    bw.h_ok = engine::patbw_state().width_available;
    PATBW(source, 45.0f, -88.0f, 88.0f, 1.0f, 2, code, LEVEL_3DB, peak, angpk, bw.d, 0.0f, 0.0f);
    bw.d_ok = engine::patbw_state().width_available;
    return bw;
}

Beamwidths beamwidths(int code) { return beamwidths(engine::current_element_field(), code); }

std::string width_field(float width, bool ok) {
    // Both results fill eight characters, which keeps the columns aligned.
    return ok && std::isfinite(width) ? io::F(width, 8, 2) : std::string("     n/a");
}

}  // namespace coupling
