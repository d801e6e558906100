// Dialogue pieces of the analytic-beam coupling programs.
#include "analytic_dialogue.h"

#include <cmath>
#include <variant>

#include "beam_models.h"
#include "constants.h"
#include "io.h"
#include "quadrature.h"
#include "resistance_file.h"
#include "romberg.h"

using num::D;
using num::store;

namespace pattern {

// Stores the answer in `on`, which block and listing_only test before they write to the listing,
// so this must run before either of them. The listing is opened only on a yes: stem "akrell" gives
// akrell.out, rewritten from its start.
void Printer::ask(const std::string& stem) {
    on = coupling::ask_yes(" Line Printer Output? ");
    if (on) io::open_text(coupling::LISTING, stem + ".out", io::TextOpen::Rewrite);
}

// Writes to the console whatever the answer was, and to the listing only when one is open.
// listing_only is the variant for text the user need not see on screen.
void Printer::block(const std::vector<std::string>& lines) const {
    for (const auto& l : lines) coupling::console(l);
    if (on)
        for (const auto& l : lines) coupling::listing(l);
}

void Printer::listing_only(const std::vector<std::string>& lines) const {
    if (on)
        for (const auto& l : lines) coupling::listing(l);
}

// Repeats the question until the first and last spacings are both zero or more. The test is
// written as >= so that a NaN fails it too. The limit should be the one given to beam_plane_loop
// as its table size, as run_beam_pass does.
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
    // Here p is the exponent of the power pattern, not of the field. With p = 2 the half-angle
    // beam has a linear gain of 2, or 3.01 dB; the hemisphere beam reaches that same 3.01 dB
    // already at p = 0, which is its lowest gain.
    return half_angle ? store(10.0 * std::log10(D(p) / 2.0 + 1.0)) : store(10.0 * std::log10(2.0 * (D(p) + 1.0)));
}

}  // namespace

// Fills the beam from one of three kinds of answer, each reduced to the power exponent, from which
// the other figures follow. Work is done on a copy, so a refused answer leaves the earlier beam
// intact. Any other mode number repeats the earlier beam, which needs beam.have from a previous
// accepted pass.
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
            // The width is entered together with its level, so both go into the exponent. The
            // usability test above has to come first, since it keeps out a zero level and widths
            // outside the pattern's range.
            c.power = half ? half_angle_power_exponent(c.BW, c.L) : cos_power_exponent(c.BW, c.L);
            c.gain_db = conical_gain_db(half, c.power);
        } else if (mode == 2) {
            c.gain_db = coupling::ask_real(" Enter element gain dB ");
            // Inverts conical_gain_db. An entry of 6.02 dB gives g = 4, hence an exponent of 2 (4
            // - 1) = 6 for the half-angle beam and 4 / 2 - 1 = 1 for the hemisphere beam; putting
            // these back gives 6 / 2 + 1 = 4 and 2 (1 + 1) = 4.
            const double g = std::pow(10.0, D(c.gain_db) / 10.0);
            c.power = half ? store(2.0 * (g - 1.0)) : store(g / 2.0 - 1.0);
            // The negated comparison also catches NaN, which a plain `< 0` would let through. A
            // gain of 0 dB gives exponent 0 and passes for the half-angle beam, but gives -0.5 and
            // is refused for the hemisphere beam.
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
            // The user enters the field exponent, while the integrals and the gain work with the
            // power exponent, twice as large: an entry of 3 is stored as power 6.
            c.power = store(2.0 * D(c.field));
            c.gain_db = conical_gain_db(half, c.power);
        } else if (!beam.have) {
            // Without an earlier beam there is nothing to fall back on, so the mode is asked
            // again. With one, the unchanged copy goes on through the width test below and out of
            // the loop.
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
    // Leaving here keeps every figure of the earlier beam, its gain and widths included, so the
    // caller can go on to a new sweep with the same beam.
    if (mode < 1 || mode > 3) return;  // the previous pass's beam, no block
    beam = c;
    beam.have = true;
    // G is the linear gain, the same law as conical_gain_db without the logarithm. For power 6 the
    // half-angle beam has G = 4 and the hemisphere beam G = 14.
    beam.G = half ? store(D(beam.power) / 2.0 + 1.0) : store(2.0 * (D(beam.power) + 1.0));
    // Modes 1 and 2 set only the power exponent, so the field exponent is derived here for all
    // modes. It must be set before the width calls and the printed lines below, which read it.
    beam.field = store(D(beam.power) / 2.0);
    // Mode 1 keeps the width the user gave at his own level. The other modes have no width yet, so
    // the 3 dB one becomes BW, which later gain calculations read. The 0.5 is half a decade
    // because the exponent is that of the field: a field of 10^-0.5 is a power of 10^-1, the 10 dB
    // point.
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
    // Each block puts the figure the user entered first and the derived ones after it. Mode 1
    // prints the entered width and level instead of the 3 and 10 dB widths, which are not computed
    // in that mode.
    if (mode == 1)
        printer.block({"", title, "", " Beamwidth: " + io::F(beam.BW, 7, 2) + " Level (dB): " + io::F(beam.L, 7, 2),
                       gain, " " + law + "  " + letter + ": " + io::F(beam.field, 8, 3)});
    else if (mode == 2)
        printer.block({"", title, "", gain, exponent, widths});
    else
        printer.block({"", title, "", exponent, gain, widths});
}

