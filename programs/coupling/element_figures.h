// What the coupling programs measure on their element before the sweep:
// boresight gain by the program's gain rule, the horizon quantity of each
// array direction, directivity and the pattern-integral resistance, and the
// E-, H- and D-plane beamwidths.  Every field comes from the field source
// the pass hands in (the current-element set unless the program gave its own).
#pragma once

#include <array>
#include <string>

#include "field_source.h"
#include "numerics.h"

namespace coupling {

// Which polarization component gives the boresight gain G0.
enum class GainRule {
    CircularOrMajor,  // the largest |OUTCC|^2 of codes 3, 4 and 5 (a later
                      // code wins only when strictly larger)
    Total,            // code 9, the total amplitude
    Chosen,           // the code the program chose (the cut-file program)
};

// The figures below take the element's far field from `source`; their forms
// without one take that of the system's set (CURRENP).

// Boresight gain: the rule's |OUTCC|^2 of the far field at theta = 0, phi = 0
// times 0.182637; `code` is used by GainRule::Chosen only.
float boresight_gain(engine::FieldSource& source, GainRule rule, int code = 9);
float boresight_gain(GainRule rule, int code = 9);
// The CircularOrMajor rule.
float boresight_gain();

// Total gain at the horizon in the azimuth phi (radians): |OUTCC 9|^2.
float horizon_gain(engine::FieldSource& source, float phi);
float horizon_gain(float phi);

// The two horizon fields toward each other of two elements side by side in
// the azimuth phi: h1 at (pi/2, phi), h2 at (pi/2, phi + pi), each the
// global-frame vector 0.182637 (E-theta theta-hat + E-phi phi-hat).
struct HorizonFields {
    num::complex eth1, eph1, eth2, eph2;              // components, times 0.182637
    std::array<num::complex, 3> h1{}, h2{};           // global-frame vectors
};
HorizonFields horizon_fields(engine::FieldSource& source, float phi);
HorizonFields horizon_fields(float phi);

// What a plane's header prints as " Gain (@90) dB: " and what the
// pattern-integral far form multiplies.
enum class Horizon {
    TotalGain,               // |OUTCC 9|^2 at (pi/2, phi)
    ComponentProduct,        // |Et1 conj(Et2) + Ep1 conj(Ep2)|
    GlobalConjugateProduct,  // |h1 . conj(h2)|
    GlobalProduct,           // |h1 . (-h2)|, no conjugation
    // Mean total gain toward both ends of the array axis of the pattern as
    // the two-element integrand turns it (azimuths -phi and pi - phi): the
    // horizon quantity of the pattern integral's large-spacing limit.
    TurnedMeanGain,
};
float horizon_value(engine::FieldSource& source, Horizon rule, float phi);
float horizon_value(Horizon rule, float phi);

// The unconjugated global-frame product h1 . h2 of the two horizon fields
// toward each other (complex): the reaction of two elements side by side in
// the azimuth phi tends to j (h1 . h2) exp(-jx)/x (twice POWCOL's value) as
// the spacing grows.
num::complex horizon_product(engine::FieldSource& source, float phi);
num::complex horizon_product(float phi);

struct Directivity {
    double T = 0.0;     // integral of the gain over the integration range
    float PMAX = 0.0f;  // largest gain (or component, by the peak rule) met
    double D = 0.0;     // 4 pi PMAX / T
    bool usable = false;
    bool converged = true;  // false: abandoned at the integrator's work bound
};

// The pattern integrals of one element, of the field and by the rules of
// its pattern setup: owns the directivity that the resistance formula needs.
class PatternIntegrals {
public:
    explicit PatternIntegrals(const engine::PatternSetup& setup = {}) : setup_(setup) {}
    // Directivity by nested Romberg integration (the peak starting at 0).
    const Directivity& directivity();
    // Pattern-integral normalized mutual resistance at spacing s
    // (wavelengths) in the plane phi (radians): the two-element integral
    // with pi s, plane angle phi and phase term 0; R = D S2 / (2 pi PMAX) - 1.
    // `usable` is false when the integral or the directivity is not.
    float resistance(float s, float phi, bool& usable);
    // False when the last resistance's integral was abandoned at the
    // integrator's work bound.
    bool resistance_converged() const { return resistance_converged_; }

private:
    engine::PatternSetup setup_;
    float pattern_peak_ = 0.0f;  // running maximum of the two-element integrand over the sweep
    Directivity dir_;
    bool resistance_converged_ = true;
};

struct Beamwidths {
    float e = 0.0f, h = 0.0f, d = 0.0f;         // degrees
    bool e_ok = false, h_ok = false, d_ok = false;
};
// E-, H- and D-plane widths at 3.0103 dB (cuts at phi = 0, 90 and 45
// degrees, theta from -88 to 88 in steps of 1) of PATBW component `code`.
Beamwidths beamwidths(engine::FieldSource& source, int code);
Beamwidths beamwidths(int code);
// A width in an 8-wide field with 2 decimals, "     n/a" when unavailable.
std::string width_field(float width, bool ok);

}  // namespace coupling
