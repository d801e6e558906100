// Real and complex 3-vectors and 3 x 3 matrices.
//
// Matrices are stored by columns: element (i, j) of an L x M matrix is at
// [(j-1) L + (i-1)].  Sums run over the index in increasing order and
// accumulate in single precision (each step evaluated in double and stored).
// A direction vector X holds theta in X[1] and phi in X[2] (radians); X[0]
// is not read.
#pragma once

#include "numerics.h"

// OUT (L x N) = A (L x M) B (M x N).
void MTMULT(const float* A, const float* B, float* OUT, int L, int M, int N);
// OUT = transpose(R) V: OUT(i) = sum over j of R(j, i) V(j).
void CVTROT(const num::complex* V, const float* R, num::complex* OUT);
// OUT = A V, A complex 3 x 3.
void CMTMUL(const num::complex* A, const num::complex* V, num::complex* OUT);
// OUT = A x B, complex.
void CCROSS(const num::complex* A, const num::complex* B, num::complex* OUT);
// OUT = R x V, R real, V complex.
void VCROSS(const float* R, const num::complex* V, num::complex* OUT);
// OUT = A U + T V.
void VLINC(float A, const float* U, float T, const float* V, float* OUT);
// A . B of real 3-vectors.
float DOT(const float* A, const float* B);
// Sum of A(i) B(i) of complex 3-vectors, without conjugation.
num::complex CCDOT(const num::complex* A, const num::complex* B);
// Radial unit vector (sin t cos p, sin t sin p, cos t) of X = (-, t, p).
void ARADS(const float* X, float* R);
// Theta unit vector (cos t cos p, cos t sin p, -sin t).
void ATHET(const float* X, float* T);
// Phi unit vector (-sin p, cos p, 0); theta not read.
void APHI(const float* X, float* P);
// Radial, theta and phi unit vectors of the direction (TH, PH).
void FFDIRC(float TH, float PH, float* R, float* T, float* P);
// Returns 0; its arguments are not read.
float BLOCKN(const void* A, const void* B, const void* C);
