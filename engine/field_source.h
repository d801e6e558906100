// Where the pattern routines (PATBW and the directivity and two-element
// integrands ZELDX, ZELTX with their theta integrals ZELDF, ZELTF) take
// their far field from.  By default that is the current-element set
// (FFPATR with no offset); a program whose field comes from elsewhere (a
// pattern file, an analytic beam) hands the routines its own FieldSource
// and, where its integrals differ, its own theta range and peak rule in a
// PatternSetup.
#pragma once

#include "current.h"
#include "numerics.h"

namespace engine {

// A far field by direction: (E-theta, E-phi) without exp(-jkr)/r, in the
// units of FFPATR (not yet multiplied by 0.182637).
class FieldSource {
public:
    virtual ~FieldSource() = default;
    // theta, phi in radians.
    virtual void far_field(float theta, float phi, num::complex& eth, num::complex& eph) = 0;
    // theta, phi in degrees; PATBW samples its cuts through this one.  The
    // default converts with 0.01745329 (each angle stored in single
    // precision) and calls far_field(); a source that works in degrees
    // overrides it to avoid the round trip.
    virtual void far_field_degrees(float theta_deg, float phi_deg, num::complex& eth,
                                   num::complex& eph);
    // The field at count directions (radians), equal to far_field() at each;
    // the pattern integrals ask for a whole stage of points at once.  The
    // default calls far_field() direction by direction.
    virtual void far_fields(const float* theta, const float* phi, int count, num::complex* eth,
                            num::complex* eph);
    // True when far_fields() may run on several threads at once (after
    // prepare()).  The default says no, and the pattern integrals then stay
    // on one thread.
    virtual bool concurrent() const { return false; }
    // Called on one thread before work is shared out.
    virtual void prepare() {}
    // Non-zero when the field may be kept between integrals: a value that
    // changes whenever the field does (read after prepare()).  0 keeps
    // nothing.
    virtual unsigned long field_tag() const { return 0; }
};

// The far field of one current-element set (FFPATR of it with no offset), a
// stage of directions at a time through the vectorised far field, on any
// number of threads.  The set must outlive the source.
class CurrentSetField : public FieldSource {
public:
    explicit CurrentSetField(const CurrentSet& set) : set_(&set) {}
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override;
    void far_fields(const float* theta, const float* phi, int count, num::complex* eth,
                    num::complex* eph) override;
    bool concurrent() const override { return true; }
    void prepare() override;
    unsigned long field_tag() const override;

private:
    const CurrentSet* set_;
};

// The field of the system's set (CURRENP).
FieldSource& current_element_field();

// Theta ranges of ZELDF and ZELTF.
constexpr double HALF_SPACE = 1.570796327;   // elements over a ground plane
constexpr double WHOLE_SPHERE = 3.141592654; // horns radiating into all space

// How ZELDX raises its running peak (ZELDF::peak, the PMAX of the directivity).
enum class PeakRule {
    TotalGain,  // 0.182637^2 (|Et|^2 + |Ep|^2)
    Component,  // |OUTCC(peak_code, 0.182637 Et, 0.182637 Ep)|^2
};

// The field and the rules of a program's pattern integrals; the start
// values are those of the system's set over a ground plane.
struct PatternSetup {
    FieldSource* source = nullptr;   // nullptr: the current-element set
    double theta_limit = HALF_SPACE; // upper limit of the theta integrals
    PeakRule peak = PeakRule::TotalGain;
    int peak_code = 9;               // OUTCC code of the peak under PeakRule::Component
};

// The source of `setup` (its own, or the current-element set).
FieldSource& field_of(const PatternSetup& setup);

}  // namespace engine
