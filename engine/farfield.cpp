// Far field of the current-element set, polarization components and dB.
#include "farfield.h"

#include <cmath>

#include "constants.h"
#include "current.h"
#include "farfield_kernel.h"
#include "vector3.h"

using num::D;
using num::store;

namespace {

// Turns current moments into far-field components and those into polarization values, decibels and
// degrees. Whole-set fields are delegated to the vector kernel, while the two single-moment
// routines spell out the arithmetic that the kernel has to reproduce. Sums are formed in double
// but rounded to single at fixed places, so moving a rounding changes results.
const double four_pi = D(12.566371f);
constexpr float SQRT2 = 1.41421354f;

// Sum of the real unit-vector components times the complex moment components.
num::complex project(const float* u, const num::complex* v) {
    num::complex s(0.0f, 0.0f);
    // Rounding after each component is part of the result; one rounding at the end could differ in
    // the last bit.
    for (int i = 0; i < 3; ++i) s = store(D(s) + D(u[i]) * D(v[i]));
    return s;
}

double abs2(num::complex z) { return D(z.real()) * D(z.real()) + D(z.imag()) * D(z.imag()); }

}  // namespace

void VGREJF(const float* RHAT, const float* THAT, const float* PHAT, const float* Q, float K,
            const num::complex* J, num::complex& FT, num::complex& FP) {
    // The phase is rounded to single before the exponential is taken.
    float psi = store(D(K) * D(DOT(RHAT, Q)));
    num::complex P = store(std::exp(num::dcomplex(0.0, D(psi))) / four_pi);
    FT = store(D(project(THAT, J)) * D(P));
    FP = store(D(project(PHAT, J)) * D(P));
}

void VGRHJF(const float* RHAT, const float* THAT, const float* PHAT, const float* Q, float K,
            const num::complex* M, num::complex& FT, num::complex& FP) {
    float psi = store(D(K) * D(DOT(RHAT, Q)));
    num::complex F = store(num::dcomplex(0.0, -D(K)) * std::exp(num::dcomplex(0.0, D(psi))) / four_pi);
    // A magnetic moment radiates crosswise: its phi projection, negated, feeds E-theta, and its
    // theta projection feeds E-phi.
    FT = store(-D(project(PHAT, M)) * D(F));
    FP = store(D(project(THAT, M)) * D(F));
}

void engine::far_field(const CurrentSet& set, const Vec3& off, float TH, float PH, num::complex& ETH,
                       num::complex& EPH) {
    // The element loop runs in the vector kernel over the kept copy of the
    // set (the same sums, bit for bit).
    detail::far_fields(detail::far_set(set, off.data()), &TH, &PH, 1, &ETH, &EPH);
}

// OFF must point to three floats.
void FFPATR(const float* OFF, float TH, float PH, num::complex& ETH, num::complex& EPH) {
    engine::far_field(CURRENP, {OFF[0], OFF[1], OFF[2]}, TH, PH, ETH, EPH);
}

void OUTCC(int IPOL, num::complex ETH, num::complex EPH, num::complex& OUT) {
    const num::dcomplex j(0.0, 1.0);
    const double s2 = D(SQRT2);
    num::complex c3 = store((D(ETH) + j * D(EPH)) / s2);
    num::complex c4 = store((D(ETH) - j * D(EPH)) / s2);
    switch (IPOL) {
        case 1: OUT = ETH; break;
        case 2: OUT = EPH; break;
        case 3: OUT = c3; break;
        case 4: OUT = c4; break;
        // For ETH = 1 and EPH = j, c3 is 0 and |c4| is sqrt2, so code 5 gives 1 and code 6 gives
        // -1: equal axes, with the sign telling the sense of rotation.
        case 5: OUT = num::complex(store((std::sqrt(abs2(c3)) + std::sqrt(abs2(c4))) / s2), 0.0f); break;
        case 6: OUT = num::complex(store((std::sqrt(abs2(c3)) - std::sqrt(abs2(c4))) / s2), 0.0f); break;
        case 7: OUT = store((D(ETH) + D(EPH)) / s2); break;
        case 8: OUT = store((D(ETH) - D(EPH)) / s2); break;
        case 9: OUT = num::complex(store(std::sqrt(abs2(ETH) + abs2(EPH))), 0.0f); break;
        default: OUT = ETH; break;
    }
}

void PMAGC(num::complex Z, float& DB, float& PHS) {
    double a = std::sqrt(abs2(Z));
    // Keeps zero away from the logarithm. The floor meets the formula, as 20 log10(1e-12) is -240.
    if (a <= D(1.0e-12f)) {
        DB = -240.0f;
        PHS = 0.0f;
        return;
    }
    DB = store(20.0 * std::log10(a));
    PHS = store(std::atan2(D(Z.imag()), D(Z.real())) / D(constants::DEGREE));
}
