// Vee-dipole numbers against physics computed independently of the code
// under test (reference_dipole.h: closed-form sinusoidal-current fields,
// integrated here in double precision).
//
// Element of these tests: a straight half-wave dipole along x (wavelength
// 1 m, length 0.5 m, wire radius 0.005 m), a quarter wavelength over the
// ground plane, unless a test says otherwise.
//
// Tolerances and what they cover:
//  - impedances: 0.1 ohm (point elements at a quarter of the wire radius
//    apart converge to the line-source integral to about 0.01 ohm; the rest
//    is single precision);
//  - gain and directivity: 0.01 dB; beamwidths: 0.1 degree (1-degree
//    samples with quadratic edge interpolation);
//  - normalized mutual impedance rows: 5e-4 absolute (20 point elements
//    per arm for the pattern set);
//  - reaction against pattern integral (the reaction sign): 5e-4;
//  - near against far form at 4 to 6 wavelengths: 5 % in magnitude, phase
//    within 0.3 rad and shrinking (the far form drops terms of order 1/(k d)).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <filesystem>
#include <string>

#include "constants.h"
#include "coupling_skeleton.h"
#include "current.h"
#include "io.h"
#include "reference_dipole.h"
#include "romberg.h"
#include "scratch_folder.h"
#include "vee_dipole.h"
#include "vee_program.h"

namespace {

namespace fs = std::filesystem;
using cd = std::complex<double>;

void report(const char* what, double worst) {
    std::printf("[  worst   ] %s = %.3g\n", what, worst);
    ::testing::Test::RecordProperty(what, std::to_string(worst));
}

constexpr float FREQ = 0.2997925f;  // GHz: wavelength 1 m
constexpr double K = 2.0 * reference::PI;
constexpr double H = 0.25;          // half-length, m
constexpr float RADIUS = 0.005f;

// sotrel's reaction map; its Q is a quarter of the reaction sum.
const coupling::ReactionMap VEE_REACTION{vee::REACTION_AMPLITUDE, vee::REACTION_SIGN};

num::complex reaction_q(float d, float phi, bool& coincident) {
    return num::store(num::D(coupling::reaction_sum(d, phi, coincident)) * vee::REACTION_AMPLITUDE);
}

// The channels of a coupling program, on scratch files, with the console
// captured.
class VeeElement : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test_scratch::folder();
        io::test_begin("");
        io::open_text(coupling::LISTING, (dir_ / "listing.out").string(), io::TextOpen::Rewrite);
        io::open_direct(coupling::ELEMENT_FILE, (dir_ / "e.cur").string(), engine::CURRENT_RECORD_BYTES);
        io::open_direct(coupling::COPY_FILE, (dir_ / "e1.cur").string(), engine::CURRENT_RECORD_BYTES);
        engine::reset_romberg();
    }
    void TearDown() override {
        io::test_end();
    }

    // Build the element (height h, tilt in degrees, polarization pol) with
    // n1 impedance points and n2 pattern points per arm; returns the input
    // impedance.
    num::complex build(float h, float tilt_deg, float pol, int n1 = 200, int n2 = 20) {
        const float t = num::store(num::D(tilt_deg) * num::D(constants::DEGREE));
        geometry_ = vee::geometry(h, t);
        num::complex zs;
        float cmag = 0.0f;
        CURRENP.set_AK(num::store(2.0 * num::D(constants::PI) * num::D(FREQ) / num::D(constants::LIGHT_SPEED)));
        WEKCMG(FREQ, geometry_.org, 0.5f, RADIUS, geometry_.x1, geometry_.x2, n1, cmag, 1, coupling::ELEMENT_FILE, zs);
        num::complex wx, wy;
        EXPECT_TRUE(vee::polarization_weights(pol, wx, wy));
        CURRENP = vee::build_element(FREQ, geometry_, 0.5f, n2, cmag, wx, wy);
        return zs;
    }

    fs::path dir_;
    vee::Geometry geometry_{};
};

