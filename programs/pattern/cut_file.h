// TICRA cut files and the cut record file.
//
// CUTPAF asks for a TICRA cut file, its frequency and the azimuths of its
// cuts, reads every cut (text record; header THSTART, THSTEP, NPTS, CUTPHI,
// POLKIND, CUTKIND, NCOMPS; NPTS records of E1 re, im, E2 re, im), turns the
// two components of each point into E-theta and E-phi by the first cut's
// POLKIND, writes them to the cut record file "YELSOR.001" and regrids that
// into the pattern file "YELSOR001.PAF" (left open on channel NPAF).
//
// Cut files are read as peer tools write them: any number of cuts, each with
// its text record and header; values in any free-format real notation
// (signs, leading blanks, E or D exponents), separated by blanks, commas or
// tabs; LF or CR LF line ends; values after the ones read are skipped.
//
// Cut record file: little-endian 4-byte reals in records of 4 (3 N + 2)
// bytes, N the first cut's point count.  Record 1: frequency, 2.0, number of
// cuts, N (rest zero).  Record i + 1: 0.0 (E-theta), CUTPHI, then for each
// point its polar angle, real and imaginary part; record NUMCUT + i + 1 the
// same for E-phi with 90.0 in word 1.
#pragma once

#include <string>

#include "numerics.h"

namespace pattern {

constexpr int CUT_FILE_CHANNEL = 20;
constexpr int CUT_RECORD_FILE_CHANNEL = 24;
constexpr int MAX_CUT_POINTS = 36001;  // points per cut (read buffers)
constexpr int MAX_TOTAL_POINTS = 32200;  // points of all cuts (pattern grid)
// Largest magnitude of a real or imaginary part of a field value in a cut
// file: its square, a power gain of 300 dB, and the programs' sums of such
// powers stay far inside single precision.
constexpr float MAX_FIELD_VALUE = 1e15f;
extern const char* const CUT_RECORD_NAME;  // "YELSOR.001"
extern const char* const PATTERN_FILE_NAME;  // "YELSOR001.PAF"

// (E-theta, E-phi) of a point with components E1, E2 by POLKIND; pc is the
// cut's azimuth in radians.
void convert_components(int polkind, float pc, num::complex e1, num::complex e2, num::complex& eth,
                        num::complex& eph);

}  // namespace pattern

// Dialogue, cut file, cut record file and pattern file of one pass; answers
// from channel IU (echoed when it is the answer file), pattern file left open
// on NPAF; FREQ the frequency typed.  A frequency that is not positive and
// finite, or whose wavelength is not, and azimuths without a finite step are
// refused (asked again at the keyboard, status 1 from the answer file).  The
// whole cut file is read and checked before either file is written: a value
// that is no finite single-precision number, a field part beyond
// MAX_FIELD_VALUE or a cut off the first cut's polar-angle grid ends the run
// with a message naming the file, the cut and the line.
void CUTPAF(int IU, int NPAF, float& FREQ);
