// quelbar: normalized mutual resistance of two elements of power pattern
// cos^Q(theta) over the forward hemisphere, versus spacing, from the single
// theta integral of the pattern times 1 + J0(2 pi s sin theta) at every
// spacing.  Every answer at the keyboard.
#include <cmath>

#include "analytic_dialogue.h"
#include "beam_models.h"

int main() {
    using namespace coupling;
    constexpr int LIMIT = 2401;
    pattern::ConicalBeam beam;
    beam.half_angle = false;

    pattern::BeamProgram program;
    program.title = " Mutual Resistance of cos(Theta)**q Conical Pattern";
    program.stem = "quelbar";
    program.asks_plots = false;  // the graphs are always offered
    program.pass = [&](const pattern::Printer& printer, bool plots) {
        pattern::ask_conical_beam(beam, printer);
        const float Q = beam.power;
        const Sweep sweep = pattern::ask_sweep(LIMIT);
        PlaneLoop loop = pattern::beam_plane_loop(pattern::conical_table(), sweep, LIMIT, printer);
        loop.switch_spacing = INFINITY;  // no far form: every spacing integrated
        loop.near_term = [Q](const Plane&, float s, float) {
            return pattern::theta_integral_term(pattern::cos_power_integral(Q, s));
        };
        loop.far_term = loop.near_term;
        pattern::run_symmetric_plane(loop, plots, beam.G, 21, true);
    };
    pattern::run_beam_program(program);
}
