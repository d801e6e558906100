// The dialogues of the horn coupling programs: the horn description and its
// mode table (entered once per horn), and for every frequency the mode sum
// built into the current-element set and saved to both current files.  The
// coupling skeleton does the rest.
//
// Circular horns (lorvak, dernol): up to 31 modes, each the corrugated
// guide's hybrid mode or a smooth-wall TE or TM mode of any order and root,
// with its X-axis and Y-axis amplitude and phase and its rotation; every
// propagating mode is built at unit power and added with the weight sqrt of
// its share of the power.
// Rectangular horns (nuskor, pexlan): up to 9 TE or TM modes with their
// power and phase, an edit menu, and one mode scratch file per mode
// ("RECH<i>.DAT" on channel 20 + i) summed into the set.
#pragma once

#include <array>
#include <string>

#include "coupling_skeleton.h"
#include "numerics.h"

namespace horn {

class CircularHorn : public coupling::Element {
public:
    static constexpr int MAX_MODES = 31;
    // `near`: the form of the program's near term.  The pattern-integral
    // form integrates the pattern (directivity): a frequency at which the
    // aperture's lobes lie beyond what the integral can resolve is refused
    // before the horn is built.
    explicit CircularHorn(coupling::NearForm near) : integrates_pattern_(near == coupling::NearForm::PatternIntegral) {}
    // The program's form: reaction_form(*this) or pattern_form().
    coupling::MutualForm form() const;

    // Diameter, unit, slant radius, the mode table and the patch length.
    void read_element() override;
    // The frequency, the corrugated modes' roots, the mode sum into the set
    // and both current files, the listing's frequency block.
    coupling::PassEnd build(coupling::Pass& pass) override;
    // The total gain (code 9) at boresight.
    coupling::GainChoice gain_rule() override { return {coupling::GainRule::Total, 9}; }
    // The standard figures, then " Diameter (wavelengths): " (8.2).
    void figures_block(const coupling::Figures& f) override;
    // The gain lines into the listing.
    void after_switch(const coupling::Figures& f) override;
    // Lines of the boresight figures: " Boresight gain (dB): " (7.2),
    // " Diameter (wavelengths): " (8.2).
    void gain_lines(float g0_db, bool to_listing) const;
    float diameter_wavelengths() const { return dw_; }
    // Two apertures of this horn overlap at the distance d (m).
    bool overlapping(float d) const { return d < 2.0f * ra_; }

private:
    struct Mode {
        int type = 0;   // 1 corrugated hybrid, 2 TE, 3 TM
        int order = 0;  // Bessel order
        int zero = 0;   // root number (TE, TM)
        float kc = 0.0f, fc = 0.0f;
        num::complex ax{}, ay{};
        float rot = 0.0f;  // degrees
        float pn = 0.0f;   // share of the power
    };
    void read_mode(int m);
    bool integrates_pattern_;
    int iunit_ = 1;
    float factor_ = 1.0f;
    float dia_ = 0.0f, sl_ = 0.0f, del_ = 0.0f;  // entered unit
    float ra_ = 0.0f, slm_ = 0.0f, delm_ = 0.0f;  // metres
    float depth_ = 0.0f, depthm_ = 0.0f;          // kept from horn to horn
    bool depth_given_ = false;                   // by a horn of this run
    int nmode_ = 0;
    std::array<Mode, MAX_MODES> modes_{};
    float fcmax_ = 0.0f;
    float dw_ = 0.0f;
};

class RectangularHorn : public coupling::Element {
public:
    static constexpr int MAX_MODES = 9;
    // As CircularHorn's.
    explicit RectangularHorn(coupling::NearForm near)
        : integrates_pattern_(near == coupling::NearForm::PatternIntegral) {}
    coupling::MutualForm form() const;

    // Dimensions, unit, slant radii, the mode table with its edit menu and
    // the integral numbers.
    void read_element() override;
    // The frequency, every mode into its scratch file, the sum into the set
    // and both current files, the listing's frequency block.
    coupling::PassEnd build(coupling::Pass& pass) override;
    // The total gain (code 9) at boresight.
    coupling::GainChoice gain_rule() override { return {coupling::GainRule::Total, 9}; }
    // The standard figures, then the size lines on the console.
    void figures_block(const coupling::Figures& f) override;
    // The gain and size lines into the listing.
    void after_switch(const coupling::Figures& f) override;
    // The boresight figures' size lines: X-axis height, Y-axis width and the
    // diagonal in wavelengths (8.2).
    void size_lines(bool to_listing) const;
    // " Boresight gain (dB): " (7.2), then the size lines.
    void gain_lines(float g0_db, bool to_listing) const;

    // Two apertures of this horn overlap at the distance d (m) in the
    // azimuth phi (rad).
    bool overlapping(float d, float phi) const;

    // Name of the scratch file of slot i: "RECH", the digit, ".DAT".
    static std::string scratch_name(int i);
    static constexpr int scratch_channel(int i) { return 20 + i; }

private:
    struct Mode {
        int type = 1;  // 1 TE, 2 TM
        int mx = 0, my = 0;
        float power = 0.0f, phase = 0.0f;
        float pn = 0.0f;
    };
    // Type 1 or 2, power 0 or more and a finite phase.
    bool values_fit(const Mode& m, std::string& why) const;
    // Those, and mode numbers that give the type a transverse field.
    bool mode_fits(const Mode& m, std::string& why) const;
    void read_modes();
    void edit_modes();
    bool integrates_pattern_;
    int iunit_ = 1;
    float factor_ = 1.0f;
    float axu_ = 0.0f, byu_ = 0.0f, lxzu_ = 0.0f, lyzu_ = 0.0f;  // entered unit
    float a_ = 0.0f, b_ = 0.0f, lxz_ = 0.0f, lyz_ = 0.0f;      // metres
    int n_ = 0;
    std::array<Mode, MAX_MODES> modes_{};
    int nxi_ = 0, nyi_ = 0;
    float aw_ = 0.0f, bw_ = 0.0f, dmax_ = 0.0f;
};

// The reaction of the horn programs: Q = POWCOL = S/2, Z = -2Q/(1 - Q^2).
inline const coupling::ReactionMap REACTION{{0.5, 0.0}, -1.0};

// What every horn program's texts share: the stems, the title, the
// closing question, the switch prompt, the keyboard sweep, the plane-count
// listing and the plane header's |G90|; a rectangular horn's mode scratch
// files are refused as the resistance file.
coupling::ProgramTexts texts(const std::string& title, const std::string& stem, const std::string& current_stem);
coupling::ProgramTexts texts(const RectangularHorn& horn, const std::string& stem, const std::string& current_stem);
coupling::ProgramTexts texts(const CircularHorn& horn, const std::string& stem);

// The reaction form of a horn: REACTION, the apertures' overlap.
coupling::ReactionForm reaction_form(const CircularHorn& horn);
coupling::ReactionForm reaction_form(const RectangularHorn& horn);
// The pattern-integral form of a horn: the whole sphere; far rows |G90|
// taken relative to the pattern's own total (times 4 pi/T = D/PMAX), as the
// near rows are, so that they continue them also where the aperture
// currents radiate other than their unit-power measure.
coupling::PatternIntegralForm pattern_form();

}  // namespace horn
