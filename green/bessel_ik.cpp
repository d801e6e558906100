// Modified Bessel functions I_N and K_N of integer order.
#include "bessel.h"

#include <cmath>
#include <limits>

#include "bessel_tables.h"
#include "numerics.h"

using namespace bessel_detail;
using num::D;
using num::store;

namespace {

// K_N(X) is real only for X > 0 and rises to +infinity as X falls to 0; for
// X of zero or less the K routines return that limit.
constexpr float K_OUTSIDE_DOMAIN = std::numeric_limits<float>::infinity();

}  // namespace

float BESSI0(float X) {
    if (std::fabs(X) < I_SWITCH) {
        const double y = (D(X) / D(I_SWITCH)) * (D(X) / D(I_SWITCH));
        return store(poly(I0_SMALL, y));
    }
    const float a = std::fabs(X);
    const double y = D(I_SWITCH) / D(a);
    return store(std::exp(D(a)) / std::sqrt(D(a)) * poly(I0_LARGE, y));
}

float BESSI1(float X) {
    if (std::fabs(X) < I_SWITCH) {
        const double y = (D(X) / D(I_SWITCH)) * (D(X) / D(I_SWITCH));
        return store(D(X) * poly(I1_SMALL, y));
    }
    const float a = std::fabs(X);
    const double y = D(I_SWITCH) / D(a);
    const float r = store(std::exp(D(a)) / std::sqrt(D(a)) * poly(I1_LARGE, y));
    return X >= 0.0f ? r : -r;  // I1 is odd
}

float BESSK0(float X) {
    if (X <= 0.0f) return K_OUTSIDE_DOMAIN;
    if (X <= K_SWITCH) {
        const double y = D(X) * D(X) / 4.0;
        return store(-std::log(D(X) / 2.0) * D(BESSI0(X)) + poly(K0_SMALL, y));
    }
    const double y = 2.0 / D(X);
    return store(std::exp(-D(X)) / std::sqrt(D(X)) * poly(K0_LARGE, y));
}

float BESSK1(float X) {
    if (X <= 0.0f) return K_OUTSIDE_DOMAIN;
    if (X <= K_SWITCH) {
        const double y = D(X) * D(X) / 4.0;
        return store(std::log(D(X) / 2.0) * D(BESSI1(X)) + (1.0 / D(X)) * poly(K1_SMALL, y));
    }
    const double y = 2.0 / D(X);
    return store(std::exp(-D(X)) / std::sqrt(D(X)) * poly(K1_LARGE, y));
}

float BESSK(int N, float X) {
    if (N < 2) return 0.0f;
    if (X <= 0.0f) return K_OUTSIDE_DOMAIN;
    // Upward recurrence K_{k+1} = K_{k-1} + (2k/x) K_k, stable for K; an
    // overflow stays +infinity.
    const float t = store(2.0 / D(X));
    float k0 = BESSK0(X);
    float k1 = BESSK1(X);
    for (int k = 1; k < N; ++k) {
        const float next = store(D(k0) + k * D(t) * D(k1));
        k0 = k1;
        k1 = next;
    }
    return k1;
}

float BESSI(int N, float X) {
    if (N < 2) return 0.0f;
    if (X == 0.0f) return 0.0f;  // I_N(0) = 0 for N >= 1 (the recurrence would divide by 0)
    // Miller's downward recurrence I_{k-1} = I_{k+1} + (2k/x) I_k from the
    // start order 2 (N + INT(sqrt(40 N))) with arbitrary start values 0 and
    // 1, normalized by I0.  The signed argument in 2/x gives I_N its sign
    // (-1)^N for negative X.  Rescaled by 1e-10 when the unnormalized values
    // grow beyond 1e10.
    const float t = store(2.0 / D(X));
    const long long m =
        2 * (N + static_cast<long long>(num::trunc_int(std::sqrt(D(MILLER_ACCURACY) * N))));
    float result = 0.0f;
    float bp = 0.0f;  // order k + 1
    float b = 1.0f;   // order k
    for (long long k = m; k >= 1; --k) {
        const float bm = store(D(bp) + static_cast<double>(k) * D(t) * D(b));
        bp = b;
        b = bm;
        if (std::fabs(D(b)) > D(RESCALE_THRESHOLD)) {
            result = store(D(result) * D(RESCALE_FACTOR));
            b = store(D(b) * D(RESCALE_FACTOR));
            bp = store(D(bp) * D(RESCALE_FACTOR));
        }
        if (k == N) result = bp;
    }
    // Only for |X| below about 1e-26 does one step outgrow single precision
    // before the rescaling acts; I_N there is far below the smallest
    // single-precision value.
    if (!std::isfinite(b)) return 0.0f;
    return store(D(result) * D(BESSI0(X)) / D(b));
}
