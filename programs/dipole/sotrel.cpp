// sotrel: mutual coupling of crossed vee dipoles over an infinite ground
// plane versus spacing, the near term from the reaction between the element
// and a translated copy of it.
#include "coupling_skeleton.h"
#include "vee_program.h"

int main() {
    using namespace coupling;
    vee::Dialogue vee(vee::Feed::Polarization, 3);

    ReactionForm form;
    form.map = {vee::REACTION_AMPLITUDE, vee::REACTION_SIGN};
    // Far rows: the reaction's own large-spacing limit through the map above,
    // Zn = j (-G/2) exp(-jx)/x with G the unconjugated product of the two
    // horizon fields toward each other, in every plane and polarization.
    form.far_scale = 1.0;
    // The directivity over the upper half space, for the gain check.
    form.directivity_range = engine::HALF_SPACE;

    ProgramDescription program(vee, form);
    ProgramTexts& t = program.texts;
    t.title = " Mutual Resistance of Vee Dipole inf Gr.Pl.";
    t.plot_form = PlotForm::Current;
    t.stem = "sotrel";
    t.current_stem = "sotrel";
    t.closing_question = " Another dipole? ";
    t.gain_above_directivity = vee::GAIN_ABOVE_DIRECTIVITY;
    t.sweep_channel = SweepChannel::Keyboard;
    t.horizon = Horizon::TotalGain;
    t.table = reaction_table();
    t.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    run_program(program);
}
