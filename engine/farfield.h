// Far field of the current-element set (without exp(-jkr)/r), polarization
// components and dB.  Directions in radians: theta from +z, phi from +x
// towards +y.  0.182637 times a component, squared in magnitude, is the gain
// of a set built for the reference power.
#pragma once

#include "current.h"
#include "numerics.h"

namespace engine {
// Far field (E-theta, E-phi) of `set` with every element moved by `off`, in
// the direction (TH, PH).
void far_field(const CurrentSet& set, const Vec3& off, float TH, float PH, num::complex& ETH, num::complex& EPH);
}  // namespace engine

// The same of the system's set (CURRENP).
void FFPATR(const float* OFF, float TH, float PH, num::complex& ETH, num::complex& EPH);
// Theta and phi projections of one electric moment J at Q, with its phase
// exp(+jK RHAT.Q)/(4 pi).
void VGREJF(const float* RHAT, const float* THAT, const float* PHAT, const float* Q, float K,
            const num::complex* J, num::complex& FT, num::complex& FP);
// The corresponding terms of one magnetic moment M (factor -jK).
void VGRHJF(const float* RHAT, const float* THAT, const float* PHAT, const float* Q, float K,
            const num::complex* M, num::complex& FT, num::complex& FP);

// Polarization component of code IPOL: 1 E-theta; 2 E-phi; 3 (Et + j Ep)/sqrt2
// (right-hand circular); 4 (Et - j Ep)/sqrt2; 5 major axis
// (|c3| + |c4|)/sqrt2; 6 signed minor axis (|c3| - |c4|)/sqrt2;
// 7 (Et + Ep)/sqrt2; 8 (Et - Ep)/sqrt2; 9 sqrt(|Et|^2 + |Ep|^2); any other
// code gives E-theta.
void OUTCC(int IPOL, num::complex ETH, num::complex EPH, num::complex& OUT);

// Magnitude in dB (20 log10 |Z|; -240 when |Z| <= 1e-12) and phase in degrees.
void PMAGC(num::complex Z, float& DB, float& PHS);