// An integral stopped at its work limit becomes a gap with a reason, so that its partial sum is
// not tabulated as a result. Any other ending is taken as a value: a pure resistance with zero
// reactance.
coupling::MutualTerm theta_integral_term(const ThetaIntegral& integral) {
    coupling::MutualTerm t;
    if (integral.end == engine::RombergEnd::WorkLimit) {
        t.gap = coupling::Gap::NotConverged;
        t.reason = "pattern integral did not converge at this spacing";
        return t;
    }
    t.z = num::complex(integral.r, 0.0f);
    return t;
}

// The far form keeps its sign and is a pure resistance. With cf = 1 and s = 0.75 the argument is
// 4.712 and the result about -0.212. The argument is rounded to single precision before SINC and
// the product once more after it.
coupling::MutualTerm sinc_term(float cf, float s) {
    coupling::MutualTerm t;
    t.z = num::complex(store(D(cf) * D(SINC(store(2.0 * D(constants::PI) * D(s))))), 0.0f);
    return t;
}

// Writes one plane after the run, if the user wants it. The data go out as a bare pointer with
// sweep.count values, so R must hold at least that many. The channel is opened, written and closed
// here and is not left open for the next pass.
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

// The layout is built on the first call and lives until the program ends, so the returned
// reference stays valid for callers.
const coupling::TableLayout& conical_table() {
    using coupling::Column;
    static const coupling::TableLayout layout{" Spacing (wavelengths)  Norm. Resistance  Norm R dB",
                                              {{Column::Spacing, false, 15, 3},
                                               {Column::Resistance, true, 21, 6, true},
                                               {Column::ResistanceDb, false, 12, 2}}};
    return layout;
}

namespace {

// The spacing table as the plane loop sees it for these programs.
coupling::PlaneLoop beam_plane_loop(const coupling::TableLayout& table, const coupling::Sweep& sweep, int limit,
                                    const Printer& printer) {
    // Sets the parts common to these programs. The wavelength is 1 because spacings are entered in
    // wavelengths. The caller still has to supply the switch spacing and the near and far terms,
    // and may replace the zero horizon gain and the single plane.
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
    loop.header = coupling::PlaneHeader::Table;
    // The loop itself writes no file; the resistances it returns are offered to disc_file_output
    // once the plane has been run.
    loop.write_file = false;
    loop.plots = plots;
    loop.plot_questions = {{" Plot resistance? ", Column::Resistance, true},
                           {" Plot resistance dB? ", Column::ResistanceDb}};
    const std::vector<coupling::PlaneRows> planes = coupling::run_planes(loop);
    disc_file_output(gain, loop.sweep, coupling::resistances(planes.front()), name_width, must_not_exist);
}

// The rows returned by run_planes are dropped here. Unlike the symmetric case, the resistance file
// is opened by the caller before this runs, and where asked for, closed by it afterwards.
void run_direction_planes(coupling::PlaneLoop& loop, bool plots) {
    using coupling::Column;
    loop.header = coupling::PlaneHeader::Direction;
    loop.plots = plots;
    loop.plot_questions = {{" Plot resistance? ", Column::Resistance}, {" Plot resistance dB? ", Column::ResistanceDb}};
    coupling::run_planes(loop);
}

// The planes of the pass, after the sweep: one symmetric plane, or the
// plane count, the resistance file and the planes in several directions.
struct PlanesStep {
    // The members are references to run_beam_pass's arguments and its local loop, so this object
    // must not outlive that call.
    const BeamDescription& d;
    const Printer& printer;
    coupling::PlaneLoop& loop;
    bool plots;

