// Bessel functions of the first kind J_N of integer order and their derivative.
#include "bessel.h"

#include <cmath>
#include <limits>

#include "bessel_tables.h"
#include "io.h"
#include "numerics.h"

using namespace bessel_detail;
using num::D;
using num::store;

float BESSJN(int N, float X) {
    if (N == 0) return BESSJ0(X);
    if (N == 1) return BESSJ1(X);
    return BESSJ(N, X);
}

float BESSJ0(float X) {
    if (std::fabs(X) < ASYMPTOTIC_SWITCH) {
        const double y = D(X) * D(X);
        return store(poly(J0_P, y) / poly(J0_Q, y));
    }
    // Hankel's asymptotic form: amplitude sqrt(2/(pi x)), phase x - pi/4.
    const float a = std::fabs(X);
    const float z = store(8.0 / D(a));
    const double y = D(z) * D(z);
    const float xx = store(D(a) - D(QUARTER_PI));
    return store(std::sqrt(D(TWO_OVER_PI) / D(a)) *
                 (std::cos(D(xx)) * poly(P0, y) - D(z) * std::sin(D(xx)) * poly(Q0, y)));
}

float BESSJ1(float X) {
    if (std::fabs(X) < ASYMPTOTIC_SWITCH) {
        const double y = D(X) * D(X);
        return store(D(X) * poly(J1_P, y) / poly(J1_Q, y));
    }
    const float a = std::fabs(X);
    const float z = store(8.0 / D(a));
    const double y = D(z) * D(z);
    const float xx = store(D(a) - D(THREE_QUARTER_PI));
    const float r = store(std::sqrt(D(TWO_OVER_PI) / D(a)) *
                          (std::cos(D(xx)) * poly(P1, y) - D(z) * std::sin(D(xx)) * poly(Q1, y)));
    return X >= 0.0f ? r : -r;  // J1 is odd
}

namespace {

// J_N(X) for an order above BESSEL_ORDER_LIMIT: 0 where |J_N(X)| <= (|X|/2)^N / N!
// rounds to 0 in single precision, NaN elsewhere (no recurrence is run).
float bessj_beyond_limit(long long N, float X) {
    return log_series_bound(N, D(X)) < LOG_SINGLE_ZERO ? 0.0f : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace

float BESSJ(int N, float X) {
    if (N < 2) io::pause_line("bad argument n in bessj");
    if (N > BESSEL_ORDER_LIMIT) return bessj_beyond_limit(N, X);
    const float a = std::fabs(X);
    if (a == 0.0f) return 0.0f;

    float result;
    const float t = store(2.0 / D(a));
    if (static_cast<double>(N) < D(a)) {
        // Above the order the upward recurrence J_{k+1} = (2k/x) J_k - J_{k-1}
        // is stable.
        float j0 = BESSJ0(a);
        float j1 = BESSJ1(a);
        for (int k = 1; k < N; ++k) {
            const float next = store(k * D(t) * D(j1) - D(j0));
            j0 = j1;
            j1 = next;
        }
        result = j1;
    } else {
        // At or below the order: Miller's downward recurrence from an even
        // start order m above N, with arbitrary start values 0 and 1,
        // normalized by 1 = J0 + 2 (J2 + J4 + ...).  Rescaled by 1e-10 when
        // the unnormalized values grow beyond 1e10.
        const long long m =
            2 * ((N + static_cast<long long>(num::trunc_int(std::sqrt(D(MILLER_ACCURACY) * N)))) / 2);
        float sum = 0.0f;
        bool add_to_sum = false;  // the even orders enter the sum
        float bp = 0.0f;          // order k + 1
        float b = 1.0f;           // order k
        result = 0.0f;
        for (long long k = m; k >= 1; --k) {
            const float bm = store(static_cast<double>(k) * D(t) * D(b) - D(bp));
            bp = b;
            b = bm;
            if (std::fabs(D(b)) > D(RESCALE_THRESHOLD)) {
                b = store(D(b) * D(RESCALE_FACTOR));
                bp = store(D(bp) * D(RESCALE_FACTOR));
                result = store(D(result) * D(RESCALE_FACTOR));
                sum = store(D(sum) * D(RESCALE_FACTOR));
            }
            if (add_to_sum) sum = store(D(sum) + D(b));
            add_to_sum = !add_to_sum;
            if (k == N) result = bp;
        }
        sum = store(2.0 * D(sum) - D(b));
        // At tiny arguments (|X| below about 1.3e-12 for N = 2, 4e-12 for
        // N = 3) a step can grow by more than one rescaling takes off, and
        // the unnormalized values leave single precision (the sum is then
        // infinite or NaN) although J_N itself is a normal single.  J_N
        // there is the leading term of its power series, (|X|/2)^N / N!, to
        // far better than single precision.
        result = std::isfinite(sum) ? store(D(result) / D(sum))
                                    : store(leading_series_term(N, D(a)));
    }
    if (X < 0.0f && N % 2 == 1) result = -result;  // J_N(-x) = (-1)^N J_N(x)
    return result;
}

float BESJPR(int N, float X) {
    if (std::fabs(X) == 0.0f) return 0.0f;
    // J_N' = -J_{N+1} + (N/x) J_N; the order N + 1 of the highest order is
    // beyond the recurrences' limit (and beyond 32 bits for N = 2^31 - 1).
    const float upper = N < BESSEL_ORDER_LIMIT ? BESSJN(N + 1, X) : bessj_beyond_limit(N + 1LL, X);
    const float same = BESSJN(N, X);
    return store(-D(upper) + (N / D(X)) * D(same));
}
