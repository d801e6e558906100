// akrell: normalized mutual resistance of two elements of power pattern
// cos^NN(theta/2) over the whole sphere, versus spacing: the theta integral
// of the pattern times 1 + J0(2 pi s sin theta) up to the switch spacing,
// CF sin x / x beyond it, CF the gain toward the partner.  Every answer at
// the keyboard.
#include "analytic_dialogue.h"

int main() {
    pattern::ConicalBeamElement beam(true);

    pattern::SymmetricPlane plane;
    plane.name_width = 21;
    plane.must_not_exist = false;

    pattern::BeamDescription program(beam, plane);
    pattern::BeamTexts& t = program.texts;
    t.title = " Mutual Resistance of Conical Beam Pattern";
    t.stem = "akrell";
    t.sweep_limit = 2048;
    t.table = pattern::conical_table();
    pattern::run_beam_program(program);
}
