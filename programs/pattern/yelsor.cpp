// yelsor: normalized mutual resistance of two identical elements known only
// by their far-field pattern, a TICRA cut file, versus spacing in several
// array directions; the near term from the integral of the two-element
// array's power pattern, the far term from the horizon fields relative to
// the pattern's own total.
#include "coupling_skeleton.h"
#include "cut_file.h"
#include "cut_file_program.h"
#include "pattern_file.h"

int main() {
    using namespace coupling;
    constexpr int PATTERN_CHANNEL = 19;
    pattern::PatternFileSource pattern_file(PATTERN_CHANNEL);
    pattern::CutFileElement cut_file(PATTERN_CHANNEL);

    PatternIntegralForm form;
    form.theta_limit = engine::HALF_SPACE;
    form.field_source = &pattern_file;
    // The near form 2 T2 / T - 1 is normalised by the pattern's own integral
    // T over the forward hemisphere; its large-spacing limit is (G_h / 2)
    // sin x / x, G_h = 4 pi P_h / T with P_h the mean total gain toward the
    // two ends of the array axis, whatever scale the file's fields are on.
    // (The header's conjugate product of the two horizon fields equals P_h
    // only where those fields are parallel.)
    form.far_factor = Horizon::TurnedMeanGain;
    form.far_scale = 0.5;

    ProgramDescription program(cut_file, form);
    ProgramTexts& t = program.texts;
    t.title = " Mutual Resistance of TICRA cut file";
    t.plot_form = PlotForm::Older;
    t.stem = "yelsor";
    // The cut record file and the pattern file are rewritten every pass: no
    // answer file, cut file, resistance file or plot may be one of them.
    t.reserved_file_names = {pattern::CUT_RECORD_NAME, pattern::PATTERN_FILE_NAME};
    t.new_frequency_question.reset();  // one pass per cut file
    t.closing_question = " Another TICRA cut file? ";
    t.sweep_channel = SweepChannel::Keyboard;
    t.horizon = Horizon::GlobalConjugateProduct;
    t.table = resistance_table();
    t.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(program);
}
