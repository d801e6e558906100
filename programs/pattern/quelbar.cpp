// quelbar: normalized mutual resistance of two elements of power pattern
// cos^Q(theta) over the forward hemisphere, versus spacing, from the single
// theta integral of the pattern times 1 + J0(2 pi s sin theta) at every
// spacing.  Every answer at the keyboard.
#include "analytic_dialogue.h"

int main() {
    pattern::ConicalBeamElement beam(false);

    pattern::SymmetricPlane plane;
    plane.name_width = 21;
    plane.must_not_exist = true;

    pattern::BeamDescription program(beam, plane);
    pattern::BeamTexts& t = program.texts;
    t.title = " Mutual Resistance of cos(Theta)**q Conical Pattern";
    t.stem = "quelbar";
    t.asks_plots = false;          // the graphs are always offered
    t.switch_prompt.reset();       // no far form: every spacing integrated
    t.sweep_limit = 2401;
    t.table = pattern::conical_table();
    pattern::run_beam_program(program);
}
