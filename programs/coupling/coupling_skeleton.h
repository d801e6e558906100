// The skeleton of the coupling programs.  A program describes its element
// (an ElementDescription: titles, files, dialogue hooks, gain rule, near and
// far forms, table layout, plot questions, sweep and resistance-file rules)
// and hands it to run_program, which holds the whole dialogue: start, the
// element and frequency loops, and for every frequency the generic pass
// (boresight gain, directivity, switch spacing, beamwidths, sweep, plane
// count, resistance file and the plane loop).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coupling_dialogue.h"
#include "current.h"
#include "curves.h"
#include "element_figures.h"
#include "field_source.h"
#include "mutual_terms.h"
#include "numerics.h"
#include "plane_loop.h"

namespace coupling {

// Which form gives the mutual term at spacings up to the switch spacing.
enum class NearForm {
    Reaction,         // reaction with a translated copy: impedance and coupling
    PatternIntegral,  // integral of the two-element power pattern: resistance only
};

// Where the spacing sweep is read.
enum class SweepChannel {
    Keyboard,       // always the keyboard, without echo
    AnswerChannel,  // the answer channel, echoed from the answer file
};

// The listing lines after the plane count.
enum class PlaneCountListing {
    GainAndPlanes,  // " Boresidght Gain (dB):", " Number of Phi planes: ", empty line
    Planes,         // empty line, " Number of Phi planes: ", empty line
};

// The reaction form's map from the reaction sum S (twice POWCOL's value) to
// the normalized mutual impedance: Q = amplitude S, Z = sign 2Q / (1 - Q^2),
// coupling 20 log10 |Q|.
struct ReactionMap {
    num::dcomplex amplitude{0.25, 0.0};
    double sign = -1.0;
    // Z = sign 2Q / (1 - Q^2) of an amplitude Q.
    num::complex impedance(num::complex Q) const;
};

// The far form.  Pattern-integral form: Z = j scale F' exp(-jx)/x,
// x = 2 pi s, with F' = F 4 pi / T the plane's horizon quantity F taken
// relative to the pattern's own total T (the integral of the gain over the
// integration range): the near form is normalised by T, so its
// large-spacing limit is too, whatever power the element's currents or
// fields radiate against their nominal unit-power scale.  Reaction form: the
// reaction's own large-spacing limit.  S tends to j G exp(-jx)/x with the
// complex G = horizon_product(phi), so Z = j (sign 2 amplitude scale G)
// exp(-jx)/x by the program's reaction map: the far rows continue the near
// rows in every plane and polarization.
struct FarForm {
    Horizon factor = Horizon::TotalGain;
    double scale = 1.0;
};

// How a frequency pass ended: done, or refused at the keyboard and to be
// asked again from the frequency or from the element.
enum class PassEnd { Done, AskFrequency, AskElement };

// What the builder of a pass hands on to the generic part.
struct Pass {
    float wavelength = 0.0f;   // metres
    float unit_factor = 1.0f;  // metres per length unit of the listing's spacing column
    std::string where;         // e.g. "at 1. GHz", for messages about this pass
    // The element's current-element set, as built (and written to its current
    // files) by the builder: the transmitting element, the receiving copy of
    // the reaction and the source of the pattern.  Empty for a program whose
    // field comes from its own field source.
    std::shared_ptr<const engine::CurrentSet> set;
};

// The element figures of a pass, as the description's blocks see them.
struct Figures {
    float G0 = 0.0f;             // boresight gain by the gain rule
    bool has_directivity = false;
    Directivity dir;             // when has_directivity
    float switch_spacing = 0.0f;  // wavelengths
    int beam_code = 0;           // PATBW code of the beamwidths (0: none)
    Beamwidths bw;
    Pass pass;
};

// How far (dB) a boresight gain may lie above the directivity before the
// element is refused (gain_above_directivity_reason): rounding and the
// integrals' tolerance stay far below it.
constexpr double GAIN_EXCESS_DB = 0.05;

struct ElementDescription {
    // --- titles and files --------------------------------------------------
    std::string title;                    // first console line
    PlotForm plot_form = PlotForm::Current;
    std::string stem;                     // listing "<stem>.out" on channel 66
    std::string current_stem;             // "<stem>.cur" (19), "<stem>1.cur" (20); empty: none

