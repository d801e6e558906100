// Horn aperture current builders and the area-carrying sum of the circular
// horns.
#include "aperture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bessel.h"
#include "constants.h"
#include "current.h"
#include "io.h"

using num::D;
using num::store;

namespace {

// One element of an aperture grid as it goes to its record (the z
// components, and the reserved words, stay zero).
using Cell = engine::CurrentElement;

// The count is narrowed to 32 bits, which is harmless because both builders bound it by
// MAX_ELEMENTS first. CHRCURR calls this after its cells and rectangular_mode before them.
void write_header(int channel, long count, float k) {
    engine::write_current_header(channel, {static_cast<std::int32_t>(count), engine::KIND_BOTH, k});
}

// Element i (1-based) of the file.
void write_cell(int channel, long i, const Cell& c) { engine::write_current_element(channel, i, c); }

// The cell's term of the power sum: (|Mx Jy| + |My Jx|) / area.
double power_term(const Cell& c) {
    // J and M are moments, density times area, so their product holds the area twice and one
    // division leaves density product times area. With Mx density 2, Jy density 3 and area 0.5 the
    // moments are 1 and 1.5, and the term is 1.5 / 0.5 = 3 = 2 * 3 * 0.5. Magnitudes are taken, so
    // the flare's phase does not enter.
    return (std::abs(D(c.M[0]) * D(c.J[1])) + std::abs(D(c.M[1]) * D(c.J[0]))) / D(c.area);
}

// The cell divided by s, as the normalisation rewrites it.
Cell normalized(Cell c, float s) {
    for (int k = 0; k < 3; ++k) {
        c.J[k] = store(D(c.J[k]) / D(s));
        c.M[k] = store(D(c.M[k]) / D(s));
    }
    return c;
}

// The cells of a grid, in record order.
using Cells = std::vector<Cell>;

// Divide every cell by the square root of the power sum, write the header
// (count, kind 0, wavenumber k) and the cells to the current file on
// `channel`, and put them into `mode`.  False when the sum is not a positive
// number (nothing is written then).
bool write_unit_power(Cells& cells, float k, int channel, engine::CurrentSet& mode) {
    float sum = 0.0f;
    for (const Cell& c : cells) sum = store(D(sum) + power_term(c));
    if (!(sum > 0.0f) || !std::isfinite(sum)) return false;
    const float s = store(std::sqrt(D(sum)));
    for (Cell& c : cells) c = normalized(c, s);
    const long count = static_cast<long>(cells.size());
    write_header(channel, count, k);
    for (long n = 1; n <= count; ++n) write_cell(channel, n, cells[static_cast<std::size_t>(n - 1)]);
    mode.set_NP(static_cast<std::int32_t>(count));
    mode.set_ITYPE(engine::KIND_BOTH);
    mode.set_AK(k);
    for (int i = 0; i < static_cast<int>(count); ++i) {
        const Cell& c = cells[static_cast<std::size_t>(i)];
        mode.RP(i) = c.position;
        mode.EAREA(i) = c.area;
        mode.CJ(i) = c.J;
        mode.CM(i) = c.M;
    }
    return true;
}

// Every cell of a grid through `visit`, in record order; the generator
// calls it once per cell.
using CellVisitor = std::function<void(const Cell&)>;
using CellGenerator = std::function<void(const CellVisitor&)>;

// Before anything is written: every word of every cell, as written and as
// normalised, is a finite number, and the power sum is positive and finite.
// The grid is generated twice more for this, never held in memory; the sum
// is the one the normalisation forms from the records read back (a record
// holds its floats exactly).
horn::BuildResult check_unit_power(const CellGenerator& cells) {
    bool finite = true;
    float sum = 0.0f;
    cells([&](const Cell& c) {
        finite = finite && engine::is_finite(c);
        sum = store(D(sum) + power_term(c));
    });
    if (!finite) return horn::BuildResult::not_finite;
    if (std::isinf(sum)) return horn::BuildResult::not_finite;
    if (!(sum > 0.0f) || !std::isfinite(sum)) return horn::BuildResult::no_power;
    const float s = store(std::sqrt(D(sum)));
    cells([&](const Cell& c) { finite = finite && engine::is_finite(normalized(c, s)); });
    return finite ? horn::BuildResult::built : horn::BuildResult::not_finite;
}

constexpr double TWO_PI = 2.0 * double(constants::PI);

// Rounds to the nearest whole ring: A/DELTA = 2.5 gives 3 rings and 0.4 gives none, which
// circular_cell_count then reports as 0 cells.
int ring_count(float A, float DELTA) { return num::trunc_int(D(A) / D(DELTA) + 0.5); }

// Cells of ring t.
int ring_cells(float rho, float DELTA) { return num::trunc_int(TWO_PI * D(rho) / D(DELTA) + 0.5); }

// Swaps the parts and rounds to single precision in one step, so the product itself adds no
// rounding error.
num::complex times_j(num::dcomplex z) { return store(num::dcomplex(-z.imag(), z.real())); }

}  // namespace

