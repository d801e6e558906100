// Vector and matrix routines: storage by columns, which operand is
// transposed, no conjugation.  Expected values are worked by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "vector3.h"

namespace {

using C = num::complex;

// The identity case only shows that values pass through unchanged, since a matrix equal to its own
// transpose cannot reveal which way it is applied. The rotation that follows settles that.
TEST(Vector3, CvtrotAppliesTheTransposeOfAColumnStoredMatrix) {
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const C v[3] = {{1, 2}, {-3, 0.5f}, {0, -1}};
    C out[3];
    CVTROT(v, identity, out);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], v[i]);
    // +90 degrees about z: columns (0,1,0), (-1,0,0), (0,0,1); its transpose
    // turns (1,0,0) into (0,-1,0).
    const float rz[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const C x[3] = {{1, 0}, {0, 0}, {0, 0}};
    CVTROT(x, rz, out);
    // Each output is one stored column of rz dotted with x, so column (-1,0,0) gives out[1] = -1.
    // Applying rz itself would give +1 there.
    EXPECT_EQ(out[0], C(0, 0));
    EXPECT_EQ(out[1], C(-1, 0));
    EXPECT_EQ(out[2], C(0, 0));
}

TEST(Vector3, MtmultOfARowVectorMatchesCvtrot) {
    const float r[9] = {0.36f, 0.48f, -0.8f, -0.8f, 0.6f, 0.0f, 0.48f, 0.64f, 0.6f};
    const float row[3] = {1.5f, -2.0f, 0.25f};
    float out[3];
    MTMULT(row, r, out, 1, 3, 3);
    const C v[3] = {{1.5f, 0}, {-2.0f, 0}, {0.25f, 0}};
    C w[3];
    CVTROT(v, r, w);
    // Exact equality means both routines must round alike, so a change to the precision or order
    // of the sums in one of them can fail here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], w[i].real());
    // By hand: out(j) = sum_k row(k) R(k, j).
    EXPECT_NEAR(out[0], 1.5 * 0.36 - 2.0 * 0.48 + 0.25 * -0.8, 1e-6);
    EXPECT_NEAR(out[1], 1.5 * -0.8 - 2.0 * 0.6, 1e-6);
    EXPECT_NEAR(out[2], 1.5 * 0.48 - 2.0 * 0.64 + 0.25 * 0.6, 1e-6);
}

TEST(Vector3, MtmultOfGeneralShapes) {
    // A (2 x 3) by columns: rows (1 2 3), (4 5 6); B (3 x 2): rows (7 8), (9 10), (11 12).
    const float a[6] = {1, 4, 2, 5, 3, 6};
    const float b[6] = {7, 9, 11, 8, 10, 12};
    float out[4];
    // The shape arguments are rows of A, the shared dimension, then columns of B. The result is
    // also stored by columns: out[1] = 4*7 + 5*9 + 6*11 = 139 is row 2 of column 1, where row
    // storage would hold 64.
    MTMULT(a, b, out, 2, 3, 2);
    EXPECT_EQ(out[0], 58.0f);
    EXPECT_EQ(out[1], 139.0f);
    EXPECT_EQ(out[2], 64.0f);
    EXPECT_EQ(out[3], 154.0f);
}

