// hondar: mutual resistance of square microstrip patches over an infinite
// ground plane versus spacing, the near term from the integral of the
// two-patch array's power pattern.
#include "patch_program.h"

int main() {
    using coupling::Column;
    patch::Program program;
    program.stem = "hondar";
    program.title = " Mutual Resistance of Square Patch inf Gr.Pl.";
    program.plot_form = PlotForm::Older;
    program.shape = patch::Shape::Square;
    program.near = coupling::NearForm::PatternIntegral;
    program.permittivity_prompt = " Square Patch substrate dielectric constant ";
    program.size_labels = {" Effective patch width:    "};
    program.wavelengths_label = " Effective width (wavelengths): ";
    program.wavelengths_measure = patch::SizeMeasure::Width;
    program.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    patch::run(program);
}
