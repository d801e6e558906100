// felgan: mutual impedance of rectangular microstrip patches over an
// infinite ground plane versus spacing, the near term from the reaction
// between the patch and a translated copy of it.
#include "patch_program.h"

int main() {
    using coupling::Column;
    patch::Program program;
    program.stem = "felgan";
    program.title = " Mutual Impedance of Rectangular Patch inf Gr.Pl.";
    program.shape = patch::Shape::Rectangular;
    program.near = coupling::NearForm::Reaction;
    program.permittivity_prompt = " Rectangular Patch substrate dielectric constant ";
    program.size_labels = {" Effective patch resonant length: ", " Effective patch width:           "};
    program.points_label = " Edge integral points:            ";
    program.wavelengths_label = " Effective width (wavelengths): ";
    program.wavelengths_measure = patch::SizeMeasure::Width;
    program.file_title = " Normalized Mutual Impedance File Output ";
    program.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
        {" Plot coupling (dB)? ", Column::Coupling},
    };
    patch::run(program);
}
