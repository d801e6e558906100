// kalfern: normalized mutual resistance of crossed vee dipoles over an
// infinite ground plane versus spacing, the near term from the integral of
// the two-element array's power pattern; the vees are fed with any amplitude
// and phase.
#include "vee_program.h"

int main() {
    vee::Program program;
    program.stem = "kalfern";
    program.title = " Mutual Resistance of Vee Dipole inf Gr.Pl.";
    program.plot_form = PlotForm::Older;
    program.feed = vee::Feed::AmplitudePhase;
    program.near = vee::NearForm::PatternIntegral;
    program.impedance_decimals = 2;
    program.closing_question = " Another patch? ";
    vee::run(program);
}
