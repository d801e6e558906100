// gombel: mutual resistance of rectangular microstrip patches over an
// infinite ground plane versus spacing, the near term from the integral of
// the two-patch array's power pattern.
#include "patch_program.h"

int main() {
    using coupling::Column;
    patch::Program program;
    program.stem = "gombel";
    program.title = " Mutual Resistance of Rectangular Patch inf Gr.Pl.";
    program.plot_form = PlotForm::Current;
    program.shape = patch::Shape::Rectangular;
    program.near = coupling::NearForm::PatternIntegral;
    program.permittivity_prompt = " Rectangular Patch substrate dielectric constant ";
    program.size_labels = {" Effective patch resonant length: ", " Effective patch width:           "};
    program.wavelengths_label = " Effective resonant length (wavelengths): ";
    program.wavelengths_measure = patch::SizeMeasure::Length;
    program.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    patch::run(program);
}
