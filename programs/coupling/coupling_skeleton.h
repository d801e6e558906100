// The skeleton of the coupling programs.  A program hands run_program its
// description: the texts (titles, prompts, file names and listing blocks),
// the element (an Element: its dialogue, its builder and its blocks, called
// in the order the interface lists them) and the form of the mutual term (a
// ReactionForm or a PatternIntegralForm, each with only its own fields).
// run_program holds the whole dialogue: start, the element and frequency
// loops, and for every frequency the generic pass (boresight gain,
// directivity, switch spacing, beamwidths, sweep, plane count, resistance
// file and the plane loop).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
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

// Which form gives the mutual term at spacings up to the switch spacing: the
// name of the MutualForm alternative, for elements whose dialogue differs
// by form.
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

// The element figures of a pass, as the element's blocks see them.
struct Figures {
    float G0 = 0.0f;             // boresight gain by the gain rule
    bool has_directivity = false;
    Directivity dir;             // when has_directivity
    float switch_spacing = 0.0f;  // wavelengths
    int beam_code = 0;           // PATBW code of the beamwidths (0: none)
    Beamwidths bw;
    Pass pass;
};

// The rule of the boresight gain and, under GainRule::Chosen, the component
// code (also the peak rule of the directivity).
struct GainChoice {
    GainRule rule = GainRule::CircularOrMajor;
    int code = 9;
};

// How far (dB) a boresight gain may lie above the directivity before the
// element is refused (ProgramTexts::gain_above_directivity): rounding and
// the integrals' tolerance stay far below it.
constexpr double GAIN_EXCESS_DB = 0.05;

// The standard blocks.  Figures: console " Boresight gain (dB): ",
// " Directivity (dB):  ", " Pattern Peak (dB): " (8 wide, 3 decimals) with a
// directivity, " Boresight gain (dB): " (7 wide, 2 decimals) alone without.
void standard_figures_block(const Figures& f);
// Switch: with beamwidths, the listing line " Spacing (wavel) Switch to
// vector effective height: " and the three widths, then the widths on the
// console; nothing without.
void standard_switch_block(const Figures& f);

// ---------------------------------------------------------------------------
// The element
// ---------------------------------------------------------------------------

// What a program's element does in the dialogue.  The skeleton calls the
// hooks in the order they are declared here; each default is what a program
// that does not override it gets.
class Element {
public:
    virtual ~Element() = default;

    // 1. Once per run, after " Plot outputs? " and before the files are
    //    opened (e.g. the length unit).  Default: nothing.
    virtual void read_run() {}
    // 2. Head of the element loop: the element's own answers.  Default:
    //    nothing.
    virtual void read_element() {}
    // 3. Head of the frequency loop: the frequency and what else the pass
    //    needs, the listing's description block, and the element built into
    //    the current-element set (or the program's field source made ready).
    //    Fills `pass`.
    virtual PassEnd build(Pass& pass) = 0;
    // 4. The boresight gain's rule, once per pass after the builder (an
    //    element may ask the component here).  Default: CircularOrMajor.
    virtual GainChoice gain_rule() { return {}; }
    // 5. Console (and listing) lines after G0 and D, before the
    //    switch-spacing prompt.  Default: standard_figures_block.
    virtual void figures_block(const Figures& f) { standard_figures_block(f); }
    // 6. The PATBW code of the beamwidths, asked or derived after the switch
    //    spacing; none: no beamwidths.  Default: none.
    virtual std::optional<int> beamwidth_code(const Figures&) { return std::nullopt; }
    // 7. After the switch spacing and the beamwidths.  Default:
    //    standard_switch_block.
    virtual void after_switch(const Figures& f) { standard_switch_block(f); }
    // 8. Console lines before the sweep prompt (e.g. the size in
    //    wavelengths).  Default: nothing.
    virtual void before_sweep(const Figures&) {}

protected:
    Element() = default;
    Element(const Element&) = default;
    Element& operator=(const Element&) = default;
};

// ---------------------------------------------------------------------------
// The form of the mutual term
// ---------------------------------------------------------------------------

// The reaction form's map from the reaction sum S (twice POWCOL's value) to
// the normalized mutual impedance: Q = amplitude S, Z = sign 2Q / (1 - Q^2),
// coupling 20 log10 |Q|.
struct ReactionMap {
    num::dcomplex amplitude{0.25, 0.0};
    double sign = -1.0;
    // Z = sign 2Q / (1 - Q^2) of an amplitude Q.
    num::complex impedance(num::complex Q) const;
};

