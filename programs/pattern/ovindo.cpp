// ovindo: normalized mutual resistance of two Gaussian-beam elements with
// different E- and H-plane beamwidths, versus spacing in several array
// directions: the double integral of the two-element power pattern up to the
// switch spacing, CF sin x / x beyond, both normalised by the summed
// directivity.  Every answer at the keyboard.
#include "analytic_dialogue.h"

int main() {
    using coupling::Column;
    pattern::EllipticGaussianElement beam;

    pattern::DirectionPlanes planes;
    planes.listing_before_file = false;
    planes.close_file = true;

    pattern::BeamDescription program(beam, planes);
    pattern::BeamTexts& t = program.texts;
    t.title = " Mutual Resistance of Gaussian Beam Pattern";
    t.stem = "ovindo";
    t.sweep_limit = 2001;
    t.table = {" Spacing (wavelengths) Resistance Ratio ",
               {{Column::Spacing, false, 15, 3}, {Column::Resistance, true, 21, 6}, {Column::ResistanceDb, false, 10, 2}}};
    pattern::run_beam_program(program);
}
