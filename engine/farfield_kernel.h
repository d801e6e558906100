// Inner loop of the far field: (E-theta, E-phi) of the whole current-element
// set at many directions, over a structure-of-arrays copy of the set that is
// kept until the set changes.  Internal to the engine.
//
// Every direction is summed element by element in the order and with the
// roundings of FFPATR's own loop (each stored value rounded to single
// precision), so the results are FFPATR's bit for bit; four or eight
// directions go through the vector units side by side.
#pragma once

#include <array>
#include <vector>

#include "current.h"
#include "numerics.h"
#include "set_snapshot.h"

namespace engine::detail {

// The set with every element moved by an offset, by components: positions
// Q = RP + OFF as stored in single precision, moments as stored; the x
// components as singles (the first step of each of the kernel's sums is
// single precision), the others held as doubles (the conversion is exact).
// The stamp of the set and the
// offset it was made from are kept beside them, so that a change of the set
// is seen.
struct FarSet {
    int n = 0;
    bool electric = false;  // ITYPE < 2
    bool magnetic = false;  // ITYPE != 1
    float k = 0.0f;         // AK, rad/m
    float ce = 0.0f;        // imaginary part of -j omega mu0 (ohm/m), as stored
    std::array<float, 3> off{};
    alignas(64) std::array<float, MAX_ELEMENTS> qx{}, jr0{}, ji0{}, mr0{}, mi0{};
    alignas(64) std::array<double, MAX_ELEMENTS> qy{}, qz{};
    alignas(64) std::array<double, MAX_ELEMENTS> jr1{}, ji1{}, jr2{}, ji2{};
    alignas(64) std::array<double, MAX_ELEMENTS> mr1{}, mi1{}, mr2{}, mi2{};
    SetSnapshot made_from;  // the set state and offset this copy was made from
};

// The far-field copy of `set` moved by `off`, made again only when the set
// has changed (its stamp) or the offset differs (bit for bit) from the
// copy's.  Not for concurrent use: call it before work is shared out, then
// hand the copy to far_fields() on every thread.
const FarSet& far_set(const CurrentSet& set, const float* off);
// Copies made so far by far_set(): changes whenever the copy is made again.
unsigned long far_set_generation();

// (E-theta, E-phi) of `s` at the directions (theta[d], phi[d]) in radians,
// d = 0 .. count-1, equal bit for bit to FFPATR(off, theta[d], phi[d]) for
// the set the copy was made from.  Uses AVX-512 or AVX2 when the processor
// has it, the baseline instruction set otherwise; safe to call from several
// threads.
void far_fields(const FarSet& s, const float* theta, const float* phi, int count, num::complex* eth,
                num::complex* eph);

// The builds of far_fields(), for tests and benchmarks: baseline x86-64,
// AVX2 (only where avx2_available()) and AVX-512 (only where
// avx512_available()).
void far_fields_baseline(const FarSet& s, const float* theta, const float* phi, int count, num::complex* eth,
                         num::complex* eph);
void far_fields_avx2(const FarSet& s, const float* theta, const float* phi, int count, num::complex* eth,
                     num::complex* eph);
void far_fields_avx512(const FarSet& s, const float* theta, const float* phi, int count, num::complex* eth,
                       num::complex* eph);
bool avx2_available();
bool avx512_available();

// out[i] = cos(x[i]) rounded to single precision, i = 0 .. count-1, equal
// bit for bit to rounding the library's cosine (the pattern integrals'
// array factor), a vector at a time.
void single_cosines(const double* x, int count, float* out);
void single_cosines_baseline(const double* x, int count, float* out);
void single_cosines_avx2(const double* x, int count, float* out);
void single_cosines_avx512(const double* x, int count, float* out);

}  // namespace engine::detail