// Where two elements overlap at the distance d (m) in a plane; such a row
// reports the overlap instead of a value.
using Overlap = std::function<bool(const Plane& plane, float d)>;
// Elements that never overlap.
inline bool never_overlapping(const Plane&, float) { return false; }

// The near term is the reaction of the element (the loaded current-element
// set) on a translated copy of itself (the current file on channel 20): an
// impedance and a coupling table.  The far term is the reaction's own
// large-spacing limit: S tends to j G exp(-jx)/x with the complex
// G = horizon_product(phi), so Z = j (sign 2 amplitude far_scale G)
// exp(-jx)/x by the map: the far rows continue the near rows in every plane
// and polarization.
struct ReactionForm {
    ReactionMap map;
    Overlap overlapping = never_overlapping;
    double far_scale = 1.0;
    // The directivity integrated also in this form (over the theta range
    // 0 to this limit), for the figures and the gain check; none: no
    // directivity.
    std::optional<double> directivity_range;
};

// The near term is the integral of the two-element power pattern of the
// field source over theta from 0 to theta_limit: a resistance table.  The
// far term is Z = j far_scale F' exp(-jx)/x, x = 2 pi s, with F' = F 4 pi / T
// the plane's horizon quantity F (by far_factor) taken relative to the
// pattern's own total T (the integral of the gain over the integration
// range): the near form is normalised by T, so its large-spacing limit is
// too, whatever power the element's currents or fields radiate against
// their nominal unit-power scale.
struct PatternIntegralForm {
    double theta_limit = engine::HALF_SPACE;  // or engine::WHOLE_SPHERE
    // The field of the pattern; nullptr: the element's own current-element
    // set, as its builder hands it on.
    engine::FieldSource* field_source = nullptr;
    Horizon far_factor = Horizon::TotalGain;
    double far_scale = 1.0;
};

using MutualForm = std::variant<ReactionForm, PatternIntegralForm>;

// ---------------------------------------------------------------------------
// The texts
// ---------------------------------------------------------------------------

struct ProgramTexts {
    // --- titles and files --------------------------------------------------
    std::string title;                    // first console line
    PlotForm plot_form = PlotForm::Current;
    std::string stem;                     // listing "<stem>.out" on channel 66
    // The current files "<stem>.cur" (19) and "<stem>1.cur" (20) of an
    // element built as a current-element set; none: no current files.
    std::optional<std::string> current_stem;
    std::string file_title = " Normalized Mutual Resistance File Output ";
    // Files the program writes itself on later passes (e.g. mode scratch
    // files): refused as the resistance file's name.
    std::vector<std::string> reserved_file_names;

    // --- prompts -----------------------------------------------------------
    // Asked after a pass; none: one pass per element.
    std::optional<std::string> new_frequency_question = " New frequency? ";
    std::string closing_question;                            // e.g. " Another dipole? "
    std::string switch_prompt = " Enter method switch spacing (wavelengths): ";
    SweepChannel sweep_channel = SweepChannel::Keyboard;
    int sweep_limit = MAX_SPACINGS;  // 2001, 2048 or 2401: the tables hold this many
    std::vector<PlotQuestion> plot_questions;

    // --- listing blocks ----------------------------------------------------
    PlaneCountListing plane_count_listing = PlaneCountListing::GainAndPlanes;
    Horizon horizon = Horizon::TotalGain;  // the plane header's " Gain (@90) dB: " quantity
    TableLayout table = reaction_table();
    // For elements whose boresight gain (from their unit-power scale) and
    // directivity (from their pattern) measure the same power: a gain above
    // the directivity by more than GAIN_EXCESS_DB means the scale is wrong.
    // The element is then refused with this reason and the pass ends with
    // PassEnd::AskElement.  None: no such check.
    std::optional<std::string> gain_above_directivity;
};

// ---------------------------------------------------------------------------
// The description and the pass
// ---------------------------------------------------------------------------

struct ProgramDescription {
    ProgramDescription(Element& e, MutualForm f) : element(e), form(std::move(f)) {}
    ProgramTexts texts;
    Element& element;
    MutualForm form;
};

// The generic part of one frequency pass, after the builder: figures,
// switch spacing, beamwidths, sweep, plane count, resistance file, planes.
PassEnd run_pass(const ProgramDescription& d, const Pass& pass, bool plots);

// The whole program: start, " Plot outputs? ", read_run, files, then the
// element and frequency loops around build and run_pass; ends the process.
[[noreturn]] void run_program(const ProgramDescription& d);

}  // namespace coupling
