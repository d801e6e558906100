// yelsor: normalized mutual resistance of two identical elements known only
// by their far-field pattern, a TICRA cut file, versus spacing in several
// array directions; the near term from the integral of the two-element
// array's power pattern, the far term from the horizon fields relative to
// the pattern's own total.
#include <optional>

#include "constants.h"
#include "coupling_skeleton.h"
#include "cut_file.h"
#include "dialogue.h"
#include "io.h"
#include "pattern_file.h"

namespace {

constexpr int PATTERN_CHANNEL = 19;

// The cut file's element: the file read into the gridded pattern at every
// pass, its dominant polarization asked for the gain and the beamwidths.
class CutFileElement : public coupling::Element {
public:
    coupling::PassEnd build(coupling::Pass& pass) override {
        using coupling::console;
        using coupling::listing;
        float freq = 0.0f;
        CUTPAF(INPUTL.INUNIT, PATTERN_CHANNEL, freq);
        console("");
        console(" Operating Frequency (GHz):" + io::F(freq, 8, 3));
        listing("");
        listing(" Operating Frequency (GHz):" + io::F(freq, 8, 3));
        num::complex eth, eph;
        PATINF(PATTERN_CHANNEL, 1, 0.0f, 0.0f, eth, eph);
        pass.wavelength = num::store(num::D(constants::LIGHT_SPEED) / num::D(freq));
        pass.where = "of this cut file";
        return coupling::PassEnd::Done;
    }
    coupling::GainChoice gain_rule() override {
        coupling::console(" Enter cut file dominate polarization");
        ipol_ = coupling::ask_int(" 3 RHC, 4 LHC, 7 Horizonal, 8 Vertical ");
        return {coupling::GainRule::Chosen, ipol_};
    }
    std::optional<int> beamwidth_code(const coupling::Figures&) override { return ipol_; }

private:
    int ipol_ = 0;
};

}  // namespace

int main() {
    using namespace coupling;
    pattern::PatternFileSource pattern_file(PATTERN_CHANNEL);
    CutFileElement cut_file;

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
