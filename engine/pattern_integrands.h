// The directivity and two-element pattern integrands of the pattern
// programs, which QROMBC8 integrates over phi (romberg.h), with their theta
// integrals inside.  The field, the theta range and the peak rule come from
// the integrand's pattern setup (field_source.h); its start values are the
// system's set (CURRENP) over a ground plane.
//
//   ZELDF directivity{};
//   directivity.setup = setup;  // a program's own field or range
//   double T = 0.0;
//   QROMBC8(directivity, 0.0, 2.0 * constants::DPI, T);
//   const float PMAX = directivity.peak;
//
// Each has a stage form (romberg.h) that gives the same values bit for bit.
#pragma once

#include "field_source.h"
#include "romberg.h"

// Directivity integrand over theta in the azimuth phi: the gain at
// (theta, phi) times sin theta; raises `peak`.
struct ZELDX {
    float phi = 0.0f;  // azimuth, radians
    float& peak;       // running peak of the gain (or of the component the setup names), in and out
    engine::PatternSetup setup{};
    double operator()(float theta) const;
    void stage(const float* theta, int count, double* values) const;
};

// Integral of ZELDX over theta from 0 to the setup's theta limit (pi/2
// unless the program's setup says otherwise), as a function of phi.
struct ZELDF {
    float peak = 0.0f;           // the largest gain met at any sample, in and out
    engine::RombergState inner;  // the last theta integral's tables and end
    engine::PatternSetup setup{};
    double operator()(float phi);
    void stage(const float* phi, int count, double* values);
};

// Two-element integrand over theta in the azimuth phi (from the array axis):
// the gain at (theta, phi - phi0) times cos^2(pi_s sin theta cos phi - psi),
// times sin theta; raises `peak` to the largest gain times cos^2.
struct ZELTX {
    float phi = 0.0f;   // azimuth of the integration, radians
    float pi_s = 0.0f;  // pi s, s the spacing in wavelengths
    float phi0 = 0.0f;  // plane angle, radians
    float psi = 0.0f;   // phase term, radians
    float& peak;        // running maximum of gain times cos^2, in and out
    engine::PatternSetup setup{};  // its field (the peak rule is not used)
    double operator()(float theta) const;
    void stage(const float* theta, int count, double* values) const;
};

// Integral of ZELTX over theta from 0 to the theta limit, as a function of phi.
struct ZELTF {
    float pi_s = 0.0f;           // pi s, s the spacing in wavelengths
    float phi0 = 0.0f;           // plane angle, radians
    float psi = 0.0f;            // phase term, radians (0 in every program)
    float peak = 0.0f;           // running maximum of gain times cos^2 (no program reads it)
    engine::RombergState inner;  // the last theta integral's tables and end
    engine::PatternSetup setup{};  // its field and theta limit
    double operator()(float phi);
    void stage(const float* phi, int count, double* values);
};
