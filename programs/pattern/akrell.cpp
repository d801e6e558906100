// akrell: normalized mutual resistance of two elements of power pattern
// cos^NN(theta/2) over the whole sphere, versus spacing: the theta integral
// of the pattern times 1 + J0(2 pi s sin theta) up to the switch spacing,
// CF sin x / x beyond it, CF the gain toward the partner.  Every answer at
// the keyboard.
#include <cmath>
#include <vector>

#include "analytic_dialogue.h"
#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "quadrature.h"
#include "romberg.h"

int main() {
    using namespace coupling;
    using num::D;
    using num::store;
    constexpr int LIMIT = 2048;
    start_keyboard_program(" Mutual Resistance of Conical Beam Pattern", PlotForm::Older);
    pattern::Printer printer;
    printer.ask("akrell");
    const bool plots = ask_yes(" Plot outputs? ");

    float BW = 0, L = 0, gain_db = 0, N = 0, NN = 0, G = 0, BW3 = 0, BW10 = 0;
    bool have_beam = false;
    do {
        int mode = 0;
        for (;;) {
            mode = ask_int(" Enter 1 beamwidth, 2 Gain dB, 3 N ");
            if (mode == 1) {
                ask_reals(" Enter Beamwidth, level dB ", BW, L);
                if (!pattern::conical_beam_usable(BW, L, true)) {
                    refuse("Beamwidth and level refused: the beamwidth must lie between 0 and 360 degrees and the "
                           "level must not be 0");
                    continue;
                }
                NN = pattern::half_angle_power_exponent(BW, L);
                gain_db = store(10.0 * std::log10(D(NN) / 2.0 + 1.0));
            } else if (mode == 2) {
                gain_db = ask_real(" Enter element gain dB ");
                NN = store(2.0 * (std::pow(10.0, D(gain_db) / 10.0) - 1.0));
                if (!(NN >= 0.0f) || !std::isfinite(NN)) {
                    refuse("Element gain refused: a cos(Theta/2)**N pattern has at least 0 dB");
                    continue;
                }
            } else if (mode == 3) {
                N = ask_real(" Enter cos(Theta/2)**N N value: ");
                if (!(N >= 0.0f) || !std::isfinite(N)) {
                    refuse("N value refused: it must be 0 or more");
                    continue;
                }
                NN = store(2.0 * D(N));
                gain_db = store(10.0 * std::log10(D(NN) / 2.0 + 1.0));
            } else if (!have_beam) {
                refuse("Input mode refused: enter 1, 2 or 3 (there is no earlier beam to repeat)");
                continue;
            }
            if (!pattern::resolvable_beam(-D(NN) * std::log(std::cos(D(constants::PI) / 64.0)))) {
                refuse("Beam refused: too narrow for the integration (cos(Theta/2) power above 57000)");
                continue;
            }
            break;
        }
        if (mode >= 1 && mode <= 3) {
            have_beam = true;
            G = store(D(NN) / 2.0 + 1.0);
            N = store(D(NN) / 2.0);
            if (mode != 1) {
                BW3 = pattern::half_angle_width_deg(N, pattern::HALF_LOG2);
                BW10 = pattern::half_angle_width_deg(N, 0.5);
                BW = BW3;
            }
            const std::string widths = " 3 dB beamwidth: " + io::F(BW3, 8, 2) + " 10 dB beamwidth: " + io::F(BW10, 8, 2);
            if (mode == 1) {
                printer.block({"", " Mutual Resistance of Conical Beam Pattern", "",
                               " Beamwidth: " + io::F(BW, 7, 2) + " Level (dB): " + io::F(L, 7, 2),
                               " Element Gain dB: " + io::F(gain_db, 7, 2), " cos(Theta/2)**N  N: " + io::F(N, 8, 3)});
            } else if (mode == 2) {
                printer.block({"", " Mutual Resistance of Conical Beam 2 Pattern", "",
                               " Element Gain dB: " + io::F(gain_db, 7, 2),
                               " cos(Theta/2)**N N value: " + io::F(N, 7, 2), widths});
            } else {
                printer.block({"", " Mutual Resistance of Conical Beam Pattern", "",
                               " cos(Theta/2)**N N value: " + io::F(N, 7, 2),
                               " Element Gain dB: " + io::F(gain_db, 7, 2), widths});
            }
        }
        const float SW = ask_real(" Enter Spacing (wavel) to switch to vector eff ht. ");
        const Sweep sweep = pattern::ask_sweep(LIMIT);
        TableLayout table{" Spacing (wavelengths)  Norm. Resistance  Norm R dB",
                          {{Column::Spacing, false, 15, 3},
                           {Column::Resistance, true, 21, 6, true},
                           {Column::ResistanceDb, false, 12, 2}}};
        PlaneLoop loop = pattern::beam_plane_loop(table, sweep, LIMIT, printer);
        // The gain toward the partner, theta = 90 degrees: G cos^NN(pi/4).
        const float CF = BW > 0.0f ? store(D(G) * std::pow(std::cos(D(constants::PI) / 4.0), D(NN))) : 1.0f;
        loop.plane_header = [&](const Plane&) { return std::vector<std::string>{table.header, ""}; };
        loop.switch_spacing = SW;
        loop.near_term = [&](const Plane&, float s, float) {
            float X[8] = {};
            X[2] = NN;
            X[3] = store(2.0 * D(constants::PI) * D(s));
            int nmin = num::trunc_int(4.0 * D(s));
            if (nmin == 0) nmin = 1;
            float ri = 0.0f;
            QROMBCN(CBITF_AKRELL, X, 1, 0.0f, constants::PI, nmin, ri);
            MutualTerm t;
            t.z = num::complex(store((D(NN) / 2.0 + 1.0) / 2.0 * D(ri) - 1.0), 0.0f);
            return t;
        };
        loop.far_term = [&](const Plane&, float s, float) {
            MutualTerm t;
            t.z = num::complex(store(D(CF) * D(SINC(store(2.0 * D(constants::PI) * D(s))))), 0.0f);
            return t;
        };
        loop.plots = plots;
        loop.plot_questions = {{" Plot resistance? ", Column::Resistance, true},
                               {" Plot resistance dB? ", Column::ResistanceDb}};
        std::vector<float> R;
        loop.store_plane = [&](int, int ns, const float* r) { R.assign(r, r + ns); };
        run_planes(loop);
        pattern::disc_file_output(G, sweep, R, 21, false);
    } while (ask_yes(" Another Beamwidth? "));
    io::stop(0);
}
