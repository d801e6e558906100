// Stationary point in theta of a 90-degree-phased pair of cos^(M/2)(theta/2)
// elements.
#include "beam_zero.h"

#include <cmath>

#include "constants.h"
#include "numerics.h"

using num::D;
using num::store;

// Gives RTFLSP minus the theta derivative of the pair's field, divided by cos^(M/2-1)(theta/2);
// QUADBZ supplies the bracket around the isotropic pair's peak.
float BEAMZ(const float* X) {
    double th = D(X[0]), M = D(X[2]), B = D(X[3]);
    double u = B * std::sin(th) - D(constants::PI) / 4.0;
    return store(M / 4.0 * std::sin(th / 2.0) * std::cos(u) + B * std::cos(th) * std::cos(th / 2.0) * std::sin(u));
}

namespace {
// Intermediate values of the last search.
struct QuadbzState {
    float SQ = 0.0f, DT = 0.0f, T0 = 0.0f, X1 = 0.0f, X2 = 0.0f;
} quadbz_state;
}  // namespace

float QUADBZ(float* X, RootStatus* status) {
    auto& st = quadbz_state;
    const double pi = D(constants::PI);
    st.SQ = store(D(X[3]) / pi);
    st.DT = store(12.0 / D(st.SQ) * pi / 180.0);
    // asin needs X(5) of at least pi/4. With X(4) = X(5) = pi, T0 is 14.5 degrees and DT 12, so
    // the bracket runs from 2.5 to 26.5 degrees.
    st.T0 = store(std::asin(pi / (4.0 * D(X[4]))));
    st.X1 = store(D(st.T0) - D(st.DT));
    st.X2 = store(D(st.T0) + D(st.DT));
    return RTFLSP(BEAMZ, st.X1, st.X2, X, 1, 0.0001f, status);
}