// The current file of a vee and its image: element positions along the arms
// at the segment middles, moments of the sinusoidal current, the image
// mirrored (Jx, Jy negated, Jz kept), appended vees keeping the file's
// wavenumber.
TEST_F(VeeElement, CurrentFileOfAVeeAndItsImage) {
    const vee::Geometry g = vee::geometry(0.3f, num::store(20.0 * num::D(constants::DEGREE)));
    const num::complex cur(2.0f, -1.0f);
    WEKCUR(FREQ, g.org, 0.5f, g.x1, g.x2, 5, cur, 0, coupling::ELEMENT_FILE);
    WEKCUR(FREQ, g.org, 0.5f, g.x1, g.x2, 5, cur, 1, coupling::ELEMENT_FILE);
    CURCOM(coupling::ELEMENT_FILE);
    ASSERT_EQ(CURRENP.NP(), 20);
    EXPECT_EQ(CURRENP.ITYPE(), 1);
    EXPECT_NEAR(CURRENP.AK(), 2.0 * reference::PI, 1e-5);
    double worst = 0.0;
    const double ds = 0.05;  // 0.25 m arm in 5 segments
    for (int arm = 0; arm < 2; ++arm) {
        const float* u = arm == 0 ? g.x1 : g.x2;
        const double sign = arm == 0 ? 1.0 : -1.0;
        for (int j = 0; j < 5; ++j) {
            const int i = arm * 5 + j;
            const double s = (j + 0.5) * ds;
            const cd a = cd(2.0, -1.0) * sign * std::sin(K * (H - s)) * ds;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::fabs(CURRENP.RP(i)[c] - (g.org[c] + s * u[c])));
                worst = std::max(worst, std::abs(num::D(CURRENJ.CJ(i)[c]) - a * double(u[c])));
                // the image ten records later
                const double m = c == 2 ? 1.0 : -1.0;
                worst = std::max(worst, std::abs(num::D(CURRENJ.CJ(i + 10)[c]) - m * num::D(CURRENJ.CJ(i)[c])));
            }
            EXPECT_EQ(CURRENP.RP(i + 10)[2], -CURRENP.RP(i)[2]);
        }
    }
    EXPECT_LT(worst, 1e-6);
    // appended at another frequency: the file's wavenumber stays
    WEKCUR(2.0f * FREQ, g.org, 0.5f, g.y1, g.y2, 5, cur, 2, coupling::ELEMENT_FILE);
    WEKCUR(2.0f * FREQ, g.org, 0.5f, g.y1, g.y2, 5, cur, 3, coupling::ELEMENT_FILE);
    CURCOM(coupling::ELEMENT_FILE);
    EXPECT_EQ(CURRENP.NP(), 40);
    EXPECT_NEAR(CURRENP.AK(), 2.0 * reference::PI, 1e-5);
    EXPECT_NEAR(CURRENJ.CJ(20)[1].real(), CURRENJ.CJ(0)[0].real(), 1e-7) << "Y vee at the file's wavenumber";
}

// The set the builder hands on is the one its files hold: the element's
// file on channel 19 and the copy on channel 20 read back give it word for
// word (users keep the files; the pass runs on the set).
TEST_F(VeeElement, BuiltSetIsTheSetOfBothCurrentFiles) {
    geometry_ = vee::geometry(0.3f, num::store(20.0 * num::D(constants::DEGREE)));
    num::complex wx, wy;
    ASSERT_TRUE(vee::polarization_weights(-1.0f, wx, wy));
    const engine::CurrentSet built = vee::build_element(FREQ, geometry_, 0.5f, 7, 0.8f, wx, wy);
    ASSERT_EQ(built.NP(), 56);
    for (int channel : {coupling::ELEMENT_FILE, coupling::COPY_FILE}) {
        const engine::CurrentSet file = engine::read_current_set(channel);
        EXPECT_EQ(file.NP(), built.NP()) << channel;
        EXPECT_EQ(file.ITYPE(), built.ITYPE()) << channel;
        EXPECT_EQ(file.AK(), built.AK()) << channel;
        int differing = 0;
        for (int i = 0; i < built.NP(); ++i)
            differing += file.RP(i) != built.RP(i) || file.CJ(i) != built.CJ(i) || file.CM(i) != built.CM(i);
        EXPECT_EQ(differing, 0) << "elements of channel " << channel << " differing from the built set";
    }
}

// Induced-EMF impedance from the reference integrals at the test's radius.
cd self_ref() { return reference::parallel_mutual(K, H, RADIUS, 0.0, 20000); }
cd image_ref(double h) { return reference::parallel_mutual(K, H, 2.0 * h, 0.0); }

