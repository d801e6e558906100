// Circular-waveguide mode roots by scan and false position.
#include "mode_roots.h"

#include <cmath>

#include "bessel.h"
#include "numerics.h"

using num::D;
using num::store;

HybridModeParameters HYBM;

namespace {

constexpr int FALSE_POSITION_STEPS = 30;
constexpr float ROOT_TOLERANCE = 1e-5f;  // 1/m, on KC itself
constexpr int CUTOFF_SCAN_STEPS = 200;   // KC a from 0.05 to 20 in steps of 0.1
constexpr double FREE_SPACE_IMPEDANCE = 376.73;

void set_status(RootStatus* status, RootStatus value) {
    if (status != nullptr) *status = value;
}

// Scan for the M-th sign change of a cut-off function, then refine it.
void cutoff_root(RootFunction zero_function, float A, int N, int M, float& KC,
                 RootStatus* status) {
    float B[4] = {0.0f, 0.0f, A, static_cast<float>(N)};
    KC = 0.0f;
    set_status(status, RootStatus::not_bracketed);
    if (M <= 0) return;
    // Every zero of J_n and of J_n' other than x = 0 lies above n, so the
    // scan starts at the last scan point at or below n: the points before
    // it hold no sign change (but their values underflow to 0 for orders
    // near 20 and would count as zeros).  An order of 20 or more has no
    // root within the scan, and a negative order has none that the Bessel
    // library computes: no evaluation at all (an order near 2^31 would
    // otherwise cost minutes).
    if (N < 0 || N >= CUTOFF_SCAN_STEPS / 10) return;
    const int first = 10 * N + 1;  // first scan point above n
    int count = 0;
    float x = first == 1 ? store(0.05 / D(A)) : store(0.1 * (first - 1) / D(A));
    B[0] = x;
    float f_prev = zero_function(B);
    float x_prev = x;
    for (int i = first; i <= CUTOFF_SCAN_STEPS; ++i) {
        x = store(0.1 * i / D(A));
        B[0] = x;
        const float f = zero_function(B);
        // A zero at a scan point counts for both intervals that share it.
        if (D(f_prev) * D(f) <= 0.0) {
            ++count;
            if (count == M) {
                RootStatus found = RootStatus::found;
                const float root = RTFLSP(zero_function, x_prev, x, B, 1, ROOT_TOLERANCE, &found);
                set_status(status, found);
                KC = found == RootStatus::found ? root : 0.0f;
                return;
            }
        }
        f_prev = f;
        x_prev = x;
    }
}

}  // namespace

float RTFLSP(RootFunction FUNC, float X1, float X2, float* B, int IDX, float XACC,
             RootStatus* status) {
    float* const b = B + (IDX - 1);
    float result = store(1.5 * D(X2));
    *b = X1;
    float fl = FUNC(B);
    *b = X2;
    float fh = FUNC(B);
    if (D(fl) * D(fh) > 0.0) {
        set_status(status, RootStatus::not_bracketed);
        return result;
    }
    float xl, xh;
    if (fl < 0.0f) {
        xl = X1;
        xh = X2;
    } else {
        // fl belongs to xl, the end where the function is negative (or zero).
        xl = X2;
        xh = X1;
        const float t = fl;
        fl = fh;
        fh = t;
    }
    float dx = store(D(xh) - D(xl));
    for (int step = 1; step <= FALSE_POSITION_STEPS; ++step) {
        const float r = store(D(xl) + D(dx) * D(fl) / (D(fl) - D(fh)));
        *b = r;
        const float f = FUNC(B);
        float del;
        if (f < 0.0f) {
            del = store(D(xl) - D(r));
            xl = r;
            fl = f;
        } else {
            del = store(D(xh) - D(r));
            xh = r;
            fh = f;
        }
        dx = store(D(xh) - D(xl));
        if (f == 0.0f || std::fabs(del) < XACC) {
            set_status(status, RootStatus::found);
            return r;
        }
    }
    set_status(status, RootStatus::no_convergence);
    result = store(0.66 * D(X1));
    return result;
}

float CEHZER(const float* B) {
    const int n = num::trunc_int(D(B[3]));
    return BESJPR(n, store(D(B[0]) * D(B[2])));
}

float CMHZER(const float* B) {
    const int n = num::trunc_int(D(B[3]));
    return BESSJN(n, store(D(B[0]) * D(B[2])));
}

void CEHCUT(float A, int N, int M, float& KC, RootStatus* status) {
    cutoff_root(CEHZER, A, N, M, KC, status);
}

void CMHCUT(float A, int N, int M, float& KC, RootStatus* status) {
    cutoff_root(CMHZER, A, N, M, KC, status);
}

float HYBRF(const float* X) {
    const int n = num::trunc_int(D(HYBM.HYN));
    const float a = HYBM.HYA;
    const float k = HYBM.HYK;
    const float xs = HYBM.HYXS;
    const float x = X[0];
    const float u = store(D(a) * D(x));
    const float j = BESSJN(n, u);
    const float jp = BESJPR(n, u);
    // Above k the mode is evanescent: beta is not real and the value is NaN,
    // which no sign test counts as positive.
    const float beta = store(std::sqrt(D(k) * D(k) - D(x) * D(x)));
    const float d = store(FREE_SPACE_IMPEDANCE * D(j) / D(xs) - D(jp) * D(k) / D(x));
    return store(D(u) * D(k) * D(jp) / (n * D(beta) * D(j)) +
                 (n * D(beta) * D(j) / (D(x) * D(u))) / D(d));
}

void HYMK11(float A, float XS, float K, float& KC, RootStatus* status) {
    HYBM = HybridModeParameters{A, XS, K, 1.0f};
    float x[1] = {0.0f};
    int i = 1;
    for (; i <= 12; ++i) {
        x[0] = store((3.2 - 0.1 * i) / D(A));
        if (HYBRF(x) > 0.0f) break;
    }
    // i = 13 when no scan point was positive: the bracket 1.9/a to 2.0/a.
    KC = RTFLSP(HYBRF, store((3.2 - 0.1 * i) / D(A)), store((3.3 - 0.1 * i) / D(A)), x, 1,
                ROOT_TOLERANCE, status);
}
