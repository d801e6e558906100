// Dialogue pieces of the analytic-beam coupling programs.
#include "analytic_dialogue.h"

#include <cmath>

#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "quadrature.h"
#include "resistance_file.h"
#include "romberg.h"

using num::D;
using num::store;

namespace pattern {

void Printer::ask(const std::string& stem) {
    on = coupling::ask_yes(" Line Printer Output? ");
    if (on) io::open_text(coupling::LISTING, stem + ".out", io::TextOpen::Rewrite);
}

void Printer::block(const std::vector<std::string>& lines) const {
    for (const auto& l : lines) coupling::console(l);
    if (on)
        for (const auto& l : lines) coupling::listing(l);
}

void Printer::listing_only(const std::vector<std::string>& lines) const {
    if (on)
        for (const auto& l : lines) coupling::listing(l);
}

void run_beam_program(const BeamProgram& program) {
    coupling::start_keyboard_program(program.title, PlotForm::Older);
    Printer printer;
    printer.ask(program.stem);
    const bool plots = program.asks_plots ? coupling::ask_yes(" Plot outputs? ") : true;
    do {
        program.pass(printer, plots);
    } while (coupling::ask_yes(" Another Beamwidth? "));
    io::stop(0);
}

coupling::Sweep ask_sweep(int limit) {
    for (;;) {
        coupling::Sweep s = coupling::read_sweep(io::KEYBOARD, " Enter Spacing (wavelengths)  Start,Stop,Step ", limit);
        if (s.first >= 0.0f && s.spacing(s.count) >= 0.0f) return s;
        coupling::refuse("Spacing sweep refused: spacings must not be negative");
    }
}

namespace {

// Gain in dB of a conical beam of power exponent p: 2 (Q + 1) for
// cos^Q(theta) over the hemisphere, NN/2 + 1 for cos^NN(theta/2).
float conical_gain_db(bool half_angle, float p) {
    return half_angle ? store(10.0 * std::log10(D(p) / 2.0 + 1.0)) : store(10.0 * std::log10(2.0 * (D(p) + 1.0)));
}

}  // namespace

void ask_conical_beam(ConicalBeam& beam, const Printer& printer) {
    using coupling::refuse;
    const bool half = beam.half_angle;
    const std::string letter = half ? "N" : "q";
    const std::string law = half ? "cos(Theta/2)**N" : "cos(Theta)**q";
    int mode = 0;
    ConicalBeam c;
    for (;;) {
        c = beam;  // the answers of this mode; the beam is kept until they are accepted
        mode = coupling::ask_int(" Enter 1 beamwidth, 2 Gain dB, 3 " + letter + " ");
        if (mode == 1) {
            coupling::ask_reals(" Enter Beamwidth, level dB ", c.BW, c.L);
            if (!conical_beam_usable(c.BW, c.L, half)) {
                refuse(std::string("Beamwidth and level refused: the beamwidth must lie between 0 and ") +
                       (half ? "360" : "180") + " degrees and the level must not be 0");
                continue;
            }
            c.power = half ? half_angle_power_exponent(c.BW, c.L) : cos_power_exponent(c.BW, c.L);
            c.gain_db = conical_gain_db(half, c.power);
        } else if (mode == 2) {
            c.gain_db = coupling::ask_real(" Enter element gain dB ");
            const double g = std::pow(10.0, D(c.gain_db) / 10.0);
            c.power = half ? store(2.0 * (g - 1.0)) : store(g / 2.0 - 1.0);
            if (!(c.power >= 0.0f) || !std::isfinite(c.power)) {
                refuse("Element gain refused: a " + law + " pattern has at least " + (half ? "0" : "3.01") + " dB");
                continue;
            }
        } else if (mode == 3) {
            c.field = coupling::ask_real(" Enter " + law + " " + letter + " value: ");
            if (!(c.field >= 0.0f) || !std::isfinite(c.field)) {
                refuse(letter + " value refused: it must be 0 or more");
                continue;
            }
            // -0 is 0: its beamwidths 2 acos(10^(-h/q)) would divide by -0.
            if (c.field == 0.0f) c.field = 0.0f;
            c.power = store(2.0 * D(c.field));
            c.gain_db = conical_gain_db(half, c.power);
        } else if (!beam.have) {
            refuse("Input mode refused: enter 1, 2 or 3 (there is no earlier beam to repeat)");
            continue;
        }
        // Beyond this exponent the beam vanishes at every integration sample.
        if (!resolvable_beam(-D(c.power) * std::log(std::cos(D(constants::PI) / 64.0)))) {
            refuse(std::string("Beam refused: too narrow for the integration (") +
                   (half ? "cos(Theta/2)" : "cos(Theta)") + " power above 57000)");
            continue;
        }
        break;
    }
    if (mode < 1 || mode > 3) return;  // the previous pass's beam, no block
    beam = c;
    beam.have = true;
    beam.G = half ? store(D(beam.power) / 2.0 + 1.0) : store(2.0 * (D(beam.power) + 1.0));
    beam.field = store(D(beam.power) / 2.0);
    if (mode != 1) {
        beam.BW3 = half ? half_angle_width_deg(beam.field, HALF_LOG2) : cos_width_deg(beam.field, HALF_LOG2);
        beam.BW10 = half ? half_angle_width_deg(beam.field, 0.5) : cos_width_deg(beam.field, 0.5);
        beam.BW = beam.BW3;
    }
    // quelbar calls every beam "Beam 2"; akrell only the one given by its gain.
    const std::string title = half && mode != 2 ? " Mutual Resistance of Conical Beam Pattern"
                                                : " Mutual Resistance of Conical Beam 2 Pattern";
    const std::string gain = " Element Gain dB: " + io::F(beam.gain_db, 7, 2);
    const std::string exponent = " " + law + " " + letter + " value: " + io::F(beam.field, 7, 2);
    const std::string widths =
        " 3 dB beamwidth: " + io::F(beam.BW3, 8, 2) + " 10 dB beamwidth: " + io::F(beam.BW10, 8, 2);
    if (mode == 1)
        printer.block({"", title, "", " Beamwidth: " + io::F(beam.BW, 7, 2) + " Level (dB): " + io::F(beam.L, 7, 2),
                       gain, " " + law + "  " + letter + ": " + io::F(beam.field, 8, 3)});
    else if (mode == 2)
        printer.block({"", title, "", gain, exponent, widths});
    else
        printer.block({"", title, "", exponent, gain, widths});
}

coupling::MutualTerm theta_integral_term(const ThetaIntegral& integral) {
    coupling::MutualTerm t;
    if (integral.end == engine::RombergEnd::WorkLimit) {
        t.valid = false;
        t.reason = "pattern integral did not converge within " + std::to_string(engine::QROMBCN_WORK_LIMIT) +
                   " pattern evaluations at this spacing";
        return t;
    }
    t.z = num::complex(integral.r, 0.0f);
    return t;
}

coupling::MutualTerm sinc_term(float cf, float s) {
    coupling::MutualTerm t;
    t.z = num::complex(store(D(cf) * D(SINC(store(2.0 * D(constants::PI) * D(s))))), 0.0f);
    return t;
}

void disc_file_output(float gain, const coupling::Sweep& sweep, const std::vector<float>& R, int width,
                      bool must_not_exist) {
    if (!coupling::ask_yes(" Disc File Output? ")) return;
    coupling::ResistanceFileRules rules;
    rules.title = "";
    rules.width = width;
    rules.must_not_exist = must_not_exist;
    coupling::open_resistance_file(gain, sweep, 0, rules);
    resistance_file::write_plane(resistance_file::WRITE_CHANNEL, 1, sweep.count, R.data());
    io::close(resistance_file::WRITE_CHANNEL);
}

const coupling::TableLayout& conical_table() {
    using coupling::Column;
    static const coupling::TableLayout layout{" Spacing (wavelengths)  Norm. Resistance  Norm R dB",
                                              {{Column::Spacing, false, 15, 3},
                                               {Column::Resistance, true, 21, 6, true},
                                               {Column::ResistanceDb, false, 12, 2}}};
    return layout;
}

coupling::PlaneLoop beam_plane_loop(const coupling::TableLayout& table, const coupling::Sweep& sweep, int limit,
                                    const Printer& printer) {
    coupling::PlaneLoop loop;
    loop.table = table;
    loop.sweep = sweep;
    loop.table_size = limit;
    loop.nphi = 1;
    loop.wavelength = 1.0f;
    loop.listing = printer.on;
    loop.horizon = [](float) { return 0.0f; };
    return loop;
}

void run_symmetric_plane(coupling::PlaneLoop& loop, bool plots, float gain, int name_width, bool must_not_exist) {
    using coupling::Column;
    const std::string header = loop.table.header;
    loop.plane_header = [header](const coupling::Plane&) { return std::vector<std::string>{header, ""}; };
    loop.plots = plots;
    loop.plot_questions = {{" Plot resistance? ", Column::Resistance, true},
                           {" Plot resistance dB? ", Column::ResistanceDb}};
    std::vector<float> R;
    loop.store_plane = [&R](int, int ns, const float* r) { R.assign(r, r + ns); };
    coupling::run_planes(loop);
    disc_file_output(gain, loop.sweep, R, name_width, must_not_exist);
}

void run_direction_planes(coupling::PlaneLoop& loop, bool plots) {
    using coupling::Column;
    const std::string header = loop.table.header;
    loop.plane_header = [header](const coupling::Plane& p) {
        return std::vector<std::string>{"", " Direction of array: " + io::F(p.phi_deg, 7, 2), header};
    };
    loop.plots = plots;
    loop.plot_questions = {{" Plot resistance? ", Column::Resistance}, {" Plot resistance dB? ", Column::ResistanceDb}};
    coupling::run_planes(loop);
}

}  // namespace pattern
