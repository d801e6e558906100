// pexlan: normalized mutual resistance of two multi-mode rectangular horns
// versus spacing, the near term from the integral of the pair's power
// pattern over the whole sphere.
#include "coupling_skeleton.h"
#include "horn_dialogue.h"

int main() {
    using namespace coupling;
    horn::RectangularHorn horn;

    ElementDescription e = horn::rectangular_description(horn, "pexlan", "doskel");
    e.near = NearForm::PatternIntegral;
    // Far rows: |G90| taken relative to the pattern's own total (times 4 pi/T
    // = D/PMAX), as the near rows are, so that they continue them also where
    // the aperture currents radiate other than their unit-power measure.
    e.far = {Horizon::ComponentProduct, 1.0};
    e.directivity = true;
    horn.integrates_pattern = true;
    e.figures_block = [&](const Figures& f) {
        standard_figures_block(f);
        horn.size_lines(false);
    };
    // The pattern form's far rows carry the reactance |G90| cos x / x: the
    // resistance table keeps it for the reactance graph.
    e.table = resistance_table();
    e.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized reactance? ", Column::Reactance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(e);
}