    void operator()(const SymmetricPlane& plane) const {
        printer.listing_only(d.element.listing_block(1));
        run_symmetric_plane(loop, plots, d.element.file_gain(), plane.name_width, plane.must_not_exist);
    }
    void operator()(const DirectionPlanes& planes) const {
        // The plane count comes first, because the listing block and the header of the resistance
        // file both take it.
        loop.nphi = coupling::ask_plane_count(d.element.gain_line(), loop.sweep.count);
        // The listing block is written exactly once, either before or after the file is opened, as
        // the description says; the flag changes the order and not the text.
        if (planes.listing_before_file) printer.listing_only(d.element.listing_block(loop.nphi));
        coupling::open_resistance_file(d.element.file_gain(), loop.sweep, loop.nphi, planes.file_rules);
        if (!planes.listing_before_file) printer.listing_only(d.element.listing_block(loop.nphi));
        run_direction_planes(loop, plots);
        if (planes.close_file) io::close(resistance_file::WRITE_CHANNEL);
    }
};

}  // namespace

// Runs one beam from questions to tables. The beam must be read first: the figures, the gain and
// the terms all come from what read_beam stored. The loop's functions hold the element by
// reference, so it is the element's state at the time of the run that counts.
void run_beam_pass(const BeamDescription& d, const Printer& printer, bool plots) {
    BeamElement& element = d.element;
    element.read_beam(printer);
    for (const auto& line : element.figures_lines()) coupling::console(line);
    // Without a switch question the switch spacing is infinite, so no finite spacing lies beyond
    // it and the near term serves the whole sweep.
    const float SW = d.texts.switch_prompt ? coupling::ask_real(*d.texts.switch_prompt) : INFINITY;
    const coupling::Sweep sweep = ask_sweep(d.texts.sweep_limit);
    coupling::PlaneLoop loop = beam_plane_loop(d.texts.table, sweep, d.texts.sweep_limit, printer);
    loop.switch_spacing = SW;
    loop.horizon = [&element](float phi) { return element.horizon(phi); };
    loop.near_term = [&element](const coupling::Plane& p, float s, float) { return element.near_term(p, s); };
    loop.far_term = [&element](const coupling::Plane& p, float s, float) { return element.far_term(p, s); };
    // The type held in d.planes selects which operator() runs, so a new kind of plane arrangement
    // needs its own overload in PlanesStep to compile.
    std::visit(PlanesStep{d, printer, loop, plots}, d.planes);
}

// The listing and plot questions are asked once, outside the loop, so all passes share one
// listing. The element also lives across passes, which is what lets a conical beam be repeated
// with another sweep.
void run_beam_program(const BeamDescription& d) {
    coupling::start_keyboard_program(d.texts.title, PlotForm::Older);
    Printer printer;
    printer.ask(d.texts.stem);
    const bool plots = d.texts.asks_plots ? coupling::ask_yes(" Plot outputs? ") : true;
    do {
        run_beam_pass(d, printer, plots);
    } while (coupling::ask_yes(" Another Beamwidth? "));
    io::stop(0);
}

// ---------------------------------------------------------------------------
// The beams
// ---------------------------------------------------------------------------

