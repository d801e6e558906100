// Modified Bessel functions I_N and K_N of integer order.
#include "bessel.h"

#include <cfloat>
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

// ratio I0(x) in double precision, from the polynomials of BESSI0: ratio
// times I0 without overflow where I0 alone would leave double range.
double times_i0(double ratio, double x) {
    if (ratio == 0.0) return 0.0;
    if (std::fabs(x) < D(I_SWITCH)) {
        const double y = (x / D(I_SWITCH)) * (x / D(I_SWITCH));
        return ratio * poly(I0_SMALL, y);
    }
    const double a = std::fabs(x);
    return std::copysign(std::exp(std::log(std::fabs(ratio)) + a), ratio) / std::sqrt(a) *
           poly(I0_LARGE, D(I_SWITCH) / a);
}

// BESSI's downward recurrence (same step t = 2/x, start order m, start
// values and rescaling) in double precision, normalized by I0 in double.
double bessi_in_double(int N, double t, long long m, double x) {
    double result = 0.0, bp = 0.0, b = 1.0;
    for (long long k = m; k >= 1; --k) {
        const double bm = bp + static_cast<double>(k) * t * b;
        bp = b;
        b = bm;
        if (std::fabs(b) > D(RESCALE_THRESHOLD)) {
            result *= D(RESCALE_FACTOR);
            b *= D(RESCALE_FACTOR);
            bp *= D(RESCALE_FACTOR);
        }
        if (k == N) result = bp;
    }
    return times_i0(result / b, x);
}

// BESSK's upward recurrence (same step t = 2/x) in double precision on
// exp(x) K_k, from the large-argument polynomials of K0 and K1 (x above 2),
// the factor exp(-x) applied at the end in logarithms.
double bessk_in_double(int N, double t, double x) {
    const double y = 2.0 / x;
    double k0 = poly(K0_LARGE, y) / std::sqrt(x);
    double k1 = poly(K1_LARGE, y) / std::sqrt(x);
    for (int k = 1; k < N; ++k) {
        const double next = k0 + k * t * k1;
        k0 = k1;
        k1 = next;
    }
    return std::exp(std::log(k1) - x);
}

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
    if (N > BESSEL_ORDER_LIMIT) {
        // K_k(X) grows with k: where it has overflowed by BESSEL_ORDER_LIMIT every
        // higher order is +infinity too; elsewhere no value is run to.
        const float at_limit = BESSK(BESSEL_ORDER_LIMIT, X);
        return std::isinf(at_limit) ? K_OUTSIDE_DOMAIN : std::numeric_limits<float>::quiet_NaN();
    }
    // Upward recurrence K_{k+1} = K_{k-1} + (2k/x) K_k, stable for K; an
    // overflow stays +infinity.
    const float t = store(2.0 / D(X));
    float k0 = BESSK0(X);
    float k1 = BESSK1(X);
    // From X = 85.3 on K0 is below the normal single-precision range (from
    // 101.9 on it is 0), so the recurrence would start from values with few
    // or no significant bits although K_N of high order is a normal single
    // (K_200(110) = 7.1e17 would come back 0).  There the recurrence is
    // carried in double precision.
    if (std::fabs(k0) < FLT_MIN) return store(bessk_in_double(N, D(t), D(X)));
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
    if (N > BESSEL_ORDER_LIMIT) {
        // (x/2)^N / N! < I_N(x) < (x/2)^N / N! cosh(x) for x > 0, and
        // I_N(-x) = (-1)^N I_N(x): 0 or an infinity where a bound decides.
        const double lower = log_series_bound(N, D(X));
        const double a = std::fabs(D(X));
        const double log_cosh = a + std::log1p(std::exp(-2.0 * a)) - std::log(2.0);
        const float sign = X < 0.0f && N % 2 == 1 ? -1.0f : 1.0f;
        if (lower > LOG_SINGLE_INFINITY) return sign * std::numeric_limits<float>::infinity();
        if (lower + log_cosh < LOG_SINGLE_ZERO) return 0.0f;
        return std::numeric_limits<float>::quiet_NaN();
    }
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
    // At tiny arguments (|X| below about 6e-11 for N = 2, 1.7e-10 for N = 3)
    // a step can grow by more than one rescaling takes off, and the
    // unnormalized values leave single precision although I_N itself is a
    // normal single.  I_N there is the leading term of its power series,
    // (X/2)^N / N!, sign (-1)^N included, to far better than single
    // precision.
    if (!std::isfinite(b)) return store(leading_series_term(N, D(X)));
    // The normalized value I_N/I0 is held in single precision scaled by b,
    // so where it falls below about 1e-45 the result underflows (I_150(80) =
    // 1e-18 would come back 0), and from |X| = 88.7 on I0 overflows single
    // precision (I_100(100) = 4.6e21 would come back infinite, I_200(100) as
    // 0 times infinity, NaN).  There the same recurrence and I0 are carried
    // in double precision; elsewhere the single-precision result stands.
    const float i0 = BESSI0(X);
    if (std::fabs(result) < FLT_MIN || std::isinf(i0)) return store(bessi_in_double(N, D(t), m, D(X)));
    return store(D(result) * D(i0) / D(b));
}