namespace horn {

const char* build_failure_text(BuildResult r) {
    switch (r) {
    case BuildResult::built: return "is built";
    case BuildResult::not_propagating: return "does not propagate (at or below cut-off)";
    case BuildResult::no_cells: return "has no aperture cell";
    case BuildResult::too_many_cells: return "has more aperture cells than the 30000 current elements of the set";
    case BuildResult::bad_flare: return "has a slant radius below the aperture's half size";
    case BuildResult::no_power: return "has no currents on the aperture grid (no radiated power)";
    case BuildResult::not_finite:
        return "has aperture currents that are not finite numbers in single precision (an aperture, slant radius"
               " or frequency beyond its range)";
    }
    return "";
}

// Repeats the ring arithmetic of CHRCURR without writing, and the two must stay in step because
// CHRCURR relies on this count for the capacity check. For A = 0.03 and DELTA = 0.01 there are 3
// rings at 0.005, 0.015 and 0.025 with 3, 9 and 16 cells, 28 in all.
long circular_cell_count(float A, float DELTA) {
    if (!(A > 0.0f) || !(DELTA > 0.0f)) return 0;
    const int nr = ring_count(A, DELTA);
    // Every ring has at least 2 cells, so more rings than elements already means too many cells,
    // and the loop over them is spared.
    if (nr > engine::MAX_ELEMENTS) return engine::MAX_ELEMENTS + 1L;
    // The ring width is stretched or shrunk from DELTA so that whole rings end exactly at A. With
    // no rings the quotient is infinite, but the loop does not run and the total stays 0.
    const float dr = store(D(A) / nr);
    long total = 0;
    for (int t = 1; t <= nr; ++t) {
        total += ring_cells(store((t - 0.5) * D(dr)), DELTA);
        if (total > engine::MAX_ELEMENTS) return engine::MAX_ELEMENTS + 1L;
    }
    return total;
}

}  // namespace horn

