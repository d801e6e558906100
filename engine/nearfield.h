// Exact free-space near field of the current-element set and the reaction
// between the set and a receiving element read from a current file.
// Time convention exp(+j omega t); outgoing waves carry exp(-jkR).
// Lengths in m, E in V/m, H in A/m; kernels are complex 3 x 3 matrices
// stored by columns.
#pragma once

#include "current.h"
#include "numerics.h"

// RR(i, j) = D(i) D(j) / R^2 with D = P - Q, and R = |D|.  R = 0 gives RR = 0.
void RRMAT(const float* P, const float* Q, float* RR, float& R);
// X v = u x v with u = (P - Q)/R (cross-product matrix of the unit
// separation), and R = |P - Q|.  R = 0 gives X = 0.
void RCROSSI(const float* P, const float* Q, float* X, float& R);
// Dyadic kernel of E from an electric moment at Q seen at P (without the
// factor -j omega mu0): [(1 - 1/x^2 - j/x) I + (3/x^2 - 1 + 3j/x) uu]
// exp(-jx)/(4 pi R), x = K R.  A coincident point (see below) gives G = 0.
void GREJC(const float* P, const float* Q, float K, num::complex* G);
// Curl kernel of H from an electric moment: -(1 + jx) exp(-jx)/(4 pi R^2) X,
// X from RCROSSI.  A coincident point gives G = 0.
void GRHJC(const float* P, const float* Q, float K, num::complex* G);

// Field E, H at the point P of the system's set (CURRENP) with every element
// moved by OFF: engine::near_field of that set.
void NFPATR(const float* OFF, const float* P, num::complex* E, num::complex* H);

// Half the reaction of the system's set (CURRENP) on the element in the
// current file on channel IU, that element rotated by ROT (3 x 3 by columns)
// about ORG and moved by OFF: engine::half_reaction with the set read from
// the file.
num::complex POWCOL(int IU, const float* OFF, const float* ROT, const float* ORG);

namespace engine {

// The identity rotation and the origin: a receiving element only translated.
constexpr Mat3 NO_ROTATION = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
constexpr Vec3 ORIGIN = {0.0f, 0.0f, 0.0f};

// Field E, H (complex 3-vectors) of `set`, every element moved by `off`, at
// the point `p`.
void near_field(const CurrentSet& set, const Vec3& off, const Vec3& p, num::complex* E, num::complex* H);

// Half the reaction of the transmitting set `source` on the receiving set
// `receiver`, each receiving element turned by `rot` (3 x 3 by columns)
// about `org` and moved by `off`: the sum over receiving elements of
// (E . J' - H . M') / 2, no conjugation, and the coincident source/receiving
// pairs it left out (see COINCIDENT_KR).  Only the receiver's positions and
// moments of its NP elements are used (not its kind or wavenumber).
struct HalfReaction {
    num::complex value;
    long coincident = 0;
};
HalfReaction reaction_of(const CurrentSet& source, const CurrentSet& receiver, const Vec3& off,
                         const Mat3& rot = NO_ROTATION, const Vec3& org = ORIGIN);
// Its value, the coincident pairs added to near_field_guard().
num::complex half_reaction(const CurrentSet& source, const CurrentSet& receiver, const Vec3& off,
                           const Mat3& rot = NO_ROTATION, const Vec3& org = ORIGIN);

// A source element closer to the field point than this many radians of
// phase (k R below it, a few millionths of a wavelength) counts as
// coincident: the field is singular there, so the element is left out of the
// sum (contributes zero) and counted.
constexpr double COINCIDENT_KR = 1.0e-5;

// Coincident source/field point pairs met by NFPATR, POWCOL and the kernels
// since the last reset.  A program resets it before a reaction and, when it
// is non-zero afterwards, reports that the spacing puts elements on top of
// each other (the value at that spacing is not a valid reaction).
struct NearFieldGuard {
    long coincident = 0;
};
// The count so far, and its reset.
const NearFieldGuard& near_field_guard();
void reset_near_field_guard();

// True when a receiving element of `receiver`, moved by `off`, and a source
// element of `source`, both carrying current, lie at the same point (closer
// than COINCIDENT_KR / AK).  A program asks after a reaction that met
// coincident pairs: pairs without current are harmless (they are left out),
// a pair that both carry current makes the reaction meaningless.
bool receiving_on_source(const CurrentSet& source, const CurrentSet& receiver, const Vec3& off);
// The same with the system's set as the source and the receiving element in
// the current file on `channel` (false when the file ends early).
bool receiving_on_source(int channel, const float* off);

}  // namespace engine
