// pexlan: normalized mutual resistance of two multi-mode rectangular horns
// versus spacing, the near term from the integral of the pair's power
// pattern over the whole sphere.
#include "coupling_skeleton.h"
#include "horn_dialogue.h"

int main() {
    using namespace coupling;
    horn::RectangularHorn horn(NearForm::PatternIntegral);

    ProgramDescription program(horn, horn.form());
    program.texts = horn::texts(horn, "pexlan", "doskel");
    // The pattern form's far rows carry the reactance |G90| cos x / x: the
    // resistance table keeps it for the reactance graph.
    program.texts.table = resistance_table();
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
