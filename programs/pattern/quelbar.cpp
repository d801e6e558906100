// quelbar: normalized mutual resistance of two elements of power pattern
// cos^Q(theta) over the forward hemisphere, versus spacing, from the single
// theta integral of the pattern times 1 + J0(2 pi s sin theta) at every
// spacing.  Every answer at the keyboard.
#include <cmath>
#include <vector>

#include "analytic_dialogue.h"
#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "quadrature.h"

int main() {
    using namespace coupling;
    using num::D;
    using num::store;
    constexpr int LIMIT = 2401;
    start_keyboard_program(" Mutual Resistance of cos(Theta)**q Conical Pattern", PlotForm::Older);
    pattern::Printer printer;
    printer.ask("quelbar");

    float BW = 0, L = 0, gain_db = 0, q = 0, Q = 0, G = 0, BW3 = 0, BW10 = 0;
    bool have_beam = false;
    const std::string title1 = " Mutual Resistance of Conical Beam 2 Pattern";
    do {
        int mode = 0;
        for (;;) {
            mode = ask_int(" Enter 1 beamwidth, 2 Gain dB, 3 q ");
            if (mode == 1) {
                ask_reals(" Enter Beamwidth, level dB ", BW, L);
                if (!pattern::conical_beam_usable(BW, L, false)) {
                    refuse("Beamwidth and level refused: the beamwidth must lie between 0 and 180 degrees and the "
                           "level must not be 0");
                    continue;
                }
                Q = pattern::cos_power_exponent(BW, L);
                gain_db = store(10.0 * std::log10(2.0 * (D(Q) + 1.0)));
            } else if (mode == 2) {
                gain_db = ask_real(" Enter element gain dB ");
                Q = store(std::pow(10.0, D(gain_db) / 10.0) / 2.0 - 1.0);
                if (!(Q >= 0.0f) || !std::isfinite(Q)) {
                    refuse("Element gain refused: a cos(Theta)**q pattern has at least 3.01 dB");
                    continue;
                }
            } else if (mode == 3) {
                q = ask_real(" Enter cos(Theta)**q q value: ");
                if (!(q >= 0.0f) || !std::isfinite(q)) {
                    refuse("q value refused: it must be 0 or more");
                    continue;
                }
                Q = store(2.0 * D(q));
                gain_db = store(10.0 * std::log10(2.0 * (D(Q) + 1.0)));
            } else if (!have_beam) {
                refuse("Input mode refused: enter 1, 2 or 3 (there is no earlier beam to repeat)");
                continue;
            }
            // Beyond this exponent the beam vanishes at every integration sample.
            if (!pattern::resolvable_beam(-D(Q) * std::log(std::cos(D(constants::PI) / 64.0)))) {
                refuse("Beam refused: too narrow for the integration (cos(Theta) power above 57000)");
                continue;
            }
            break;
        }
        if (mode >= 1 && mode <= 3) {
            have_beam = true;
            G = store(2.0 * (D(Q) + 1.0));
            q = store(D(Q) / 2.0);
            if (mode != 1) {
                BW3 = pattern::cos_width_deg(q, pattern::HALF_LOG2);
                BW10 = pattern::cos_width_deg(q, 0.5);
                BW = BW3;
            }
            const std::string widths = " 3 dB beamwidth: " + io::F(BW3, 8, 2) + " 10 dB beamwidth: " + io::F(BW10, 8, 2);
            if (mode == 1) {
                printer.block({"", title1, "", " Beamwidth: " + io::F(BW, 7, 2) + " Level (dB): " + io::F(L, 7, 2),
                               " Element Gain dB: " + io::F(gain_db, 7, 2), " cos(Theta)**q  q: " + io::F(q, 8, 3)});
            } else if (mode == 2) {
                printer.block({"", title1, "", " Element Gain dB: " + io::F(gain_db, 7, 2),
                               " cos(Theta)**q q value: " + io::F(q, 7, 2), widths});
            } else {
                printer.block({"", title1, "", " cos(Theta)**q q value: " + io::F(q, 7, 2),
                               " Element Gain dB: " + io::F(gain_db, 7, 2), widths});
            }
        }

        const Sweep sweep = pattern::ask_sweep(LIMIT);
        TableLayout table{" Spacing (wavelengths)  Norm. Resistance  Norm R dB",
                          {{Column::Spacing, false, 15, 3},
                           {Column::Resistance, true, 21, 6, true},
                           {Column::ResistanceDb, false, 12, 2}}};
        PlaneLoop loop = pattern::beam_plane_loop(table, sweep, LIMIT, printer);
        loop.plane_header = [&](const Plane&) { return std::vector<std::string>{table.header, ""}; };
        loop.switch_spacing = INFINITY;  // no far form: every spacing integrated
        loop.near_term = [&](const Plane&, float s, float) {
            float X[8] = {};
            X[2] = Q;
            X[3] = store(2.0 * D(constants::PI) * D(s));
            int nmin = num::trunc_int(2.0 * D(s));
            if (nmin == 0) nmin = 1;
            float ri = 0.0f;
            QROMBCN(CBITF2, X, 1, 0.0f, store(D(constants::PI) / 2.0), nmin, ri);
            MutualTerm t;
            t.z = num::complex(store((D(Q) + 1.0) * D(ri) - 1.0), 0.0f);
            return t;
        };
        loop.far_term = loop.near_term;
        loop.plots = true;
        loop.plot_questions = {{" Plot resistance? ", Column::Resistance, true},
                               {" Plot resistance dB? ", Column::ResistanceDb}};
        std::vector<float> R;
        loop.store_plane = [&](int, int ns, const float* r) { R.assign(r, r + ns); };
        run_planes(loop);
        pattern::disc_file_output(G, sweep, R, 21, true);
    } while (ask_yes(" Another Beamwidth? "));
    io::stop(0);
}
