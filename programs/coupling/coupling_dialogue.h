// The dialogue pieces of the coupling programs: start and answer source,
// answers with echo and refusal, console and listing lines, dB values, the
// spacing sweep, the number of phi planes and the normalized mutual
// resistance file.
#pragma once

#include <string>
#include <vector>

#include "channels.h"
#include "curves.h"
#include "dialogue.h"

namespace coupling {

// Channels of the coupling programs.
constexpr int LISTING = channels::LISTING;
constexpr int ELEMENT_FILE = channels::ELEMENT_CURRENTS;  // the element's current file
constexpr int COPY_FILE = channels::COPY_CURRENTS;        // the copy read as the receiving element

// Exit status of a run ended because an answer from the answer file was
// refused, or because a spacing sweep gives no usable table.
constexpr int REFUSED_STATUS = dialogue::REFUSED_STATUS;

// Sweep limits: the spacing tables of the element programs hold 2001
// spacings; programs that take their element from a pattern allow more.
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
// An answer-file name that is one of `outputs` (the files the program
// writes: its listing, its current files and any others) is refused with a
// message and asked again, before any of them is opened.
void start_program(const std::string& title, PlotForm form, const std::vector<std::string>& outputs = {});
// Start of a program that takes every answer at the keyboard and offers no
// answer file: character cell 0.114 by 0.15 inch, the form of the graph and
// the title line.
void start_keyboard_program(const std::string& title, PlotForm form);

// The answers, refusals and lines of the dialogue layer, under the names
// the coupling programs use.
using dialogue::ask;
using dialogue::ask_int;
using dialogue::ask_frequency;
using dialogue::ask_real;
using dialogue::ask_yes;
using dialogue::console;
using dialogue::console_and_listing;
using dialogue::from_answer_file;
using dialogue::listing;
using dialogue::refuse;
using dialogue::text_of;
// The coupling programs' length unit, " Enter length units: 1 in., 2 ft,
// 3 mm, 4 cm, 5 m ", a code 1 to 5.
inline int ask_length_unit() { return dialogue::ask_length_unit(" Enter length units: 1 in., 2 ft, 3 mm, 4 cm, 5 m "); }
using dialogue::ask_ints;
using dialogue::ask_reals;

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

// The spacing sweep's prompt, the same in every coupling program.
constexpr const char* SWEEP_PROMPT = " Enter Spacing (wavelengths)  Start,Stop,Step ";

// Write `prompt` and read first, last and step from `channel` (echoed when it
// is the answer file).  A step of exactly 0 ends the program at once without
// a message (status 0).  A sweep of no spacing at all (the step's sign points
// away from the last spacing) is said on the console; typed at the keyboard
// it is asked again, from the answer file the run ends with REFUSED_STATUS.
// A sweep of more than `table` spacings is a failure: one line on the console
// and the end of the run with REFUSED_STATUS.
Sweep read_sweep(int channel, const std::string& prompt = SWEEP_PROMPT, int table = MAX_SPACINGS);

// The distance between the elements, in the listing's length unit, at `s`
// wavelengths: s wavelength (m), over unit_factor (m per unit), each product
// rounded as it is stored.  Non-finite where the sweep leaves single
// precision in that unit (a wavelength of a frequency near zero).
float unit_spacing(float s, float wavelength, float unit_factor);

// read_sweep, and every spacing a finite length in the listing's unit: a
// sweep whose end spacings are not (the wavelength of the pass is too long
// for them) is said on the console and, typed at the keyboard, asked again;
// from the answer file the run ends with REFUSED_STATUS.
Sweep read_sweep_in_unit(int channel, const std::string& prompt, int table, float wavelength, float unit_factor);

// " Gain = " with the gain in dB, then " Enter # Phi plane directions (0 - 90)
// of array "; the answer must lie in 1 to the reader's plane count and the
// table of nspc spacings per plane must fit the reader (refused otherwise).
int ask_plane_count(float gain_db, int nspc);
// The same after the console line `gain_line` (e.g. gain and directivity).
int ask_plane_count(const std::string& gain_line, int nspc);

// Plane p of nphi, degrees: 0 for p = 1, otherwise (p-1) 90/(nphi-1).
float plane_angle(int p, int nphi);

// How a program asks for its resistance file.
struct ResistanceFileRules {
    std::string title = " Normalized Mutual Resistance File Output ";  // empty: no title
    bool title_on_prompt_line = false;  // title and " Enter File Name " on one line
    int width = 40;                     // characters of the name
    bool must_not_exist = false;        // an existing file is refused
    // Names of files the program itself writes later (e.g. scratch files
    // reopened every pass), refused for the resistance file.
    std::vector<std::string> reserved;
};
// Ask for the resistance file (the rules' title line, then " Enter File
// Name ") through dialogue::ask_output_name: a name of at most the rules'
// width, refused when it is a file the run reads or writes for another
// purpose or when no file can be made under it (the previous pass's file may
// be named again); open it on channel 55 (the previous pass's file is
// closed) and write records 1 to 4 with `ncut` as the plane count.
void open_resistance_file(float gain, const Sweep& sweep, int ncut, const ResistanceFileRules& rules = {});

}  // namespace coupling
