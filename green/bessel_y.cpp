// Bessel functions of the second kind Y_N of integer order, their derivative,
// and the Hankel functions J_N +- j Y_N.
#include "bessel.h"

#include <cmath>
#include <limits>

#include "bessel_tables.h"
#include "io.h"
#include "numerics.h"

using namespace bessel_detail;
using num::D;
using num::store;

namespace {

// Y_N(X) is real only for X > 0 and falls to -infinity as X falls to 0; for
// X of zero or less the Y routines return that limit.
constexpr float Y_OUTSIDE_DOMAIN = -std::numeric_limits<float>::infinity();
// dY_N/dX rises to +infinity as X falls to 0.
constexpr float YPRIME_OUTSIDE_DOMAIN = std::numeric_limits<float>::infinity();

}  // namespace

float BESSYN(int N, float X) {
    if (N == 0) return BESSY0(X);
    if (N == 1) return BESSY1(X);
    return BESSY(N, X);
}

float BESSY0(float X) {
    if (X <= 0.0f) return Y_OUTSIDE_DOMAIN;
    if (X < ASYMPTOTIC_SWITCH) {
        const double y = D(X) * D(X);
        return store(poly(Y0_P, y) / poly(Y0_Q, y) +
                     D(TWO_OVER_PI) * D(BESSJ0(X)) * std::log(D(X)));
    }
    const float z = store(8.0 / D(X));
    const double y = D(z) * D(z);
    const float xx = store(D(X) - D(QUARTER_PI));
    return store(std::sqrt(D(TWO_OVER_PI) / D(X)) *
                 (std::sin(D(xx)) * poly(P0, y) + D(z) * std::cos(D(xx)) * poly(Q0, y)));
}

float BESSY1(float X) {
    if (X <= 0.0f) return Y_OUTSIDE_DOMAIN;
    if (X < ASYMPTOTIC_SWITCH) {
        const double y = D(X) * D(X);
        return store(D(X) * poly(Y1_P, y) / poly(Y1_Q, y) +
                     D(TWO_OVER_PI) * (D(BESSJ1(X)) * std::log(D(X)) - 1.0 / D(X)));
    }
    const float z = store(8.0 / D(X));
    const double y = D(z) * D(z);
    const float xx = store(D(X) - D(THREE_QUARTER_PI));
    return store(std::sqrt(D(TWO_OVER_PI) / D(X)) *
                 (std::sin(D(xx)) * poly(P1, y) + D(z) * std::cos(D(xx)) * poly(Q1, y)));
}

namespace {

// Y_N(X) for an order above BESSEL_ORDER_LIMIT.  |Y_k(X)| grows with k once k is
// above X, so where the recurrence has overflowed by BESSEL_ORDER_LIMIT every higher
// order is -infinity too; elsewhere NaN.
float bessy_beyond_limit(float X) {
    if (X <= 0.0f) return Y_OUTSIDE_DOMAIN;
    const float at_limit = BESSY(BESSEL_ORDER_LIMIT, X);
    return std::isinf(at_limit) ? Y_OUTSIDE_DOMAIN : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

float BESSY(int N, float X) {
    if (N < 2) io::pause_line("bad argument n in bessy");
    if (N > BESSEL_ORDER_LIMIT) return bessy_beyond_limit(X);
    if (X <= 0.0f) return Y_OUTSIDE_DOMAIN;
    // Upward recurrence Y_{k+1} = (2k/x) Y_k - Y_{k-1}, stable for Y.
    const float t = store(2.0 / D(X));
    float y0 = BESSY0(X);
    float y1 = BESSY1(X);
    for (int k = 1; k < N; ++k) {
        // Once Y_k has overflowed single precision (high order at small
        // argument) every higher order is -infinity as well; going on would
        // subtract two infinities and give NaN.
        if (std::isinf(y1)) break;
        const float next = store(k * D(t) * D(y1) - D(y0));
        y0 = y1;
        y1 = next;
    }
    return y1;
}

float BESYPR(int N, float X) {
    // Y_N' = -Y_{N+1} + (N/x) Y_N.
    const float upper = N < BESSEL_ORDER_LIMIT ? BESSYN(N + 1, X) : bessy_beyond_limit(X);
    const float same = BESSYN(N, X);
    if (X <= 0.0f) return YPRIME_OUTSIDE_DOMAIN;
    // Where both orders have overflowed, the derivative (about -Y_{N+1}/2)
    // has overflowed too: +infinity rather than infinity minus infinity.
    if (std::isinf(upper) && std::isinf(same)) return -upper;
    return store(-D(upper) + (N / D(X)) * D(same));
}

std::complex<float> HANKEL(int N, float X, int KIND) {
    const float j = BESSJN(N, X);
    const float y = BESSYN(N, X);
    return {j, KIND == 2 ? -y : y};
}

std::complex<float> HANKPR(int N, float X, int KIND) {
    const float jp = BESJPR(N, X);
    const float yp = BESYPR(N, X);
    return {jp, KIND == 2 ? -yp : yp};
}
