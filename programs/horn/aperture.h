// Horn aperture current builders.
//
// A horn aperture is a grid of current elements in the plane z = 0: each cell
// carries the electric moment J = z x H and the magnetic moment M = E x z of
// the mode's transverse aperture field times the cell area, with the
// spherical phase error of the flare.  A builder writes one mode, scaled to
// unit radiated power, into an open current file: header record (count, kind
// 0, wavenumber) and one element record per cell, then rewrites every element
// record divided by sqrt of the power sum over (|Mx Jy| + |My Jx|) / area.
// The grid is formed and normalised in memory, then written (header and
// elements) and handed back as a current-element set; the file is never read
// back.
//
// Circular aperture (CHRCURR): nr = INT(A/DELTA + 0.5) rings of width
// dr = A/nr; ring t at rho = (t - 0.5) dr has INT(2 pi rho/DELTA + 0.5) cells
// of equal angle from phi = 0.  Records in ring order, then by phi.
//
// Rectangular aperture (RECCUR for TE, RMCCUR for TM): NX by NY cells of A/NX
// by B/NY, height A along x and width B along y centred on the origin, row by
// row (y outer, x inner).  Mode shapes are measured from the lower edges:
// x' = x + A/2, y' = y + B/2, kx = MX pi/A, ky = MY pi/B.
//   TE (Hz ~ cos kx x' cos ky y'):
//     M = w (kx sx cy, ky cx sy),  J = w (KZ/(omega mu0)) (ky cx sy, -kx sx cy)
//   TM (Ez ~ sin kx x' sin ky y'):
//     J = w (kx cx sy, ky sx cy),  M = w (KZ/(omega eps0)) (-ky sx cy, kx cx sy)
//   with w = area exp(-j (psi_x + psi_y)).  Both are fields of Maxwell's
//   equations in the guide: E = (-My, Mx)/area is divergence-free (TE) or
//   curl-free (TM) and H = z x E / Z_mode with Z_TE = omega mu0/KZ and
//   Z_TM = KZ/(omega eps0).  The TE_m0 modes (TE10, TE20, ...) are
//   x-directed magnetic currents M = w kx sx and J along -y.
//
// Every builder refuses to write anything, and says why, when the mode or the
// grid cannot give a unit-power current set, or when a word of the set (as
// written or as normalised) would not be a finite number in single
// precision: every cell is computed and checked before the first record.
#pragma once

#include "current.h"
#include "numerics.h"

namespace horn {

enum class BuildResult {
    built,
    not_propagating,   // the mode is at or below cut-off (or KC = 0)
    no_cells,          // the grid has no cell
    too_many_cells,    // more cells than the current-element set holds
    bad_flare,         // a slant radius below the aperture's half size, or 0
    no_power,          // the mode's currents vanish on the grid
    not_finite         // a word of the set would not be a finite number
};

// Text for a refusal: "is below cut-off", ...
const char* build_failure_text(BuildResult r);

// Cells of the circular grid of radius A and patch length DELTA (m);
// saturates above what the set holds.
long circular_cell_count(float A, float DELTA);

// CHRCURR, RECCUR and RMCCUR with the mode's set (count, kind 0, wavenumber,
// positions, cell areas and moments, as written) handed back in `mode`.
BuildResult circular_mode(num::complex TE, num::complex TM, num::complex X, num::complex Y, int N, float A, float L,
                          float KC, float K, float DELTA, int IU, float ROT, engine::CurrentSet& mode);
BuildResult rectangular_te_mode(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY,
                                int NX, int IU, engine::CurrentSet& mode);
BuildResult rectangular_tm_mode(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY,
                                int NX, int IU, engine::CurrentSet& mode);

// Add the mode set `mode` into `sum` with the weight sqrt(P) exp(j PHDEG
// degrees), taking count, wavenumber, positions and cell areas from the
// mode; the kind is merged as CURSUM does.
void add_mode(engine::CurrentSet& sum, const engine::CurrentSet& mode, float P, float PHDEG);

}  // namespace horn

// One circular-waveguide mode at unit power into the current file on channel
// IU.  TE, TM: weights of the magnetic-type and electric-type fields; X, Y:
// amplitudes of the cos(N phi) and sin(N phi) patterns; N Bessel order; A
// aperture radius, L slant radius, DELTA patch length (m); KC transverse and
// K free-space wavenumber; ROT rotation of the mode (rad): the pattern and the
// field vectors turn together.  A mode at or below cut-off writes nothing.
horn::BuildResult CHRCURR(num::complex TE, num::complex TM, num::complex X, num::complex Y, int N, float A,
                          float L, float KC, float K, float DELTA, int IU, float ROT);

// Add the current file on channel IU into the set with the weight
// sqrt(P) exp(j PHDEG degrees), taking count, wavenumber, positions and cell
// areas (EAREA) from the file; the kind is merged as CURSUM does
// (horn::add_mode into the system's set).
void CURSUMP(float P, float PHDEG, int IU);

// Clear every moment of the set's NP elements and set the kind to 0.
void CURZERO();

// One rectangular-waveguide TE (RECCUR) or TM (RMCCUR) mode at unit power
// into the current file on channel IU.  B width (y), A height (x), MY, MX
// mode numbers, LYZ and LXZ slant radii (m), KZ guide and K free-space
// wavenumbers, NY and NX cells.
horn::BuildResult RECCUR(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY, int NX,
                         int IU);
horn::BuildResult RMCCUR(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY, int NX,
                         int IU);
