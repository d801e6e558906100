// The skeleton of the coupling programs: the generic pass and the loops.
#include "coupling_skeleton.h"

#include <cmath>
#include <memory>

#include "constants.h"
#include "current.h"
#include "dialogue.h"
#include "io.h"
#include "plot_driver.h"
#include "romberg.h"

using num::D;
using num::store;

namespace coupling {

void standard_figures_block(const Figures& f) {
    if (!f.has_directivity) {
        console(" Boresight gain (dB): " + io::F(power_db(f.G0), 7, 2));
        return;
    }
    console(" Boresight gain (dB): " + io::F(power_db(f.G0), 8, 3));
    console(" Directivity (dB):  " + io::F(power_db(f.dir.D), 8, 3));
    console(" Pattern Peak (dB): " + io::F(power_db(f.dir.PMAX), 8, 3));
}

void standard_switch_block(const Figures& f) {
    if (f.beam_code == 0) return;
    const std::string widths[3] = {
        " E-plane beamwidth: " + width_field(f.bw.e, f.bw.e_ok),
        " H-plane beamwidth: " + width_field(f.bw.h, f.bw.h_ok),
        " D-plane beamwidth: " + width_field(f.bw.d, f.bw.d_ok),
    };
    listing(" Spacing (wavel) Switch to vector effective height: " + io::F(f.switch_spacing, 7, 2));
    for (const auto& line : widths) listing(line);
    for (const auto& line : widths) console(line);
}

num::complex ReactionMap::impedance(num::complex Q) const {
    const num::dcomplex q = num::D(Q);
    return store(sign * 2.0 * q / (1.0 - q * q));
}

namespace {

// Q times a factor; the terms of a factor's zero part are left out, so that
// a real or an imaginary factor scales without touching the other part.
num::complex scaled(num::complex S, num::dcomplex f) {
    const num::dcomplex s = num::D(S);
    double re = 0.0, im = 0.0;
    if (f.imag() == 0.0) {
        re = s.real() * f.real();
        im = s.imag() * f.real();
    } else if (f.real() == 0.0) {
        re = -s.imag() * f.imag();
        im = s.real() * f.imag();
    } else {
        const num::dcomplex p = s * f;
        re = p.real();
        im = p.imag();
    }
    return store(num::dcomplex(re, im));
}

MutualTerm reaction_term(const ReactionMap& map, const engine::CurrentSet& source, const engine::CurrentSet& receiver,
                         const Plane& plane, float d) {
    MutualTerm term;
    bool coincident = false;
    const num::complex S = reaction_sum(source, receiver, d, plane.phi, coincident);
    if (!std::isfinite(S.real()) || !std::isfinite(S.imag())) {
        term.valid = false;
        term.reason = "the reaction has no finite value at this spacing";
        return term;
    }
    if (coincident) {
        term.valid = false;
        term.reason = "receiving points lie on source points: no reaction at this spacing";
        return term;
    }
    const num::complex Q = scaled(S, map.amplitude);
    term.z = map.impedance(Q);
    term.coupling = amplitude_db(std::abs(num::D(Q)));
    return term;
}

MutualTerm pattern_term(PatternIntegrals& integrals, const Plane& plane, float s) {
    MutualTerm term;
    bool usable = false;
    const float r = integrals.resistance(s, plane.phi, usable);
    if (!usable) {
        term.valid = false;
        term.reason = integrals.resistance_converged() ? "pattern integral failed at this spacing"
                                : "pattern integral did not converge at this spacing";
        return term;
    }
    term.z = num::complex(r, 0.0f);
    return term;
}

MutualTerm far_term(const ElementDescription& e, engine::FieldSource& source, const Figures& fig, const Plane& plane,
                    float s) {
    MutualTerm term;
    if (e.near == NearForm::Reaction) {
        const num::dcomplex g = num::D(horizon_product(source, plane.phi)) * e.reaction.amplitude *
                                (2.0 * e.reaction.sign * e.far.scale);
        term.z = far_mutual(store(g), s);
    } else {
        float factor = e.far.factor == e.horizon ? plane.horizon : horizon_value(source, e.far.factor, plane.phi);
        factor = store(D(factor) * 4.0 * constants::DPI / fig.dir.T);
        term.z = far_mutual(store(D(factor) * e.far.scale), s);
    }
    // The far form falls off as 1/s: at a zero spacing (a switch spacing
    // below zero) or a spacing so small that it overflows it has no value.
    if (!std::isfinite(term.z.real()) || !std::isfinite(term.z.imag())) {
        term.valid = false;
        term.reason = "the far-field form has no value at this spacing";
        return term;
    }
    if (e.near == NearForm::Reaction) term.coupling = amplitude_db(std::abs(num::D(coupling_amplitude(term.z))));
    return term;
}

// The reaction's two sets: the builder's set on a copy of itself (the copy
// its channel 20 holds), or, for a pass without one, the system's set on
// the copy in the current file on channel 20, read once when first needed.
class ReactionSets {
public:
    explicit ReactionSets(const Pass& pass) : set_(pass.set) {}
    const engine::CurrentSet& source() const { return set_ ? *set_ : CURRENP; }
    const engine::CurrentSet& receiver() {
        if (set_) return *set_;
        if (!copy_) copy_ = std::make_shared<const engine::CurrentSet>(engine::read_current_set(COPY_FILE));
        return *copy_;
    }

private:
    std::shared_ptr<const engine::CurrentSet> set_, copy_;
};

// The pattern setup of a pass: the description's field source or else
// `set_field` (the builder's set), the theta range, and under
// GainRule::Chosen the component code (asked or given, also returned in
// `code`) as the peak rule.
engine::PatternSetup pass_setup(const ElementDescription& e, engine::FieldSource* set_field, int& code) {
    engine::PatternSetup setup;
    setup.source = e.field_source != nullptr ? e.field_source : set_field;
    setup.theta_limit = e.theta_limit;
    code = 9;
    if (e.gain_rule == GainRule::Chosen) {
        code = e.gain_code ? e.gain_code() : 9;
        setup.peak = engine::PeakRule::Component;
        setup.peak_code = code;
    }
    return setup;
}

// The element's directivity into `fig`, and its checks: Done when it is
// usable (and, where the description asks, the gain does not exceed it),
// otherwise the refusal's PassEnd.
PassEnd directivity_figures(const ElementDescription& e, const Pass& pass, PatternIntegrals& integrals, Figures& fig) {
    fig.dir = integrals.directivity();
    fig.has_directivity = true;
    if (!fig.dir.usable) {
        if (!fig.dir.converged) {
            refuse("Directivity integral of the element did not converge within " +
                   std::to_string(engine::ROMBERG_WORK_LIMIT) + " pattern evaluations " + pass.where);
        } else {
            refuse("Directivity integral of the element failed " + pass.where);
        }
        return PassEnd::AskFrequency;
    }
    const double g0_db = 10.0 * std::log10(D(fig.G0));
    const double d_db = 10.0 * std::log10(fig.dir.D);
    if (!e.gain_above_directivity_reason.empty() && g0_db - d_db > GAIN_EXCESS_DB) {
        auto db = [](double v) {
            const std::string f = io::F(v, 12, 2);
            return f.substr(f.find_first_not_of(' '));
        };
        refuse("Boresight gain " + db(g0_db) + " dB exceeds the directivity " + db(d_db) + " dB " + pass.where +
               ": " + e.gain_above_directivity_reason);
        return PassEnd::AskElement;
    }
    return PassEnd::Done;
}

}  // namespace

PassEnd run_pass(const ElementDescription& e, const Pass& pass, bool plots) {
    // The pattern of a current-element element is its builder's set.
    std::unique_ptr<engine::CurrentSetField> set_field;
    if (pass.set) set_field = std::make_unique<engine::CurrentSetField>(*pass.set);
    Figures fig;
    fig.pass = pass;
    int code = 9;
    const engine::PatternSetup setup = pass_setup(e, set_field.get(), code);
    // The pattern integrals take the setup in force; the other figures are
    // handed the pass's field.
    const engine::ScopedPatternSetup scoped(setup);
    engine::FieldSource& source = setup.source != nullptr ? *setup.source : engine::current_element_field();

    fig.G0 = boresight_gain(source, e.gain_rule, code);
    // A gain beyond single precision (currents weighted past its range)
    // would reach the listing and record 1 of the resistance file as an
    // infinity or a NaN: the element's answers are asked again.
    if (!std::isfinite(fig.G0)) {
        refuse("Element refused: its boresight gain has no finite value " + pass.where);
        return PassEnd::AskElement;
    }
    PatternIntegrals integrals;
    if (e.directivity || e.near == NearForm::PatternIntegral) {
        const PassEnd end = directivity_figures(e, pass, integrals, fig);
        if (end != PassEnd::Done) return end;
    }
    // The element passed its checks: its description goes to the listing.
    io::release(LISTING);
    (e.figures_block ? e.figures_block : standard_figures_block)(fig);
    for (;;) {
        fig.switch_spacing = ask_real(e.switch_prompt);
        if (std::isfinite(fig.switch_spacing)) break;
        refuse("Switch spacing " + text_of(fig.switch_spacing) + " refused: it must be a finite number of wavelengths");
    }
    if (e.beamwidth_code) {
        fig.beam_code = e.beamwidth_code(fig);
        fig.bw = beamwidths(source, fig.beam_code);
    }
    (e.after_switch ? e.after_switch : standard_switch_block)(fig);
    if (e.before_sweep) e.before_sweep(fig);

    const int channel = e.sweep_channel == SweepChannel::Keyboard ? io::KEYBOARD : INPUTL.INUNIT;
    const Sweep sweep = read_sweep(channel, SWEEP_PROMPT, e.sweep_limit);
    const int nphi = ask_plane_count(power_db(fig.G0), sweep.count);
    if (e.plane_count_listing == PlaneCountListing::GainAndPlanes) {
        listing(" Boresidght Gain (dB):" + io::F(power_db(fig.G0), 7, 2));
    } else {
        listing("");
    }
    listing(" Number of Phi planes: " + io::I(nphi, 3));
    listing("");
    ResistanceFileRules rules;
    rules.title = e.file_title;
    rules.reserved = e.reserved_file_names;
    open_resistance_file(fig.G0, sweep, nphi, rules);

    PlaneLoop loop;
    loop.table = e.table;
    loop.sweep = sweep;
    loop.table_size = e.sweep_limit;
    loop.nphi = nphi;
    loop.switch_spacing = fig.switch_spacing;
    loop.wavelength = pass.wavelength;
    loop.unit_factor = pass.unit_factor;
    loop.plots = plots;
    loop.plot_questions = e.plot_questions;
    loop.horizon = [&e, &source](float phi) { return horizon_value(source, e.horizon, phi); };
    ReactionSets sets(pass);
    if (e.near == NearForm::Reaction) {
        loop.near_term = [&e, &sets](const Plane& plane, float, float d) {
            if (e.overlapping && e.overlapping(plane, d)) {
                MutualTerm term;
                term.valid = false;
                term.reason = "the two elements overlap at this spacing: no reaction";
                return term;
            }
            return reaction_term(e.reaction, sets.source(), sets.receiver(), plane, d);
        };
    } else {
        loop.near_term = [&integrals](const Plane& plane, float s, float) { return pattern_term(integrals, plane, s); };
    }
    loop.far_term = [&e, &source, &fig](const Plane& plane, float s, float) {
        return far_term(e, source, fig, plane, s);
    };
    run_planes(loop);
    return PassEnd::Done;
}

void run_program(const ElementDescription& e) {
    std::vector<std::string> outputs{e.stem + ".out"};
    if (!e.current_stem.empty()) {
        outputs.push_back(e.current_stem + ".cur");
        outputs.push_back(e.current_stem + "1.cur");
    }
    outputs.insert(outputs.end(), e.reserved_file_names.begin(), e.reserved_file_names.end());
    start_program(e.title, e.plot_form, outputs);
    // Files the program writes itself on later passes are no plot files.
    reserve_plot_file_names(e.reserved_file_names);
    const bool plots = ask_yes(" Plot outputs? ");
    if (e.read_run) e.read_run();

    io::open_text(LISTING, e.stem + ".out", io::TextOpen::Rewrite);
    if (!e.current_stem.empty()) {
        io::open_direct(ELEMENT_FILE, e.current_stem + ".cur", engine::CURRENT_RECORD_BYTES);
        io::open_direct(COPY_FILE, e.current_stem + "1.cur", engine::CURRENT_RECORD_BYTES);
    }

    for (;;) {
        if (e.read_element) e.read_element();
        PassEnd end = PassEnd::Done;
        for (;;) {
            Pass pass;
            // The pass's listing lines wait until its element passed every
            // check (run_pass releases them): a refused element leaves
            // nothing in the listing.
            io::hold(LISTING);
            end = e.build(pass);
            if (end == PassEnd::Done) end = run_pass(e, pass, plots);
            io::discard(LISTING);
            if (end == PassEnd::AskFrequency) continue;
            if (end == PassEnd::AskElement) break;
            if (!e.new_frequency_question.empty() && ask_yes(e.new_frequency_question)) continue;
            break;
        }
        if (end == PassEnd::AskElement) continue;
        if (!ask_yes(e.closing_question)) break;
    }
    io::stop(0);
}

}  // namespace coupling
