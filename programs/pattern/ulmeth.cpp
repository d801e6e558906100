// ulmeth: normalized mutual resistance of two rotationally symmetric
// Gaussian-beam elements versus spacing: the theta integral of the pattern
// times 1 + J0(2 pi s sin theta) up to the switch spacing, CF sin x / x
// beyond, both normalised by the summed directivity; the difference from
// sin x / x beside.  Every answer at the keyboard.
#include "analytic_dialogue.h"

int main() {
    using coupling::Column;
    pattern::GaussianBeamElement beam;

    pattern::SymmetricPlane plane;
    plane.name_width = 40;
    plane.must_not_exist = false;

    pattern::BeamDescription program(beam, plane);
    pattern::BeamTexts& t = program.texts;
    t.title = " Mutual Resistance of Gaussian Beam Pattern";
    t.stem = "ulmeth";
    t.sweep_limit = 2048;
    t.table = {" Spacing (wavelengths)  Resistance Ratio  Resistance dB",
               {{Column::Spacing, false, 15, 3},
                {Column::Resistance, true, 21, 6, true},
                {Column::SincDifference, true, 20, 7, true},
                {Column::ResistanceDb, false, 10, 2}}};
    pattern::run_beam_program(program);
}