namespace {

// The Gaussian model's constant K: 2 pi in single precision.
const float BEAM_K = store(2.0 * D(constants::PI));

// A near term from a QROMBC8 double integral.
coupling::MutualTerm pair_term(const PairResistance& r) {
    // Abandoned at the integrator's work bound (the integral grows with the
    // spacing): said so instead of a value.
    if (!r.converged)
        return coupling::missing_term(coupling::Gap::NotConverged, "pattern integral did not converge at this spacing");
    coupling::MutualTerm t;
    t.z = num::complex(r.r, 0.0f);
    return t;
}

// E- and H-plane beamwidths and a level, asked until `usable` accepts both
// widths and `resolvable` the beam they give.
template <class Usable>
void ask_two_widths(float& BWE, float& BWH, float& L, Usable usable) {
    using coupling::refuse;
    // Tests only the widths and the level. Whether the resulting beam is wide enough to integrate
    // is tested by the callers, which call again from the start if it is not.
    for (;;) {
        coupling::ask_reals(" Enter Beamwidths E, H Planes, level dB ", BWE, BWH, L);
        if (!usable(BWE) || !usable(BWH)) {
            refuse("Beamwidths and level refused: each beamwidth must lie between 0 and 360 degrees and the "
                   "level must not be 0");
            continue;
        }
        return;
    }
}

}  // namespace

void ConicalBeamElement::read_beam(const Printer& printer) { ask_conical_beam(beam_, printer); }

// cos(theta) is zero at 90 degrees, so the hemisphere beam has no gain along the horizon; only the
// half-angle beam needs a calculation.
float ConicalBeamElement::horizon(float) const {
    return beam_.half_angle ? half_angle_horizon_gain(beam_.G, beam_.power, beam_.BW) : 0.0f;
}

coupling::MutualTerm ConicalBeamElement::near_term(const coupling::Plane&, float s) {
    return theta_integral_term(beam_.half_angle ? half_angle_integral(beam_.power, s)
                                                : cos_power_integral(beam_.power, s));
}

coupling::MutualTerm ConicalBeamElement::far_term(const coupling::Plane& plane, float s) {
    // cos^Q(theta) has no far form: the integral at every spacing.
    if (!beam_.half_angle) return near_term(plane, s);
    return BeamElement::far_term(plane, s);
}

// The widths and level are overwritten by each answer, but pair_ is replaced only by an accepted
// one. The other methods dereference pair_ unchecked, so this must have succeeded once before any
// of them is called.
void EllipticGaussianElement::read_beam(const Printer&) {
    for (;;) {
        // The test reads the level through `this`. That works because L_ is passed by reference
        // and has been filled by the time the test is called.
        ask_two_widths(BWE_, BWH_, L_, [this](float bw) { return gaussian_beam_usable(bw, L_); });
        const float AE = GAUEXP(BEAM_K, BWE_, L_);
        const float AH = GAUEXP(BEAM_K, BWH_, L_);
        if (!gaussian_resolvable(BEAM_K, AE) || !gaussian_resolvable(BEAM_K, AH)) {
            coupling::refuse("Beamwidths refused: too narrow for the integration");
            continue;
        }
        pair_.emplace(BEAM_K, AE, AH);
        return;
    }
}

std::string EllipticGaussianElement::gain_line() const {
    return " Gain = " + io::F(coupling::power_db(pair_->boresight()), 8, 3) +
           " Directivity = " + io::F(coupling::power_db(pair_->directivity().D), 8, 3);
}

std::vector<std::string> EllipticGaussianElement::listing_block(int) const {
    return {" Mutual Resistance of Gaussian Beam Pattern",
            " Beamwidths: " + io::F(BWE_, 7, 2) + io::F(BWH_, 7, 2) + " @" + io::F(L_, 7, 2) + " dB",
            " Gain dB: " + io::F(coupling::power_db(pair_->boresight()), 7, 2)};
}

// The file receives the directivity as a linear number, whereas the listing's gain is the
// boresight value in dB; the two are different quantities.
float EllipticGaussianElement::file_gain() const { return pair_->directivity().D; }

