// Dialogue pieces shared by the analytic-beam coupling programs (quelbar,
// akrell, iskadi, ovindo, ulmeth), which take every answer at the keyboard
// and keep a listing file only on request.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "beam_models.h"
#include "coupling_skeleton.h"

namespace pattern {

// The program's printer flag: the listing file "<stem>.out" on channel 66,
// opened on the answer yes to " Line Printer Output? ".
struct Printer {
    bool on = false;
    void ask(const std::string& stem);
    // Lines to the console, then (printer on) to the listing.
    void block(const std::vector<std::string>& lines) const;
    // Lines to the listing only (printer on).
    void listing_only(const std::vector<std::string>& lines) const;
};

// One analytic-beam program: its title line, the stem of its listing file,
// whether it asks " Plot outputs? " (without the question the graphs are
// always offered), and one pass over a beam, from the beam's dialogue to its
// resistance file.  The passes repeat while " Another Beamwidth? " is
// answered yes.
struct BeamProgram {
    std::string title;
    std::string stem;
    bool asks_plots = true;
    std::function<void(const Printer& printer, bool plots)> pass;
};
[[noreturn]] void run_beam_program(const BeamProgram& program);

// " Enter Spacing (wavelengths)  Start,Stop,Step " from the keyboard with the
// skeleton's rules (a zero step ends the run; a sweep of no spacing is said
// and asked again; more than `limit` ends it with a message); a sweep that
// reaches a negative spacing is refused and asked again.
coupling::Sweep ask_sweep(int limit);

// The conical beam of quelbar, power pattern cos^Q(theta) over the forward
// hemisphere, or of akrell, cos^NN(theta/2) over the sphere (half_angle).
struct ConicalBeam {
    bool half_angle = false;
    float BW = 0, L = 0;  // beamwidth (degrees) and level (dB) as typed or the 3 dB width
    float gain_db = 0;    // element gain, dB
    float field = 0;      // field exponent q or N
    float power = 0;      // power exponent Q = 2q or NN = 2N
    float G = 0;          // linear gain
    float BW3 = 0, BW10 = 0;  // 3 and 10 dB beamwidths (modes 2 and 3)
    bool have = false;    // a beam of an earlier pass to repeat
};
// The input mode and its answers (1 beamwidth and level, 2 gain in dB, 3 the
// exponent; any other mode repeats the previous pass's beam), then the beam
// block to the console and the listing.  A refused answer is asked again
// and leaves the beam as it was.
void ask_conical_beam(ConicalBeam& beam, const Printer& printer);

// The near term of a resistance from a QROMBCN theta integral: its value as
// it is, or, when that integral was abandoned at its work bound, a row that
// says so instead of a number.
coupling::MutualTerm theta_integral_term(const ThetaIntegral& integral);

// R = CF sin x / x, x = 2 pi s: the far term of a gain CF toward the partner.
coupling::MutualTerm sinc_term(float cf, float s);

// One plane's resistances written to a new resistance file named after
// " Disc File Output? " (title-less " Enter File Name "), then closed.
void disc_file_output(float gain, const coupling::Sweep& sweep, const std::vector<float>& R, int width,
                      bool must_not_exist);

// The conical beams' table (quelbar, akrell): spacing F15.3, normalized
// resistance E21.6, its dB F12.2.
const coupling::TableLayout& conical_table();

// The spacing table as the plane loop sees it for these programs.
coupling::PlaneLoop beam_plane_loop(const coupling::TableLayout& table, const coupling::Sweep& sweep, int limit,
                                    const Printer& printer);

// The one plane of a rotationally symmetric beam: its table header and an
// empty line, the rows, " Plot resistance? " (after an empty line) and
// " Plot resistance dB? " when `plots`, then " Disc File Output? " for a
// resistance file of `gain`, names `name_width` characters wide.
void run_symmetric_plane(coupling::PlaneLoop& loop, bool plots, float gain, int name_width, bool must_not_exist);

// The planes of a beam seen in several array directions: per plane an empty
// line, " Direction of array: " and the table header, the rows, the two plot
// questions when `plots`, and the plane's resistances into the open file.
void run_direction_planes(coupling::PlaneLoop& loop, bool plots);

}  // namespace pattern
