// kalfern: normalized mutual resistance of crossed vee dipoles over an
// infinite ground plane versus spacing, the near term from the integral of
// the two-element array's power pattern; the vees are fed with any amplitude
// and phase.
#include "coupling_skeleton.h"
#include "vee_program.h"

int main() {
    using namespace coupling;
    vee::Dialogue vee(vee::Feed::AmplitudePhase, 2);

    ElementDescription e;
    e.title = " Mutual Resistance of Vee Dipole inf Gr.Pl.";
    e.plot_form = PlotForm::Older;
    e.stem = "kalfern";
    e.current_stem = "kalfern";
    e.read_run = [&] { vee.read_length_unit(); };
    e.read_element = [&] { vee.read_element(); };
    e.build = [&](Pass& pass) { return vee.build(pass); };
    e.closing_question = " Another patch? ";
    e.gain_above_directivity_reason = vee::GAIN_ABOVE_DIRECTIVITY;

    e.gain_rule = GainRule::CircularOrMajor;
    e.beamwidth_code = [&](const Figures&) { return vee.beamwidth_code(); };
    e.sweep_channel = SweepChannel::Keyboard;
    e.theta_limit = engine::HALF_SPACE;

    e.near = NearForm::PatternIntegral;
    e.horizon = Horizon::TotalGain;
    // Both elements radiate into the upper half space only: half the
    // free-space far form.
    e.far = {Horizon::TotalGain, 0.5};
    e.table = resistance_table();
    e.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(e);
}
