// Natural cubic splines through tabulated points, and the difference of two
// angles in degrees.  Used by the curve drawing of the graphs, by the
// beamwidth search of the engine and by the mutual-resistance lookup of the
// array programs.
#pragma once

// Natural cubic spline (zero second derivative at both ends) through the N
// points (X, Y), X strictly increasing.  On [X(i), X(i+1)], with t = x - X(i):
//   y = Y(i) + B(i) t + C(i) t^2 + D(i) t^3
// B holds the slopes at the N points; C and D hold the coefficients of the
// N-1 intervals (C(N) is not written, D(N) is left from the elimination).
// With N = 2 the spline is the straight line through the two points.  With
// N = 1 the spline is the constant Y(1): B(1) = C(1) = D(1) = 0.  With N < 1
// nothing is written.
void SPLINP(const float* X, const float* Y, int N, float* B, float* C, float* D);

// Value YV and slope DYV at XV of the spline that SPLINP computed.  Below
// X(1) the first cubic is extended, above X(N) the last one.  With N < 1
// there is no spline: YV = DYV = 0.
void SPEVP(const float* X, const float* Y, const float* B, const float* C, const float* D, int N,
           float XV, float& YV, float& DYV);

// A - B for two angles in degrees, brought into -180 to 180 by one wrap:
// RELA(10, 350) = 20, RELA(0, 180) = -180, RELA(180, 0) = 180.
float RELA(float A, float B);
