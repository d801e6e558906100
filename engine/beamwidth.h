// Pattern-cut peak and beamwidth.
#pragma once

#include <array>

#include "numerics.h"

namespace engine {
class FieldSource;

constexpr int MAX_CUT_SAMPLES = 720;

// What PATBW keeps between calls (the last cut), with what it found.
struct PatbwState {
    std::array<float, MAX_CUT_SAMPLES> ANG{};  // sample angles, degrees
    std::array<float, MAX_CUT_SAMPLES> ER{};   // component, real part
    std::array<float, MAX_CUT_SAMPLES> EI{};   // component, imaginary part
    std::array<float, MAX_CUT_SAMPLES> DB{};   // level, dB
    std::array<float, MAX_CUT_SAMPLES> BR{}, CR{}, DR{};  // spline of ER
    std::array<float, MAX_CUT_SAMPLES> BI{}, CI{}, DI{};  // spline of EI
    int NSMP = 0;
    int IPK = 0;              // 1-based index of the peak sample
    num::complex last{};      // component of the previous sample (unknown codes keep it)
    // False when the width could not be measured: the cut holds fewer than 3
    // or more than 720 samples, no sample falls below the level on one side
    // of the peak, or the three samples at an edge do not define a crossing
    // (equal levels).  BW is then 0.
    bool width_available = false;
};
// The state PATBW left, and its reset.
const PatbwState& patbw_state();
void reset_patbw_state();

}  // namespace engine

// Sample one cut (ICUT 1: theta = ANG0, phi from AMIN to AMAX; 2: phi = ANG0,
// theta varies; degrees, step DANG), find the peak of component IPOL
// (1 Et, 2 Ep, 3 (Et + j Ep)/sqrt2, 4 (Et - j Ep)/sqrt2, 5 and 6 major and
// signed minor axis, 7 Et cos phi - Ep sin phi, 8 Et sin phi + Ep cos phi)
// and the full width BW at LEV dB below it.  PEAK in dB (gain of the
// component), ANGPK its angle; samples with |angle| < EXCL are skipped by the
// edge search; ISPL = 1.0 refines the peak by splines.  The field is that of
// the system's set (CURRENP); see engine::patbw_state().width_available.
void PATBW(float ANG0, float AMIN, float AMAX, float DANG, int ICUT, int IPOL, float LEV,
           float& PEAK, float& ANGPK, float& BW, float EXCL, float ISPL);
// The same with the field taken from `source`.
void PATBW(engine::FieldSource& source, float ANG0, float AMIN, float AMAX, float DANG, int ICUT,
           int IPOL, float LEV, float& PEAK, float& ANGPK, float& BW, float EXCL, float ISPL);

// Lagrange interpolation at X through NP consecutive points of the table
// (XA, YA) of N entries chosen around X; XA ascending or descending.
float ALINP(float X, const float* XA, const float* YA, int N, int NP);
