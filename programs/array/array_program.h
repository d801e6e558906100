// The dialogue and frequency pass of the array directivity programs
// morvind, tulvan and zenbor: array file, coupling file, rotation, listing,
// frequency sweep, per-frequency results and (zenbor) the graphs.
#pragma once

#include "array_directivity.h"

namespace array_program {

// Table of the frequency sweep.
constexpr int MAX_FREQUENCIES = 2048;

// Run the program of `variant` from its first question to its end.
void run(array_dir::Variant variant);

// INT((stop - start)/step + 1.4), or 0 for a zero step.
int frequency_count(float start, float stop, float step);

}  // namespace array_program
