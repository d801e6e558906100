// sotrel: mutual coupling of crossed vee dipoles over an infinite ground
// plane versus spacing, the near term from the reaction between the element
// and a translated copy of it.
#include "coupling_skeleton.h"
#include "vee_program.h"

int main() {
    using namespace coupling;
    vee::Dialogue vee(vee::Feed::Polarization, 3);

    ElementDescription e;
    e.title = " Mutual Resistance of Vee Dipole inf Gr.Pl.";
    e.plot_form = PlotForm::Current;
    e.stem = "sotrel";
    e.current_stem = "sotrel";
    e.read_run = [&] { vee.read_length_unit(); };
    e.read_element = [&] { vee.read_element(); };
    e.build = [&](Pass& pass) { return vee.build(pass); };
    e.closing_question = " Another dipole? ";
    e.gain_above_directivity_reason = vee::GAIN_ABOVE_DIRECTIVITY;

    e.gain_rule = GainRule::CircularOrMajor;
    e.directivity = true;
    e.beamwidth_code = [&](const Figures&) { return vee.beamwidth_code(); };
    e.sweep_channel = SweepChannel::Keyboard;
    e.theta_limit = engine::HALF_SPACE;

    e.near = NearForm::Reaction;
    e.reaction = {vee::REACTION_AMPLITUDE, vee::REACTION_SIGN};
    e.horizon = Horizon::TotalGain;
    // Far rows: the reaction's own large-spacing limit through the map above,
    // Zn = j (-G/2) exp(-jx)/x with G the unconjugated product of the two
    // horizon fields toward each other, in every plane and polarization.
    e.far.scale = 1.0;
    e.table = reaction_table();
    e.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    run_program(e);
}
