// The microstrip-patch coupling programs: a circular, rectangular or square
// patch on a substrate over an infinite ground plane, its dimensions derived
// from the permittivity and the frequency, built as magnetic current
// elements of unit power and swept in spacing over one or more phi planes.
// A program is the patch element, its form and its texts; the coupling
// skeleton runs it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "coupling_skeleton.h"
#include "curves.h"

namespace patch {

enum class Shape {
    Circular,     // radius A = 1.84118 lambda / (2 pi sqrt eps_r), rim ring
    Rectangular,  // resonant length L = lambda / (2 sqrt eps_r), width ratio L
    Square,       // side W = lambda / (2 sqrt eps_r)
};

// The dimension that the size-in-wavelengths line reports.
enum class SizeMeasure { Diameter, Width, Length };

// The patch's own prompts and the labels of its listing block.
struct Labels {
    std::string permittivity_prompt;
    // Labels of the size block's dimension lines: the radius (circular), the
    // resonant length and the width (rectangular), the width (square).
    std::vector<std::string> size_labels;
    // The points line of the reaction form (the pattern-integral form has a
    // fixed element count and no points line).
    std::string points_label;
    std::string wavelengths_label;  // size-in-wavelengths line before the sweep
    SizeMeasure wavelengths_measure = SizeMeasure::Width;
};

// Element counts of the pattern-integral form.
constexpr int FIXED_RIM_ELEMENTS = 64;
constexpr int FIXED_EDGE_ELEMENTS = 16;

// Patch dimensions in metres at the wavelength (m) for eps_r: the radius,
// or the resonant length and the width (ratio times the length; the side
// of the square for both).
struct Dimensions {
    float a = 0.0f;  // radius (circular)
    float l = 0.0f;  // resonant length (rectangular), side (square)
    float w = 0.0f;  // width (rectangular), side (square)
};
Dimensions dimensions(Shape shape, float wavelength, float eps, float ratio);

// PATBW component of the beamwidths for the polarization POL: 7 for 0, 3 for
// -1 (right-hand), 4 for +1 (left-hand), 5 (major axis) for any other weight.
int beamwidth_code(float pol);

// A patch element: its answers (asked again after " Another patch? "), its
// dimensions at the pass's frequency, and its magnetic currents built into
// the set.  `near` says which form the program gives the near term: the
// reaction form asks the edge points, the pattern-integral form has fixed
// element counts.  `horizon` is the quantity of the plane header and of
// the pattern-integral form's far rows.
class Patch : public coupling::Element {
public:
    Patch(Shape shape, coupling::NearForm near, Labels labels, coupling::Horizon horizon = coupling::Horizon::TotalGain)
        : shape_(shape), near_(near), labels_(std::move(labels)), horizon_(horizon) {}

    // Permittivity, length unit, width ratio (rectangular), polarization and
    // the edge points (reaction form).
    void read_element() override;
    // The frequency, the dimensions, the size block and the currents into
    // the set and both current files.
    coupling::PassEnd build(coupling::Pass& pass) override;
    // From the polarization: beamwidth_code(pol).
    std::optional<int> beamwidth_code(const coupling::Figures&) override;
    // " ... (wavelengths): " with the size in wavelengths.
    void before_sweep(const coupling::Figures&) override;

    // The form of the program: the reaction (magnetic currents: S = 2 POWCOL,
    // s = S/4, z = +2s/(1 - s^2), the patches' overlap, the reaction's own
    // far limit), or the pattern integral over the upper half space with
    // half the free-space far form: both patches radiate into the upper half
    // space only.
    coupling::MutualForm form() const;
    // The texts every patch program shares: title, stems, the closing
    // question, the sweep read from the answer channel (reaction form) or
    // the keyboard, the table of the form and the plane header's horizon.
    coupling::ProgramTexts texts(const std::string& stem, const std::string& title) const;

    // Two patches overlap at the distance d (m) in the azimuth phi (rad).
    bool overlapping(float d, float phi) const;

private:
    // The answers of one patch.
    struct Answers {
        float eps = 0.0f;
        int iunit = 1;
        float ratio = 1.0f;
        float pol = 0.0f;
        int n = 0;  // elements per edge, or on the rim
    };
    float wavelengths_size() const;
    bool dimensions_fit() const;
    Shape shape_;
    coupling::NearForm near_;
    Labels labels_;
    coupling::Horizon horizon_;
    Answers answers_;
    float factor_ = 1.0f;  // metres per length unit
    float wavelength_ = 0.0f;
    Dimensions dims_;
};

}  // namespace patch