TEST(ReferenceIntegrals, ThinHalfWaveDipoleIs73Plus42Ohm) {
    // The textbook value of an infinitely thin half-wave dipole, 73.1 + j42.5
    // ohm, and of two side-by-side half-wave dipoles half a wavelength apart,
    // -12.5 - j29.9 ohm: a check of the reference itself.
    const cd thin = reference::parallel_mutual(K, H, 1e-5, 0.0, 40000);
    const cd pair = reference::parallel_mutual(K, H, 0.5, 0.0);
    EXPECT_NEAR(thin.real(), 73.1, 0.05);
    EXPECT_NEAR(thin.imag(), 42.5, 0.05);
    EXPECT_NEAR(pair.real(), -12.5, 0.05);
    EXPECT_NEAR(pair.imag(), -29.9, 0.05);
}

TEST_F(VeeElement, SelfImpedanceAndImageAtQuarterWaveHeight) {
    // Free space: the bare dipole.
    num::complex zfree;
    float cmag = 0.0f;
    const vee::Geometry g = vee::geometry(0.25f, 0.0f);
    WEKCMG(FREQ, g.org, 0.5f, RADIUS, g.x1, g.x2, 200, cmag, 0, coupling::ELEMENT_FILE, zfree);
    const cd zs = self_ref();
    EXPECT_EQ(io::test_console(), "") << "no impedance lines without the ground plane";
    EXPECT_NEAR(zfree.real(), zs.real(), 0.1);
    EXPECT_NEAR(zfree.imag(), zs.imag(), 0.1);
    EXPECT_NEAR(cmag, 1.0 / std::sqrt(zfree.real()), 1e-6) << "half-wave: feed current 1/sqrt(R)";

    // Over the ground plane: the image at half a wavelength carries the
    // opposite current, the input impedance is Zself - Zmutual.
    const num::complex ztotal = build(0.25f, 0.0f, 0.0f);
    const cd zm = image_ref(0.25);
    const cd expected = zs - zm;
    const double err = std::abs(cd(ztotal.real(), ztotal.imag()) - expected);
    EXPECT_LT(err, 0.1) << "total " << ztotal << " reference " << expected;
    report("|Zin - reference| (ohm)", err);
    // the printed self and image lines hold the reference values
    const std::string out = io::test_console();
    const cd refs[2] = {zs, zm};
    const char* labels[2] = {" Dipole Self impedance:     ", "        Mutual impedance:   "};
    for (int k = 0; k < 2; ++k) {
        const auto at = out.find(labels[k]);
        ASSERT_NE(at, std::string::npos) << out;
        const double re = std::stod(out.substr(at + 28, 9)), im = std::stod(out.substr(at + 37, 9));
        EXPECT_NEAR(re, refs[k].real(), 0.1) << labels[k];
        EXPECT_NEAR(im, refs[k].imag(), 0.1) << labels[k];
    }
}

// Amplitude patterns (normalized to 1 at the zenith) of the horizontal
// half-wave dipole at a quarter wavelength: PATBW component 7 in the planes
// phi = 0 (E), 90 (H) and 45 degrees (D).
double e_plane(double th) { return std::fabs(std::cos(reference::PI / 2 * std::sin(th)) / std::cos(th) * std::sin(reference::PI / 2 * std::cos(th))); }
double h_plane(double th) { return std::fabs(std::sin(reference::PI / 2 * std::cos(th))); }
double d_plane(double th) {
    const double f = reference::x_dipole_factor(reference::PI / 2, th, reference::PI / 4);
    return std::fabs(f * (1.0 + std::cos(th)) / 2.0 * std::sin(reference::PI / 2 * std::cos(th)));
}

// Full width at 3.0103 dB of a pattern falling monotonically from theta = 0.
double width(double (*a)(double)) {
    const double level = std::pow(10.0, -3.0103 / 20.0);
    double lo = 0.0, hi = reference::PI / 2 - 1e-9;
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (a(mid) > level ? lo : hi) = mid;
    }
    return 2.0 * lo * 180.0 / reference::PI;
}

