// The analytic-beam coupling programs (quelbar, akrell, iskadi, ovindo,
// ulmeth), which take every answer at the keyboard and keep a listing file
// only on request: their dialogue pieces, their beam elements (the dialogue
// of a beam from beam_models) and the one pass they share.  A program hands
// run_beam_program a BeamDescription: its texts, its beam and its planes.
//
// They do not run on the coupling skeleton's pass: their start has no input
// question and their listing is optional, their figures come from closed
// forms instead of the field-source integrals, their gain line, resistance
// file and listing block come in an order of their own, and the one-plane
// programs write their file after the graphs, on request.
#pragma once

#include <optional>
#include <string>
#include <variant>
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

// ---------------------------------------------------------------------------
// The description of an analytic-beam program and its pass
// ---------------------------------------------------------------------------

// What a program's beam does in the pass.  The pass calls the hooks in the
// order they are declared here; each default is what a beam that does not
// override it gets.
class BeamElement {
public:
    virtual ~BeamElement() = default;

    // 1. The beam's answers, asked again until they describe a usable beam,
    //    and its block (console and printer).
    virtual void read_beam(const Printer& printer) = 0;
    // 2. Console lines after the beam, before the switch spacing.  Default:
    //    none.
    virtual std::vector<std::string> figures_lines() const { return {}; }
    // 3. The console line before the plane count (planes in several
    //    directions).  Default: none.
    virtual std::string gain_line() const { return {}; }
    // 4. Printer lines after the sweep (and the plane count, `nphi`).
    //    Default: none.
    virtual std::vector<std::string> listing_block(int /*nphi*/) const { return {}; }
    // 5. The element gain (linear) of the resistance file's first record.
    virtual float file_gain() const = 0;
    // 6. The gain toward the partner of a plane at phi (radians), the far
    //    term's factor.  Default: 0.
    virtual float horizon(float /*phi*/) const { return 0.0f; }
    // 7. The near term at spacing s (wavelengths) in the plane.
    virtual coupling::MutualTerm near_term(const coupling::Plane& plane, float s) = 0;
    // 8. The far term beyond the switch spacing.  Default: sinc_term of the
    //    plane's horizon factor.
    virtual coupling::MutualTerm far_term(const coupling::Plane& plane, float s) {
        return sinc_term(plane.horizon, s);
    }

protected:
    BeamElement() = default;
    BeamElement(const BeamElement&) = default;
    BeamElement& operator=(const BeamElement&) = default;
};

// One plane of a rotationally symmetric beam: its table header and an empty
// line, the rows, " Plot resistance? " (after an empty line) and
// " Plot resistance dB? " when plots are on, then " Disc File Output? " for
// a resistance file whose name is `name_width` characters wide.
struct SymmetricPlane {
    int name_width = 21;
    bool must_not_exist = false;  // an existing file is refused
};

// Planes of a beam seen in several array directions: the plane count, the
// resistance file opened with `file_rules` (before or after the printer's
// listing block), per plane an empty line, " Direction of array: " and the
// table header, the rows and the two plot questions; the planes'
// resistances into the open file, closed after them or left open for the
// next pass's file to replace.
struct DirectionPlanes {
    coupling::ResistanceFileRules file_rules;
    bool listing_before_file = false;
    bool close_file = false;
};

using BeamPlanes = std::variant<SymmetricPlane, DirectionPlanes>;

struct BeamTexts {
    std::string title;       // first console line
    std::string stem;        // the printer's listing "<stem>.out"
    bool asks_plots = true;  // " Plot outputs? "; without it the graphs are always offered
    // The switch-spacing prompt; none: no far form, every spacing integrated.
    std::optional<std::string> switch_prompt = " Enter Spacing (wavel) to switch to vector eff ht. ";
    int sweep_limit = coupling::MAX_SPACINGS;
    coupling::TableLayout table;
};

struct BeamDescription {
    BeamDescription(BeamElement& e, BeamPlanes p) : element(e), planes(std::move(p)) {}
    BeamTexts texts;
    BeamElement& element;
    BeamPlanes planes;
};

// One pass over a beam, from the beam's dialogue to its resistance file.
void run_beam_pass(const BeamDescription& d, const Printer& printer, bool plots);

// The whole program: its title, " Line Printer Output? ", " Plot outputs? "
// (when asked), then passes while " Another Beamwidth? " is answered yes;
// every answer at the keyboard.  Ends the process.
[[noreturn]] void run_beam_program(const BeamDescription& d);

// ---------------------------------------------------------------------------
// The beams
// ---------------------------------------------------------------------------

// quelbar's cos^Q(theta) and akrell's cos^NN(theta/2) conical beams
// (ask_conical_beam): the theta integral at every spacing up to the switch,
// akrell's CF sin x / x beyond.
class ConicalBeamElement : public BeamElement {
public:
    explicit ConicalBeamElement(bool half_angle) { beam_.half_angle = half_angle; }
    void read_beam(const Printer& printer) override;
    float file_gain() const override { return beam_.G; }
    float horizon(float phi) const override;
    coupling::MutualTerm near_term(const coupling::Plane& plane, float s) override;
    coupling::MutualTerm far_term(const coupling::Plane& plane, float s) override;

private:
    ConicalBeam beam_;
};

// ovindo's Gaussian beams of E- and H-plane beamwidths (EllipticGaussianPair).
class EllipticGaussianElement : public BeamElement {
public:
    void read_beam(const Printer& printer) override;
    std::string gain_line() const override;
    std::vector<std::string> listing_block(int nphi) const override;
    float file_gain() const override;
    float horizon(float phi) const override;
    coupling::MutualTerm near_term(const coupling::Plane& plane, float s) override;

private:
    float BWE_ = 0, BWH_ = 0, L_ = 0;
    std::optional<EllipticGaussianPair> pair_;
};

// iskadi's conical beams of E- and H-plane beamwidths (EllipticConicalPair).
class EllipticConicalElement : public BeamElement {
public:
    void read_beam(const Printer& printer) override;
    std::string gain_line() const override;
    std::vector<std::string> listing_block(int nphi) const override;
    float file_gain() const override;
    float horizon(float phi) const override;
    coupling::MutualTerm near_term(const coupling::Plane& plane, float s) override;

private:
    float BWE_ = 0, BWH_ = 0, L_ = 0;
    std::optional<EllipticConicalPair> pair_;
};

// ulmeth's rotationally symmetric Gaussian beam (GaussianPair).
class GaussianBeamElement : public BeamElement {
public:
    void read_beam(const Printer& printer) override;
    std::vector<std::string> figures_lines() const override;
    std::vector<std::string> listing_block(int nphi) const override;
    float file_gain() const override;
    float horizon(float phi) const override;
    coupling::MutualTerm near_term(const coupling::Plane& plane, float s) override;

private:
    float BW_ = 0, L_ = 0;
    std::optional<GaussianPair> pair_;
};

}  // namespace pattern
