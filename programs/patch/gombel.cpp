// gombel: mutual resistance of rectangular microstrip patches over an
// infinite ground plane versus spacing, the near term from the integral of
// the two-patch array's power pattern.
#include "patch_program.h"

int main() {
    using namespace coupling;
    patch::Labels labels;
    labels.permittivity_prompt = " Rectangular Patch substrate dielectric constant ";
    labels.size_labels = {" Effective patch resonant length: ", " Effective patch width:           "};
    labels.wavelengths_label = " Effective resonant length (wavelengths): ";
    labels.wavelengths_measure = patch::SizeMeasure::Length;
    patch::Patch patch(patch::Shape::Rectangular, NearForm::PatternIntegral, labels);

    ProgramDescription program(patch, patch.form());
    program.texts = patch.texts("gombel", " Mutual Resistance of Rectangular Patch inf Gr.Pl.");
    program.texts.plot_form = PlotForm::Current;
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
