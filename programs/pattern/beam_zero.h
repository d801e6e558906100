// Beam-zero search: the elevation where the field of a pair of elements of
// field pattern cos^(M/2)(theta/2) with array factor cos(B sin theta - pi/4)
// (two elements B/pi wavelengths apart, 90 degrees out of phase) is
// stationary in theta.
//
// Parameter vector: X(1) theta in radians (solved for), X(3) power exponent
// M, X(4) phase factor B = pi s, X(5) phase factor of the bracket's start
// (B for a consistent call).
#pragma once

#include "mode_roots.h"

// (M/4) sin(theta/2) cos u + B cos theta cos(theta/2) sin u, u = B sin theta
// - pi/4: zero where the pair's field has a maximum or minimum in theta.
float BEAMZ(const float* X);

// Theta (radians) of that stationary point near the peak of the isotropic
// pair, asin(pi / (4 X(5))), searched within 12/s degrees by false position;
// RTFLSP's substitutes (1.5 X2 unbracketed, 0.66 X1 unconverged) otherwise,
// with `status` (if given) telling which.  X(1) is overwritten.
float QUADBZ(float* X, RootStatus* status = nullptr);
