// Real and complex 3-vectors and 3 x 3 matrices (stored by columns).
#include "vector3.h"

#include <cmath>

using num::D;
using num::store;

// Entries are written straight into OUT while A and B are still being read, so OUT must not
// overlap either input. With L = 3, i = 1 and k = 2 the factor from A is A[7], row 2 of column 3.
void MTMULT(const float* A, const float* B, float* OUT, int L, int M, int N) {
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < L; ++i) {
            float s = 0.0f;
            // Rounding the running sum at every step makes the last bits depend on the order of k;
            // a sum kept in double could round differently.
            for (int k = 0; k < M; ++k) s = store(D(s) + D(A[k * L + i]) * D(B[j * M + k]));
            OUT[j * L + i] = s;
        }
}

void CVTROT(const num::complex* V, const float* R, num::complex* OUT) {
    num::complex o[3];
    // R[i * 3 + j] runs down column i, which gives the transpose without forming it; CMTMUL's A[j
    // * 3 + i] runs along row i instead.
    for (int i = 0; i < 3; ++i) {
        num::complex s(0.0f, 0.0f);
        for (int j = 0; j < 3; ++j) s = store(D(s) + D(R[i * 3 + j]) * D(V[j]));
        o[i] = s;
    }
    for (int i = 0; i < 3; ++i) OUT[i] = o[i];
}

void CMTMUL(const num::complex* A, const num::complex* V, num::complex* OUT) {
    num::complex o[3];
    for (int i = 0; i < 3; ++i) {
        num::complex s(0.0f, 0.0f);
        for (int j = 0; j < 3; ++j) s = store(D(s) + D(A[j * 3 + i]) * D(V[j]));
        o[i] = s;
    }
    // Copying only after all three sums are done lets OUT be the same array as V.
    for (int i = 0; i < 3; ++i) OUT[i] = o[i];
}

void CCROSS(const num::complex* A, const num::complex* B, num::complex* OUT) {
    num::complex o[3];
    // Each component needs the other two of both inputs, so the results wait in o in case OUT is A
    // or B.
    o[0] = store(D(A[1]) * D(B[2]) - D(A[2]) * D(B[1]));
    o[1] = store(D(A[2]) * D(B[0]) - D(A[0]) * D(B[2]));
    o[2] = store(D(A[0]) * D(B[1]) - D(A[1]) * D(B[0]));
    for (int i = 0; i < 3; ++i) OUT[i] = o[i];
}

void VCROSS(const float* R, const num::complex* V, num::complex* OUT) {
    num::complex o[3];
    o[0] = store(D(R[1]) * D(V[2]) - D(R[2]) * D(V[1]));
    o[1] = store(D(R[2]) * D(V[0]) - D(R[0]) * D(V[2]));
    o[2] = store(D(R[0]) * D(V[1]) - D(R[1]) * D(V[0]));
    for (int i = 0; i < 3; ++i) OUT[i] = o[i];
}

void VLINC(float A, const float* U, float T, const float* V, float* OUT) {
    // Element i depends only on U[i] and V[i], so OUT may be U or V itself.
    for (int i = 0; i < 3; ++i) OUT[i] = store(D(A) * D(U[i]) + D(T) * D(V[i]));
}

float DOT(const float* A, const float* B) {
    float s = 0.0f;
    for (int i = 0; i < 3; ++i) s = store(D(s) + D(A[i]) * D(B[i]));
    return s;
}

num::complex CCDOT(const num::complex* A, const num::complex* B) {
    num::complex s(0.0f, 0.0f);
    // Without conjugation a nonzero vector can give zero: (1, i, 0) with itself gives 1 - 1 = 0.
    for (int i = 0; i < 3; ++i) s = store(D(s) + D(A[i]) * D(B[i]));
    return s;
}

void ARADS(const float* X, float* R) {
    double t = D(X[1]), p = D(X[2]);
    R[0] = store(std::sin(t) * std::cos(p));
    R[1] = store(std::sin(t) * std::sin(p));
    R[2] = store(std::cos(t));
}

void ATHET(const float* X, float* T) {
    // Both angles are read before T is written. At theta = 0 the result is still (cos p, sin p,
    // -0), so phi matters at the pole.
    double t = D(X[1]), p = D(X[2]);
    T[0] = store(std::cos(t) * std::cos(p));
    T[1] = store(std::cos(t) * std::sin(p));
    T[2] = store(-std::sin(t));
}

void APHI(const float* X, float* P) {
    double p = D(X[2]);
    P[0] = store(-std::sin(p));
    P[1] = store(std::cos(p));
    P[2] = 0.0f;
}

namespace {
// The direction vector FFDIRC builds and keeps.
float ffdirc_x[3] = {1.0f, 0.0f, 0.0f};
}  // namespace

void FFDIRC(float TH, float PH, float* R, float* T, float* P) {
    // The three calls below take their angles from this shared array, so it is filled first, and
    // calls to FFDIRC must not run concurrently.
    ffdirc_x[0] = 1.0f;
    ffdirc_x[1] = TH;
    ffdirc_x[2] = PH;
    ARADS(ffdirc_x, R);
    ATHET(ffdirc_x, T);
    APHI(ffdirc_x, P);
}

float BLOCKN(const void*, const void*, const void*) { return 0.0f; }
