// Lookup of the normalized mutual resistance of two identical elements by
// spacing (and by the angle of the spacing), from a normalized mutual
// resistance file that a coupling program wrote.
//
// Two forms:
//   SpacingAndAngle (morvind, zenbor): a cubic spline in spacing within every
//     phi plane, built at load, then a spline across the planes in angle,
//     built at every lookup.
//   SpacingOnly (tulvan): the natural cubic spline of the first plane.
//
// The tables take every file that the suite's writers produce: the sizes
// come from the file's header, up to MAX_SPACINGS spacings, MAX_PLANES planes
// and MAX_VALUES values in all.  A count of 0 or 1 planes is one plane.
#pragma once

#include <array>
#include <string>

#include "resistance_file.h"

namespace rrro {

constexpr int MAX_SPACINGS = 2401;
constexpr int MAX_PLANES = resistance_file::READER_MAX_PLANES;   // 181
constexpr int MAX_VALUES = resistance_file::READER_MAX_VALUES;   // 40000

// Channel of the resistance file in the array programs.
constexpr int CHANNEL = 56;

enum class Form { SpacingAndAngle, SpacingOnly };

// Tables of the file loaded last, kept for the whole run.
struct RrroState {
    Form form = Form::SpacingAndAngle;
    float EGAINL = 0.0f;
    int NSPC = 0;
    int planes = 0;   // planes held: NCUT, or 1 for NCUT of 0 or 1
    // The spacings of every plane: knot i - 1 is spacing i.
    std::array<float, MAX_SPACINGS> knots{};
    // Plane p (1-based), spacing i: entry (p-1) NSPC + i - 1.
    std::array<float, MAX_VALUES> values{}, y2{};
    std::array<float, MAX_PLANES> angles{};
    // Natural-spline coefficients of the first plane (SpacingOnly).
    std::array<float, MAX_SPACINGS> B{}, C{}, D{};
    float last_spacing = 0.0f;
    // True when every spline interval of the tables has a length (no two
    // knots and no two plane angles the same in single precision): then a
    // lookup never pauses and lookups may run on several threads at once.
    bool intervals_distinct = true;
};

// The work of one spacing-and-angle lookup: the plane values at the spacing,
// their spline across the planes and the spline's elimination.  A thread
// that looks up with its own scratch does not disturb another's.
struct LookupScratch {
    std::array<float, MAX_PLANES> plane_values{}, plane_y2{}, work{};
};
// The tables loaded last, and their reset.
const RrroState& rrro_state();
void reset_rrro();

// Load the file open on `channel` (opened with resistance_file::open_for_reading)
// in the given form.  Returns "" when loaded, otherwise why the file is
// refused (a size beyond the tables, a file shorter than its header says,
// spacings that do not increase, a gain that is not positive); the tables
// are then left as they were.  `name` is used in the message.
std::string load(int channel, const std::string& name, Form form);

// Open the file `name` on CHANNEL and load it; "" or the reason it is
// refused (also a missing file); on refusal CHANNEL is closed.
std::string open_and_load(const std::string& name, Form form);

// The lookup (morvind, zenbor).  Spacing in wavelengths at the evaluation
// frequency, angle in degrees 0 to 90.  A negative spacing loads the file
// open on CHANNEL and returns its element gain (a file that cannot be loaded
// ends the run); exactly 0 returns 1; beyond the last tabulated spacing 0.
float RRRO(float spacing, float angle);
// The lookup of tulvan: the first plane only.
float RRRO(float spacing);

// The lookups of the tables loaded last for a spacing of 0 or more, the
// same values as RRRO: by spacing and angle with the caller's scratch, and by
// spacing only.  Neither loads nor changes any shared state; with
// rrro_state().intervals_distinct they may run on several threads at once.
float lookup(float spacing, float angle, LookupScratch& scratch);
float lookup(float spacing);

// Cubic-spline second derivatives Y2 of the N knots (X increasing); YP1, YPN
// the end slopes, a value above 0.99e30 meaning a natural end.  N at most
// MAX_SPACINGS.
void SPLINE(const float* X, const float* Y, int N, float YP1, float YPN, float* Y2);
// Value Y at X of the spline that SPLINE built.
void SPLINT(const float* XA, const float* YA, const float* Y2A, int N, float X, float& Y);

}  // namespace rrro
