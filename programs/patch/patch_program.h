// The microstrip-patch coupling programs: a circular, rectangular or square
// patch on a substrate over an infinite ground plane, its dimensions derived
// from the permittivity and the frequency, built as magnetic current
// elements of unit power and swept in spacing over one or more phi planes.
// A program is its texts and its shape; the coupling skeleton runs it.
#pragma once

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

struct Program {
    std::string stem;   // listing stem.out, current files stem.cur, stem1.cur
    std::string title;  // first console line
    PlotForm plot_form = PlotForm::Current;
    Shape shape = Shape::Circular;
    coupling::NearForm near = coupling::NearForm::Reaction;
    std::string permittivity_prompt;
    // Labels of the size block's dimension lines: the radius (circular), the
    // resonant length and the width (rectangular), the width (square).
    std::vector<std::string> size_labels;
    // The points line of the reaction form (the pattern-integral form has a
    // fixed element count and no points line).
    std::string points_label;
    std::string wavelengths_label;  // size-in-wavelengths line before the sweep
    SizeMeasure wavelengths_measure = SizeMeasure::Width;
    std::string file_title = " Normalized Mutual Resistance File Output ";
    std::vector<coupling::PlotQuestion> plot_questions;
    // Horizon quantity of the plane header and the far form (the
    // pattern-integral form; the reaction form's far form is the limit of
    // its reaction).
    coupling::Horizon horizon = coupling::Horizon::TotalGain;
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

// The skeleton's description of the program.
coupling::ElementDescription describe(const Program& program);

// Run the program to its end.
[[noreturn]] void run(const Program& program);

}  // namespace patch
