// akrell: normalized mutual resistance of two elements of power pattern
// cos^NN(theta/2) over the whole sphere, versus spacing: the theta integral
// of the pattern times 1 + J0(2 pi s sin theta) up to the switch spacing,
// CF sin x / x beyond it, CF the gain toward the partner.  Every answer at
// the keyboard.
#include <cmath>

#include "analytic_dialogue.h"
#include "beam_models.h"
#include "constants.h"

int main() {
    using namespace coupling;
    using num::D;
    using num::store;
    constexpr int LIMIT = 2048;
    pattern::ConicalBeam beam;
    beam.half_angle = true;

    pattern::BeamProgram program;
    program.title = " Mutual Resistance of Conical Beam Pattern";
    program.stem = "akrell";
    program.pass = [&](const pattern::Printer& printer, bool plots) {
        pattern::ask_conical_beam(beam, printer);
        const float NN = beam.power;
        const float SW = ask_real(" Enter Spacing (wavel) to switch to vector eff ht. ");
        const Sweep sweep = pattern::ask_sweep(LIMIT);
        PlaneLoop loop = pattern::beam_plane_loop(pattern::conical_table(), sweep, LIMIT, printer);
        // The gain toward the partner, theta = 90 degrees: G cos^NN(pi/4).
        const float CF =
            beam.BW > 0.0f ? store(D(beam.G) * std::pow(std::cos(D(constants::PI) / 4.0), D(NN))) : 1.0f;
        loop.switch_spacing = SW;
        loop.near_term = [NN](const Plane&, float s, float) {
            return pattern::theta_integral_term(pattern::half_angle_integral(NN, s));
        };
        loop.far_term = [CF](const Plane&, float s, float) { return pattern::sinc_term(CF, s); };
        pattern::run_symmetric_plane(loop, plots, beam.G, 21, false);
    };
    pattern::run_beam_program(program);
}
