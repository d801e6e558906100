// nuskor: mutual coupling of two multi-mode rectangular horns versus
// spacing, the near term from the reaction between the horn's aperture
// currents and a translated copy of them.
#include "coupling_skeleton.h"
#include "horn_dialogue.h"

int main() {
    using namespace coupling;
    horn::RectangularHorn horn;

    ElementDescription e = horn::rectangular_description(horn, "nuskor", "narvis");
    e.near = NearForm::Reaction;
    e.reaction = horn::REACTION;
    e.directivity = false;
    e.figures_block = [&](const Figures& f) { horn.gain_lines(power_db(f.G0), false); };
    e.table = reaction_table();
    e.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(e);
}
