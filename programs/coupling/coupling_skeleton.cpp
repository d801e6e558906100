// The skeleton of the coupling programs: the generic pass and the loops.
#include "coupling_skeleton.h"

#include <cmath>
#include <memory>
#include <optional>
#include <variant>

#include "constants.h"
#include "current.h"
#include "dialogue.h"
#include "io.h"
#include "plot_driver.h"
#include "romberg.h"

using num::D;
using num::store;

namespace coupling {

// The choice hangs on has_directivity because f.dir keeps its default values when no directivity
// was integrated.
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
    // With code 0 no beamwidths were computed and f.bw holds only defaults, so nothing is printed,
    // not even the switch spacing.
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

// Worked in double precision and rounded once at the end. For a small Q the result is close to
// sign 2Q: with sign -1 and Q = 0.1 it is -0.2 / 0.99 = -0.202. The denominator vanishes at Q = 1
// and Q = -1.
num::complex ReactionMap::impedance(num::complex Q) const {
    const num::dcomplex q = num::D(Q);
    return store(sign * 2.0 * q / (1.0 - q * q));
}

namespace {

// Q times a factor; the terms of a factor's zero part are left out, so that
// a real or an imaginary factor scales without touching the other part.
num::complex scaled(num::complex S, num::dcomplex f) {
    // For S = 3 + 4j a factor 0.25 gives 0.75 + 1j, and a factor 0.5j gives -2 + 1.5j. A zero
    // factor takes the first branch.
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
    bool coincident = false;
    const num::complex S = reaction_sum(source, receiver, d, plane.phi, coincident);
    if (!std::isfinite(S.real()) || !std::isfinite(S.imag()))
        return missing_term(Gap::NoValue, "the reaction has no finite value at this spacing");
    if (coincident)
        return missing_term(Gap::NoValue, "receiving points lie on source points: no reaction at this spacing");
    MutualTerm term;
    const num::complex Q = scaled(S, map.amplitude);
    term.z = map.impedance(Q);
    term.coupling = amplitude_db(std::abs(num::D(Q)));
    return term;
}

MutualTerm pattern_term(PatternIntegrals& integrals, const Plane& plane, float s) {
    bool usable = false;
    const float r = integrals.resistance(s, plane.phi, usable);
    if (!usable) {
        return integrals.resistance_converged()
                   ? missing_term(Gap::NoValue, "pattern integral failed at this spacing")
                   : missing_term(Gap::NotConverged, "pattern integral did not converge at this spacing");
    }
    MutualTerm term;
    term.z = num::complex(r, 0.0f);
    return term;
}

// The far form has no value at a zero spacing (a switch spacing below zero)
// or a spacing so small that its 1/s overflows.
MutualTerm finite_far_term(const MutualTerm& term) {
    if (!std::isfinite(term.z.real()) || !std::isfinite(term.z.imag()))
        return missing_term(Gap::NoValue, "the far-field form has no value at this spacing");
    return term;
}

// The horizon product of the last plane, kept while the field is the same
// (its tag, non-zero) and the plane's angle is: the far rows of a plane
// all need it.
struct KeptHorizonProduct {
    unsigned long tag = 0;
    float phi = 0.0f;
    num::complex product;
};

num::complex plane_horizon_product(engine::FieldSource& source, float phi, KeptHorizonProduct& kept) {
    source.prepare();
    const unsigned long tag = source.field_tag();
    if (tag != 0 && tag == kept.tag && phi == kept.phi) return kept.product;
    const num::complex product = horizon_product(source, phi);
    kept.tag = tag;
    kept.phi = phi;
    kept.product = product;
    return product;
}

MutualTerm reaction_far_term(const ReactionForm& form, engine::FieldSource& source, const Plane& plane, float s,
                             KeptHorizonProduct& kept) {
    MutualTerm term;
    const num::dcomplex g = num::D(plane_horizon_product(source, plane.phi, kept)) * form.map.amplitude *
                            (2.0 * form.map.sign * form.far_scale);
    term.z = far_mutual(store(g), s);
    term = finite_far_term(term);
    if (term.valid()) term.coupling = amplitude_db(std::abs(num::D(coupling_amplitude(term.z))));
    return term;
}

MutualTerm pattern_far_term(const PatternIntegralForm& form, Horizon header, const Directivity& dir,
                            engine::FieldSource& source, const Plane& plane, float s) {
    MutualTerm term;
    float factor = form.far_factor == header ? plane.horizon : horizon_value(source, form.far_factor, plane.phi);
    factor = store(D(factor) * 4.0 * constants::DPI / dir.T);
    term.z = far_mutual(store(D(factor) * form.far_scale), s);
    return finite_far_term(term);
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

// The pattern setup of a pass: the form's field source (or else
// `set_field`, the builder's set) and range, the element's peak rule.
engine::PatternSetup pattern_setup_of(const MutualForm& form, const GainChoice& gain, engine::FieldSource* set_field) {
    engine::PatternSetup setup;
    setup.source = set_field;
    setup.theta_limit = engine::HALF_SPACE;
    if (const auto* pi = std::get_if<PatternIntegralForm>(&form)) {
        if (pi->field_source != nullptr) setup.source = pi->field_source;
        setup.theta_limit = pi->theta_limit;
    } else if (const auto& range = std::get<ReactionForm>(form).directivity_range) {
        setup.theta_limit = *range;
    }
    if (gain.rule == GainRule::Chosen) {
        setup.peak = engine::PeakRule::Component;
        setup.peak_code = gain.code;
    }
    return setup;
}

bool integrates_directivity(const MutualForm& form) {
    if (const auto* r = std::get_if<ReactionForm>(&form)) return r->directivity_range.has_value();
    return true;
}

// The boresight gain and the directivity of the element, checked.  Refused
// (the pass's end returned) when the gain has no finite value, the
// directivity integral failed or the gain lies above the directivity.
std::optional<PassEnd> element_figures(const ProgramDescription& d, GainChoice gain, engine::FieldSource& source,
                                       Figures& fig, PatternIntegrals& integrals) {
    const Pass& pass = fig.pass;
    fig.G0 = boresight_gain(source, gain.rule, gain.code);
    // A gain beyond single precision (currents weighted past its range)
    // would reach the listing and record 1 of the resistance file as an
    // infinity or a NaN: the element's answers are asked again.
    if (!std::isfinite(fig.G0)) {
        refuse("Element refused: its boresight gain has no finite value " + pass.where);
        return PassEnd::AskElement;
    }
    if (!integrates_directivity(d.form)) return std::nullopt;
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
    if (d.texts.gain_above_directivity && g0_db - d_db > GAIN_EXCESS_DB) {
        auto db = [](double v) {
            const std::string f = io::F(v, 12, 2);
            return f.substr(f.find_first_not_of(' '));
        };
        refuse("Boresight gain " + db(g0_db) + " dB exceeds the directivity " + db(d_db) + " dB " + pass.where +
               ": " + *d.texts.gain_above_directivity);
        return PassEnd::AskElement;
    }
    return std::nullopt;
}

// The switch spacing (asked until it is a finite number), the beamwidths and
// the element's blocks around them.
void switch_and_beamwidths(const ProgramDescription& d, engine::FieldSource& source, Figures& fig) {
    Element& element = d.element;
    element.figures_block(fig);
    for (;;) {
        fig.switch_spacing = ask_real(d.texts.switch_prompt);
        if (std::isfinite(fig.switch_spacing)) break;
        refuse("Switch spacing " + text_of(fig.switch_spacing) + " refused: it must be a finite number of wavelengths");
    }
    if (const std::optional<int> code = element.beamwidth_code(fig)) {
        fig.beam_code = *code;
        fig.bw = beamwidths(source, *code);
    }
    element.after_switch(fig);
    element.before_sweep(fig);
}

// The sweep, the plane count and its listing lines, and the resistance file
// opened with its header records.
PlaneLoop sweep_and_file(const ProgramDescription& d, const Figures& fig) {
    const ProgramTexts& t = d.texts;
    const int channel = t.sweep_channel == SweepChannel::Keyboard ? io::KEYBOARD : INPUTL.INUNIT;
    PlaneLoop loop;
    loop.sweep = read_sweep_in_unit(channel, SWEEP_PROMPT, t.sweep_limit, fig.pass.wavelength, fig.pass.unit_factor);
    loop.nphi = ask_plane_count(power_db(fig.G0), loop.sweep.count);
    if (t.plane_count_listing == PlaneCountListing::GainAndPlanes) {
        listing(" Boresidght Gain (dB):" + io::F(power_db(fig.G0), 7, 2));
    } else {
        listing("");
    }
    listing(" Number of Phi planes: " + io::I(loop.nphi, 3));
    listing("");
    ResistanceFileRules rules;
    rules.title = t.file_title;
    rules.reserved = t.reserved_file_names;
    open_resistance_file(fig.G0, loop.sweep, loop.nphi, rules);
    return loop;
}

// The near and far terms of the form.
// The field of the element is `source`; the reaction's sets are `sets`.
void set_terms(PlaneLoop& loop, const ProgramDescription& d, const Figures& fig, engine::FieldSource& source,
               ReactionSets& sets, PatternIntegrals& integrals) {
    const Horizon header = d.texts.horizon;
    if (const auto* r = std::get_if<ReactionForm>(&d.form)) {
        loop.near_term = [r, &sets](const Plane& plane, float, float dist) {
            if (r->overlapping(plane, dist))
                return missing_term(Gap::Overlap, "the two elements overlap at this spacing: no reaction");
            return reaction_term(r->map, sets.source(), sets.receiver(), plane, dist);
        };
        auto kept = std::make_shared<KeptHorizonProduct>();
        loop.far_term = [r, &source, kept](const Plane& plane, float s, float) {
            return reaction_far_term(*r, source, plane, s, *kept);
        };
        loop.concurrent_near = true;
        return;
    }
    const auto& pi = std::get<PatternIntegralForm>(d.form);
    loop.near_term = [&integrals](const Plane& plane, float s, float) { return pattern_term(integrals, plane, s); };
    loop.far_term = [&pi, header, &fig, &source](const Plane& plane, float s, float) {
        return pattern_far_term(pi, header, fig.dir, source, plane, s);
    };
}

}  // namespace

PassEnd run_pass(const ProgramDescription& d, const Pass& pass, bool plots) {
    const GainChoice gain = d.element.gain_rule();
    // The pattern of a current-element element is its builder's set.
    std::unique_ptr<engine::CurrentSetField> set_field;
    if (pass.set) set_field = std::make_unique<engine::CurrentSetField>(*pass.set);
    const engine::PatternSetup setup = pattern_setup_of(d.form, gain, set_field.get());
    // The pattern integrals take the setup, the other figures its field.
    engine::FieldSource& source = engine::field_of(setup);
    Figures fig;
    fig.pass = pass;
    PatternIntegrals integrals(setup);
    if (const auto refused = element_figures(d, gain, source, fig, integrals)) return *refused;
    // The element passed its checks: its description goes to the listing.
    io::release(LISTING);
    switch_and_beamwidths(d, source, fig);

    PlaneLoop loop = sweep_and_file(d, fig);
    loop.table = d.texts.table;
    loop.table_size = d.texts.sweep_limit;
    loop.switch_spacing = fig.switch_spacing;
    loop.wavelength = pass.wavelength;
    loop.unit_factor = pass.unit_factor;
    loop.plots = plots;
    loop.plot_questions = d.texts.plot_questions;
    loop.horizon = [header = d.texts.horizon, &source](float phi) { return horizon_value(source, header, phi); };
    ReactionSets sets(pass);
    set_terms(loop, d, fig, source, sets, integrals);
    run_planes(loop);
    return PassEnd::Done;
}

// The program's own files: its listing, its current files and any others.
std::vector<std::string> program_outputs(const ProgramTexts& t) {
    std::vector<std::string> outputs{t.stem + ".out"};
    if (t.current_stem) {
        outputs.push_back(*t.current_stem + ".cur");
        outputs.push_back(*t.current_stem + "1.cur");
    }
    outputs.insert(outputs.end(), t.reserved_file_names.begin(), t.reserved_file_names.end());
    return outputs;
}

// The frequency loop of one element: how its last pass ended.
PassEnd run_frequencies(const ProgramDescription& d, bool plots) {
    for (;;) {
        Pass pass;
        // The pass's listing lines wait until its element passed every
        // check (run_pass releases them): a refused element leaves
        // nothing in the listing.
        io::hold(LISTING);
        PassEnd end = d.element.build(pass);
        if (end == PassEnd::Done) end = run_pass(d, pass, plots);
        io::discard(LISTING);
        if (end == PassEnd::AskFrequency) continue;
        if (end == PassEnd::AskElement) return end;
        const auto& question = d.texts.new_frequency_question;
        if (!question || !ask_yes(*question)) return end;
    }
}

void run_program(const ProgramDescription& d) {
    const ProgramTexts& t = d.texts;
    start_program(t.title, t.plot_form, program_outputs(t));
    // Files the program writes itself on later passes are no plot files.
    reserve_plot_file_names(t.reserved_file_names);
    const bool plots = ask_yes(" Plot outputs? ");
    d.element.read_run();

    io::open_text(LISTING, t.stem + ".out", io::TextOpen::Rewrite);
    if (t.current_stem) {
        io::open_direct(ELEMENT_FILE, *t.current_stem + ".cur", engine::CURRENT_RECORD_BYTES);
        io::open_direct(COPY_FILE, *t.current_stem + "1.cur", engine::CURRENT_RECORD_BYTES);
    }
    for (;;) {
        d.element.read_element();
        if (run_frequencies(d, plots) == PassEnd::AskElement) continue;
        if (!ask_yes(t.closing_question)) break;
    }
    io::stop(0);
}

}  // namespace coupling
