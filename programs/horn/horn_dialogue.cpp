// The dialogues of the horn coupling programs.
#include "horn_dialogue.h"

#include <cmath>
#include <memory>
#include <vector>
#include <limits>

#include "aperture.h"
#include "bessel.h"
#include "constants.h"
#include "coupling_skeleton.h"
#include "current.h"
#include "io.h"
#include "mode_roots.h"
#include "romberg.h"

using num::D;
using num::store;

namespace horn {

namespace {

using coupling::ask_int;
using coupling::ask_ints;
using coupling::ask_real;
using coupling::ask_reals;
using coupling::console;
using coupling::listing;
using coupling::refuse;
using coupling::text_of;

constexpr double TWO_PI = 2.0 * double(constants::PI);
constexpr float FIRST_ZERO_J0 = 2.40482545f;  // corrugated mode's KC a at entry

// NaN fails the first comparison, so this one test refuses NaN, zero, negative and infinite
// answers.
bool finite_positive(float v) { return v > 0.0f && std::isfinite(v); }

// 10^(dB/20) exp(j phase degrees).
num::complex amplitude(float db, float phase) {
    // Dividing by 20 makes this a field amplitude: -6 dB gives 0.501, whose square 0.251 is the
    // power ratio power_fits tests with its divisor of 10.
    const float a = store(std::pow(10.0, D(db) / 20.0));
    const float p = store(D(phase) * D(constants::DEGREE));
    return num::complex(store(D(a) * std::cos(D(p))), store(D(a) * std::sin(D(p))));
}

// An amplitude in dB whose power ratio, and so the mode's weight and its
// share of the power, is a normal finite single-precision number: neither
// an infinity nor a weight that underflows to zero or to a denormal.
bool power_fits(float db) {
    // Both ends of the range are caught after rounding to float: 390 dB is a ratio of 1e39 and
    // becomes infinite, while -400 dB is 1e-40, below the smallest normal float of about 1.18e-38.
    if (!std::isfinite(db)) return false;
    const float p = store(std::pow(10.0, D(db) / 10.0));
    return std::isfinite(p) && p >= std::numeric_limits<float>::min();
}

// The directivity integral of a pattern-integral program samples the
// pattern in theta and phi.  A set of elements spanning `extent`
// wavelengths has a power pattern whose phase runs over up to 2 pi extent
// across the sphere, so its finest lobes are resolved only with at least
// 2 pi extent samples over theta (0 to pi) and twice that over phi (0 to
// 2 pi), the Nyquist rate; Romberg's test compares each stage with the one
// before, so it needs one doubling beyond that in each angle, four times
// the minimum.  When that exceeds the integrator's work bound the integral
// cannot converge: the element is refused before the work is spent.
bool pattern_resolvable(float extent, const std::string& what, const std::string& where) {
    // An extent of 3 wavelengths gives 18.85 harmonics and 8 x 18.85^2, about 2842 samples. In the
    // factor 4 x 2, the 4 is one doubling in each of the two angles and the 2 is phi needing twice
    // the samples of theta.
    const double harmonics = TWO_PI * D(extent);
    const double samples = 4.0 * 2.0 * harmonics * harmonics;
    if (samples <= double(engine::ROMBERG_WORK_LIMIT)) return true;
    refuse("Frequency refused " + where + ": the " + what + " spans " + text_of(extent) +
           " wavelengths; the directivity integral would need at least " + text_of(store(samples)) +
           " pattern samples to resolve its lobes, more than its bound of " +
           std::to_string(engine::ROMBERG_WORK_LIMIT));
    return false;
}

// Where the dialogue goes on after a mode the builder refused: currents
// beyond single precision come from the horn's dimensions (the aperture or a
// slant radius), so the horn is asked again; anything else depends on the
// frequency.
coupling::PassEnd after_failure(BuildResult r) {
    return r == BuildResult::not_finite ? coupling::PassEnd::AskElement : coupling::PassEnd::AskFrequency;
}

// f is in GHz and the result multiplies lengths in metres, so LIGHT_SPEED has to be in metres
// times GHz; 10 GHz then gives about 209.6 rad/m.
float wavenumber(float f) { return store(TWO_PI * D(f) / D(constants::LIGHT_SPEED)); }

// The number of modes of a horn, refused outside 1 to `max`.
int read_mode_count(const std::string& prompt, int max) {
    // The loop ends only on an accepted count. The callers index their mode arrays with it, so the
    // upper bound also keeps those accesses inside the arrays.
    for (;;) {
        const int n = ask_int(prompt);
        if (n >= 1 && n <= max) return n;
        refuse("Number of modes " + std::to_string(n) + " refused: it must be 1 to " + std::to_string(max));
    }
}

// A line to the listing or to the console.
void write_line(const std::string& line, bool to_listing) {
    if (to_listing)
        listing(line);
    else
        console(line);
}

std::string gain_line(float g0_db) { return " Boresight gain (dB): " + io::F(g0_db, 7, 2); }

std::string mode_name(int type, int a, int b) {
    // These are the rectangular type codes, where 2 is TM. The circular horn uses 2 for TE and 3
    // for TM, so its messages build the name themselves.
    return std::string(type == 2 ? "TM" : "TE") + std::to_string(a) + "," + std::to_string(b);
}

}  // namespace

// ---------------------------------------------------------------------------
// Circular horns
// ---------------------------------------------------------------------------

void CircularHorn::read_mode(int m) {
    // Modes count from 1 in the dialogue and from 0 in the array. read_element must have set the
    // radius, the unit and its factor before this runs, because the cut-off search and the listing
    // lines use them.
    Mode& mode = modes_[m - 1];
    const char* label = constants::UNIT_LABEL[iunit_ - 1];
    for (;;) {
        mode.type = ask_int(" Enter mode type: 1 Corrugated, 2 TE smooth, 3 TM ");
        if (mode.type < 1 || mode.type > 3) {
            refuse("Mode type " + std::to_string(mode.type) + " refused: it must be 1, 2 or 3");
            continue;
        }
        // A corrugated mode after a TE or TM first mode takes the depth of
        // the last horn whose first mode was corrugated; before any such
        // horn there is no depth (and no wall reactance) to take.
        if (mode.type == 1 && m > 1 && !depth_given_) {
            refuse("Mode " + std::to_string(m) +
                   " refused as corrugated: no corrugation depth has been given (it is asked only when the first"
                   " mode is corrugated)");
            continue;
        }
        break;
    }
    // Only the first mode asks for a depth. Later corrugated modes share it, because build derives
    // one wall reactance from the single depthm_.
    if (m == 1 && mode.type == 1) {
        for (;;) {
            depth_ = ask_real(" Enter depth of corrugations at aperture ");
            if (depth_ >= 0.0f && std::isfinite(depth_)) break;
            refuse("Corrugation depth " + text_of(depth_) + " refused: it must be 0 or more");
        }
        // depth_ stays in the user's unit for the listing; depthm_ is the same depth in metres,
        // for the product with the wavenumber in build.
        depthm_ = store(D(depth_) * D(factor_));
        depth_given_ = true;
    }
    if (mode.type == 1) {
        // The corrugated heading is listed once, with the first mode, whereas each smooth mode
        // lists its own block further down.
        if (m == 1) {
            listing("");
            listing(" Circular Corrugated horn");
            listing(" Diameter:                 " + io::F(dia_, 8, 4) + label);
            listing(" Slant Radius:             " + io::F(sl_, 8, 3) + label);
            listing(" Depth of corrugations:    " + io::F(depth_, 8, 4));
        }
        // This value holds only until build replaces kc with the hybrid root for the chosen
        // frequency. Until then it supplies the cut-off shown in the frequency prompt: a radius of
        // 0.05 m gives kc = 48.1 rad/m, or about 2.29 GHz.
        mode.kc = store(D(FIRST_ZERO_J0) / D(ra_));
        // Order 1 is fixed here because a corrugated mode is never asked for its Bessel order, yet
        // build passes the order to circular_mode for every type.
        mode.order = 1;
    } else {
        for (;;) {
            ask_ints(" Enter Bessel Order, zero ", mode.order, mode.zero);
            if (mode.order < 0 || mode.zero < 1) {
                refuse("Bessel order " + std::to_string(mode.order) + " and zero " + std::to_string(mode.zero) +
                       " refused: the order must be 0 or more and the zero 1 or more");
                continue;
            }
            // The root routines return through kc and status, and both are tested: a kc of 0 would
            // otherwise be taken as a cut-off at zero frequency. A refusal asks for order and zero
            // again but keeps the mode type.
            RootStatus status = RootStatus::found;
            if (mode.type == 2)
                CEHCUT(ra_, mode.order, mode.zero, mode.kc, &status);
            else
                CMHCUT(ra_, mode.order, mode.zero, mode.kc, &status);
            if (mode.kc > 0.0f && status == RootStatus::found) break;
            refuse(std::string(mode.type == 2 ? "TE" : "TM") + " mode of Bessel order " + std::to_string(mode.order) +
                   ", zero " + std::to_string(mode.zero) + " refused: no such cut-off root below KC a = 20");
        }
        listing("");
        listing(" Circular Waveguide Horn");
        listing(" Diameter:                 " + io::F(dia_, 8, 4) + label);
        listing(" Slant Radius:             " + io::F(sl_, 8, 3) + label);
        listing(" Bessel order, Zero:       " + io::I(mode.order, 4) + io::I(mode.zero, 4));
        listing(mode.type == 2 ? " Smooth wall TE mode" : " Smooth wall TM mode");
    }
    // kc is in rad/m, so fc comes out in GHz. The TE11 root 1.841 on a radius of 0.05 m gives kc =
    // 36.8 and fc of about 1.76 GHz.
    mode.fc = store(D(mode.kc) * D(constants::LIGHT_SPEED) / TWO_PI);
    // Keeps the highest cut-off of the modes read so far, which build shows in its frequency
    // prompt; read_element clears it before the first mode.
    if (mode.fc > fcmax_) fcmax_ = mode.fc;

    float xdb = 0, xph = 0, ydb = 0, yph = 0;
    for (;;) {
        // Both axes are asked again after any refusal, since the power checked below belongs to
        // the pair.
        ask_reals(" Enter X axis ampl(dB), phase ", xdb, xph);
        ask_reals(" Enter Y axis ampl(dB), phase ", ydb, yph);
        if (!power_fits(xdb) || !power_fits(ydb)) {
            refuse("Amplitudes " + text_of(xdb) + ", " + text_of(ydb) +
                   " dB refused: each must be a finite number of dB whose power ratio 10^(dB/10) is a normal"
                   " single-precision number (about -379 to +385 dB)");
            continue;
        }
        mode.ax = amplitude(xdb, xph);
        mode.ay = amplitude(ydb, yph);
        // At this point pn is the raw power of the mode, the sum of the two squared magnitudes: 0
        // dB on both axes gives 2. read_element later divides it by the total over the modes, so
        // it becomes a share.
        mode.pn = store(std::norm(D(mode.ax)) + std::norm(D(mode.ay)));
        // Each axis can pass power_fits and the sum still overflow: 385 dB on both is 3.16e38
        // twice, beyond the largest float of about 3.4e38. A phase that is not finite has no
        // usable cosine or sine and is refused here too.
        if (std::isfinite(mode.pn) && std::isfinite(xph) && std::isfinite(yph)) break;
        refuse("Amplitudes " + text_of(xdb) + ", " + text_of(ydb) + " dB and phases " + text_of(xph) + ", " +
               text_of(yph) + " refused: the mode's power is not a finite number");
    }
    for (;;) {
        // The angle is kept in degrees for the listing; build converts it to radians for
        // circular_mode.
        mode.rot = ask_real(" Enter rotation of mode ");
        if (std::isfinite(mode.rot)) break;
        refuse("Rotation " + text_of(mode.rot) + " refused: it must be a finite angle");
    }
    listing(" X axis Ampl.(dB):" + io::F(xdb, 8, 2) + " Phase: " + io::F(xph, 7, 2));
    listing(" Y axis Ampl.(dB):" + io::F(ydb, 8, 2) + " Phase: " + io::F(yph, 7, 2) + " Rotation: " +
            io::F(mode.rot, 7, 2));
}

// Reads the geometry and the modes in one loop that starts the whole horn again if the total power
// is unusable, then the patch length in a second loop of its own, so a bad patch length costs only
// that question. Lengths are kept both as typed, for the listing, and in metres, for the
// calculation.
void CircularHorn::read_element() {
    for (;;) {
        // The horn's listing lines wait until its modes are accepted: a horn
        // refused after some of them were entered leaves nothing in the
        // listing, nor the corrugation depth it gave.
        io::hold(coupling::LISTING);
        // read_mode can overwrite these three before the horn is accepted, so their values are
        // saved now and put back if the horn is refused.
        const float depth = depth_, depthm = depthm_;
        const bool depth_given = depth_given_;
        console(" Pattern of Multi-mode Corrugated Waveguide Horn");
        for (;;) {
            dia_ = ask_real(" Enter aperture diameter ");
            if (finite_positive(dia_)) break;
            refuse("Aperture diameter " + text_of(dia_) + " refused: it must be positive");
        }
        iunit_ = coupling::ask_length_unit();
        factor_ = constants::UNIT_TO_METRE[iunit_ - 1];
        ra_ = store(D(dia_) / 2.0 * D(factor_));
        for (;;) {
            // The comparison is made in metres against the radius in metres, while the message
            // quotes both in the user's unit. A NaN answer fails the comparison and is refused as
            // well.
            sl_ = ask_real(" Enter slant radius ");
            slm_ = store(D(sl_) * D(factor_));
            if (slm_ >= ra_ && std::isfinite(slm_)) break;
            refuse("Slant radius " + text_of(sl_) + " refused: it must be at least the aperture radius " +
                   text_of(store(D(dia_) / 2.0)));
        }
        nmode_ = read_mode_count(" Enter number of modes ", MAX_MODES);
        // The maximum is cleared on each attempt, otherwise the modes of a refused or earlier horn
        // would still raise the cut-off in the prompt.
        fcmax_ = 0.0f;
        float sum = 0.0f;
        for (int m = 1; m <= nmode_; ++m) {
            read_mode(m);
            sum = store(D(sum) + D(modes_[m - 1].pn));
        }
        // Each pn is finite by itself, but their running total in single precision can still
        // overflow. Dividing by an infinite total would give every mode a share of zero.
        if (!finite_positive(sum)) {
            refuse("Mode amplitudes refused: the powers of the modes sum to " + text_of(sum));
            io::discard(coupling::LISTING);
            depth_ = depth;
            depthm_ = depthm;
            depth_given_ = depth_given;
            continue;
        }
        // The shares add up to 1: raw powers 2 and 6 become 0.25 and 0.75. add_mode takes the
        // square root, so the currents are weighted by 0.5 and 0.866.
        for (int m = 0; m < nmode_; ++m) modes_[m].pn = store(D(modes_[m].pn) / D(sum));
        io::release(coupling::LISTING);
        break;
    }
    for (;;) {
        del_ = ask_real(" Enter length increment for current patches ");
        delm_ = store(D(del_) * D(factor_));
        if (!finite_positive(del_)) {
            refuse("Length increment " + text_of(del_) + " refused: it must be positive");
            continue;
        }
        // The count follows the ring rule of the builder. A radius of two patch lengths gives two
        // rings with INT(3.14 + 0.5) = 3 and INT(9.42 + 0.5) = 9 cells, 12 in all.
        const long cells = circular_cell_count(ra_, delm_);
        // A patch more than twice the radius rounds to no ring: a ratio A/DELTA of 0.4 gives
        // INT(0.9) = 0.
        if (cells == 0) {
            refuse("Length increment " + text_of(del_) + " refused: it leaves no patch on the aperture");
            continue;
        }
        // The count saturates above the capacity of the set, so even a tiny patch length arrives
        // here as a count that is too large, not as an overflowed one.
        if (!coupling::elements_fit(cells, "Length increment " + text_of(del_))) continue;
        break;
    }
}

// Builds the horn's currents at one frequency: smooth modes are tested for cut-off first, then
// each mode is built at unit power, weighted and added to one sum, which goes to both current
// files and into the pass. A refusal returns the question to go back to and leaves `built`
// untouched.
coupling::PassEnd CircularHorn::build(coupling::Pass& built) {
    const float f = coupling::ask_frequency(" Maximum Cutoff Frequency = " + io::F(fcmax_, 8, 3) + " Enter Frequency (GHz) ");
    const float k = wavenumber(f);
    const float wl = store(D(constants::LIGHT_SPEED) / D(f));
    const std::string where = "at " + text_of(f) + " GHz";
    // The extent is the diameter in wavelengths. Only programs that integrate the pattern are
    // limited by it; the reaction form takes no such samples.
    if (integrates_pattern_ && !pattern_resolvable(store(2.0 * D(ra_) / D(wl)), "aperture", where))
        return coupling::PassEnd::AskFrequency;
    // Every TE and TM mode propagates: one at or below its cut-off has no
    // aperture field of unit power and is refused, not left out.
    for (int m = 1; m <= nmode_; ++m) {
        const Mode& mode = modes_[m - 1];
        // The difference is formed in double and must be strictly positive, so a mode exactly at
        // cut-off is refused. Corrugated modes pass over this test because their kc for this
        // frequency is found only in the loop below.
        if (mode.type == 1 || D(k) * D(k) - D(mode.kc) * D(mode.kc) > 0.0) continue;
        refuse("Mode " + std::to_string(m) + " (" + (mode.type == 2 ? "TE" : "TM") + std::to_string(mode.order) +
               "," + std::to_string(mode.zero) + ") refused " + where + ": it is at or below its cut-off frequency " +
               text_of(mode.fc) + " GHz");
        return coupling::PassEnd::AskFrequency;
    }
    // The modes' sum, from a set without currents (kind 0).
    auto sum = std::make_shared<engine::CurrentSet>();
    bool any = false;
    for (int m = 1; m <= nmode_; ++m) {
        Mode& mode = modes_[m - 1];
        // The starting weights are those of a TE mode. A corrugated mode keeps te = 1 and adds the
        // hybrid ratio as tm, while a TM mode swaps the two.
        num::complex te(1.0f, 0.0f), tm(0.0f, 0.0f);
        if (mode.type == 1) {
            // This is the input reactance of a shorted slot. A depth of an eighth of a wavelength
            // gives k d = pi/4 and a reactance equal to ETA0; towards a quarter wavelength the
            // tangent grows without bound, and beyond it the sign changes.
            const float xs = store(D(constants::ETA0) * std::tan(D(k) * D(depthm_)));
            RootStatus status = RootStatus::found;
            // The root depends on frequency through both xs and k, so kc is found anew on every
            // pass and replaces the value left by read_mode or by the previous frequency.
            HYMK11(ra_, xs, k, mode.kc, &status);
            if (status != RootStatus::found || !(mode.kc > 0.0f)) {
                refuse("Corrugated mode " + std::to_string(m) + " has no hybrid-mode root " + where +
                       " (it does not propagate there)");
                return coupling::PassEnd::AskFrequency;
            }
            const float beta = store(std::sqrt(D(k) * D(k) - D(mode.kc) * D(mode.kc)));
            const float u = store(D(mode.kc) * D(ra_));
            const float j1 = BESSJN(1, u);
            const float j1p = BESJPR(1, u);
            // At the zero of J0, u = 2.405, the ratio J1'/J1 is -1/u and hr reduces to k/beta,
            // which approaches 1 far above cut-off. That gives a quick check of the sign and scale
            // of this expression.
            const float hr = store(-(D(k) * D(mode.kc) * D(ra_) * D(j1p)) / (D(j1) * D(beta)));
            // The cut-off is recomputed from the new root so that the line listed below belongs to
            // this frequency and not to the entry value.
            mode.fc = store(D(mode.kc) * D(constants::LIGHT_SPEED) / TWO_PI);
            const std::string lines[3] = {
                " Cutoff frequency (GHz):   " + io::F(mode.fc, 8, 4),
                " Wall reactance:           " + io::F(xs, 8, 1),
                " Hybrid Ratio:             " + io::F(hr, 8, 4),
            };
            for (const auto& line : lines) listing(line);
            for (const auto& line : lines) console(line);
            tm = num::complex(hr, 0.0f);
        } else if (mode.type == 3) {
            te = num::complex(0.0f, 0.0f);
            tm = num::complex(1.0f, 0.0f);
        }
        if (!(D(k) * D(k) - D(mode.kc) * D(mode.kc) > 0.0)) continue;  // below cut-off: left out
        engine::CurrentSet mode_set;
        // The builder also writes the mode to COPY_FILE, which serves here as scratch: each mode
        // overwrites the one before, and the finished sum replaces the last. The addition uses
        // mode_set from memory.
        const BuildResult r = circular_mode(te, tm, mode.ax, mode.ay, mode.order, ra_, slm_, mode.kc, k, delm_,
                                            coupling::COPY_FILE, store(D(mode.rot) * D(constants::DEGREE)), mode_set);
        if (r != BuildResult::built) {
            refuse("Mode " + std::to_string(m) + " " + build_failure_text(r) + " " + where);
            return after_failure(r);
        }
        // The phase is 0 because the phases entered for the mode are already inside ax and ay. The
        // builder scales to unit power, so the strength of the mode enters only through pn.
        add_mode(*sum, mode_set, mode.pn, 0.0f);
        any = true;
    }
    // Smooth modes below cut-off were refused before the loop, so the sum can be empty only when
    // every mode was a corrugated one left out by the test above.
    if (!any) {
        refuse("No mode of the horn propagates " + where + ": every cut-off frequency lies above it");
        return coupling::PassEnd::AskFrequency;
    }
    // Both files receive the same set, since the two horns of the pair are identical. The write to
    // COPY_FILE also clears away the last single mode.
    engine::write_current_set(coupling::ELEMENT_FILE, *sum);
    engine::write_current_set(coupling::COPY_FILE, *sum);
    built.set = sum;
    listing("");
    listing(" Operating Frequency (GHz):" + io::F(f, 8, 3));
    listing(" Edge length of patches:   " + io::F(del_, 8, 4));
    // Kept in the object because gain_lines and figures_block print the diameter after build has
    // returned.
    dw_ = store(2.0 * D(ra_) / D(wl));
    built.wavelength = wl;
    built.unit_factor = factor_;
    built.where = where;
    return coupling::PassEnd::Done;
}

void CircularHorn::gain_lines(float g0_db, bool to_listing) const {
    write_line(gain_line(g0_db), to_listing);
    write_line(" Diameter (wavelengths): " + io::F(dw_, 8, 2), to_listing);
}

// ---------------------------------------------------------------------------
// Rectangular horns
// ---------------------------------------------------------------------------

std::string RectangularHorn::scratch_name(int i) {
    // 48 is the character code of '0', so mode 1 gives RECH1.DAT. The scheme works for a single
    // digit only: 10 would give a colon.
    return "RECH" + std::string(1, static_cast<char>(48 + i)) + ".DAT";
}

bool RectangularHorn::overlapping(float d, float phi) const {
    // Two equal rectangles overlap only if their centres are closer than the height along x and
    // also closer than the width along y; touching edges do not count. With a = 0.1, b = 0.05 and
    // d = 0.08 they overlap at phi = 0 but not at 90 degrees.
    return std::fabs(D(d) * std::cos(D(phi))) < D(a_) && std::fabs(D(d) * std::sin(D(phi))) < D(b_);
}

// Checks only what does not depend on the pair of mode numbers, so edit_modes can use it while the
// numbers pass through a combination that is not yet a mode.
bool RectangularHorn::values_fit(const Mode& m, std::string& why) const {
    if (m.type != 1 && m.type != 2) {
        why = "the mode type must be 1 or 2";
        return false;
    }
    // The negated comparison also refuses NaN. A power of 0 is allowed for a single mode;
    // read_element refuses the horn if all of them are 0.
    if (!(m.power >= 0.0f) || !std::isfinite(m.power) || !std::isfinite(m.phase)) {
        why = "the power must be 0 or more and the phase finite";
        return false;
    }
    return true;
}

// Adds the mode-number rules to values_fit; read_modes applies it to each entry, edit_modes to the
// whole table when editing ends.
bool RectangularHorn::mode_fits(const Mode& m, std::string& why) const {
    if (!values_fit(m, why)) return false;
    // With both numbers 0, kx and ky are 0 and every TE current term vanishes. One zero is fine,
    // as in TE1,0.
    if (m.type == 1 && m.mx == 0 && m.my == 0) {
        why = "TE0,0 has no transverse field";
        return false;
    }
    // The TM field goes as sin(kx x') sin(ky y'), so a zero in either number makes it vanish over
    // the whole aperture.
    if (m.type == 2 && (m.mx == 0 || m.my == 0)) {
        why = "a TM mode needs both mode numbers 1 or more";
        return false;
    }
    return true;
}

void RectangularHorn::read_modes() {
    for (int i = 1; i <= n_; ++i) {
        Mode& m = modes_[i - 1];
        for (;;) {
            ask_ints(io::I(i, 3) + " Mode: Enter mode numbers X,Y ", m.mx, m.my);
            m.type = ask_int(" Enter mode type: 1 TE, 2 TM ");
            ask_reals(" Enter power (w), phase (deg) ", m.power, m.phase);
            std::string why;
            if (mode_fits(m, why)) break;
            refuse("Mode " + std::to_string(i) + " (" + mode_name(m.type, m.mx, m.my) + ", type " +
                   std::to_string(m.type) + ") refused: " + why);
        }
    }
}

void RectangularHorn::edit_modes() {
    // Declining leaves the table as read_modes accepted it, so no further check is needed.
    if (!coupling::ask_yes(" Edit mode? ")) return;
    for (;;) {
        const int m = ask_int(" Enter mode number (0 to terminates) ");
        // Any number outside the table ends the editing, not only 0.
        if (m <= 0 || m > n_) {
            // The type and the mode numbers are edited one at a time (TE1,0
            // becomes TM1,1 through TM1,0 or TE1,1), so the modes they make
            // are checked only when the editing ends.
            bool fit = true;
            // Stops at the first mode that does not fit, so one refusal is shown at a time. The
            // user then returns to the mode-number prompt and cannot leave until the whole table
            // fits.
            for (int i = 1; i <= n_ && fit; ++i) {
                const Mode& mode = modes_[i - 1];
                std::string why;
                fit = mode_fits(mode, why);
                if (!fit)
                    refuse("Mode " + std::to_string(i) + " (" + mode_name(mode.type, mode.mx, mode.my) +
                           ") refused: " + why);
            }
            if (fit) return;
            continue;
        }
        for (;;) {
            Mode& mode = modes_[m - 1];
            console(" 0 stop");
            console(" 1. Mode type: 1 TE, 2 TM " + io::I(mode.type, 2));
            console(" 2. X-axis mode " + io::I(mode.mx, 3));
            console(" 3. Y-axis mode " + io::I(mode.my, 3));
            console(" 4. Power " + io::F(mode.power, 8, 3));
            const int k = ask_int(" 5. Phase " + io::F(mode.phase, 7, 2) + " Enter: ");
            if (k == 0) break;
            // The change is made on a copy and stored only if values_fit accepts it, so a refused
            // edit leaves the mode as it was. A choice outside 0 to 5 changes nothing and shows
            // the menu again.
            Mode edited = mode;
            if (k == 1) edited.type = ask_int(" Enter mode type: 1 TE, 2 TM ");
            if (k == 2) edited.mx = ask_int(" Enter X-axis mode number ");
            if (k == 3) edited.my = ask_int(" Enter Y-axis mode number ");
            if (k == 4) edited.power = ask_real(" Enter mode power ");
            if (k == 5) edited.phase = ask_real(" Enter phase ");
            std::string why;
            if (values_fit(edited, why))
                mode = edited;
            else
                refuse("Edit of mode " + std::to_string(m) + " refused: " + why);
        }
    }
}

// Reads dimensions, slant radii and modes in one loop that restarts if the powers cannot be
// normalised, then the cell counts in a second loop. As in the circular horn, typed values serve
// the listing and metre values the calculation.
void RectangularHorn::read_element() {
    for (;;) {
        // The horn block and mode table wait until the mode powers are
        // accepted: a refused horn leaves nothing in the listing.
        io::hold(coupling::LISTING);
        console(" Rectangular Waveguide Horn Dimensions");
        for (;;) {
            ask_reals(" Enter aperture X axis height, Y axis width ", axu_, byu_);
            if (finite_positive(axu_) && finite_positive(byu_)) break;
            refuse("Aperture height and width " + text_of(axu_) + ", " + text_of(byu_) +
                   " refused: both must be positive");
        }
        iunit_ = coupling::ask_length_unit();
        factor_ = constants::UNIT_TO_METRE[iunit_ - 1];
        a_ = store(D(axu_) * D(factor_));
        b_ = store(D(byu_) * D(factor_));
        for (;;) {
            ask_reals(" Enter slant radius: X-Z, Y-Z Planes ", lxzu_, lyzu_);
            lxz_ = store(D(lxzu_) * D(factor_));
            lyz_ = store(D(lyzu_) * D(factor_));
            // Zero and non-finite radii are caught at the prompt, while the comparison with the
            // aperture size is left to the builders, which report bad_flare.
            if (lxz_ != 0.0f && lyz_ != 0.0f && std::isfinite(lxz_) && std::isfinite(lyz_)) break;
            refuse("Slant radii " + text_of(lxzu_) + ", " + text_of(lyzu_) + " refused: neither may be 0");
        }
        n_ = read_mode_count(" Enter number of modes (9 max) ", MAX_MODES);
        read_modes();
        const char* label = constants::UNIT_LABEL[iunit_ - 1];
        listing("");
        listing(" Rectangular horn");
        listing(" X-axis height:            " + io::F(axu_, 8, 4) + label);
        listing(" Y-axis width:             " + io::F(byu_, 8, 4));
        listing(" X-Z plane slant radius:   " + io::F(lxzu_, 8, 3));
        listing(" Y-Z plane slant radius:   " + io::F(lyzu_, 8, 3));
        // Editing comes before the table is listed and summed, so both show the modes as finally
        // accepted.
        edit_modes();
        listing(" Mode Type  Mode Number  Mode Number  Power   Phase");
        listing(" 1 TE, 2 TM    X-axis       Y-axis");
        float sum = 0.0f;
        for (int i = 0; i < n_; ++i) {
            const Mode& m = modes_[i];
            listing(io::I(m.type, 5) + io::I(m.mx, 13) + io::I(m.my, 13) + io::F(m.power, 11, 3) +
                    io::F(m.phase, 8, 2));
            sum = store(D(sum) + D(m.power));
        }
        // Catches a table whose powers are all 0 as well as a total that overflows; either would
        // spoil the division below.
        if (!finite_positive(sum)) {
            refuse("Mode powers refused: they sum to " + text_of(sum));
            io::discard(coupling::LISTING);
            continue;
        }
        // Powers of 3 W and 1 W become shares of 0.75 and 0.25, so only the ratios of the entered
        // powers matter.
        for (int i = 0; i < n_; ++i) modes_[i].pn = store(D(modes_[i].power) / D(sum));
        io::release(coupling::LISTING);
        break;
    }
    for (;;) {
        ask_ints(" Enter PO aperture integral numbers: X axis, Y axis ", nxi_, nyi_);
        if (nxi_ < 1 || nyi_ < 1) {
            refuse("Integral numbers " + std::to_string(nxi_) + ", " + std::to_string(nyi_) +
                   " refused: both must be 1 or more");
            continue;
        }
        // The product is formed in long: where long has 64 bits, 100000 by 100000 gives 1e10,
        // which an int could not hold.
        if (!coupling::elements_fit(static_cast<long>(nxi_) * nyi_,
                                    "Integral numbers " + std::to_string(nxi_) + ", " + std::to_string(nyi_)))
            continue;
        break;
    }
}

// Works in two passes over the modes. The first checks cut-off and scratch names for all of them
// before any scratch file is opened, so a refusal there leaves nothing to close; the second builds
// each mode into its own set and file. The weighted sum follows.
coupling::PassEnd RectangularHorn::build(coupling::Pass& built) {
    const float f = coupling::ask_frequency(" Enter Frequency (GHz) ");
    const float k = wavenumber(f);
    const float wl = store(D(constants::LIGHT_SPEED) / D(f));
    const std::string where = "at " + text_of(f) + " GHz";
    aw_ = store(D(a_) / D(wl));
    bw_ = store(D(b_) / D(wl));
    // The diagonal is the greatest distance across the aperture and so sets the finest pattern
    // lobes. Sides of 0.09 m and 0.12 m have a diagonal of 0.15 m, about 5 wavelengths at 10 GHz.
    dmax_ = store(std::sqrt(D(a_) * D(a_) + D(b_) * D(b_)) / D(wl));
    if (integrates_pattern_ && !pattern_resolvable(dmax_, "aperture's diagonal", where))
        return coupling::PassEnd::AskFrequency;
    std::array<float, MAX_MODES> kz{};
    for (int i = 1; i <= n_; ++i) {
        const Mode& m = modes_[i - 1];
        const double kx = m.mx * D(constants::PI) / D(a_), ky = m.my * D(constants::PI) / D(b_);
        // For TE1,0 with a = 0.03 m at 10 GHz, k = 209.6 and kx = 104.7, so kz is about 181.5
        // rad/m. At or below cut-off the difference is not positive and has no usable root.
        const double kz2 = D(k) * D(k) - kx * kx - ky * ky;
        if (!(kz2 > 0.0)) {
            refuse("Mode " + std::to_string(i) + " (" + mode_name(m.type, m.mx, m.my) +
                   ") is at or below its cut-off " + where);
            return coupling::PassEnd::AskFrequency;
        }
        kz[i - 1] = store(std::sqrt(kz2));
        const std::string name = scratch_name(i);
        // The builder is about to write to this name, so a clash with another open file of the
        // program has to be found first.
        if (io::names_open_file(name, scratch_channel(i))) {
            refuse("Mode scratch file " + name + " is open as another file of the program");
            return coupling::PassEnd::AskFrequency;
        }
    }
    std::vector<engine::CurrentSet> mode_sets(static_cast<std::size_t>(n_));
    for (int i = 1; i <= n_; ++i) {
        const Mode& m = modes_[i - 1];
        const int ch = scratch_channel(i);
        io::open_direct(ch, scratch_name(i), engine::CURRENT_RECORD_BYTES);
        engine::CurrentSet& set = mode_sets[static_cast<std::size_t>(i - 1)];
        // The builders take the y quantity before the x quantity in each pair: width before
        // height, MY before MX, LYZ before LXZ, NY before NX. The paired arguments share a type,
        // so the compiler would accept a swap.
        const BuildResult r =
            m.type == 1 ? rectangular_te_mode(b_, a_, m.my, m.mx, lyz_, lxz_, kz[i - 1], k, nyi_, nxi_, ch, set)
                        : rectangular_tm_mode(b_, a_, m.my, m.mx, lyz_, lxz_, kz[i - 1], k, nyi_, nxi_, ch, set);
        if (r != BuildResult::built) {
            // Closes every scratch channel opened so far, including that of the refused mode; the
            // channels after i were never opened.
            for (int c = 1; c <= i; ++c) io::close(scratch_channel(c));
            refuse("Mode " + std::to_string(i) + " (" + mode_name(m.type, m.mx, m.my) + ") " +
                   build_failure_text(r) + " " + where);
            return after_failure(r);
        }
    }
    // The mode sum: mode 1 weighted, every further mode added with its
    // weight (the modes share one grid).
    auto sum = std::make_shared<engine::CurrentSet>(std::move(mode_sets[0]));
    // A single mode has a share of 1, and its phase would only turn all the currents together, so
    // its set is used as built.
    if (n_ > 1) {
        engine::scale_current_set(*sum, engine::current_weight(modes_[0].pn, modes_[0].phase));
        for (int i = 2; i <= n_; ++i) {
            const std::size_t m = static_cast<std::size_t>(i - 1);
            engine::add_current_set(*sum, mode_sets[m], engine::current_weight(modes_[m].pn, modes_[m].phase));
            io::close(scratch_channel(i));
        }
    }
    // Channel 1 is closed outside the loop because that loop starts at mode 2 and is skipped for a
    // single mode.
    io::close(scratch_channel(1));
    engine::write_current_set(coupling::ELEMENT_FILE, *sum);
    engine::write_current_set(coupling::COPY_FILE, *sum);
    built.set = sum;
    listing("");
    listing(" Operating Frequency (GHz):" + io::F(f, 8, 3));
    listing(" Integral numbers:         " + io::I(nxi_, 8) + io::I(nyi_, 8));
    built.wavelength = wl;
    built.unit_factor = factor_;
    built.where = where;
    return coupling::PassEnd::Done;
}

void RectangularHorn::size_lines(bool to_listing) const {
    const std::string lines[3] = {
        " X-axis height (wavelengths): " + io::F(aw_, 8, 2),
        " Y-axis width (wavelengths):  " + io::F(bw_, 8, 2),
        " Max Aperture (wavelengths):  " + io::F(dmax_, 8, 2),
    };
    for (const auto& line : lines) write_line(line, to_listing);
}

void RectangularHorn::gain_lines(float g0_db, bool to_listing) const {
    write_line(gain_line(g0_db), to_listing);
    size_lines(to_listing);
}

void CircularHorn::figures_block(const coupling::Figures& f) {
    coupling::standard_figures_block(f);
    console(" Diameter (wavelengths): " + io::F(dw_, 8, 2));
}

void CircularHorn::after_switch(const coupling::Figures& f) { gain_lines(coupling::power_db(f.G0), true); }

void RectangularHorn::figures_block(const coupling::Figures& f) {
    coupling::standard_figures_block(f);
    // These lines go to the console only; after_switch sends them to the listing together with the
    // gain.
    size_lines(false);
}

void RectangularHorn::after_switch(const coupling::Figures& f) { gain_lines(coupling::power_db(f.G0), true); }

// ---------------------------------------------------------------------------
// Descriptions
// ---------------------------------------------------------------------------

coupling::ProgramTexts texts(const std::string& title, const std::string& stem, const std::string& current_stem) {
    using namespace coupling;
    // Holds the settings common to both horn types; the two overloads below supply the title and
    // file stems.
    ProgramTexts t;
    t.title = title;
    t.plot_form = PlotForm::Older;
    t.stem = stem;
    t.current_stem = current_stem;
    t.closing_question = " Another horn? ";
    t.switch_prompt = " Enter method switch spacing: ";
    t.sweep_channel = SweepChannel::Keyboard;
    t.plane_count_listing = PlaneCountListing::Planes;
    t.horizon = Horizon::ComponentProduct;
    return t;
}

coupling::ProgramTexts texts(const CircularHorn&, const std::string& stem) {
    return texts(" Mutual Resistance of Multi-mode Circular Horn", stem, stem);
}

coupling::ProgramTexts texts(const RectangularHorn&, const std::string& stem, const std::string& current_stem) {
    // The scratch names are reserved for the maximum number of modes, so the list does not depend
    // on how many the user enters later.
    coupling::ProgramTexts t = texts(" Mutual Resistance of Multi-mode Rectangular Horn", stem, current_stem);
    // The mode scratch files are rewritten at every frequency.
    for (int i = 1; i <= RectangularHorn::MAX_MODES; ++i) t.reserved_file_names.push_back(RectangularHorn::scratch_name(i));
    return t;
}

coupling::ReactionForm reaction_form(const CircularHorn& horn) {
    coupling::ReactionForm form;
    form.map = REACTION;
    // The lambda keeps a reference to the horn, so the horn must outlive the form. It also means
    // the dimensions are read at the time of the call, and the form can be made before the
    // dialogue has set them. The plane is ignored because the overlap of two circles depends on
    // spacing alone.
    form.overlapping = [&horn](const coupling::Plane&, float d) { return horn.overlapping(d); };
    return form;
}

coupling::ReactionForm reaction_form(const RectangularHorn& horn) {
    coupling::ReactionForm form;
    form.map = REACTION;
    // Here the plane matters, because a rectangle's reach depends on the direction of the offset.
    // The horn is held by reference, as in the circular form.
    form.overlapping = [&horn](const coupling::Plane& plane, float d) { return horn.overlapping(d, plane.phi); };
    return form;
}

coupling::MutualForm CircularHorn::form() const {
    // The choice made when the horn was constructed decides the near term: the pattern integral,
    // which needs no overlap test, or the reaction form, which carries one.
    if (integrates_pattern_) return pattern_form();
    return reaction_form(*this);
}

coupling::MutualForm RectangularHorn::form() const {
    if (integrates_pattern_) return pattern_form();
    return reaction_form(*this);
}

coupling::PatternIntegralForm pattern_form() {
    coupling::PatternIntegralForm form;
    form.theta_limit = engine::WHOLE_SPHERE;
    // The same choice as the horizon set in texts(); the two should be changed together.
    form.far_factor = coupling::Horizon::ComponentProduct;
    form.far_scale = 1.0;
    return form;
}

}  // namespace horn
