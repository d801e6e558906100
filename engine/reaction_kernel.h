// Inner loop of the near field: the field sums of the whole current-element
// set at one point, over a structure-of-arrays copy of the set.  Shared by
// NFPATR and POWCOL.  Internal to the engine.
#pragma once

#include <array>
#include <vector>

#include "current.h"
#include "numerics.h"

namespace engine::detail {

constexpr int LANES = 4;
constexpr int PADDED_ELEMENTS = MAX_ELEMENTS + LANES;

// The set with every element moved by an offset, by components (single
// precision, as stored: converting to double is exact).  Entries from n up to
// the next multiple of LANES are padding: zero moments, valid = 0.
struct SourceArrays {
    alignas(64) std::array<float, PADDED_ELEMENTS> x, y, z;
    alignas(64) std::array<float, PADDED_ELEMENTS> jr0, ji0, jr1, ji1, jr2, ji2;
    alignas(64) std::array<float, PADDED_ELEMENTS> mr0, mi0, mr1, mi1, mr2, mi2;
    alignas(64) std::array<float, PADDED_ELEMENTS> valid;
    int n = 0;       // elements
    int padded = 0;  // n rounded up to a multiple of LANES
    bool electric = false;  // ITYPE < 2
    bool magnetic = false;  // ITYPE != 1
    double k = 0.0;         // wavenumber, rad/m
};

// Copy `set` (every element moved by off, positions stored in single
// precision as Q = RP + OFF) into `s`.
void load_sources(SourceArrays& s, const CurrentSet& set, const float* off);
// The engine's copy of `set` moved by off, made again only when the set has
// changed (its stamp) or the offset differs from the copy's.  Not for
// concurrent use: call it before work is shared out.
const SourceArrays& kept_sources(const CurrentSet& set, const float* off);

// Sums over the set at the point (px, py, pz), in double precision:
//   ge_j = sum GE J, gh_j = sum GH J, ge_m = sum GE M, gh_m = sum GH M
// with GE, GH the kernels of GREJC and GRHJC; [component][re, im].
// E = CE ge_j - gh_m and H = gh_j + CH ge_m.
struct FieldSums {
    double ge_j[3][2], gh_j[3][2], ge_m[3][2], gh_m[3][2];
    long coincident;  // source elements on the field point (left out)
};
void field_sums(const SourceArrays& s, double px, double py, double pz, FieldSums& out);

// The reaction of the set on one receiving element at (px, py, pz) with
// moments J, M ([component][re, im]), without the field in between:
//   E . J - H . M = CE te - tx - CH tm, with
//   te = sum (GE Jq) . J,  tm = sum (GE Mq) . M,
//   tx = sum (GH Mq) . J + (GH Jq) . M   ([re, im] each).
struct ReactionSums {
    double te[2], tm[2], tx[2];
    long coincident;
};
void reaction_sums(const SourceArrays& s, double px, double py, double pz, const double (&J)[3][2],
                   const double (&M)[3][2], ReactionSums& out);

// One receiving element of a reaction: position and moments as POWCOL has
// placed and turned them ([component][re, im]).
struct Receiver {
    double p[3];
    double J[3][2], M[3][2];
};

// Sum over the receiving elements of E . J - H . M, i.e. of
// CE te - tx - CH tm from reaction_sums, in double precision.  Each
// receiving element's term is formed on its own (on the engine's threads,
// threads.h) and the terms are added in the order of `r`, so the sum is the
// same bit for bit on any thread count.  Coincident pairs are added to
// `coincident`.
num::dcomplex reaction_total(const SourceArrays& s, const std::vector<Receiver>& r, num::dcomplex ce,
                             num::dcomplex ch, long& coincident);

}  // namespace engine::detail
