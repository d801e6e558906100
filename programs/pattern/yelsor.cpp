// yelsor: normalized mutual resistance of two identical elements known only
// by their far-field pattern, a TICRA cut file, versus spacing in several
// array directions; the near term from the integral of the two-element
// array's power pattern, the far term from the horizon fields relative to
// the pattern's own total.
#include "constants.h"
#include "coupling_skeleton.h"
#include "cut_file.h"
#include "dialogue.h"
#include "io.h"
#include "pattern_file.h"

int main() {
    using namespace coupling;
    constexpr int PATTERN_CHANNEL = 19;
    pattern::PatternFileSource pattern_file(PATTERN_CHANNEL);
    int ipol = 0;

    ElementDescription e;
    e.title = " Mutual Resistance of TICRA cut file";
    e.plot_form = PlotForm::Older;
    e.stem = "yelsor";
    e.build = [&](Pass& pass) {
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
        return PassEnd::Done;
    };
    // The cut record file and the pattern file are rewritten every pass: no
    // answer file, cut file, resistance file or plot may be one of them.
    e.reserved_file_names = {pattern::CUT_RECORD_NAME, pattern::PATTERN_FILE_NAME};
    e.new_frequency_question = "";
    e.closing_question = " Another TICRA cut file? ";

    e.gain_rule = GainRule::Chosen;
    e.gain_code = [&] {
        console(" Enter cut file dominate polarization");
        ipol = ask_int(" 3 RHC, 4 LHC, 7 Horizonal, 8 Vertical ");
        return ipol;
    };
    e.beamwidth_code = [&](const Figures&) { return ipol; };
    e.sweep_channel = SweepChannel::Keyboard;
    e.theta_limit = engine::HALF_SPACE;
    e.field_source = &pattern_file;

    e.near = NearForm::PatternIntegral;
    e.horizon = Horizon::GlobalConjugateProduct;
    // The near form 2 T2 / T - 1 is normalised by the pattern's own integral
    // T over the forward hemisphere; its large-spacing limit is (G_h / 2)
    // sin x / x, G_h = 4 pi P_h / T with P_h the mean total gain toward the
    // two ends of the array axis, whatever scale the file's fields are on.
    // (The header's conjugate product of the two horizon fields equals P_h
    // only where those fields are parallel.)
    e.far = {Horizon::TurnedMeanGain, 0.5};
    e.table = resistance_table();
    e.plot_questions = {
        {" Plot normalized resistance? ", Column::Resistance},
        {" Plot normalized resistance dB? ", Column::ResistanceDb},
    };
    run_program(e);
}
