// felgan: mutual impedance of rectangular microstrip patches over an
// infinite ground plane versus spacing, the near term from the reaction
// between the patch and a translated copy of it.
#include "patch_program.h"

int main() {
    using namespace coupling;
    patch::Labels labels;
    labels.permittivity_prompt = " Rectangular Patch substrate dielectric constant ";
    labels.size_labels = {" Effective patch resonant length: ", " Effective patch width:           "};
    labels.points_label = " Edge integral points:            ";
    labels.wavelengths_label = " Effective width (wavelengths): ";
    labels.wavelengths_measure = patch::SizeMeasure::Width;
    patch::Patch patch(patch::Shape::Rectangular, NearForm::Reaction, labels);

    ProgramDescription program(patch, patch.form());
    program.texts = patch.texts("felgan", " Mutual Impedance of Rectangular Patch inf Gr.Pl.");
    program.texts.file_title = " Normalized Mutual Impedance File Output ";
    program.texts.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    run_program(program);
}
