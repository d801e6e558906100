// The dialogue of the patch coupling programs.
#include "patch_program.h"

#include <cmath>
#include <limits>
#include <memory>

#include "constants.h"
#include "current.h"
#include "io.h"
#include "patch_currents.h"

using num::D;
using num::store;

namespace patch {

namespace {

using coupling::ask_int;
using coupling::ask_real;
using coupling::refuse;
using coupling::text_of;

// The answers of one patch (asked again after " Another patch? ").
struct Answers {
    float eps = 0.0f;
    int iunit = 1;
    float ratio = 1.0f;
    float pol = 0.0f;
    int n = 0;  // elements per edge, or on the rim
};

// The state of a run: the patch's answers and the pass's dimensions.
struct State {
    Answers patch;
    float factor = 1.0f;  // metres per length unit
    float wavelength = 0.0f;
    Dimensions dims;
};

bool finite_positive(float v) { return v > 0.0f && std::isfinite(v); }

long element_count(Shape shape, int n) { return shape == Shape::Circular ? n : 4L * n; }

// The rectangle's width in wavelengths and the power of its edge model
// (both independent of the frequency) are finite and above zero, so that
// its unit-power amplitude is a finite number.
bool edge_power_fits(float eps, float ratio) {
    const float F = 1.0f;  // GHz; the figures scale with the wavelength alone
    const float wavelength = store(D(constants::LIGHT_SPEED) / D(F));
    const Dimensions d = dimensions(Shape::Rectangular, wavelength, eps, ratio);
    const float width = store(D(d.w) / D(wavelength));
    if (!std::isfinite(width) || !(width >= std::numeric_limits<float>::min())) return false;
    float P = 0.0f;
    MPPRD(d.w, d.l, F, P);
    return P > 0.0f && std::isfinite(P) && std::isfinite(store(2.0 * std::sqrt(1.0 / D(P))));
}

void read_patch(const Program& program, State& st) {
    Answers& a = st.patch;
    for (;;) {
        a.eps = ask_real(program.permittivity_prompt);
        // Below 1 the edge patches' power integral has a pole on the real
        // axis (cos^2 theta = eps_r) and the tables are left behind.
        if (a.eps >= 1.0f && std::isfinite(a.eps)) break;
        refuse("Dielectric constant " + text_of(a.eps) + " refused: a substrate's relative permittivity is 1 or more");
    }
    a.iunit = coupling::ask_length_unit();
    st.factor = constants::UNIT_TO_METRE[a.iunit - 1];
    a.ratio = 1.0f;
    if (program.shape == Shape::Rectangular) {
        for (;;) {
            a.ratio = ask_real(" Enter ratio of non-resonant width/length ");
            if (!finite_positive(a.ratio)) {
                refuse("Width ratio " + text_of(a.ratio) + " refused: it must be positive");
                continue;
            }
            if (edge_power_fits(a.eps, a.ratio)) break;
            refuse("Width ratio " + text_of(a.ratio) + " refused: the patch's width in wavelengths or its radiated"
                   " power is not a finite, non-zero number in single precision");
        }
    }
    for (;;) {
        a.pol = ask_real(" Enter polarization: 0 linear, -1 RHC, +1 LHC ");
        if (std::isfinite(a.pol)) break;
        refuse("Polarization " + text_of(a.pol) + " refused: it must be a finite weight");
    }
    if (program.near == coupling::NearForm::PatternIntegral) {
        a.n = program.shape == Shape::Circular ? FIXED_RIM_ELEMENTS : FIXED_EDGE_ELEMENTS;
        return;
    }
    for (;;) {
        a.n = ask_int(" Enter points in edge integrals ");
        if (a.n < 1) {
            refuse("Edge integral points " + std::to_string(a.n) + " refused: they must be 1 or more");
            continue;
        }
        if (coupling::elements_fit(element_count(program.shape, a.n),
                                   "Edge integral points " + std::to_string(a.n)))
            break;
    }
}

float wavelengths_size(const Program& program, const State& st) {
    double size = D(st.dims.w);
    if (program.wavelengths_measure == SizeMeasure::Diameter) size = 2.0 * D(st.dims.a);
    if (program.wavelengths_measure == SizeMeasure::Length) size = D(st.dims.l);
    return store(size / D(st.wavelength));
}

// Every figure of the size block and of the size-in-wavelengths line, and
// the wavelength in the length unit (the spacing column's scale), is a finite
// number: checked before anything of the pass is written.
bool dimensions_fit(const Program& program, const State& st) {
    const double metres[] = {D(st.wavelength), D(st.dims.a), D(st.dims.l), D(st.dims.w)};
    for (double m : metres)
        if (!std::isfinite(store(m / D(st.factor))) || !std::isfinite(store(m))) return false;
    const float size = wavelengths_size(program, st);
    return std::isfinite(size) && size > 0.0f;
}

// Two patches of this shape overlap at the distance d (m) in the azimuth phi
// (rad): their rims (circle) or their edges (rectangle, L along x and W along
// y) cross.  Patches that only touch (the distance equal to the size within
// single-precision rounding) do not overlap; the reaction reports their
// coincident edge points itself.
bool overlapping(const Program& program, const State& st, float d, float phi) {
    constexpr double inside = 1.0 - 1e-6;
    if (program.shape == Shape::Circular) return D(d) < inside * 2.0 * D(st.dims.a);
    return std::fabs(D(d) * std::cos(D(phi))) < inside * D(st.dims.l) &&
           std::fabs(D(d) * std::sin(D(phi))) < inside * D(st.dims.w);
}

coupling::PassEnd build_patch(const Program& program, State& st, coupling::Pass& pass) {
    const float F = coupling::ask_frequency(" Enter Frequency (GHz) ");
    const Answers& a = st.patch;
    st.wavelength = store(D(constants::LIGHT_SPEED) / D(F));
    st.dims = dimensions(program.shape, st.wavelength, a.eps, a.ratio);
    const std::string where = "at " + text_of(F) + " GHz";
    if (!dimensions_fit(program, st)) {
        refuse("Frequency " + text_of(F) + " GHz refused: the patch's dimensions in the length unit and in"
               " wavelengths are not finite numbers in single precision there");
        return coupling::PassEnd::AskFrequency;
    }

    const std::string label = constants::UNIT_LABEL[a.iunit - 1];
    std::vector<std::string> lines = {"", " Operating Frequency (GHz):" + io::F(F, 8, 3)};
    std::vector<float> sizes;
    if (program.shape == Shape::Circular) sizes = {st.dims.a};
    if (program.shape == Shape::Rectangular) sizes = {st.dims.l, st.dims.w};
    if (program.shape == Shape::Square) sizes = {st.dims.w};
    for (std::size_t i = 0; i < sizes.size() && i < program.size_labels.size(); ++i)
        lines.push_back(program.size_labels[i] + io::F(store(D(sizes[i]) / D(st.factor)), 8, 3) + label);
    if (program.near == coupling::NearForm::Reaction) lines.push_back(program.points_label + io::I(a.n, 4));
    for (const auto& line : lines) coupling::console_and_listing(line);

    const int IU = coupling::ELEMENT_FILE;
    bool built = false;
    auto set = std::make_shared<engine::CurrentSet>();
    switch (program.shape) {
        case Shape::Circular: built = CPACUR(st.dims.a, F, a.pol, 1, a.n, IU, set.get()); break;
        case Shape::Rectangular: built = RPACUR(st.dims.l, st.dims.w, F, a.pol, a.n, IU, 1.0f, set.get()); break;
        case Shape::Square: built = SPACUR(st.dims.w, F, a.pol, a.n, IU, 1.0f, set.get()); break;
    }
    if (!built) {
        refuse("Patch refused " + where + ": its unit-power currents are not finite numbers in single precision"
               " there (dielectric constant " + text_of(a.eps) +
               (program.shape == Shape::Rectangular ? ", width ratio " + text_of(a.ratio) : std::string()) + ")");
        return coupling::PassEnd::AskElement;
    }
    engine::write_current_set(coupling::COPY_FILE, *set);
    pass.set = set;

    pass.wavelength = st.wavelength;
    pass.unit_factor = st.factor;
    pass.where = where;
    return coupling::PassEnd::Done;
}

}  // namespace

Dimensions dimensions(Shape shape, float wavelength, float eps, float ratio) {
    Dimensions d;
    const double root = std::sqrt(D(eps));
    if (shape == Shape::Circular) {
        d.a = store(D(wavelength) * (1.84118 / (2.0 * D(constants::PI) * root)));
    } else {
        d.l = store(D(wavelength) / (2.0 * root));
        d.w = shape == Shape::Rectangular ? store(D(d.l) * D(ratio)) : d.l;
    }
    return d;
}

int beamwidth_code(float pol) {
    if (pol == 0.0f) return 7;
    if (pol == -1.0f) return 3;
    if (pol == 1.0f) return 4;
    return 5;
}

coupling::ElementDescription describe(const Program& program) {
    auto st = std::make_shared<State>();
    const bool reaction = program.near == coupling::NearForm::Reaction;
    coupling::ElementDescription e;
    e.title = program.title;
    e.plot_form = program.plot_form;
    e.stem = program.stem;
    e.current_stem = program.stem;
    e.read_element = [program, st] { read_patch(program, *st); };
    e.build = [program, st](coupling::Pass& pass) { return build_patch(program, *st, pass); };
    e.closing_question = " Another patch? ";
    e.gain_rule = coupling::GainRule::CircularOrMajor;
    e.directivity = !reaction;
    e.beamwidth_code = [st](const coupling::Figures&) { return beamwidth_code(st->patch.pol); };
    e.before_sweep = [program, st](const coupling::Figures&) {
        coupling::console(program.wavelengths_label + io::F(wavelengths_size(program, *st), 8, 3));
    };
    e.sweep_channel = reaction ? coupling::SweepChannel::AnswerChannel : coupling::SweepChannel::Keyboard;
    e.file_title = program.file_title;
    e.theta_limit = engine::HALF_SPACE;
    e.near = program.near;
    // Magnetic currents: with the reaction S = 2 POWCOL, s = S/4 and
    // z = +2s/(1 - s^2).
    e.reaction.amplitude = num::dcomplex(0.25, 0.0);
    e.reaction.sign = 1.0;
    e.horizon = program.horizon;
    if (reaction) {
        // The reaction's own large-spacing limit through the map above,
        // j (G/2) exp(-jx)/x with G the complex product of the two horizon
        // fields: the far rows continue the near rows in every plane and
        // polarization.
        e.far.scale = 1.0;
    } else {
        // Both patches radiate into the upper half space only: the far form
        // is half the free-space j G exp(-jx)/x.
        e.far.factor = program.horizon;
        e.far.scale = 0.5;
    }
    if (reaction)
        e.overlapping = [program, st](const coupling::Plane& plane, float d) {
            return overlapping(program, *st, d, plane.phi);
        };
    e.table = reaction ? coupling::reaction_table() : coupling::resistance_table();
    e.plot_questions = program.plot_questions;
    return e;
}

void run(const Program& program) { coupling::run_program(describe(program)); }

}  // namespace patch
