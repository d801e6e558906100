// The dialogue skeleton of the coupling programs: start and answer source,
// answers with echo and refusal, the spacing sweep, the number of phi planes,
// the normalized mutual resistance file, the element's boresight gain,
// directivity and beamwidths, the near- and far-region mutual terms, and the
// plane loop that lists, plots and stores one table per phi plane.
//
// A coupling program is its element's dialogue plus these pieces; what
// differs between programs (prompts, where the sweep is read, table form,
// plot questions, which form gives the near term) is passed in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "curves.h"
#include "numerics.h"

namespace coupling {

// Channels of the coupling programs.
constexpr int LISTING = 66;
constexpr int ELEMENT_FILE = 19;   // the element's current file
constexpr int COPY_FILE = 20;      // the copy read as the receiving element

// Exit status of a run ended because an answer from the answer file was
// refused, or because a spacing sweep gives no usable table.
constexpr int REFUSED_STATUS = 1;

// Spacing tables hold this many spacings.
constexpr int MAX_SPACINGS = 2001;

// ---------------------------------------------------------------------------
// Start and answers
// ---------------------------------------------------------------------------

// Start of a program: answers from the keyboard, character cell 0.114 by
// 0.15 inch, the program's form of the graph, the title line, then
// " Enter input: 1 keyboard, 2 file " (read at the keyboard); the answer 2
// asks " Enter file ", reads a 40-character name at the keyboard, opens that
// answer file on channel 50 (a missing one ends the run with a message) and
// takes every later answer from it.
void start_program(const std::string& title, PlotForm form);

// True when answers come from the answer file.
bool from_answer_file();

// Prompt (cursor left on the line) and one free-format answer from the
// answer channel, echoed when that is the answer file.
int ask_int(const std::string& prompt);
void ask_ints(const std::string& prompt, int& a, int& b);
float ask_real(const std::string& prompt);
void ask_reals(const std::string& prompt, float& a, float& b);
void ask_reals(const std::string& prompt, float& a, float& b, float& c);
// Yes/no question: true only for the answer yes (NYES = 1).
bool ask_yes(const std::string& prompt);

// Refuse an answer: write " <message>" on the console.  At the keyboard the
// caller then asks again; from the answer file the run ends here with
// REFUSED_STATUS (every file flushed and closed).
void refuse(const std::string& message);

// A line to the console, to the listing, or to both in that order.
void console(const std::string& line);
void listing(const std::string& line);
void console_and_listing(const std::string& line);

// dB of a power ratio (10 log10) and of an amplitude (20 log10), with the
// floor -240 dB for values at or below 1e-24 (power) or 1e-12 (amplitude),
// so that a vanishing value prints as a number.
float power_db(double p);
float amplitude_db(double a);

// Check of a count of current elements against the set's capacity; refuses
// (see refuse) and returns false when it does not fit.
bool elements_fit(long count, const std::string& answer);

// ---------------------------------------------------------------------------
// Spacing sweep, planes and the resistance file
// ---------------------------------------------------------------------------

struct Sweep {
    float first = 0.0f;  // wavelengths
    float last = 0.0f;
    float step = 0.0f;
    int count = 0;       // INT((last - first)/step + 1.4)
    // Spacing i (1-based), wavelengths.
    float spacing(int i) const;
};

// INT((last - first)/step + 1.4) in double precision (saturating).
int spacing_count(float first, float last, float step);

// Write `prompt` and read first, last and step from `channel` (echoed when it
// is the answer file).  A step of exactly 0 ends the program at once without
// a message (status 0).  A sweep of no spacing at all (the step's sign points
// away from the last spacing) or of more than `table` spacings is a failure:
// one line on the console and the end of the run with REFUSED_STATUS.
Sweep read_sweep(int channel, const std::string& prompt = " Enter Spacing (wavelengths)  Start,Stop,Step ",
                 int table = MAX_SPACINGS);

// " Gain = " with the gain in dB, then " Enter # Phi plane directions (0 - 90)
// of array "; the answer must lie in 1 to the reader's plane count and the
// table of nspc spacings per plane must fit the reader (refused otherwise).
int ask_plane_count(float gain_db, int nspc);

// Plane p of nphi, degrees: 0 for p = 1, otherwise (p-1) 90/(nphi-1).
float plane_angle(int p, int nphi);

// Ask for the resistance file (the `title` line, then " Enter File Name "),
// read a `width`-character name, refuse a name that is one of the program's
// other open files, open it on channel 55 (the previous pass's file is
// closed) and write records 1 to 4.
void open_resistance_file(float gain, const Sweep& sweep, int nphi,
                          const std::string& title = " Normalized Mutual Resistance File Output ",
                          int width = 40);

// ---------------------------------------------------------------------------
// Element pattern figures (current-element set, or the engine's field source)
// ---------------------------------------------------------------------------

// Boresight gain: the largest |OUTCC|^2 of codes 3, 4 and 5 of the far field
// at theta = 0 times 0.182637 (a later code wins only when strictly larger).
float boresight_gain();

// Total gain at the horizon in the azimuth phi (radians): |OUTCC 9|^2.
float horizon_gain(float phi);

struct Directivity {
    double T = 0.0;     // integral of the gain over the upper half space
    float PMAX = 0.0f;  // largest gain met by the integration
    double D = 0.0;     // 4 pi PMAX / T
    bool usable = false;
};
// Directivity by nested Romberg integration; X is the 8-element parameter
// vector (X(3) is set to 0 first and holds the peak afterwards).
Directivity directivity(float* X);

struct Beamwidths {
    float e = 0.0f, h = 0.0f, d = 0.0f;         // degrees
    bool e_ok = false, h_ok = false, d_ok = false;
};
// E-, H- and D-plane widths at 3.0103 dB (cuts at phi = 0, 90 and 45
// degrees, theta from -88 to 88 in steps of 1) of PATBW component `code`.
Beamwidths beamwidths(int code);
// A width in an 8-wide field with 2 decimals, "     n/a" when unavailable.
std::string width_field(float width, bool ok);

// ---------------------------------------------------------------------------
// Mutual terms
// ---------------------------------------------------------------------------

// Far-region normalized mutual impedance j g exp(-jx)/x, x = 2 pi s.
num::complex far_mutual(float g, float s);

// The amplitude q with z = 2q/(1 - q^2): q = z / (1 + sqrt(1 + z^2)).
num::complex coupling_amplitude(num::complex z);

// True when a receiving element of the current file on `channel`, moved by
// `off`, and a source element of the loaded set, both carrying current, lie
// at the same point (closer than the engine's coincidence distance).
bool receiving_on_source(int channel, const float* off);

// Half the reaction (POWCOL / 2) of the loaded set on the copy in the current
// file on channel 20 moved by d (cos phi, sin phi, 0) metres.  `coincident`
// is set when a receiving point carrying current fell on a source point
// carrying current, or the value is not finite (then it is not a valid
// reaction).
num::complex reaction_q(float d, float phi, bool& coincident);

// Pattern-integral normalized mutual resistance at spacing s (wavelengths)
// in the plane phi (radians): X(5) = pi s, X(6) = phi, X(7) = 0;
// R = D S2 / (2 pi PMAX) - 1.  `usable` is false when the integral is not.
float pattern_resistance(float* X, float s, float phi, const Directivity& dir, bool& usable);

// ---------------------------------------------------------------------------
// The plane loop
// ---------------------------------------------------------------------------

// Table layouts.  Reaction: spacing F15.4, resistance and reactance 1PE13.4,
// resistance dB F10.2, spacing in the length unit F10.3, coupling F10.2.
// Resistance: spacing F15.3, resistance 1PE15.4, resistance dB F10.2.
enum class TableForm { Reaction, Resistance };

enum class Column { Resistance, Reactance, ResistanceDb, Coupling };

struct PlotQuestion {
    std::string prompt;
    Column column;
    bool blank_line_before = false;
};

// One spacing's result.  `valid` false: the value could not be formed (the
// row then reports `reason` instead of numbers, and 0 is tabulated).
struct MutualTerm {
    num::complex z;      // normalized mutual impedance (resistance only: imag 0)
    float coupling = 0;  // coupling in dB (reaction tables)
    bool valid = true;
    std::string reason;
};

struct PlaneLoop {
    TableForm form = TableForm::Reaction;
    Sweep sweep;
    int nphi = 1;
    float switch_spacing = 0.0f;  // wavelengths; the near term up to and including it
    float wavelength = 0.0f;      // metres
    float unit_factor = 1.0f;     // metres per length unit
    bool plots = false;
    std::vector<PlotQuestion> plot_questions;
    // Start of plane p at phi (degrees and radians): returns the horizon gain
    // printed in the header as " Gain (@90) dB: ".
    std::function<float(int p, float phi_deg, float phi_rad)> begin_plane;
    // Near and far terms at spacing s (wavelengths), d = s wavelength (m).
    std::function<MutualTerm(float s, float d, float phi_rad)> near_term;
    std::function<MutualTerm(float s, float d, float phi_rad)> far_term;
};

// For each plane: header (console, then listing), one row per spacing
// (listing, then console), the plot questions when plots are on, and the
// plane's resistances into the file on channel 55.
void run_planes(const PlaneLoop& loop);

}  // namespace coupling
