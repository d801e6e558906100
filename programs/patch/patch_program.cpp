// The patch element of the patch coupling programs.
#include "patch_program.h"

#include <cmath>
#include <limits>
#include <optional>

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

}  // namespace

void Patch::read_element() {
    Answers& a = answers_;
    for (;;) {
        a.eps = ask_real(labels_.permittivity_prompt);
        // Below 1 the edge patches' power integral has a pole on the real
        // axis (cos^2 theta = eps_r) and the tables are left behind.
        if (a.eps >= 1.0f && std::isfinite(a.eps)) break;
        refuse("Dielectric constant " + text_of(a.eps) + " refused: a substrate's relative permittivity is 1 or more");
    }
    a.iunit = coupling::ask_length_unit();
    factor_ = constants::UNIT_TO_METRE[a.iunit - 1];
    a.ratio = 1.0f;
    if (shape_ == Shape::Rectangular) {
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
    if (near_ == coupling::NearForm::PatternIntegral) {
        a.n = shape_ == Shape::Circular ? FIXED_RIM_ELEMENTS : FIXED_EDGE_ELEMENTS;
        return;
    }
    for (;;) {
        a.n = ask_int(" Enter points in edge integrals ");
        if (a.n < 1) {
            refuse("Edge integral points " + std::to_string(a.n) + " refused: they must be 1 or more");
            continue;
        }
        if (coupling::elements_fit(element_count(shape_, a.n),
                                   "Edge integral points " + std::to_string(a.n)))
            break;
    }
}

float Patch::wavelengths_size() const {
    double size = D(dims_.w);
    if (labels_.wavelengths_measure == SizeMeasure::Diameter) size = 2.0 * D(dims_.a);
    if (labels_.wavelengths_measure == SizeMeasure::Length) size = D(dims_.l);
    return store(size / D(wavelength_));
}

// Every figure of the size block and of the size-in-wavelengths line, and
// the wavelength in the length unit (the spacing column's scale), is a finite
// number: checked before anything of the pass is written.
bool Patch::dimensions_fit() const {
    const double metres[] = {D(wavelength_), D(dims_.a), D(dims_.l), D(dims_.w)};
    for (double m : metres)
        if (!std::isfinite(store(m / D(factor_))) || !std::isfinite(store(m))) return false;
    const float size = wavelengths_size();
    return std::isfinite(size) && size > 0.0f;
}

// Two patches of this shape overlap at the distance d (m) in the azimuth phi
// (rad): their rims (circle) or their edges (rectangle, L along x and W along
// y) cross.  Patches that only touch (the distance equal to the size within
// single-precision rounding) do not overlap; the reaction reports their
// coincident edge points itself.
bool Patch::overlapping(float d, float phi) const {
    constexpr double inside = 1.0 - 1e-6;
    if (shape_ == Shape::Circular) return D(d) < inside * 2.0 * D(dims_.a);
    return std::fabs(D(d) * std::cos(D(phi))) < inside * D(dims_.l) &&
           std::fabs(D(d) * std::sin(D(phi))) < inside * D(dims_.w);
}

coupling::PassEnd Patch::build(coupling::Pass& pass) {
    const float F = coupling::ask_frequency(" Enter Frequency (GHz) ");
    const Answers& a = answers_;
    wavelength_ = store(D(constants::LIGHT_SPEED) / D(F));
    dims_ = dimensions(shape_, wavelength_, a.eps, a.ratio);
    const std::string where = "at " + text_of(F) + " GHz";
    if (!dimensions_fit()) {
        refuse("Frequency " + text_of(F) + " GHz refused: the patch's dimensions in the length unit and in"
               " wavelengths are not finite numbers in single precision there");
        return coupling::PassEnd::AskFrequency;
    }

    const std::string label = constants::UNIT_LABEL[a.iunit - 1];
    std::vector<std::string> lines = {"", " Operating Frequency (GHz):" + io::F(F, 8, 3)};
    std::vector<float> sizes;
    if (shape_ == Shape::Circular) sizes = {dims_.a};
    if (shape_ == Shape::Rectangular) sizes = {dims_.l, dims_.w};
    if (shape_ == Shape::Square) sizes = {dims_.w};
    for (std::size_t i = 0; i < sizes.size() && i < labels_.size_labels.size(); ++i)
        lines.push_back(labels_.size_labels[i] + io::F(store(D(sizes[i]) / D(factor_)), 8, 3) + label);
    if (near_ == coupling::NearForm::Reaction) lines.push_back(labels_.points_label + io::I(a.n, 4));
    for (const auto& line : lines) coupling::console_and_listing(line);

    const int IU = coupling::ELEMENT_FILE;
    bool built = false;
    auto set = std::make_shared<engine::CurrentSet>();
    switch (shape_) {
        case Shape::Circular: built = CPACUR(dims_.a, F, a.pol, 1, a.n, IU, set.get()); break;
        case Shape::Rectangular: built = RPACUR(dims_.l, dims_.w, F, a.pol, a.n, IU, 1.0f, set.get()); break;
        case Shape::Square: built = SPACUR(dims_.w, F, a.pol, a.n, IU, 1.0f, set.get()); break;
    }
    if (!built) {
        refuse("Patch refused " + where + ": its unit-power currents are not finite numbers in single precision"
               " there (dielectric constant " + text_of(a.eps) +
               (shape_ == Shape::Rectangular ? ", width ratio " + text_of(a.ratio) : std::string()) + ")");
        return coupling::PassEnd::AskElement;
    }
    engine::write_current_set(coupling::COPY_FILE, *set);
    pass.set = set;

    pass.wavelength = wavelength_;
    pass.unit_factor = factor_;
    pass.where = where;
    return coupling::PassEnd::Done;
}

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

std::optional<int> Patch::beamwidth_code(const coupling::Figures&) { return patch::beamwidth_code(answers_.pol); }

void Patch::before_sweep(const coupling::Figures&) {
    coupling::console(labels_.wavelengths_label + io::F(wavelengths_size(), 8, 3));
}

coupling::MutualForm Patch::form() const {
    if (near_ == coupling::NearForm::Reaction) {
        coupling::ReactionForm form;
        // Magnetic currents: with the reaction S = 2 POWCOL, s = S/4 and
        // z = +2s/(1 - s^2).
        form.map.amplitude = num::dcomplex(0.25, 0.0);
        form.map.sign = 1.0;
        form.overlapping = [this](const coupling::Plane& plane, float d) { return overlapping(d, plane.phi); };
        // The reaction's own large-spacing limit through the map above,
        // j (G/2) exp(-jx)/x with G the complex product of the two horizon
        // fields: the far rows continue the near rows in every plane and
        // polarization.
        form.far_scale = 1.0;
        return form;
    }
    coupling::PatternIntegralForm form;
    form.theta_limit = engine::HALF_SPACE;
    // Both patches radiate into the upper half space only: the far form is
    // half the free-space j G exp(-jx)/x.
    form.far_factor = horizon_;
    form.far_scale = 0.5;
    return form;
}

coupling::ProgramTexts Patch::texts(const std::string& stem, const std::string& title) const {
    const bool reaction = near_ == coupling::NearForm::Reaction;
    coupling::ProgramTexts t;
    t.title = title;
    t.stem = stem;
    t.current_stem = stem;
    t.closing_question = " Another patch? ";
    t.sweep_channel = reaction ? coupling::SweepChannel::AnswerChannel : coupling::SweepChannel::Keyboard;
    t.horizon = horizon_;
    t.table = reaction ? coupling::reaction_table() : coupling::resistance_table();
    return t;
}

}  // namespace patch
