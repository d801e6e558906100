// Far-field sources of the pattern routines.
#include "field_source.h"

#include "constants.h"
#include "farfield.h"

namespace engine {

void FieldSource::far_field_degrees(float theta_deg, float phi_deg, num::complex& eth, num::complex& eph) {
    float th = num::store(num::D(theta_deg) * num::D(constants::DEGREE));
    float ph = num::store(num::D(phi_deg) * num::D(constants::DEGREE));
    far_field(th, ph, eth, eph);
}

namespace {
class CurrentElementField : public FieldSource {
public:
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        FFPATR(zero, theta, phi, eth, eph);
    }
};
CurrentElementField current_element_source;
}  // namespace

FieldSource& current_element_field() { return current_element_source; }

PatternSetup pattern_setup;
void reset_pattern_setup() { pattern_setup = PatternSetup{}; }

ScopedPatternSetup::ScopedPatternSetup(const PatternSetup& setup) : previous_(pattern_setup) {
    pattern_setup = setup;
}
ScopedPatternSetup::~ScopedPatternSetup() { pattern_setup = previous_; }

FieldSource& active_field_source() {
    return pattern_setup.source != nullptr ? *pattern_setup.source : current_element_source;
}

}  // namespace engine