    // --- dialogue hooks ----------------------------------------------------
    // After " Plot outputs? ", before the files are opened (e.g. the length unit).
    std::function<void()> read_run;
    // Head of the element loop: the element's own answers.
    std::function<void()> read_element;
    // Head of the frequency loop: the frequency and what else the pass needs,
    // the listing's description block, and the element built into the set
    // (or the program's field source made ready).  Fills `pass`.
    std::function<PassEnd(Pass& pass)> build;
    std::string new_frequency_question = " New frequency? ";  // empty: one pass per element
    std::string closing_question;                            // e.g. " Another dipole? "

    // --- element figures ---------------------------------------------------
    GainRule gain_rule = GainRule::CircularOrMajor;
    // GainRule::Chosen: asks or gives the component code (also the peak rule
    // of the directivity).
    std::function<int()> gain_code;
    bool directivity = true;  // integrate D also in the reaction form
    // For elements whose boresight gain (from their unit-power scale) and
    // directivity (from their pattern) measure the same power: a gain above
    // the directivity by more than GAIN_EXCESS_DB means the scale is wrong.
    // The element is then refused with this reason and the pass ends with
    // PassEnd::AskElement.  Empty: no such check.
    std::string gain_above_directivity_reason;
    // Console (and listing) lines after G0 and D, before the switch-spacing
    // prompt; empty: standard_figures_block.
    std::function<void(const Figures&)> figures_block;
    std::string switch_prompt = " Enter method switch spacing (wavelengths): ";
    // The PATBW code of the beamwidths, asked or derived after the switch
    // spacing; empty: no beamwidths.
    std::function<int(const Figures&)> beamwidth_code;
    // After the switch spacing (and the beamwidths); empty:
    // standard_switch_block.
    std::function<void(const Figures&)> after_switch;
    // Console lines before the sweep prompt (e.g. the size in wavelengths).
    std::function<void(const Figures&)> before_sweep;

    // --- sweep, planes and the resistance file -----------------------------
    SweepChannel sweep_channel = SweepChannel::Keyboard;
    int sweep_limit = MAX_SPACINGS;  // 2001, 2048 or 2401: the tables hold this many
    PlaneCountListing plane_count_listing = PlaneCountListing::GainAndPlanes;
    std::string file_title = " Normalized Mutual Resistance File Output ";
    // Files the program writes itself on later passes (e.g. mode scratch
    // files): refused as the resistance file's name.
    std::vector<std::string> reserved_file_names;

    // --- integration range and field --------------------------------------
    double theta_limit = engine::HALF_SPACE;  // or engine::WHOLE_SPHERE
    engine::FieldSource* field_source = nullptr;  // nullptr: the pass's current-element set

    // --- mutual terms and the table ---------------------------------------
    NearForm near = NearForm::Reaction;
    ReactionMap reaction;
    // Reaction form: true where the two elements overlap at the distance d
    // (m) in the plane; such a row reports the overlap instead of a value.
    // Empty: elements never overlap.
    std::function<bool(const Plane& plane, float d)> overlapping;
    Horizon horizon = Horizon::TotalGain;  // the plane header's quantity
    FarForm far;
    TableLayout table = reaction_table();
    std::vector<PlotQuestion> plot_questions;
};

// The standard blocks.  Figures: console " Boresight gain (dB): ",
// " Directivity (dB):  ", " Pattern Peak (dB): " (8 wide, 3 decimals) with a
// directivity, " Boresight gain (dB): " (7 wide, 2 decimals) alone without.
void standard_figures_block(const Figures& f);
// Switch: with beamwidths, the listing line " Spacing (wavel) Switch to
// vector effective height: " and the three widths, then the widths on the
// console; nothing without.
void standard_switch_block(const Figures& f);

// The generic part of one frequency pass, after the builder: figures,
// switch spacing, beamwidths, sweep, plane count, resistance file, planes.
PassEnd run_pass(const ElementDescription& e, const Pass& pass, bool plots);

// The whole program: start, " Plot outputs? ", read_run, files, then the
// element and frequency loops around build and run_pass; ends the process.
[[noreturn]] void run_program(const ElementDescription& e);

}  // namespace coupling
