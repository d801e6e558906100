// iskadi: normalized mutual resistance of two elements of power pattern
// cos^(2 nE)(theta/2) in the E-plane and cos^(2 nH)(theta/2) in the H-plane,
// versus spacing in several array directions: the double integral of the
// two-element power pattern up to the switch spacing, CF sin x / x beyond.
// Every answer at the keyboard.
#include <cmath>

#include "analytic_dialogue.h"
#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "romberg.h"

// Runs a keyboard program whose passes turn two beamwidths and a level into cosine exponents,
// derive the gain from them and tabulate resistance against spacing. The pass mainly fills in a
// loop object with callbacks for the horizon gain and the near and far terms, which
// run_direction_planes then works from. The horizon and near callbacks copy the gain G, so it has
// to be settled before they are created.
int main() {
    using namespace coupling;
    using num::D;
    using num::store;
    constexpr int LIMIT = 2001;

    pattern::BeamProgram program;
    program.title = " Mutual Resistance of Conical Beam Pattern";
    program.stem = "iskadi";
    program.pass = [](const pattern::Printer& printer, bool plots) {
        float BWE = 0, BWH = 0, L = 0, twoNE = 0, twoNH = 0;
        for (;;) {
            ask_reals(" Enter Beamwidths E, H Planes, level dB ", BWE, BWH, L);
            if (!pattern::conical_beam_usable(BWE, L, true) || !pattern::conical_beam_usable(BWH, L, true)) {
                refuse("Beamwidths and level refused: each beamwidth must lie between 0 and 360 degrees and the "
                       "level must not be 0");
                continue;
            }
            twoNE = pattern::half_angle_power_exponent(BWE, L);
            twoNH = pattern::half_angle_power_exponent(BWH, L);
            // At theta = pi/32 (5.625 degrees) the power cos^twoN(theta/2) has dropped by twoN
            // times this value, in nepers. The value is about 0.0012, so twoN = 1000 gives about
            // 1.2.
            const double fall = -std::log(std::cos(D(constants::PI) / 64.0));
            if (!pattern::resolvable_beam(D(twoNE) * fall) || !pattern::resolvable_beam(D(twoNH) * fall)) {
                refuse("Beamwidths refused: too narrow for the integration");
                continue;
            }
            break;
        }
        const double nE = D(twoNE) / 2.0, nH = D(twoNH) / 2.0;
        // This is 4 pi over the radiated power: cos^(2n)(theta/2) sin(theta) integrates to 2/(n +
        // 1) over 0 to pi, and each plane carries half the azimuth weight. With nE = nH = 9, G is
        // 10.
        const float G = store(2.0 / (1.0 / (nE + 1.0) + 1.0 / (nH + 1.0)));
        const float SW = ask_real(" Enter Spacing (wavel) to switch to vector eff ht. ");
        const Sweep sweep = pattern::ask_sweep(LIMIT);
        const float gain_db = power_db(G);
        const int nphi = ask_plane_count(gain_db, sweep.count);
        printer.listing_only({" Mutual Resistance of Conical Beam Pattern", "",
                              " Beamwidths: " + io::F(BWE, 7, 2) + io::F(BWH, 7, 2) + " Level dB: " + io::F(L, 7, 2),
                              " Gain (dB):" + io::F(gain_db, 7, 2), " Number of Phi planes: " + io::I(nphi, 3), ""});
        ResistanceFileRules rules;
        rules.title_on_prompt_line = true;
        open_resistance_file(G, sweep, nphi, rules);  // left open: the next pass's file replaces it

        const TableLayout table{" Spacing (wavelengths) Resistance Ratio  Resistance dB",
                                {{Column::Spacing, false, 15, 3},
                                 {Column::Resistance, true, 21, 6},
                                 {Column::ResistanceDb, false, 10, 2}}};
        PlaneLoop loop = pattern::beam_plane_loop(table, sweep, LIMIT, printer);
        loop.nphi = nphi;
        loop.switch_spacing = SW;
        // The gain toward the partner in the plane's direction.
        loop.horizon = [=](float phi) {
            const double c = std::cos(D(phi)), s = std::sin(D(phi));
            // The partner lies at theta = 90 degrees, so the half angle is 45 degrees and q^twoNE
            // is 2^-nE.
            const double q = std::cos(D(constants::PI) / 4.0);
            return store(D(G) * (c * c * std::pow(q, D(twoNE)) + s * s * std::pow(q, D(twoNH))));
        };
        // Held by reference in near_term, which resets its spacing and plane at each call, so it
        // must outlive run_direction_planes.
        CBITF_ISKADI pair;
        pair.e_power = twoNE;
        pair.h_power = twoNH;
        loop.near_term = [&pair, G](const Plane& p, float s, float) {
            pair.pi_s = store(D(constants::PI) * D(s));
            pair.phi0 = p.phi;
            pair.psi = 0.0f;
            double ri = 0.0;
            QROMBC8(pair, 0.0, 2.0 * constants::DPI, ri);
            MutualTerm t;
            // Subtracting 1 takes out the elements' own power: a scaled integral of 1 means no
            // coupling, 2 a ratio of 1.
            t.z = num::complex(store(D(G) / (2.0 * constants::DPI) * ri - 1.0), 0.0f);
            return t;
        };
        loop.far_term = [](const Plane& p, float s, float) { return pattern::sinc_term(p.horizon, s); };
        pattern::run_direction_planes(loop, plots);
    };
    pattern::run_beam_program(program);
}
