// The dialogue of the vee-dipole coupling programs: an element of two crossed
// vee dipoles (X and Y vees sharing one feed point) over an infinite ground
// plane, described, fed with unit power, measured (self impedance, boresight
// gain, directivity, beamwidths) and swept in spacing over one or more phi
// planes.  The two programs differ in how the feed weights are entered, how
// the beamwidth component is chosen, and which form gives the near term.
#pragma once

#include <string>

#include "curves.h"
#include "numerics.h"

namespace vee {

enum class Feed {
    Polarization,    // 0 linear, -1 RHC, +1 LHC
    AmplitudePhase,  // X and Y amplitude (dB) and phase, normalized to unit power
};

enum class NearForm {
    Reaction,         // reaction with the translated copy: impedance and coupling
    PatternIntegral,  // integral of the two-element power pattern: resistance only
};

struct Program {
    std::string stem;              // file stem: listing stem.out, current files stem.cur, stem1.cur
    std::string title;             // first console line
    PlotForm plot_form;            // form of the x-y graph
    Feed feed;
    NearForm near;
    int impedance_decimals;        // decimals of the impedance lines
    std::string closing_question;  // asked after " New frequency? " is answered no
};

// Run the program to its end (never returns).
[[noreturn]] void run(const Program& program);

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

// Build the pattern set (X vee, its image, Y vee, its image; 8 N2 elements)
// into the current file on channel 19, load it and copy it to channel 20.
void build_element(float FREQ, const Geometry& g, float L, int N2, float CMAG, num::complex WX,
                   num::complex WY);

// The near term of the reaction form from Q = POWCOL/2: for electric-current
// elements of unit power the normalized mutual impedance is
// Zn = -2Q/(1 - Q^2); the coupling is 20 log10 |Q|.
num::complex reaction_impedance(num::complex Q);

}  // namespace vee
