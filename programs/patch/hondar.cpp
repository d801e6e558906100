// hondar: mutual resistance of square microstrip patches over an infinite
// ground plane versus spacing, the near term from the integral of the
// two-patch array's power pattern.
#include "patch_program.h"

int main() {
    using namespace coupling;
    patch::Labels labels;
    labels.permittivity_prompt = " Square Patch substrate dielectric constant ";
    labels.size_labels = {" Effective patch width:    "};
    labels.wavelengths_label = " Effective width (wavelengths): ";
    labels.wavelengths_measure = patch::SizeMeasure::Width;
    patch::Patch patch(patch::Shape::Square, NearForm::PatternIntegral, labels);

    ProgramDescription program(patch, patch.form());
    program.texts = patch.texts("hondar", " Mutual Resistance of Square Patch inf Gr.Pl.");
    program.texts.plot_form = PlotForm::Older;
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
