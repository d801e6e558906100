// Far-field sources of the pattern routines.
#include "field_source.h"

#include "constants.h"
#include "farfield.h"
#include "farfield_kernel.h"

namespace engine {

void FieldSource::far_field_degrees(float theta_deg, float phi_deg, num::complex& eth, num::complex& eph) {
    // The product is formed in double and rounded to single once, so 90 degrees becomes about
    // 1.570796 before the virtual far_field() sees it.
    float th = num::store(num::D(theta_deg) * num::D(constants::DEGREE));
    float ph = num::store(num::D(phi_deg) * num::D(constants::DEGREE));
    far_field(th, ph, eth, eph);
}

void FieldSource::far_fields(const float* theta, const float* phi, int count, num::complex* eth,
                             num::complex* eph) {
    // Dispatch is virtual, so a source that overrides only far_field() gets matching batches; a
    // count of zero leaves the outputs untouched.
    for (int i = 0; i < count; ++i) far_field(theta[i], phi[i], eth[i], eph[i]);
}

namespace {
const Vec3 NO_OFFSET = {0.0f, 0.0f, 0.0f};
}  // namespace

void CurrentSetField::far_field(float theta, float phi, num::complex& eth, num::complex& eph) {
    // The engine:: qualifier is needed because the member far_field() hides the free function of
    // that name.
    engine::far_field(*set_, NO_OFFSET, theta, phi, eth, eph);
}
// After prepare() the kept copy matches the set, and the check inside
// far_set() only reads: several threads may share it.
void CurrentSetField::far_fields(const float* theta, const float* phi, int count, num::complex* eth,
                                 num::complex* eph) {
    // If the set changes after prepare(), this call would remake the shared copy, so prepare()
    // must run again before threads enter here.
    detail::far_fields(detail::far_set(*set_, NO_OFFSET.data()), theta, phi, count, eth, eph);
}
void CurrentSetField::prepare() { detail::far_set(*set_, NO_OFFSET.data()); }
// The count belongs to far_set(), not to this object, so a copy made for another set changes it
// too.
unsigned long CurrentSetField::field_tag() const { return detail::far_set_generation(); }

namespace {
CurrentSetField current_element_source(CURRENP);
}  // namespace

FieldSource& current_element_field() { return current_element_source; }

FieldSource& field_of(const PatternSetup& setup) {
    // The result refers to the caller's source without taking ownership, so that source must
    // outlive its use.
    return setup.source != nullptr ? *setup.source : current_element_source;
}

}  // namespace engine
