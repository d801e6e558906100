// lorvak: mutual coupling of two multi-mode circular horns (corrugated or
// smooth-wall) versus spacing, the near term from the reaction between the
// horn's aperture currents and a translated copy of them.
#include "coupling_skeleton.h"
#include "horn_dialogue.h"

int main() {
    using namespace coupling;
    horn::CircularHorn horn(NearForm::Reaction);

    ProgramDescription program(horn, horn.form());
    program.texts = horn::texts(horn, "lorvak");
    program.texts.table = reaction_table();
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
