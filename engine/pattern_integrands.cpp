// The directivity and two-element pattern integrands of the pattern
// programs, and their theta integrals.
#include "pattern_integrands.h"

#include <cmath>

#include "constants.h"
#include "farfield.h"
#include "field_source.h"
#include "romberg.h"

using num::D;
using num::store;

namespace {
double gain_of(num::complex et, num::complex ep) {
    double g = D(constants::GAIN_FACTOR) * D(constants::GAIN_FACTOR);
    return g * (D(et.real()) * D(et.real()) + D(et.imag()) * D(et.imag()) + D(ep.real()) * D(ep.real()) +
                D(ep.imag()) * D(ep.imag()));
}
}  // namespace

double ZELDX(float* X) {
    num::complex et, ep;
    engine::active_field_source().far_field(X[0], X[1], et, ep);
    double G = gain_of(et, ep);
    double peak = G;
    if (engine::pattern_setup.peak == engine::PeakRule::Component) {
        num::complex a = store(D(et) * D(constants::GAIN_FACTOR));
        num::complex b = store(D(ep) * D(constants::GAIN_FACTOR));
        num::complex c;
        OUTCC(engine::pattern_setup.peak_code, a, b, c);
        peak = D(c.real()) * D(c.real()) + D(c.imag()) * D(c.imag());
    }
    if (peak > D(X[2])) X[2] = store(peak);
    return G * std::sin(D(X[0]));
}

double ZELTX(float* X) {
    num::complex et, ep;
    engine::active_field_source().far_field(X[0], store(D(X[1]) - D(X[5])), et, ep);
    double G = gain_of(et, ep);
    // The array factor w is a single-precision variable; V is double.
    float w = store(std::cos(D(X[4]) * std::sin(D(X[0])) * std::cos(D(X[1])) - D(X[6])));
    double V = G * D(w) * D(w);
    if (V > D(X[7])) X[7] = store(V);
    return V * std::sin(D(X[0]));
}

double ZELDF(float* X) {
    double S = 0.0;
    QROMBC82(ZELDX, X, 1, 0.0, engine::pattern_setup.theta_limit, S);
    return S;
}

double ZELTF(float* X) {
    double S = 0.0;
    QROMBC82(ZELTX, X, 1, 0.0, engine::pattern_setup.theta_limit, S);
    return S;
}
