// Independent reference values for straight dipoles with sinusoidal current,
// computed in double precision from the textbook closed-form field of a
// thin dipole (no point elements, nothing from the code under test).
//
// A dipole of half-length H along z, centred at the origin, current
// I(z) = I0 sin(k (H - |z|)), has the exact axial near field (time exp(+jwt))
//   Ez(rho, z) = -j eta/(4 pi) I0 [exp(-jkR1)/R1 + exp(-jkR2)/R2
//                                 - 2 cos(kH) exp(-jkr)/r]
// with R1,2 = sqrt(rho^2 + (z -/+ H)^2), r = sqrt(rho^2 + z^2).  The
// induced-EMF mutual impedance of a second, parallel dipole at lateral
// distance rho and axial offset zoff, referred to both feed currents, is
//   Z = -1/(I0^2 sin^2 kH) Int Ez(rho, zoff + z') I0 sin(k (H - |z'|)) dz'.
// Self impedance: rho = wire radius, zoff = 0.
//
// The far field of the same dipole at angle psi from its axis is
//   E = j eta I0/(2 pi r) [cos(kH cos psi) - cos kH] / sin psi.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace reference {

using cd = std::complex<double>;
constexpr double PI = 3.14159265358979323846;
// Free-space impedance as the engine forms it: c mu0 = 0.2997925 m/ns x 400 pi nH/m.
constexpr double ETA = 0.2997925 * 400.0 * PI;

// Gauss-Legendre nodes and weights on [-1, 1] by Newton iteration on P_n.
inline void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
    x.assign(n, 0.0);
    w.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        double z = std::cos(PI * (i + 0.75) / (n + 0.5));
        double dp = 1.0;
        for (int it = 0; it < 100; ++it) {
            double p0 = 1.0, p1 = z;
            for (int k = 2; k <= n; ++k) {
                const double p2 = ((2.0 * k - 1.0) * z * p1 - (k - 1.0) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1.0);
            const double dz = p1 / dp;
            z -= dz;
            if (std::fabs(dz) < 1e-15) break;
        }
        x[i] = z;
        w[i] = 2.0 / ((1.0 - z * z) * dp * dp);
    }
}

// Composite Gauss-Legendre rule: `panels` panels of 8 points on [a, b].
template <class F>
auto integrate(F f, double a, double b, int panels) -> decltype(f(a)) {
    static std::vector<double> gx, gw;
    if (gx.empty()) gauss_legendre(8, gx, gw);
    decltype(f(a)) sum{};
    const double h = (b - a) / panels;
    for (int p = 0; p < panels; ++p) {
        const double c = a + (p + 0.5) * h;
        for (std::size_t i = 0; i < gx.size(); ++i) sum += f(c + 0.5 * h * gx[i]) * (0.5 * h * gw[i]);
    }
    return sum;
}

// Axial field of a dipole of half-length H, unit I0, at (rho, z); k in rad per unit length.
inline cd axial_field(double k, double H, double rho, double z) {
    const cd j(0.0, 1.0);
    const double r1 = std::sqrt(rho * rho + (z - H) * (z - H));
    const double r2 = std::sqrt(rho * rho + (z + H) * (z + H));
    const double r0 = std::sqrt(rho * rho + z * z);
    const cd sum = std::exp(-j * (k * r1)) / r1 + std::exp(-j * (k * r2)) / r2
                 - 2.0 * std::cos(k * H) * std::exp(-j * (k * r0)) / r0;
    return -j * (ETA / (4.0 * PI)) * sum;
}

// Induced-EMF mutual impedance of two parallel equal dipoles (half-length H)
// at lateral distance rho and axial offset zoff, referred to the feed currents.
inline cd parallel_mutual(double k, double H, double rho, double zoff, int panels = 4000) {
    auto f = [&](double z) { return axial_field(k, H, rho, zoff + z) * std::sin(k * (H - std::fabs(z))); };
    // split at the receiving dipole's centre, where the current has a kink
    const cd s = integrate(f, -H, 0.0, panels) + integrate(f, 0.0, H, panels);
    const double feed = std::sin(k * H);
    return -s / (feed * feed);
}

// Far-field element factor of the dipole along x at direction (theta, phi):
// [cos(kH cos psi) - cos kH] / sin^2 psi, cos psi = sin theta cos phi; the
// theta and phi components of the field are this times cos theta cos phi and
// -sin phi (common factor j eta I0/(2 pi r) omitted).
inline double x_dipole_factor(double kH, double theta, double phi) {
    const double cpsi = std::sin(theta) * std::cos(phi);
    const double s2 = 1.0 - cpsi * cpsi;
    if (s2 < 1e-14) return 0.0;
    return (std::cos(kH * cpsi) - std::cos(kH)) / s2;
}

// Mutual impedance of two horizontal half-wave-type dipoles along x, each a
// height h over the ground plane (its image carries the opposite current),
// at spacing s along y (side by side) or along x (collinear).
inline cd ground_plane_mutual(double k, double H, double h, double s, bool side_by_side) {
    if (side_by_side) return parallel_mutual(k, H, s, 0.0) - parallel_mutual(k, H, std::hypot(s, 2.0 * h), 0.0);
    return parallel_mutual(k, H, 0.0, s) - parallel_mutual(k, H, 2.0 * h, s);
}

}  // namespace reference