TEST_F(VeeElement, BoresightGainDirectivityAndBeamwidths) {
    const num::complex zin = build(0.25f, 0.0f, 0.0f);
    // Gain toward the zenith of unit input power: 4 eta / (pi R_in) for the
    // program's own input resistance; directivity from the pattern
    // sin^2(kh cos theta) (F sin psi)^2 integrated over the upper half space.
    const double g0_ref = 4.0 * reference::ETA / (reference::PI * zin.real());
    auto u = [](double th, double ph) {
        const double cpsi = std::sin(th) * std::cos(ph);
        const double f = reference::x_dipole_factor(reference::PI / 2, th, ph);
        const double s = std::sin(reference::PI / 2 * std::cos(th));
        return s * s * f * f * (1.0 - cpsi * cpsi);
    };
    const double prad = reference::integrate(
        [&](double ph) { return reference::integrate([&](double th) { return u(th, ph) * std::sin(th); }, 0.0, reference::PI / 2, 40); },
        0.0, 2.0 * reference::PI, 80);
    const double d_ref = 4.0 * reference::PI * u(0.0, 0.0) / prad;

    const float g0 = coupling::boresight_gain();
    coupling::PatternIntegrals integrals;
    const coupling::Directivity dir = integrals.directivity();
    const double g0_err = std::fabs(10 * std::log10(g0) - 10 * std::log10(g0_ref));
    const double d_err = std::fabs(10 * std::log10(dir.D) - 10 * std::log10(d_ref));
    report("gain error (dB)", g0_err);
    report("directivity error (dB)", d_err);
    EXPECT_LT(g0_err, 0.01) << "G0 " << 10 * std::log10(g0) << " dB, reference " << 10 * std::log10(g0_ref);
    EXPECT_LT(d_err, 0.01) << "D " << 10 * std::log10(dir.D) << " dB, reference " << 10 * std::log10(d_ref);
    EXPECT_NEAR(10 * std::log10(dir.PMAX), 10 * std::log10(g0), 1e-3) << "the peak is the zenith";
    // The input resistance of the induced-EMF model is the radiated one:
    // gain and directivity agree.
    EXPECT_LT(std::fabs(10 * std::log10(g0_ref / d_ref)), 0.01);

    const coupling::Beamwidths bw = coupling::beamwidths(7);
    const double refs[3] = {width(e_plane), width(h_plane), width(d_plane)};
    const double got[3] = {bw.e, bw.h, bw.d};
    double worst = 0.0;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(got[k] - refs[k]));
    report("beamwidth error (deg)", worst);
    EXPECT_TRUE(bw.e_ok && bw.h_ok && bw.d_ok);
    EXPECT_LT(worst, 0.1) << "E " << bw.e << " / " << refs[0] << ", H " << bw.h << " / " << refs[1] << ", D " << bw.d
                          << " / " << refs[2];
    EXPECT_NEAR(refs[1], 120.0, 1e-6) << "H plane: sin(pi/2 cos theta) = 1/sqrt2 at 60 degrees";
}

// Every feed weight pair radiates the unit power of one vee: the crossed X
// and Y vees are orthogonal (no mutual resistance between them), so the
// weights normalised to |WX|^2 + |WY|^2 = 1 give the same total of the gain
// pattern over the upper half space (the element's own directivity
// integral) as the X vee alone, whatever the amplitudes and phases.
TEST_F(VeeElement, EveryFeedWeightRadiatesThePowerOfOneVee) {
    auto total = [this](num::complex wx, num::complex wy) {
        geometry_ = vee::geometry(0.25f, 0.0f);
        num::complex zs;
        float cmag = 0.0f;
        CURRENP.set_AK(num::store(2.0 * num::D(constants::PI) * num::D(FREQ) / num::D(constants::LIGHT_SPEED)));
        WEKCMG(FREQ, geometry_.org, 0.5f, RADIUS, geometry_.x1, geometry_.x2, 200, cmag, 1, coupling::ELEMENT_FILE, zs);
        CURRENP = vee::build_element(FREQ, geometry_, 0.5f, 20, cmag, wx, wy);
        CURCOM(coupling::ELEMENT_FILE);
        coupling::PatternIntegrals integrals;
        return integrals.directivity().T;
    };
    num::complex wx, wy;
    ASSERT_TRUE(vee::polarization_weights(0.0f, wx, wy));
    const double linear = total(wx, wy);
    struct Weights {
        float ax, px, ay, py;
    } cases[] = {{0, 0, 0, -90}, {0, 0, 0, 90}, {3, 0, -5, 45}, {-10, 30, 0, 0}, {20, 0, 20, 180}, {0, 0, -200, 0}};
    double worst = 0.0;
    for (const Weights& w : cases) {
        ASSERT_TRUE(vee::amplitude_weights(w.ax, w.px, w.ay, w.py, wx, wy));
        const double ratio = total(wx, wy) / linear;
        EXPECT_NEAR(ratio, 1.0, 1e-3) << w.ax << " " << w.px << " " << w.ay << " " << w.py;
        worst = std::max(worst, std::fabs(ratio - 1.0));
    }
    for (float pol : {-1.0f, 1.0f}) {
        ASSERT_TRUE(vee::polarization_weights(pol, wx, wy));
        EXPECT_NEAR(total(wx, wy) / linear, 1.0, 1e-3) << pol;
    }
    report("power of weighted vees / one vee - 1", worst);
}

