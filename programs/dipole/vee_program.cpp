// The dialogue of the vee-dipole coupling programs.
#include "vee_program.h"

#include <cmath>

#include "constants.h"
#include "current.h"
#include "io.h"
#include "nearfield.h"
#include "vee_dipole.h"

using num::D;
using num::store;

namespace vee {

namespace {

using coupling::ask_real;
using coupling::ask_reals;
using coupling::console;
using coupling::listing;
using coupling::refuse;
using coupling::text_of;

// Prompts for a pair of crossed vee dipoles over a ground plane, turns away unusable answers, and
// builds the rest into a current-element set fed with unit power. The calls depend on each other:
// read_run sets the factor to metres, read_element uses it for the wire radius and leaves the two
// feed weights, and build needs all of these for each frequency. Inside build, the impedance
// integral yields the feed current, which build_element multiplies by the weights. An answer that
// is bad by itself is asked again on the spot, while one that fails only at the chosen frequency
// ends the pass with a code naming the question to return to.
constexpr float RSQRT2 = 0.70710677f;

engine::Vec3 point(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

void Dialogue::read_run() {
    iunit_ = coupling::ask_length_unit();
    // The menu counts units from 1 and the table from 0, so answer 3 (mm) reads entry 2.
    factor_ = constants::UNIT_TO_METRE[static_cast<std::size_t>(iunit_ - 1)];
}

void Dialogue::read_element() {
    for (;;) {
        ask_reals(" Enter length, element diameter ", length_, diameter_);
        // The negated test also catches NaN, which fails every comparison. Infinity passes the
        // sign test and needs its own check.
        if (!(length_ > 0.0f && diameter_ > 0.0f && std::isfinite(length_) && std::isfinite(diameter_))) {
            refuse("Dipole length and diameter " + text_of(length_) + ", " + text_of(diameter_) +
                   " refused: both must be positive and finite");
            continue;
        }
        // A thin wire is much thinner than it is long.
        if (diameter_ < length_) break;
        refuse("Dipole length and diameter " + text_of(length_) + ", " + text_of(diameter_) +
               " refused: the diameter must be smaller than the length");
    }
    // Only the radius is kept in metres. Length and diameter stay in the entered unit, because the
    // listing and the refusals print them as typed.
    radius_ = store(D(diameter_) * D(factor_) / 2.0);

    if (feed_ == Feed::Polarization) {
        for (;;) {
            pol_ = ask_real(" Enter polarization: 0 linear, -1 RHC, +1 LHC ");
            if (polarization_weights(pol_, WX_, WY_)) break;
            refuse("Polarization " + text_of(pol_) + " refused: it must be 0, -1 or +1");
        }
        return;
    }
    for (;;) {
        float ax = 0, px = 0, ay = 0, py = 0;
        ask_reals(" Enter X-axis Amplitude (dB), Phase ", ax, px);
        ask_reals(" Enter Y-axis Amplitude (dB), Phase ", ay, py);
        if (amplitude_weights(ax, px, ay, py, WX_, WY_)) break;
        // Amplitudes are stored as single-precision ratios: above about
        // 770 dB they overflow, far below they vanish.
        const bool finite = std::isfinite(px) && std::isfinite(py) &&
                            std::isfinite(store(std::pow(10.0, D(ax) / 20.0))) &&
                            std::isfinite(store(std::pow(10.0, D(ay) / 20.0)));
        refuse("X-axis and Y-axis amplitudes " + text_of(ax) + ", " + text_of(ay) + " dB, phases " + text_of(px) +
               ", " + text_of(py) +
               (finite ? " refused: both feed weights vanish" : " refused: the feed weights are not finite"));
    }
}

std::optional<int> Dialogue::beamwidth_code(const coupling::Figures&) {
    if (feed_ == Feed::Polarization) {
        if (pol_ == 0.0f) return 7;
        // Only -1 and +1 are left here, since read_element accepts no code that
        // polarization_weights rejects.
        return pol_ == -1.0f ? 3 : 4;
    }
    for (;;) {
        const int answer = coupling::ask_int(" Enter pattern polarization: 2 RHC, 3 LHC, 7 Linear ");
        if (answer == 2) return 3;
        if (answer == 3) return 4;
        // Answers 2 and 3 have been translated by now, so a typed 4 passes unchanged and selects
        // the same component as answer 3.
        if (answer >= 1 && answer <= 8) return answer;
        refuse("Pattern polarization " + std::to_string(answer) + " refused: it must be 2, 3 or 7 (or a code 1 to 8)");
    }
}

// The set is stored in the pass only at the very end. When another code is returned, the
// wavelength, unit factor and location text are already those of the new frequency, but the set is
// untouched.
coupling::PassEnd Dialogue::build(coupling::Pass& pass) {
    using coupling::PassEnd;
    const float freq = coupling::ask_frequency(" Enter Frequency (GHz) ");
    // The frequency is in GHz, so the light speed constant is in metres times GHz: 1 GHz gives a
    // wavelength near 0.2998 m and a wavenumber near 20.96 per metre.
    const float ak = store(2.0 * D(constants::PI) * D(freq) / D(constants::LIGHT_SPEED));
    pass.wavelength = store(D(constants::LIGHT_SPEED) / D(freq));
    pass.unit_factor = factor_;
    pass.where = "at " + text_of(freq) + " GHz";

    float h = 0.0f, tilt = 0.0f;
    for (;;) {
        h = ask_real(" Enter ground plane height of dipole ");
        tilt = ask_real(" Enter element tilt ");
        // At 90 degrees the two arms of a vee fold onto each other and its
        // pattern vanishes: no element to integrate.
        if (!(std::fabs(tilt) < 90.0f)) {
            refuse("Element tilt " + text_of(tilt) + " refused: its magnitude must be below 90 degrees");
            continue;
        }
        // Each arm is half the length and drops by its sine share: height 2, length 4 and tilt 30
        // degrees put the tips at 2 - 2 * 0.5 = 1. A negative tilt raises the tips, so the feed
        // height needs its own test. The entered unit serves, as only the sign matters.
        const double tip = D(h) - D(length_) / 2.0 * std::sin(D(tilt) * D(constants::DEGREE));
        if (h > 0.0f && tip > 0.0 && std::isfinite(tip)) break;
        refuse("Height " + text_of(h) + " and tilt " + text_of(tilt) +
               " refused: the feed and the arm tips must lie above the ground plane");
    }

    listing(" Dipole length:        " + io::F(length_, 8, 3) + constants::UNIT_LABEL[static_cast<std::size_t>(iunit_ - 1)]);
    listing(" Dipole Diameter:      " + io::F(diameter_, 8, 4));
    listing(" Center height:        " + io::F(h, 8, 3));
    listing(" Element tilt (deg):   " + io::F(tilt, 8, 2));
    listing(" Frequency (GHz):      " + io::F(freq, 8, 3));
    // From here the calculation runs in metres and radians.
    const float hm = store(D(h) * D(factor_));
    const float lm = store(D(length_) * D(factor_));
    const float t = store(D(tilt) * D(constants::DEGREE));

    int n1 = 0, n2 = 0;
    for (;;) {
        coupling::ask_ints(" Enter points on pole for integrals imped, pattern ", n1, n2);
        if (n1 < 1 || n2 < 1) {
            refuse("Points " + std::to_string(n1) + ", " + std::to_string(n2) + " refused: both must be 1 or more");
            continue;
        }
        if (!coupling::elements_fit(2L * n1, "Impedance points " + std::to_string(n1))) continue;
        // Four groups (two vees and their images) of two arms with N2 points each: N2 = 10 needs
        // 80 elements.
        if (!coupling::elements_fit(8L * n2, "Pattern points " + std::to_string(n2))) continue;
        break;
    }

    const Geometry g = geometry(hm, t);
    // A frequency whose wavenumber leaves single precision would put a
    // non-finite word into the current file: refused before it is written.
    if (!std::isfinite(ak) || !std::isfinite(pass.wavelength)) {
        refuse("Frequency " + text_of(freq) + " GHz refused: its wavenumber is not a finite number in single precision");
        return PassEnd::AskFrequency;
    }
    if (feed_factor(freq, lm) == 0.0) {
        refuse("Dipole length " + text_of(length_) + " is a whole number of wavelengths at " + text_of(freq) +
               " GHz: its feed current vanishes");
        return PassEnd::AskFrequency;
    }
    // The guard's count is shared state. It is cleared just before the integral so that the test
    // below sees only this element's coincident points.
    engine::reset_near_field_guard();
    // Only the X vee is integrated. The Y vee is the same shape turned a quarter turn about the
    // vertical, so over an infinite plane its impedance is equal and one current magnitude serves
    // both.
    const FeedScale feed = vee_feed(freq, point(g.org), lm, radius_, point(g.x1), point(g.x2), n1, Ground::Plane,
                               coupling::ELEMENT_FILE, impedance_decimals_);
    if (engine::near_field_guard().coincident > 0) {
        refuse("Dipole diameter " + text_of(diameter_) + " is too small for the impedance integral at " +
               text_of(freq) + " GHz");
        return PassEnd::AskElement;
    }
    if (!vee_feed_usable(freq, lm, feed.ZS, feed.CMAG)) {
        refuse("Dipole input resistance is not positive at " + text_of(freq) + " GHz: no unit-power feed");
        return PassEnd::AskFrequency;
    }
    pass.set = std::make_shared<const engine::CurrentSet>(build_element(freq, g, lm, n2, feed.CMAG, WX_, WY_));
    return PassEnd::Done;
}

// The weights are written only when the code is accepted. Both circular codes give each axis half
// the power, 0.7071 squared, and differ in the sign of the 90 degree phase on Y.
bool polarization_weights(float pol, num::complex& WX, num::complex& WY) {
    if (pol == 0.0f) {
        WX = num::complex(1.0f, 0.0f);
        WY = num::complex(0.0f, 0.0f);
    } else if (pol == -1.0f) {
        WX = num::complex(RSQRT2, 0.0f);
        WY = num::complex(0.0f, -RSQRT2);
    } else if (pol == 1.0f) {
        WX = num::complex(RSQRT2, 0.0f);
        WY = num::complex(0.0f, RSQRT2);
    } else {
        return false;
    }
    return true;
}

bool amplitude_weights(float AX, float PX, float AY, float PY, num::complex& WX, num::complex& WY) {
    // Amplitudes and components are stored one real at a time: each weight
    // is the single-precision value, so amplitudes that underflow to zero
    // are seen as zero.
    const float ax = store(std::pow(10.0, D(AX) / 20.0));
    const float ay = store(std::pow(10.0, D(AY) / 20.0));
    const float px = store(D(PX) * D(constants::DEGREE));
    const float py = store(D(PY) * D(constants::DEGREE));
    const float wxr = store(D(ax) * std::cos(D(px))), wxi = store(D(ax) * std::sin(D(px)));
    const float wyr = store(D(ay) * std::cos(D(py))), wyi = store(D(ay) * std::sin(D(py)));
    // Squares of finite single-precision values cannot overflow a double, so a non-finite norm
    // means a component was already non-finite. Equal levels of 0 dB with phases 0 and 90 degrees
    // give a norm of 1.4142 and weights 0.7071 and 0.7071j, matching code +1 to rounding. Raising
    // both levels equally changes nothing but rounding.
    const double norm = std::sqrt(D(wxr) * D(wxr) + D(wxi) * D(wxi) + D(wyr) * D(wyr) + D(wyi) * D(wyi));
    if (!(norm > 0.0) || !std::isfinite(norm)) return false;
    WX = num::complex(store(D(wxr) / norm), store(D(wxi) / norm));
    WY = num::complex(store(D(wyr) / norm), store(D(wyi) / norm));
    return true;
}

// The arms are unit vectors pointing away from the feed, and a positive tilt gives them a negative
// z: 30 degrees makes the first X arm (0.866, 0, -0.5).
Geometry geometry(float h, float t) {
    const float c = store(std::cos(D(t)));
    const float s = store(std::sin(D(t)));
    Geometry g{};
    g.org[0] = 0.0f;
    g.org[1] = 0.0f;
    g.org[2] = h;
    const float x1[3] = {c, 0.0f, -s}, x2[3] = {-c, 0.0f, -s};
    const float y1[3] = {0.0f, c, -s}, y2[3] = {0.0f, -c, -s};
    for (int k = 0; k < 3; ++k) {
        g.x1[k] = x1[k];
        g.x2[k] = x2[k];
        g.y1[k] = y1[k];
        g.y2[k] = y2[k];
    }
    return g;
}

engine::CurrentSet build_element(float FREQ, const Geometry& g, float L, int N2, float CMAG, num::complex WX,
                                 num::complex WY) {
    // The weights carry only the power split and phase, so the magnitude that gives unit power
    // enters here.
    const num::complex cx = store(num::D(WX) * D(CMAG));
    const num::complex cy = store(num::D(WY) * D(CMAG));
    const int file = coupling::ELEMENT_FILE;
    engine::CurrentSet set;
    vee_currents(set, FREQ, point(g.org), L, point(g.x1), point(g.x2), N2, cx, VeeMode::NewVee, file);
    vee_currents(set, FREQ, point(g.org), L, point(g.x1), point(g.x2), N2, cx, VeeMode::NewImage, file);
    // The X calls start the set and the Y calls append to it, so this order must stay. With linear
    // polarization the Y weight is zero, yet its elements are still requested.
    vee_currents(set, FREQ, point(g.org), L, point(g.y1), point(g.y2), N2, cy, VeeMode::AppendVee, file);
    vee_currents(set, FREQ, point(g.org), L, point(g.y1), point(g.y2), N2, cy, VeeMode::AppendImage, file);
    engine::write_current_set(coupling::COPY_FILE, set);
    return set;
}

}  // namespace vee
