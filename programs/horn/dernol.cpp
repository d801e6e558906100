// dernol: normalized mutual resistance of two multi-mode circular horns
// versus spacing, the near term from the integral of the pair's power
// pattern over the whole sphere.
#include "coupling_skeleton.h"
#include "horn_dialogue.h"

int main() {
    using namespace coupling;
    horn::CircularHorn horn(NearForm::PatternIntegral);

    ProgramDescription program(horn, horn.form());
    program.texts = horn::texts(horn, "dernol");
    program.texts.table = resistance_table();
    program.texts.plot_questions = {
        {" Plot resistance? ", Column::Resistance},
        {" Plot resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