// Mutual impedance over the ground plane of two such elements, normalized
// to the input resistance: plane 90 (side by side) and plane 0 (collinear).
cd element_mutual_ref(double s, bool side_by_side) { return reference::ground_plane_mutual(K, H, 0.25, s, side_by_side); }

TEST_F(VeeElement, NormalizedMutualImpedanceRowsInPlanesZeroAndNinety) {
    const num::complex zin = build(0.25f, 0.0f, 0.0f);
    coupling::PatternIntegrals integrals;
    ASSERT_TRUE(integrals.directivity().usable);
    struct Case { double s; bool side_by_side; };
    const Case cases[] = {{0.5, true}, {0.75, true}, {1.0, true}, {1.5, true},
                          {0.75, false}, {1.0, false}, {1.5, false}, {2.0, false}};
    double worst_z = 0.0, worst_r = 0.0;
    for (const Case& c : cases) {
        const cd zlin = element_mutual_ref(c.s, c.side_by_side) / double(zin.real());
        // the reaction form prints -2Q/(1 - Q^2) with Q = -zlin/2
        const cd printed = zlin / (1.0 - zlin * zlin / 4.0);
        const float phi = c.side_by_side ? num::store(90.0 * num::D(constants::DEGREE)) : 0.0f;
        bool coincident = true;
        const num::complex q = reaction_q(num::store(c.s), phi, coincident);
        EXPECT_FALSE(coincident);
        const num::complex zn = VEE_REACTION.impedance(q);
        worst_z = std::max(worst_z, std::abs(cd(zn.real(), zn.imag()) - printed));
        bool usable = false;
        const float r = integrals.resistance(num::store(c.s), phi, usable);
        EXPECT_TRUE(usable);
        worst_r = std::max(worst_r, std::fabs(r - zlin.real()));
    }
    report("reaction rows |Zn - reference|", worst_z);
    report("pattern-integral rows |R - reference|", worst_r);
    EXPECT_LT(worst_z, 5e-4) << "reaction form, worst |Zn - reference|";
    EXPECT_LT(worst_r, 5e-4) << "pattern-integral form, worst |R - reference|";
}

// The reaction sign: -Re(2Q) of the reaction form equals the pattern-integral
// resistance of the same element at the same spacings (a linearly polarized
// vee with tilted arms, three planes).  (For a circularly polarized element
// the two forms measure different things: the reaction is bilinear in the
// feed weights, the pattern integral sesquilinear.)
TEST_F(VeeElement, ReactionSignMatchesThePatternIntegral) {
    build(0.25f, 30.0f, 0.0f);
    coupling::PatternIntegrals integrals;
    ASSERT_TRUE(integrals.directivity().usable);
    double worst = 0.0;
    int same_sign = 0, compared = 0;
    for (float phi_deg : {0.0f, 45.0f, 90.0f}) {
        const float phi = num::store(num::D(phi_deg) * num::D(constants::DEGREE));
        for (float s : {0.6f, 0.9f, 1.3f, 2.0f}) {
            bool coincident = true, usable = false;
            const num::complex q = reaction_q(s, phi, coincident);
            const float r = integrals.resistance(s, phi, usable);
            ASSERT_FALSE(coincident);
            ASSERT_TRUE(usable);
            worst = std::max(worst, std::fabs(-2.0 * q.real() - r));
            // the printed resistance has the sign of the pattern integral
            if (std::fabs(r) > 0.01) {
                ++compared;
                if (VEE_REACTION.impedance(q).real() * r > 0.0f) ++same_sign;
            }
        }
    }
    report("|-2 Re Q - R|", worst);
    EXPECT_LT(worst, 5e-4) << "worst |-2 Re Q - R|";
    EXPECT_GT(compared, 6);
    EXPECT_EQ(same_sign, compared);
}

