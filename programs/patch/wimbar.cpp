// wimbar: mutual coupling of circular microstrip patches over an infinite
// ground plane versus spacing, the near term from the reaction between the
// patch and a translated copy of it.
#include "patch_program.h"

int main() {
    using coupling::Column;
    patch::Program program;
    program.stem = "wimbar";
    program.title = " Mutual Resistance of Circular Patch inf Gr.Pl.";
    program.shape = patch::Shape::Circular;
    program.near = coupling::NearForm::Reaction;
    program.permittivity_prompt = " Circular Patch substrate dielectric constant ";
    program.size_labels = {" Effective patch radius:   "};
    program.points_label = " Edge integral points:     ";
    program.wavelengths_label = " Effective diameter (wavelengths): ";
    program.wavelengths_measure = patch::SizeMeasure::Diameter;
    program.plot_questions = {
        {" Plot resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot resistance dB? ", Column::ResistanceDb, true},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    patch::run(program);
}