namespace horn {

BuildResult circular_mode(num::complex TE, num::complex TM, num::complex X, num::complex Y, int N, float A, float L,
                          float KC, float K, float DELTA, int IU, float ROT, engine::CurrentSet& mode) {
    if (!(D(K) * D(K) - D(KC) * D(KC) > 0.0) || !(KC > 0.0f)) return BuildResult::not_propagating;
    if (!(L >= A)) return BuildResult::bad_flare;
    const long cells = horn::circular_cell_count(A, DELTA);
    if (cells == 0) return BuildResult::no_cells;
    if (cells > engine::MAX_ELEMENTS) return BuildResult::too_many_cells;

    const float beta = store(std::sqrt(D(K) * D(K) - D(KC) * D(KC)));
    const int nr = ring_count(A, DELTA);
    const float dr = store(D(A) / nr);
    const double z0_over_kc = D(constants::ETA0) / D(KC);
    const CellGenerator grid = [&](const CellVisitor& visit) {
        for (int t = 1; t <= nr; ++t) {
            const float rho = store((t - 0.5) * D(dr));
            const float r1 = store(D(rho) - D(dr) / 2.0);
            const float r2 = store(D(rho) + D(dr) / 2.0);
            const float u = store(D(KC) * D(rho));
            const float jn = BESSJN(N, u);
            const float jp = BESJPR(N, u);
            const float psi = store(D(K) * (D(L) - std::sqrt(D(L) * D(L) - D(rho) * D(rho))));
            const num::complex e(store(std::cos(D(psi))), store(-std::sin(D(psi))));
            const int np = ring_cells(rho, DELTA);
            const float dphi = store(TWO_PI / np);
            const float q = store(N / (D(KC) * D(rho)));
            // Radial and azimuthal factors of the four field components.
            const num::dcomplex f_erho = D(beta) * D(jp) * D(TM) + D(q) * D(K) * D(jn) * D(TE);
            const num::dcomplex f_ephi = D(q) * D(beta) * D(jn) * D(TM) + D(K) * D(jp) * D(TE);
            const num::dcomplex f_hrho = D(q) * D(K) * D(jn) * D(TM) + D(beta) * D(jp) * D(TE);
            const num::dcomplex f_hphi = D(K) * D(jp) * D(TM) + D(q) * D(beta) * D(jn) * D(TE);
            const float area = store((D(r2) * D(r2) - D(r1) * D(r1)) * D(dphi) / 2.0);
            for (int p = 1; p <= np; ++p) {
                const float phi = store((p - 1) * D(dphi));
                const float d = store(D(phi) - D(ROT));
                // cos(N D) and sin(N D) enter the pattern factors unrounded.
                const double cn = std::cos(N * D(d));
                const double sn = std::sin(N * D(d));
                const num::complex a1 = store(D(X) * cn + D(Y) * sn);
                const num::complex a2 = store(D(Y) * cn - D(X) * sn);
                // -(j Z0/KC) e A1 (...), and so on; j z = (-Im z, Re z).
                const num::complex erho = times_j(-z0_over_kc * D(e) * D(a1) * f_erho);
                const num::complex ephi = times_j(-z0_over_kc * D(e) * D(a2) * f_ephi);
                const num::complex hrho = times_j(D(e) * D(a2) * f_hrho / D(KC));
                const num::complex hphi = times_j(-D(e) * D(a1) * f_hphi / D(KC));
                // The field's cylindrical components turn into x and y at the
                // cell's own azimuth phi: the mode's pattern is rotated by ROT
                // and its field vectors with it.
                const double c = std::cos(D(phi));
                const double s = std::sin(D(phi));
                Cell cell;
                cell.position[0] = store(D(rho) * c);
                cell.position[1] = store(D(rho) * s);
                cell.area = area;
                cell.J[0] = store(-(s * D(hrho) + c * D(hphi)) * D(area));
                cell.J[1] = store((c * D(hrho) - s * D(hphi)) * D(area));
                cell.M[0] = store((s * D(erho) + c * D(ephi)) * D(area));
                cell.M[1] = store(-(c * D(erho) - s * D(ephi)) * D(area));
                visit(cell);
            }
        }
    };
    if (!std::isfinite(K)) return BuildResult::not_finite;
    const BuildResult fits = check_unit_power(grid);
    if (fits != BuildResult::built) return fits;
    Cells grid_cells;
    grid([&](const Cell& cell) { grid_cells.push_back(cell); });
    if (!write_unit_power(grid_cells, K, IU, mode)) return BuildResult::no_power;
    return BuildResult::built;
}

void add_mode(engine::CurrentSet& sum, const engine::CurrentSet& mode, float P, float PHDEG) {
    const double a = D(PHDEG) * D(constants::DEGREE);
    const double m = std::sqrt(D(P));
    const num::complex w(store(m * std::cos(a)), store(m * std::sin(a)));
    const int n = mode.elements();
    sum.set_NP(mode.NP());
    sum.set_AK(mode.AK());
    sum.set_ITYPE(engine::merged_kind(sum.ITYPE(), mode.ITYPE()));
    for (int i = 0; i < n; ++i) {
        sum.EAREA(i) = mode.EAREA(i);
        engine::Vec3& rp = sum.RP(i);
        engine::Moment& cj = sum.CJ(i);
        engine::Moment& cm = sum.CM(i);
        for (int k = 0; k < 3; ++k) {
            rp[k] = mode.RP(i)[k];
            cj[k] = store(D(cj[k]) + D(w) * D(mode.CJ(i)[k]));
            cm[k] = store(D(cm[k]) + D(w) * D(mode.CM(i)[k]));
        }
    }
}

}  // namespace horn