// The far form over the ground plane is half the free-space one: at 4 to 6
// wavelengths the near forms meet j (G90/2) exp(-jx)/x in magnitude for a vee
// whose horizon gain is real (30 degrees of tilt, plane 0), and the phase
// difference shrinks with spacing (terms of order 1/x); the coupling column
// q = CF/(1 + sqrt(1 + CF^2)) meets 20 log10 |Q| of the reaction.  The
// pattern-integral resistance is compared through its envelope
// sqrt(R(s)^2 + R(s + 1/4)^2), the quarter-wave shift turning cos into sin.
TEST_F(VeeElement, NearAndFarFormsMeetAtLargeSpacing) {
    build(0.25f, 30.0f, 0.0f, 200, 8);
    coupling::PatternIntegrals integrals;
    ASSERT_TRUE(integrals.directivity().usable);
    const float g90 = coupling::horizon_gain(0.0f);
    ASSERT_GT(g90, 0.05f);
    double worst_mag = 0.0, worst_env = 0.0, worst_db = 0.0;
    double phase[2] = {};
    int k = 0;
    for (float s : {4.125f, 6.125f}) {
        const num::complex cf = coupling::far_mutual(num::store(num::D(g90) / 2.0), s);
        bool coincident = true, usable = false;
        const num::complex q = reaction_q(s, 0.0f, coincident);
        const num::complex zn = VEE_REACTION.impedance(q);
        worst_mag = std::max(worst_mag, std::fabs(std::abs(zn) / std::abs(cf) - 1.0));
        phase[k++] = std::fabs(std::arg(num::D(zn) / num::D(cf)));
        const float r0 = integrals.resistance(s, 0.0f, usable);
        const float r1 = integrals.resistance(s + 0.25f, 0.0f, usable);
        const double envelope = std::hypot(r0, r1 * (s + 0.25) / s);
        worst_env = std::max(worst_env, std::fabs(envelope / std::abs(cf) - 1.0));
        const double near_db = coupling::amplitude_db(std::abs(q));
        const double far_db = coupling::amplitude_db(std::abs(coupling::coupling_amplitude(cf)));
        worst_db = std::max(worst_db, std::fabs(near_db - far_db));
    }
    report("| |Zn|/|CF| - 1 |", worst_mag);
    report("| envelope/|CF| - 1 |", worst_env);
    report("coupling column difference (dB)", worst_db);
    EXPECT_LT(worst_mag, 0.05) << "reaction against far form, |Zn|/|CF| - 1";
    EXPECT_LT(worst_env, 0.05) << "pattern-integral envelope against |CF|";
    EXPECT_LT(worst_db, 0.5) << "coupling column, dB";
    EXPECT_LT(phase[0], 0.3) << "phase difference at 4 wavelengths, rad";
    EXPECT_LT(phase[1], phase[0]) << "the phase difference shrinks with spacing";
}

// INT((last - first)/step + 1.4) in double precision: the 1.4 guards the
// truncation, a step pointing away from the last spacing gives no spacing.
TEST(SpacingCount, TruncatesTheDoubleValue) {
    struct Case { float first, last, step; int count; };
    const Case cases[] = {{0.5f, 2.0f, 0.5f, 4}, {2.0f, 0.5f, -0.5f, 4}, {0.1f, 0.3f, 0.1f, 3}, {0.0f, 0.0f, 1.0f, 1},
                          {1.0f, 2001.0f, 1.0f, 2001}, {2.0f, 0.5f, 0.5f, -1}, {0.5f, 0.6f, 0.25f, 1}};
    for (const Case& c : cases) EXPECT_EQ(coupling::spacing_count(c.first, c.last, c.step), c.count) << c.first << " " << c.last << " " << c.step;
    coupling::Sweep sweep;
    sweep.first = 2.0f;
    sweep.step = -0.5f;
    EXPECT_EQ(sweep.spacing(4), 0.5f);
}

TEST(CouplingAmplitude, InvertsTheNearMap) {
    double worst = 0.0;
    for (double re : {-0.8, -0.1, 0.0, 0.3, 1.2}) {
        for (double im : {-0.5, 0.0, 0.05, 0.9}) {
            const num::complex z(static_cast<float>(re), static_cast<float>(im));
            const cd q = num::D(coupling::coupling_amplitude(z));
            worst = std::max(worst, std::abs(2.0 * q / (1.0 - q * q) - num::D(z)));
        }
    }
    report("|2q/(1 - q^2) - z|", worst);
    EXPECT_LT(worst, 1e-6);
}

}  // namespace
