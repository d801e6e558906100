// ovindo: normalized mutual resistance of two Gaussian-beam elements with
// different E- and H-plane beamwidths, versus spacing in several array
// directions: the double integral of the two-element power pattern up to the
// switch spacing, CF sin x / x beyond, both normalised by the summed
// directivity.  Every answer at the keyboard.
#include <cmath>

#include "analytic_dialogue.h"
#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "resistance_file.h"
#include "romberg.h"

// Runs a keyboard program whose passes turn two beamwidths and a level into Gaussian beam
// parameters AE and AH, then tabulate resistance against spacing in several planes. The on-axis
// power P0 and the directivity are worked out once per pass, and the horizon and near callbacks
// both scale by their quotient, which keeps the two sides of the switch spacing on one
// normalisation. The resistance file is opened before the planes run and closed after them.
int main() {
    using namespace coupling;
    using num::D;
    using num::store;
    constexpr int LIMIT = 2001;
    // Wavenumber for lengths in wavelengths, which is why spacings need no frequency.
    const float K = store(2.0 * D(constants::PI));

    pattern::BeamProgram program;
    program.title = " Mutual Resistance of Gaussian Beam Pattern";
    program.stem = "ovindo";
    program.pass = [K](const pattern::Printer& printer, bool plots) {
        float BWE = 0, BWH = 0, L = 0, AE = 0, AH = 0;
        for (;;) {
            ask_reals(" Enter Beamwidths E, H Planes, level dB ", BWE, BWH, L);
            if (!pattern::gaussian_beam_usable(BWE, L) || !pattern::gaussian_beam_usable(BWH, L)) {
                refuse("Beamwidths and level refused: each beamwidth must lie between 0 and 360 degrees and the "
                       "level must not be 0");
                continue;
            }
            AE = GAUEXP(K, BWE, L);
            AH = GAUEXP(K, BWH, L);
            // For a power pattern going as exp(2 K A cos(theta)), 2 K A times this is the drop in
            // nepers from the axis to pi/32 (5.625 degrees). The value is about 0.0048, so A = 1
            // gives about 0.06.
            const double fall = 1.0 - std::cos(D(constants::PI) / 32.0);
            if (!pattern::resolvable_beam(2.0 * D(K) * D(AE) * fall) ||
                !pattern::resolvable_beam(2.0 * D(K) * D(AH) * fall)) {
                refuse("Beamwidths refused: too narrow for the integration");
                continue;
            }
            break;
        }
        num::complex e1, e2;
        GAUPAT(K, 0.0f, 0.0f, AE, AH, 0.0f, e1, e2);
        // Only the first component enters the on-axis power; the field is not normalised, so later
        // patterns are divided by P0.
        const float P0 = store(D(e1.real()) * D(e1.real()) + D(e1.imag()) * D(e1.imag()));
        const pattern::GaussianDirectivity dir = pattern::ovindo_directivity(K, AE, AH);
        const float SW = ask_real(" Enter Spacing (wavel) to switch to vector eff ht. ");
        const Sweep sweep = pattern::ask_sweep(LIMIT);
        const int nphi = ask_plane_count(
            " Gain = " + io::F(power_db(P0), 8, 3) + " Directivity = " + io::F(power_db(dir.D), 8, 3), sweep.count);
        // The file takes the directivity, not the gain P0 shown beside it in the prompt.
        open_resistance_file(dir.D, sweep, nphi);
        printer.listing_only({" Mutual Resistance of Gaussian Beam Pattern",
                              " Beamwidths: " + io::F(BWE, 7, 2) + io::F(BWH, 7, 2) + " @" + io::F(L, 7, 2) + " dB",
                              " Gain dB: " + io::F(power_db(P0), 7, 2)});

        const TableLayout table{" Spacing (wavelengths) Resistance Ratio ",
                                {{Column::Spacing, false, 15, 3},
                                 {Column::Resistance, true, 21, 6},
                                 {Column::ResistanceDb, false, 10, 2}}};
        PlaneLoop loop = pattern::beam_plane_loop(table, sweep, LIMIT, printer);
        loop.nphi = nphi;
        loop.switch_spacing = SW;
        // CF = D P90 / P0: the circular power toward the partner.
        loop.horizon = [=](float phi) {
            num::complex a, b;
            GAUPAT(K, store(D(constants::PI) / 2.0), phi, AE, AH, -1.0f, a, b);
            // Real and imaginary parts of a + jb, whose squared magnitude is halved below. With a
            // = 1 and b = -j the sum is 2 and the power 2; with b = +j it cancels to 0.
            const double re = D(a.real()) - D(b.imag()), im = D(a.imag()) + D(b.real());
            return store(D(dir.D) * ((re * re + im * im) / 2.0) / D(P0));
        };
        // The beam parameters stay fixed for the pass while near_term, holding this by reference,
        // rewrites spacing and plane at each call.
        GBITF_OVINDO pair;
        pair.AE = AE;
        pair.AH = AH;
        pair.K = K;
        loop.near_term = [&pair, dir, P0](const Plane& p, float s, float) {
            pair.pi_s = store(D(constants::PI) * D(s));
            pair.phi0 = p.phi;
            pair.psi = 0.0f;
            double ri = 0.0;
            QROMBC8(pair, 0.0, 2.0 * constants::DPI, ri);
            MutualTerm t;
            // Dividing by P0 offsets the raw field level in the integral; a scaled value of 1 then
            // leaves zero mutual resistance.
            t.z = num::complex(store(D(dir.D) / D(P0) * ri / (2.0 * constants::DPI) - 1.0), 0.0f);
            return t;
        };
        loop.far_term = [](const Plane& p, float s, float) { return pattern::sinc_term(p.horizon, s); };
        pattern::run_direction_planes(loop, plots);
        io::close(resistance_file::WRITE_CHANNEL);
    };
    pattern::run_beam_program(program);
}
