// The directivity and two-element pattern integrands of the pattern
// programs, functions of the parameter vector X that QROMBC8 and QROMBC82
// integrate (romberg.h), with their theta integrals.  The field comes from
// the engine's field source in force, the theta range and the peak rule from
// its pattern setup (field_source.h).
//
// Parameter vector (8 elements, X(n) stored at X[n-1]):
//   X(1) theta (inner variable), X(2) phi (outer variable),
//   X(3) running peak of the gain (ZELDX), X(5) pi s, s the spacing in
//   wavelengths, X(6) plane angle phi0, X(7) phase term psi,
//   X(8) running maximum of the two-element integrand (ZELTX).
#pragma once

// Directivity integrand: gain at (X(1), X(2)) times sin X(1); raises X(3).
double ZELDX(float* X);
// Integral of ZELDX over theta from 0 to the theta limit (pi/2 unless the
// program set engine::pattern_setup.theta_limit).
double ZELDF(float* X);
// Two-element integrand: gain at (X(1), X(2) - X(6)) times
// cos^2(X(5) sin X(1) cos X(2) - X(7)), times sin X(1); raises X(8).
double ZELTX(float* X);
// Integral of ZELTX over theta from 0 to the theta limit.
double ZELTF(float* X);
