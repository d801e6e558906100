// Natural cubic spline through tabulated points, its evaluation, and the
// difference of two angles in degrees.
#include "splines.h"

#include <cmath>

#include "numerics.h"

using num::D;
using num::store;

void SPLINP(const float* X, const float* Y, int N, float* B, float* C, float* Dc) {
    if (N < 1) return;
    if (N == 1) {
        // One point: the constant through it (the tridiagonal system would
        // be 0 = 0 and its solution a division by zero).
        B[0] = 0.0f;
        C[0] = 0.0f;
        Dc[0] = 0.0f;
        return;
    }

    // The unknowns are the slopes B(i).  Build the tridiagonal system: its
    // diagonal in D, its off-diagonal (the reciprocal interval widths) in C,
    // its right side in B.
    B[0] = 0.0f;
    Dc[0] = 0.0f;
    for (int i = 0; i < N - 1; ++i) {
        C[i] = store(1.0 / (D(X[i + 1]) - D(X[i])));
        B[i + 1] = store(3.0 * (D(Y[i + 1]) - D(Y[i])) * D(C[i]) * D(C[i]));
        Dc[i + 1] = store(2.0 * D(C[i]));
        B[i] = store(D(B[i]) + D(B[i + 1]));
        Dc[i] = store(D(Dc[i]) + D(Dc[i + 1]));
    }

    // Forward elimination.
    for (int i = 1; i < N; ++i) {
        const float t = store(D(C[i - 1]) / D(Dc[i - 1]));
        Dc[i] = store(D(Dc[i]) - D(t) * D(C[i - 1]));
        B[i] = store(D(B[i]) - D(t) * D(B[i - 1]));
    }

    // Back substitution: B becomes the slopes.
    B[N - 1] = store(D(B[N - 1]) / D(Dc[N - 1]));
    for (int k = N - 2; k >= 0; --k) B[k] = store((D(B[k]) - D(C[k]) * D(B[k + 1])) / D(Dc[k]));

    // Second- and third-order coefficients of each interval from the slopes
    // at its ends and its chord slope s; C(i) still holds 1 / width.
    for (int i = 0; i < N - 1; ++i) {
        const double r = D(C[i]);
        const float s = store((D(Y[i + 1]) - D(Y[i])) * r);
        Dc[i] = store((D(B[i]) + D(B[i + 1]) - 2.0 * D(s)) * r * r);
        C[i] = store((3.0 * D(s) - 2.0 * D(B[i]) - D(B[i + 1])) * r);
    }
}

void SPEVP(const float* X, const float* Y, const float* B, const float* C, const float* Dc, int N,
           float XV, float& YV, float& DYV) {
    // Bisection for the interval [X(l), X(l+1)] that holds XV; outside the
    // table the first or the last interval is taken.  Indices are 1-based
    // here as in the table's description; a comparison that fails (XV not a
    // number) narrows from above, so the search always ends.
    if (N < 1) {
        YV = 0.0f;
        DYV = 0.0f;
        return;
    }
    int l = 1;
    int u = N;
    while (u > l + 1) {
        const int m = (l + u) / 2;
        const double dx = D(XV) - D(X[m - 1]);
        if (dx > 0.0) {
            l = m;
        } else if (dx == 0.0) {
            l = m;
            break;
        } else {
            u = m;
        }
    }
    const int i = l - 1;
    const float t = store(D(XV) - D(X[i]));
    const double td = D(t);
    YV = store(D(Y[i]) + td * (D(B[i]) + td * (D(C[i]) + td * D(Dc[i]))));
    DYV = store(D(B[i]) + td * (2.0 * D(C[i]) + 3.0 * td * D(Dc[i])));
}

float RELA(float A, float B) {
    // Angles of opposite signs: bring the negative one up by a turn first.
    if (D(A) * D(B) < 0.0) {
        if (A < 0.0f)
            A = store(D(A) + 360.0);
        else
            B = store(D(B) + 360.0);
    }
    float R = store(D(A) - D(B));
    if (std::fabs(D(R)) > 180.0) R = R < 0.0f ? store(D(R) + 360.0) : store(D(R) - 360.0);
    return R;
}
