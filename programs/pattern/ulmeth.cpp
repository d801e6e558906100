// ulmeth: normalized mutual resistance of two rotationally symmetric
// Gaussian-beam elements versus spacing: the theta integral of the pattern
// times 1 + J0(2 pi s sin theta) up to the switch spacing, CF sin x / x
// beyond, both normalised by the summed directivity; the difference from
// sin x / x beside.  Every answer at the keyboard.
#include <cmath>

#include "analytic_dialogue.h"
#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "quadrature.h"

// Sets up one pass for run_beam_program to drive. The pass settles a usable beam first, since
// gain, directivity and both resistance terms derive from its exponent A. It then asks for the
// switch spacing and the sweep, writes the listing head, and gives the plane loop a near and a far
// callback holding copies of the beam's constants. Typed answers must follow that order.
int main() {
    using namespace coupling;
    using num::D;
    using num::store;
    constexpr int LIMIT = 2048;
    const float K = store(2.0 * D(constants::PI));

    pattern::BeamProgram program;
    program.title = " Mutual Resistance of Gaussian Beam Pattern";
    program.stem = "ulmeth";
    program.pass = [K](const pattern::Printer& printer, bool plots) {
        float BW = 0, L = 0, A = 0;
        for (;;) {
            ask_reals(" Enter Beamwidth, level dB ", BW, L);
            // Tested before GAUEXP, so a level of 0 never reaches it; a refusal here or below asks
            // for both numbers again.
            if (!pattern::gaussian_beam_usable(BW, L)) {
                refuse("Beamwidth and level refused: the beamwidth must lie between 0 and 360 degrees and the "
                       "level must not be 0");
                continue;
            }
            A = GAUEXP(K, BW, L);
            if (!pattern::resolvable_beam(2.0 * D(K) * D(A) * (1.0 - std::cos(D(constants::PI) / 32.0)))) {
                refuse("Beamwidth refused: too narrow for the integration");
                continue;
            }
            break;
        }
        num::complex e1, e2;
        GAUPAT(K, 0.0f, 0.0f, A, A, 0.0f, e1, e2);
        // Boresight power, kept now because the horizon call further down overwrites e1.
        const float P0 = store(D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag()));
        const pattern::GaussianDirectivity dir = pattern::ulmeth_directivity(K, A);
        console(" Gain = " + io::F(power_db(P0), 8, 3) + " Directivity = " + io::F(power_db(dir.D), 8, 3));
        const float SW = ask_real(" Enter Spacing (wavel) to switch to vector eff ht. ");
        const Sweep sweep = pattern::ask_sweep(LIMIT);
        printer.listing_only({" Mutual Resistance of Gaussian Beam Pattern",
                              " Beamwidth: " + io::F(BW, 7, 2) + " @" + io::F(L, 7, 2) + " dB",
                              " Gain dB: " + io::F(power_db(P0), 7, 2)});
        GAUPAT(K, store(D(constants::PI) / 2.0), 0.0f, A, A, 0.0f, e1, e2);
        // Directivity times horizon power relative to boresight: directivity 8 with the horizon at
        // 1/100 of boresight gives 0.08.
        const float CF = store(D(dir.D) * (D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag())) / D(P0));

        const TableLayout table{" Spacing (wavelengths)  Resistance Ratio  Resistance dB",
                                {{Column::Spacing, false, 15, 3},
                                 {Column::Resistance, true, 21, 6, true},
                                 {Column::SincDifference, true, 20, 7, true},
                                 {Column::ResistanceDb, false, 10, 2}}};
        PlaneLoop loop = pattern::beam_plane_loop(table, sweep, LIMIT, printer);
        loop.switch_spacing = SW;
        loop.near_term = [=](const Plane&, float s, float) {
            GBITF_ULMETH f;
            f.AE = A;
            f.AH = A;
            f.x = store(2.0 * D(constants::PI) * D(s));
            f.K = K;
            // From 0 to pi the argument of J0 climbs to 2 pi s and falls back, about 2s
            // oscillations, so the count grows with spacing: s = 2.6 gives 10, while s = 0.2
            // truncates to 0 and is raised to 1.
            int nmin = num::trunc_int(4.0 * D(s));
            if (nmin == 0) nmin = 1;
            float ri = 0.0f;
            engine::QrombcnState state;
            QROMBCN(f, 0.0f, constants::PI, nmin, ri, state);
            // At spacing 0 the factor 1 + J0 is 2, so ri is twice the plain pattern integral and
            // the scaled term comes to about 2; taking off 1 leaves the J0 share, a ratio of 1.
            return pattern::theta_integral_term({store(D(dir.D) / D(P0) * D(ri) / 2.0 - 1.0), state.end});
        };
        loop.far_term = [CF](const Plane&, float s, float) { return pattern::sinc_term(CF, s); };
        pattern::run_symmetric_plane(loop, plots, dir.D, 40, false);
    };
    pattern::run_beam_program(program);
}
