// iskadi: normalized mutual resistance of two elements of power pattern
// cos^(2 nE)(theta/2) in the E-plane and cos^(2 nH)(theta/2) in the H-plane,
// versus spacing in several array directions: the double integral of the
// two-element power pattern up to the switch spacing, CF sin x / x beyond.
// Every answer at the keyboard.
#include "analytic_dialogue.h"

int main() {
    using coupling::Column;
    pattern::EllipticConicalElement beam;

    pattern::DirectionPlanes planes;
    planes.file_rules.title_on_prompt_line = true;
    // The listing block, with the plane count, before the file's dialogue;
    // the file left open: the next pass's file replaces it.
    planes.listing_before_file = true;
    planes.close_file = false;

    pattern::BeamDescription program(beam, planes);
    pattern::BeamTexts& t = program.texts;
    t.title = " Mutual Resistance of Conical Beam Pattern";
    t.stem = "iskadi";
    t.sweep_limit = 2001;
    t.table = {" Spacing (wavelengths) Resistance Ratio  Resistance dB",
               {{Column::Spacing, false, 15, 3}, {Column::Resistance, true, 21, 6}, {Column::ResistanceDb, false, 10, 2}}};
    pattern::run_beam_program(program);
}
