// Closed-form patterns of the patch models: the cavity model of the
// circular patch (TM11 magnetic rim current phi-hat cos phi on radius a) and
// two uniform radiating slots of the rectangular and square patches, with
// their directivity over the half space and their half-power widths.
//   cavity:   E-theta ~ cos phi (J0(u) - J2(u)),
//             E-phi ~ -cos theta sin phi (J0(u) + J2(u)), u = k a sin theta
//             (the Bessel expansion of the ring's vector potential);
//   two slots: |E|^2 ~ cos^2(k L/2 sin t cos p) sinc^2(k W/2 sin t sin p)
//             (cos^2 p + cos^2 t sin^2 p).
#pragma once

#include <cmath>
#include <functional>

namespace patch_model {

constexpr double PI = 3.141592653589793;

// Relative power pattern of a closed-form model, 1 at boresight.
using Pattern = std::function<double(double theta, double phi)>;

inline Pattern cavity_pattern(double ka) {
    return [ka](double t, double p) {
        const double u = ka * std::sin(t);
        const double j0 = std::cyl_bessel_j(0.0, u), j2 = std::cyl_bessel_j(2.0, u);
        const double et = std::cos(p) * (j0 - j2), ep = std::cos(t) * std::sin(p) * (j0 + j2);
        return et * et + ep * ep;
    };
}

inline double sinc(double x) { return std::fabs(x) < 1e-12 ? 1.0 : std::sin(x) / x; }

inline Pattern two_slot_pattern(double kl, double kw) {
    return [kl, kw](double t, double p) {
        const double a = std::cos(kl / 2 * std::sin(t) * std::cos(p));
        const double s = sinc(kw / 2 * std::sin(t) * std::sin(p));
        return a * a * s * s * (std::cos(p) * std::cos(p) + std::cos(t) * std::cos(t) * std::sin(p) * std::sin(p));
    };
}

// 4 pi / integral over the half space of a pattern that is 1 at boresight.
inline double directivity(const Pattern& g) {
    const int nt = 400, np = 400;
    const double dt = PI / 2 / nt, dp = 2 * PI / np;
    double s = 0;
    for (int i = 0; i < nt; ++i) {
        const double t = (i + 0.5) * dt;
        for (int j = 0; j < np; ++j) s += g(t, (j + 0.5) * dp) * std::sin(t);
    }
    return 4 * PI / (s * dt * dp);
}

// Full width (degrees) at half power in the plane phi, by bisection on
// 0 to 88 degrees; 0 when the pattern stays above half power there.
inline double half_power_width(const Pattern& g, double phi) {
    const double edge = 88 * PI / 180;
    if (g(edge, phi) > 0.5) return 0.0;
    double lo = 0, hi = edge;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (g(mid, phi) > 0.5 ? lo : hi) = mid;
    }
    return 2 * lo * 180 / PI;
}
}  // namespace patch_model