TEST(Vector3, ComplexProductsDoNotConjugate) {
    const C j[3] = {{0, 1}, {0, 0}, {0, 0}};
    // j times j is -1; conjugating either operand would give +1.
    EXPECT_EQ(CCDOT(j, j), C(-1, 0));
    const C a[3] = {{1, 1}, {2, 0}, {0, -1}};
    const C b[3] = {{0, 2}, {1, 1}, {3, 0}};
    // (1+j)(2j) + 2(1+j) + (-j)3 = -2+2j + 2+2j - 3j = j
    EXPECT_EQ(CCDOT(a, b), C(0, 1));
    // A (complex 3 x 3 by columns) times V.
    const C m[9] = {{1, 0}, {0, 0}, {0, 0}, {0, 1}, {2, 0}, {0, 0}, {0, 0}, {0, 0}, {1, -1}};
    C out[3];
    // The off-diagonal j sits at m[3], row 1 of column 2, so it must reach out[0] = (1+j) + 2j =
    // 1+3j. Reading m by rows would move it into out[1].
    CMTMUL(m, a, out);
    EXPECT_EQ(out[0], C(1, 1) + C(0, 1) * C(2, 0));
    EXPECT_EQ(out[1], C(4, 0));
    EXPECT_EQ(out[2], C(1, -1) * C(0, -1));
    CCROSS(a, b, out);
    EXPECT_EQ(out[0], C(2, 0) * C(3, 0) - C(0, -1) * C(1, 1));
    EXPECT_EQ(out[1], C(0, -1) * C(0, 2) - C(1, 1) * C(3, 0));
    EXPECT_EQ(out[2], C(1, 1) * C(1, 1) - C(2, 0) * C(0, 2));
    const float r[3] = {1, 2, 3};
    VCROSS(r, b, out);
    EXPECT_EQ(out[0], C(6, 0) - C(3, 3) * C(1, 0));
    EXPECT_EQ(out[1], C(0, 6) - C(3, 0));
    EXPECT_EQ(out[2], C(1, 1) - C(0, 4));
}

TEST(Vector3, LineCombinationAndDot) {
    const float u[3] = {1, 2, 3}, v[3] = {0.5f, -1, 4};
    float out[3];
    VLINC(1.0f, u, 2.0f, v, out);
    EXPECT_EQ(out[0], 2.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 11.0f);
    EXPECT_EQ(DOT(u, v), 10.5f);
    // Three null pointers require BLOCKN to return zero without reading its arguments.
    EXPECT_EQ(BLOCKN(nullptr, nullptr, nullptr), 0.0f);
}

TEST(Vector3, DirectionUnitVectors) {
    const float deg = 0.01745329f;
    float x[3] = {1, 0, 0}, v[3];
    // x holds radius, theta and phi in radians. The -0.0f expectations also accept +0, because the
    // two compare equal.
    APHI(x, v);
    EXPECT_EQ(v[0], -0.0f);
    EXPECT_EQ(v[1], 1.0f);
    ATHET(x, v);
    EXPECT_EQ(v[0], 1.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], -0.0f);
    x[1] = 90 * deg;
    x[2] = 90 * deg;
    // The rounded degree factor leaves the angles just short of a right angle, hence a tolerance.
    ARADS(x, v);
    EXPECT_NEAR(v[0], 0.0, 1e-6);
    EXPECT_NEAR(v[1], 1.0, 1e-6);
    EXPECT_NEAR(v[2], 0.0, 1e-6);
    // The three vectors of any direction are orthonormal and r x theta = phi.
    float r[3], t[3], p[3];
    FFDIRC(0.7f, -2.1f, r, t, p);
    double worst = 0.0;
    worst = std::max(worst, std::fabs(DOT(r, r) - 1.0));
    worst = std::max(worst, std::fabs(DOT(t, t) - 1.0));
    worst = std::max(worst, std::fabs(DOT(p, p) - 1.0));
    worst = std::max({worst, std::fabs(num::D(DOT(r, t))), std::fabs(num::D(DOT(r, p))), std::fabs(num::D(DOT(t, p)))});
    // Dot products cannot see a flipped vector; the cross product fixes the handedness.
    worst = std::max(worst, std::fabs(static_cast<double>(r[1] * t[2] - r[2] * t[1] - p[0])));
    worst = std::max(worst, std::fabs(static_cast<double>(r[2] * t[0] - r[0] * t[2] - p[1])));
    worst = std::max(worst, std::fabs(static_cast<double>(r[0] * t[1] - r[1] * t[0] - p[2])));
    EXPECT_LT(worst, 2e-7) << "worst " << worst;
}

}  // namespace
