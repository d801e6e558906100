// tavrid: mutual coupling of square microstrip patches over an infinite
// ground plane versus spacing, the near term from the reaction between the
// patch and a translated copy of it.
#include "patch_program.h"

int main() {
    using coupling::Column;
    patch::Program program;
    program.stem = "tavrid";
    program.title = " Mutual Resistance of Square Patch inf Gr.Pl.";
    program.shape = patch::Shape::Square;
    program.near = coupling::NearForm::Reaction;
    program.permittivity_prompt = " Square Patch substrate dielectric constant ";
    program.size_labels = {" Effective patch width:    "};
    program.points_label = " Edge integral points:     ";
    program.wavelengths_label = " Effective width (wavelengths): ";
    program.wavelengths_measure = patch::SizeMeasure::Width;
    program.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    patch::run(program);
}