horn::BuildResult CHRCURR(num::complex TE, num::complex TM, num::complex X, num::complex Y, int N, float A,
                          float L, float KC, float K, float DELTA, int IU, float ROT) {
    engine::CurrentSet mode;
    return horn::circular_mode(TE, TM, X, Y, N, A, L, KC, K, DELTA, IU, ROT, mode);
}

void CURSUMP(float P, float PHDEG, int IU) {
    engine::CurrentHeader h;
    if (!engine::read_current_header(IU, h)) io::fatal("Current file " + io::channel_name(IU) + " has no header");
    engine::require_element_capacity(h.NP, ("Current file " + io::channel_name(IU)).c_str());
    engine::CurrentSet mode;
    mode.set_NP(h.NP);
    mode.set_ITYPE(h.ITYPE);
    mode.set_AK(h.AK);
    for (int i = 0; i < mode.elements(); ++i) {
        Cell c;
        if (!engine::read_current_element(IU, i + 1, c))
            io::fatal("Current file " + io::channel_name(IU) + " ends before element " + std::to_string(i + 1));
        mode.RP(i) = c.position;
        mode.EAREA(i) = c.area;
        mode.CJ(i) = c.J;
        mode.CM(i) = c.M;
    }
    horn::add_mode(CURRENP, mode, P, PHDEG);
}

void CURZERO() {
    const int n = CURRENP.elements();
    for (int i = 0; i < n; ++i) {
        CURRENJ.CJ(i) = engine::Moment{};
        CURRENM.CM(i) = engine::Moment{};
    }
    CURRENP.set_ITYPE(0);
}

