// The element of the cut-file coupling program: a TICRA cut file read into
// the gridded pattern file at every pass, which the program's field source
// then answers from; the coupling skeleton does the rest.
#pragma once

#include <optional>

#include "coupling_skeleton.h"

namespace pattern {

class CutFileElement : public coupling::Element {
public:
    // The channel of the cut file's pattern (the field source's channel).
    explicit CutFileElement(int pattern_channel) : channel_(pattern_channel) {}
    // The cut file (CUTPAF), the operating frequency on the console and in
    // the listing, and the first point query of the pattern.
    coupling::PassEnd build(coupling::Pass& pass) override;
    // The dominant polarization, asked: the gain's component and the
    // directivity's peak rule.
    coupling::GainChoice gain_rule() override;
    // The same component for the beamwidths.
    std::optional<int> beamwidth_code(const coupling::Figures&) override { return ipol_; }

private:
    int channel_;
    int ipol_ = 0;
};

}  // namespace pattern
