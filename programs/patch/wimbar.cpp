// wimbar: mutual coupling of circular microstrip patches over an infinite
// ground plane versus spacing, the near term from the reaction between the
// patch and a translated copy of it.
#include "patch_program.h"

int main() {
    using namespace coupling;
    patch::Labels labels;
    labels.permittivity_prompt = " Circular Patch substrate dielectric constant ";
    labels.size_labels = {" Effective patch radius:   "};
    labels.points_label = " Edge integral points:     ";
    labels.wavelengths_label = " Effective diameter (wavelengths): ";
    labels.wavelengths_measure = patch::SizeMeasure::Diameter;
    patch::Patch patch(patch::Shape::Circular, NearForm::Reaction, labels);

    ProgramDescription program(patch, patch.form());
    program.texts = patch.texts("wimbar", " Mutual Resistance of Circular Patch inf Gr.Pl.");
    program.texts.plot_questions = {
        {" Plot resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot resistance dB? ", Column::ResistanceDb, true},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    run_program(program);
}
