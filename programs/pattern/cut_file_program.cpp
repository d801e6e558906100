// The element of the cut-file coupling program.
#include "cut_file_program.h"

#include "constants.h"
#include "cut_file.h"
#include "dialogue.h"
#include "io.h"
#include "pattern_file.h"

namespace pattern {

// Turns a cut file into the pattern file on the element's channel at each pass, loads its grid and
// sets the pass wavelength; gain_rule keeps the polarization that beamwidth_code returns.
coupling::PassEnd CutFileElement::build(coupling::Pass& pass) {
    using coupling::console;
    using coupling::listing;
    float freq = 0.0f;
    CUTPAF(INPUTL.INUNIT, channel_, freq);
    console("");
    console(" Operating Frequency (GHz):" + io::F(freq, 8, 3));
    listing("");
    listing(" Operating Frequency (GHz):" + io::F(freq, 8, 3));
    num::complex eth, eph;
    // Mode 1 loads the grid that mode 2 queries answer from; its two zeros are levels in dB, not
    // angles.
    PATINF(channel_, 1, 0.0f, 0.0f, eth, eph);
    pass.wavelength = num::store(num::D(constants::LIGHT_SPEED) / num::D(freq));
    pass.where = "of this cut file";
    return coupling::PassEnd::Done;
}

coupling::GainChoice CutFileElement::gain_rule() {
    coupling::console(" Enter cut file dominate polarization");
    ipol_ = coupling::ask_int(" 3 RHC, 4 LHC, 7 Horizonal, 8 Vertical ");
    return {coupling::GainRule::Chosen, ipol_};
}

}  // namespace pattern
