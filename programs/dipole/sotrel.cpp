// sotrel: mutual coupling of crossed vee dipoles over an infinite ground
// plane versus spacing, the near term from the reaction between the element
// and a translated copy of it.
#include "vee_program.h"

int main() {
    vee::Program program;
    program.stem = "sotrel";
    program.title = " Mutual Resistance of Vee Dipole inf Gr.Pl.";
    program.plot_form = PlotForm::Current;
    program.feed = vee::Feed::Polarization;
    program.near = vee::NearForm::Reaction;
    program.impedance_decimals = 3;
    program.closing_question = " Another dipole? ";
    vee::run(program);
}
