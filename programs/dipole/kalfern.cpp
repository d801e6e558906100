// kalfern: normalized mutual resistance of crossed vee dipoles over an
// infinite ground plane versus spacing, the near term from the integral of
// the two-element array's power pattern; the vees are fed with any amplitude
// and phase.
#include "coupling_skeleton.h"
#include "vee_program.h"

int main() {
    using namespace coupling;
    vee::Dialogue vee(vee::Feed::AmplitudePhase, 2);

    PatternIntegralForm form;
    form.theta_limit = engine::HALF_SPACE;
    // Both elements radiate into the upper half space only: half the
    // free-space far form.
    form.far_factor = Horizon::TotalGain;
    form.far_scale = 0.5;

    ProgramDescription program(vee, form);
    ProgramTexts& t = program.texts;
    t.title = " Mutual Resistance of Vee Dipole inf Gr.Pl.";
    t.plot_form = PlotForm::Older;
    t.stem = "kalfern";
    t.current_stem = "kalfern";
    t.closing_question = " Another patch? ";
    t.gain_above_directivity = vee::GAIN_ABOVE_DIRECTIVITY;
    t.sweep_channel = SweepChannel::Keyboard;
    t.horizon = Horizon::TotalGain;
    t.table = resistance_table();
    t.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
