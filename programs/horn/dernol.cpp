// dernol: normalized mutual resistance of two multi-mode circular horns
// versus spacing, the near term from the integral of the pair's power
// pattern over the whole sphere.
#include "coupling_skeleton.h"
#include "horn_dialogue.h"
#include "io.h"

int main() {
    using namespace coupling;
    horn::CircularHorn horn;

    ElementDescription e = horn::circular_description(horn, "dernol");
    e.near = NearForm::PatternIntegral;
    // Far rows: |G90| taken relative to the pattern's own total (times 4 pi/T
    // = D/PMAX), as the near rows are, so that they continue them also where
    // the aperture currents radiate other than their unit-power measure.
    e.far = {Horizon::ComponentProduct, 1.0};
    e.directivity = true;
    horn.integrates_pattern = true;
    e.figures_block = [&](const Figures& f) {
        standard_figures_block(f);
        console(" Diameter (wavelengths): " + io::F(horn.diameter_wavelengths(), 8, 2));
    };
    e.table = resistance_table();
    e.plot_questions = {
        {" Plot resistance? ", Column::Resistance},
        {" Plot resistance dB? ", Column::ResistanceDb},
    };
    run_program(e);
}