float EllipticGaussianElement::horizon(float phi) const { return pair_->horizon_factor(phi); }

coupling::MutualTerm EllipticGaussianElement::near_term(const coupling::Plane& plane, float s) {
    return pair_term(pair_->resistance(s, plane.phi));
}

void EllipticConicalElement::read_beam(const Printer&) {
    for (;;) {
        // The final `true` selects the half-angle law, whose widths may reach 360 degrees,
        // matching the half-angle exponents computed below.
        ask_two_widths(BWE_, BWH_, L_, [this](float bw) { return conical_beam_usable(bw, L_, true); });
        const float twoNE = half_angle_power_exponent(BWE_, L_);
        const float twoNH = half_angle_power_exponent(BWH_, L_);
        if (!half_angle_resolvable(twoNE) || !half_angle_resolvable(twoNH)) {
            coupling::refuse("Beamwidths refused: too narrow for the integration");
            continue;
        }
        pair_.emplace(twoNE, twoNH);
        return;
    }
}

std::string EllipticConicalElement::gain_line() const {
    return " Gain = " + io::F(coupling::power_db(pair_->gain()), 8, 3);
}

// Prints the plane count, so it must be given the count the user has settled on.
std::vector<std::string> EllipticConicalElement::listing_block(int nphi) const {
    return {" Mutual Resistance of Conical Beam Pattern",
            "",
            " Beamwidths: " + io::F(BWE_, 7, 2) + io::F(BWH_, 7, 2) + " Level dB: " + io::F(L_, 7, 2),
            " Gain (dB):" + io::F(coupling::power_db(pair_->gain()), 7, 2),
            " Number of Phi planes: " + io::I(nphi, 3),
            ""};
}

float EllipticConicalElement::file_gain() const { return pair_->gain(); }

float EllipticConicalElement::horizon(float phi) const { return pair_->horizon_factor(phi); }

coupling::MutualTerm EllipticConicalElement::near_term(const coupling::Plane& plane, float s) {
    return pair_term(pair_->resistance(s, plane.phi));
}

// One width serves every direction here, so a single exponent defines the pair and the horizon
// gain and near term ignore the plane.
void GaussianBeamElement::read_beam(const Printer&) {
    using coupling::refuse;
    for (;;) {
        coupling::ask_reals(" Enter Beamwidth, level dB ", BW_, L_);
        if (!gaussian_beam_usable(BW_, L_)) {
            refuse("Beamwidth and level refused: the beamwidth must lie between 0 and 360 degrees and the "
                   "level must not be 0");
            continue;
        }
        const float A = GAUEXP(BEAM_K, BW_, L_);
        if (!gaussian_resolvable(BEAM_K, A)) {
            refuse("Beamwidth refused: too narrow for the integration");
            continue;
        }
        pair_.emplace(BEAM_K, A);
        return;
    }
}

// run_beam_pass shows these lines on the console straight after the beam is read, before the sweep
// is asked; they do not go to the listing.
std::vector<std::string> GaussianBeamElement::figures_lines() const {
    return {" Gain = " + io::F(coupling::power_db(pair_->boresight()), 8, 3) +
            " Directivity = " + io::F(coupling::power_db(pair_->directivity().D), 8, 3)};
}

std::vector<std::string> GaussianBeamElement::listing_block(int) const {
    return {" Mutual Resistance of Gaussian Beam Pattern",
            " Beamwidth: " + io::F(BW_, 7, 2) + " @" + io::F(L_, 7, 2) + " dB",
            " Gain dB: " + io::F(coupling::power_db(pair_->boresight()), 7, 2)};
}

float GaussianBeamElement::file_gain() const { return pair_->directivity().D; }

float GaussianBeamElement::horizon(float) const { return pair_->horizon_factor(); }

// This resistance comes from a single theta integral, hence theta_integral_term, where the
// two-width beams go through pair_term for their double integral.
coupling::MutualTerm GaussianBeamElement::near_term(const coupling::Plane&, float s) {
    return theta_integral_term(pair_->resistance(s));
}

}  // namespace pattern
