// tavrid: mutual coupling of square microstrip patches over an infinite
// ground plane versus spacing, the near term from the reaction between the
// patch and a translated copy of it.
#include "patch_program.h"

int main() {
    using namespace coupling;
    patch::Labels labels;
    labels.permittivity_prompt = " Square Patch substrate dielectric constant ";
    labels.size_labels = {" Effective patch width:    "};
    labels.points_label = " Edge integral points:     ";
    labels.wavelengths_label = " Effective width (wavelengths): ";
    labels.wavelengths_measure = patch::SizeMeasure::Width;
    patch::Patch patch(patch::Shape::Square, NearForm::Reaction, labels);

    ProgramDescription program(patch, patch.form());
    program.texts = patch.texts("tavrid", " Mutual Resistance of Square Patch inf Gr.Pl.");
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    run_program(program);
}
