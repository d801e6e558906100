// bredok: mutual resistance of circular microstrip patches over an infinite
// ground plane versus spacing, the near term from the integral of the
// two-patch array's power pattern.
#include "patch_program.h"

int main() {
    using coupling::Column;
    patch::Program program;
    program.stem = "bredok";
    program.title = " Mutual Resistance of Circular Patch inf Gr.Pl.";
    program.plot_form = PlotForm::Older;
    program.shape = patch::Shape::Circular;
    program.near = coupling::NearForm::PatternIntegral;
    program.permittivity_prompt = " Circular Patch substrate dielectric constant ";
    program.size_labels = {" Effective patch radius:   "};
    program.wavelengths_label = " Effective diameter (wavelengths): ";
    program.wavelengths_measure = patch::SizeMeasure::Diameter;
    // The horizon factor: the product of the two patches' horizon fields
    // toward each other, without conjugation.
    program.horizon = coupling::Horizon::GlobalProduct;
    program.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    patch::run(program);
}
