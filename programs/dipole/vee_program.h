// The dialogue of the vee-dipole coupling programs: an element of two crossed
// vee dipoles (X and Y vees sharing one feed point) over an infinite ground
// plane, described, fed with unit power and built into the current-element
// set; the coupling skeleton does the rest.  The two programs differ in how
// the feed weights are entered, how the beamwidth component is chosen, and
// which form gives the near term (their mains say so).
#pragma once

#include <optional>
#include <string>

#include "coupling_skeleton.h"
#include "current.h"
#include "numerics.h"

namespace vee {

enum class Feed {
    Polarization,    // 0 linear, -1 RHC, +1 LHC
    AmplitudePhase,  // X and Y amplitude (dB) and phase, normalized to unit power
};

// Why a vee whose boresight gain lies above its directivity is refused: the
// gain comes from the impedance sum's input resistance, the directivity from
// the pattern; they measure the same power only when the sum has converged
// and the wire is thin.
inline const char* const GAIN_ABOVE_DIRECTIVITY =
    "the impedance sum has not converged (raise N1) or the thin-wire model does not hold for these dimensions";

// The vee element: its own answers and the hooks it gives the skeleton.
class Dialogue : public coupling::Element {
public:
    Dialogue(Feed feed, int impedance_decimals) : feed_(feed), impedance_decimals_(impedance_decimals) {}

    // " Enter length units: 1 in., 2 ft, 3 mm, 4 cm, 5 m " (once per run).
    void read_run() override;
    // Length and diameter, then the polarization or the two amplitudes and
    // phases (once per element).
    void read_element() override;
    // Frequency, height and tilt, the listing's element block, N1 and N2,
    // the impedance lines and the pattern set (once per frequency).
    coupling::PassEnd build(coupling::Pass& pass) override;
    // The beamwidth component: from the polarization code (7, 3 or 4), or
    // asked (" Enter pattern polarization: 2 RHC, 3 LHC, 7 Linear ").
    std::optional<int> beamwidth_code(const coupling::Figures&) override;

private:
    Feed feed_;
    int impedance_decimals_;
    int iunit_ = 1;
    float factor_ = 1.0f;
    float length_ = 0.0f;    // entered unit
    float diameter_ = 0.0f;  // entered unit
    float radius_ = 0.0f;    // metres
    float pol_ = 0.0f;       // polarization code
    num::complex WX_{}, WY_{};
};

// The reaction map of the vee programs: Q = S/4 (half of POWCOL's value),
// Zn = -2Q/(1 - Q^2).
constexpr double REACTION_AMPLITUDE = 0.25;
constexpr double REACTION_SIGN = -1.0;

// Feed weights of the polarization codes 0, -1 and +1; false for any other.
bool polarization_weights(float pol, num::complex& WX, num::complex& WY);

// Feed weights from amplitudes (dB) and phases (degrees), normalized so that
// |WX|^2 + |WY|^2 = 1; false when both vanish.
bool amplitude_weights(float AX, float PX, float AY, float PY, num::complex& WX, num::complex& WY);

// Geometry of the element: feed at height h (m), arms drooping by the tilt t
// (radians) toward the ground plane.
struct Geometry {
    float org[3];
    float x1[3], x2[3];  // X vee arms
    float y1[3], y2[3];  // Y vee arms
};
Geometry geometry(float h, float t);

// The pattern set (X vee, its image, Y vee, its image; 8 N2 elements), also
// written to the current file on channel 19 as it is built and copied to
// channel 20.
engine::CurrentSet build_element(float FREQ, const Geometry& g, float L, int N2, float CMAG, num::complex WX,
                                 num::complex WY);

}  // namespace vee