namespace {

// Selects the material constant, the mode numbers that carry no field, and the four current
// expressions.
enum class RectangularMode { TE, TM };

horn::BuildResult rectangular_mode(RectangularMode type, float B, float A, int MY, int MX, float LYZ, float LXZ,
                                   float KZ, float K, int NY, int NX, int IU, engine::CurrentSet& mode) {
    using horn::BuildResult;
    if (NX < 1 || NY < 1) return BuildResult::no_cells;
    if (static_cast<long>(NX) * NY > engine::MAX_ELEMENTS) return BuildResult::too_many_cells;
    if (!(KZ > 0.0f) || !std::isfinite(KZ)) return BuildResult::not_propagating;
    if (LXZ == 0.0f || LYZ == 0.0f || !std::isfinite(LXZ) || !std::isfinite(LYZ)) return BuildResult::bad_flare;
    // TE00 has no transverse field; a TM mode needs a variation both ways.
    if (type == RectangularMode::TE ? (MX == 0 && MY == 0) : (MX == 0 || MY == 0)) return BuildResult::no_power;
    const float pi = constants::PI;
    const float dx = store(D(A) / NX);
    const float dy = store(D(B) / NY);
    const float area = store(D(dx) * D(dy));
    // omega mu0 (TE) or omega eps0 (TM) for the wavenumber K.
    const float omega_material = type == RectangularMode::TE
                                     ? store(D(constants::LIGHT_SPEED) * D(K) * 400.0 * D(pi))
                                     : store(D(constants::LIGHT_SPEED) * D(K) * constants::EPS0);
    // KZ / omega mu0 (or omega eps0) enters each current as a factor of its
    // expression, not as a stored value.
    const double ratio = D(KZ) / D(omega_material);
    const float kx = store(MX * D(pi) / D(A));
    const float ky = store(MY * D(pi) / D(B));
    const CellGenerator grid = [&](const CellVisitor& visit) {
        for (int i = 1; i <= NY; ++i) {
            const float yp = store((i - 0.5) * D(dy));
            const float y = store(D(yp) - D(B) / 2.0);
            const float psi_y = store(D(K) * D(y) * D(y) / (2.0 * D(LYZ)));
            const num::complex ey(store(std::cos(D(psi_y))), store(-std::sin(D(psi_y))));
            const float cy = store(std::cos(D(ky) * D(yp)));
            const float sy = store(std::sin(D(ky) * D(yp)));
            for (int j = 1; j <= NX; ++j) {
                const float xp = store((j - 0.5) * D(dx));
                const float x = store(D(xp) - D(A) / 2.0);
                const float psi_x = store(D(K) * D(x) * D(x) / (2.0 * D(LXZ)));
                const num::complex ex(store(std::cos(D(psi_x))), store(-std::sin(D(psi_x))));
                const num::complex w = store(D(area) * D(store(D(ey) * D(ex))));
                const float cx = store(std::cos(D(kx) * D(xp)));
                const float sx = store(std::sin(D(kx) * D(xp)));
                const num::dcomplex wd = D(w);
                Cell c;
                c.position[0] = x;
                c.position[1] = y;
                c.area = area;
                if (type == RectangularMode::TE) {
                    // Along y: sy vanishes for MY = 0, and the zero of x-J and
                    // y-M keeps the sign it has always had in TE_m0 files.
                    const num::dcomplex jx = -wd * ratio * D(ky) * D(cx) * D(sy);
                    const num::dcomplex my = -wd * D(ky) * D(cx) * D(sy);
                    c.J[0] = store(MY == 0 ? jx : -jx);
                    c.J[1] = store(-wd * ratio * D(kx) * D(sx) * D(cy));
                    c.M[0] = store(wd * D(kx) * D(sx) * D(cy));
                    c.M[1] = store(MY == 0 ? my : -my);
                } else {
                    c.J[0] = store(wd * D(kx) * D(cx) * D(sy));
                    c.J[1] = store(wd * D(ky) * D(sx) * D(cy));
                    c.M[0] = store(-wd * ratio * D(ky) * D(sx) * D(cy));
                    c.M[1] = store(wd * ratio * D(kx) * D(cx) * D(sy));
                }
                visit(c);
            }
        }
    };
    if (!std::isfinite(K)) return BuildResult::not_finite;
    const BuildResult fits = check_unit_power(grid);
    if (fits != BuildResult::built) return fits;
    Cells cells;
    grid([&](const Cell& cell) { cells.push_back(cell); });
    if (!write_unit_power(cells, K, IU, mode)) return BuildResult::no_power;
    return BuildResult::built;
}

}  // namespace

namespace horn {
BuildResult rectangular_te_mode(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY,
                                int NX, int IU, engine::CurrentSet& mode) {
    return rectangular_mode(RectangularMode::TE, B, A, MY, MX, LYZ, LXZ, KZ, K, NY, NX, IU, mode);
}
BuildResult rectangular_tm_mode(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY,
                                int NX, int IU, engine::CurrentSet& mode) {
    return rectangular_mode(RectangularMode::TM, B, A, MY, MX, LYZ, LXZ, KZ, K, NY, NX, IU, mode);
}
}  // namespace horn

horn::BuildResult RECCUR(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY, int NX,
                         int IU) {
    engine::CurrentSet mode;
    return horn::rectangular_te_mode(B, A, MY, MX, LYZ, LXZ, KZ, K, NY, NX, IU, mode);
}

horn::BuildResult RMCCUR(float B, float A, int MY, int MX, float LYZ, float LXZ, float KZ, float K, int NY, int NX,
                         int IU) {
    engine::CurrentSet mode;
    return horn::rectangular_tm_mode(B, A, MY, MX, LYZ, LXZ, KZ, K, NY, NX, IU, mode);
}
