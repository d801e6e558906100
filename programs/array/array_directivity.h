// The loaded planar array and its coupled directivity: the shared records
// LOCATE and ELEMENTS, the parameter vector APAR, the loader and evaluator
// KOLVIG, the array factor PLPAF, the coupled-array directivity DRCPA, the
// element efficiencies DRCPE with the efficiency-weighted copy of the array
// file, and AVEVAR and ATAN3.
//
// The three directivity programs differ in how elements couple:
//   Morvind, Zenbor  by spacing and by the angle of the spacing from the
//                    element beam ellipse's axes (rotated by a user angle)
//   Tulvan           by spacing only
// and in what the evaluation reports (Zenbor: no element table).
#pragma once

#include <array>
#include <string>

#include "numerics.h"

namespace array_dir {

enum class Variant { Morvind, Tulvan, Zenbor };

// Elements LOCATE and ELEMENTS hold.
constexpr int MAX_ELEMENTS = 30000;

// Channel of the efficiency-weighted copy.
constexpr int COPY_CHANNEL = 58;

// Element positions in wavelengths at the design frequency and excitations
// as stored in the array file.
struct Locate {
    std::array<float, MAX_ELEMENTS> XW{}, YW{}, ZW{};
    std::array<num::complex, MAX_ELEMENTS> CA{};
};
extern Locate LOCATE;

// Element positions in the user's length unit (morvind, tulvan).
struct Elements {
    std::array<float, MAX_ELEMENTS> XPOS{}, YPOS{};
};
extern Elements ELEMENTS;

// The evaluation's inputs and by-products, word n at [n-1]:
//   1 theta, 2 phi (radians)       3 taper ratio Re S / sqrt(sum |CA|^2)
//   4 array efficiency, dB         5 frequency ratio f / FREQ0
//   6, 7 reserved                  8 element count N
extern std::array<float, 8> APAR;

// A value that has none (the logarithm of a power that is zero or negative);
// printed as a marker, never as a number.
float no_value();

// Name of the program's listing file: "morvind.out", "tulvan.out" or
// "zenbor.out".
std::string listing_file(Variant variant);

// Length-unit labels of the element table (codes 1 to 5), two characters.
extern const std::array<const char*, 5> UNIT_LABEL2;

// Load (mode neither 2 nor 3): read the array on array_file::CHANNEL into
// LOCATE and APAR word 8; `frequency` returns FREQ0.  Evaluate (mode 2):
// frequency is the ratio f / FREQ0; returns the array directivity and
// efficiency in dB (no_value() where the logarithm has no value) and, in
// Morvind and Tulvan, runs DRCPE.  Close (mode 3): closes the array file.
// `rotation` is not read by Tulvan; the last three not by Zenbor.
void KOLVIG(Variant variant, int mode, float theta, float phi, float rotation, float element_directivity,
            float& frequency, float& directivity, float& efficiency, int listing_flag, int unit);

// Array factor of the loaded array in the direction and at the frequency
// ratio of APAR; sets word 3.
num::complex PLPAF(std::array<float, 8>& apar);

// 10 log10(|S|^2 / W), W the radiated power of the coupled array; sets
// APAR words 3 and 4.  no_value() when |S|^2 or W is zero or negative (and
// then word 4 too); word 4 is no_value() also for a taper ratio of zero or
// less.
float DRCPA(Variant variant, std::array<float, 8>& apar, float rotation);

// Cosine and sine of the beam-ellipse rotation (degrees), the axes in which
// a pair's spacing is measured.
struct PairAxes {
    float cr = 1.0f, sr = 0.0f;
};
PairAxes pair_axes(float rotation);

// The normalized mutual resistance of elements i and j (0-based) at the
// frequency ratio: by the spacing and its angle from the rotated axes
// (Morvind, Zenbor) or by the spacing only (Tulvan).
float pair_resistance(Variant variant, int i, int j, float ratio, const PairAxes& axes);

// How DRCPA and DRCPE find the resistances of the N^2 pairs; every way gives
// the same values, and the sums add them in the same order on any number of
// threads.
//   Automatic  the offset table when it needs fewer lookups than the pairs,
//              else a lookup per pair
//   Offsets    one lookup per distinct offset (the x and y differences of
//              the positions, as the lookup sees them) into a table that the
//              pairs read
//   Pairs      a lookup per ordered pair
// The lookups and the pairs' terms are shared out over the threads when the
// table's splines have no interval of zero length and the frequency ratio is
// not negative; otherwise one lookup per pair, one after the other.
enum class PairLookup { Automatic, Offsets, Pairs };
void set_pair_lookup(PairLookup how);

// The copy question, the element table with its averages (console and, with
// listing flag 1, the listing file) and the efficiency-weighted copy.  The
// answers come from the answer channel of INPUTL.
void DRCPE(Variant variant, std::array<float, 8>& apar, float rotation, float element_directivity, int listing_flag,
           int unit);

// Mean and sample variance (divisor N - 1; the spread of a single value is 0).
void AVEVAR(const float* data, int n, float& mean, float& variance);

// Two-argument arctangent with explicit zero cases.
float ATAN3(float y, float x);

}  // namespace array_dir
