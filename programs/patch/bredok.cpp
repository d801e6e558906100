// bredok: mutual resistance of circular microstrip patches over an infinite
// ground plane versus spacing, the near term from the integral of the
// two-patch array's power pattern.
#include "patch_program.h"

int main() {
    using namespace coupling;
    patch::Labels labels;
    labels.permittivity_prompt = " Circular Patch substrate dielectric constant ";
    labels.size_labels = {" Effective patch radius:   "};
    labels.wavelengths_label = " Effective diameter (wavelengths): ";
    labels.wavelengths_measure = patch::SizeMeasure::Diameter;
    // The horizon factor: the product of the two patches' horizon fields
    // toward each other, without conjugation.
    patch::Patch patch(patch::Shape::Circular, NearForm::PatternIntegral, labels, Horizon::GlobalProduct);

    ProgramDescription program(patch, patch.form());
    program.texts = patch.texts("bredok", " Mutual Resistance of Circular Patch inf Gr.Pl.");
    program.texts.plot_form = PlotForm::Older;
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
