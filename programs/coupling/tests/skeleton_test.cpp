// The generic pass of the coupling skeleton driven by stub elements that
// owe nothing to the vee dipoles, checked against closed forms:
//  - an isotropic element (a field source of gain 1 in every direction,
//    whole sphere): the pattern-integral resistance of the pair is
//    sin(kd)/kd exactly, the far form j exp(-jx)/x;
//  - a short electric dipole along z in free space (one current element of
//    unit power): the normalized mutual impedance of two side by side is
//    Z12/R11 = (3/2) j exp(-jx) (1/x - j/x^2 - 1/x^3), x = kd;
//  - sweeps longer than 2001 spacings for a program whose limit is higher.
// Tolerances: 2e-5 absolute on R and X (single precision, Romberg 1e-8),
// except where a test says otherwise.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "built_program.h"
#include "constants.h"
#include "coupling_skeleton.h"
#include "current.h"
#include "dialogue.h"
#include "farfield.h"
#include "io.h"
#include "resistance_file.h"
#include "romberg.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using cd = std::complex<double>;
constexpr double PI = 3.14159265358979323846;

void report(const char* what, double worst) {
    std::printf("[  worst   ] %s = %.3g\n", what, worst);
    ::testing::Test::RecordProperty(what, std::to_string(worst));
}

// A far field of gain 1 in every direction, all in E-theta.
class Isotropic : public engine::FieldSource {
public:
    void far_field(float, float, num::complex& eth, num::complex& eph) override {
        eth = num::complex(num::store(1.0 / 0.182637), 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }
};

// The rows of one plane as numbers (every row after the column header up to
// the next empty line or the end).
std::vector<std::vector<double>> rows_of(const std::string& text, const std::string& direction) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::vector<double>> rows;
    bool in_plane = false, in_rows = false;
    while (std::getline(in, line)) {
        if (line == " Direction of array: " + direction) {
            in_plane = true;
            continue;
        }
        if (!in_plane) continue;
        if (line.rfind(" Spacing (wavel.)", 0) == 0) {
            in_rows = true;
            continue;
        }
        if (!in_rows) continue;
        if (line.empty() || line.find_first_not_of(" .-0123456789E+") != std::string::npos) break;
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

// A fresh working folder of the test's own, entered for the test's length
// (the skeleton opens its files by short relative names), and the program's
// listing on channel 66 in it.
class SkeletonPass : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = test_scratch::folder();
        fs::current_path(dir_);
        engine::reset_romberg();
    }
    void TearDown() override {
        io::test_end();
        INPUTL.INUNIT = io::KEYBOARD;
        fs::current_path(old_);
    }
    void begin(const std::string& keyboard) {
        io::test_begin(keyboard);
        INPUTL.INUNIT = io::KEYBOARD;
        io::open_text(coupling::LISTING, "stub.out", io::TextOpen::Rewrite);
    }
    // Closes every channel (files complete) and returns the listing.
    std::string end() {
        console_ = io::test_console();
        io::test_end();
        return test_program::read_file(dir_ / "stub.out");
    }
    std::vector<float> resistances(const std::string& name, resistance_file::Header& h) {
        resistance_file::open_for_reading(57, name);
        EXPECT_TRUE(resistance_file::read_header(57, h));
        std::vector<float> all;
        for (int p = 1; p <= h.NCUT; ++p) {
            std::vector<float> plane(static_cast<std::size_t>(h.NSPC));
            EXPECT_TRUE(resistance_file::read_plane(57, p, h.NSPC, plane.data()));
            all.insert(all.end(), plane.begin(), plane.end());
        }
        io::close(57);
        return all;
    }

    fs::path dir_, old_;
    std::string console_;
};

// An element that only the pass sees (the tests load its set themselves):
// the total gain at boresight, nothing asked, nothing built.
class StubElement : public coupling::Element {
public:
    coupling::PassEnd build(coupling::Pass&) override { return coupling::PassEnd::Done; }
    coupling::GainChoice gain_rule() override { return {coupling::GainRule::Total, 9}; }
};
StubElement stub_element;

// A description with nothing of the vee: the isotropic source over the
// whole sphere, pattern-integral near form, far factor the horizon gain.
coupling::ProgramDescription isotropic_description(Isotropic& field) {
    coupling::PatternIntegralForm form;
    form.field_source = &field;
    form.theta_limit = engine::WHOLE_SPHERE;
    form.far_factor = coupling::Horizon::TotalGain;
    form.far_scale = 1.0;
    coupling::ProgramDescription e(stub_element, form);
    e.texts.stem = "stub";
    e.texts.horizon = coupling::Horizon::TotalGain;
    e.texts.table = coupling::resistance_table();
    return e;
}

// A description of the short dipoles' reaction: Q = S/2, Z = -2Q/(1 - Q^2).
coupling::ProgramDescription reaction_description(const coupling::ReactionForm& base = {}) {
    coupling::ReactionForm form = base;
    form.map = {{0.5, 0.0}, -1.0};
    coupling::ProgramDescription e(stub_element, form);
    e.texts.stem = "stub";
    e.texts.table = coupling::reaction_table();
    return e;
}

coupling::Pass one_metre() {
    coupling::Pass pass;
    pass.wavelength = 1.0f;
    pass.unit_factor = 1.0f;
    pass.where = "of the stub";
    return pass;
}

TEST_F(SkeletonPass, IsotropicPairGivesSinXOverXInBothForms) {
    Isotropic field;
    const coupling::ProgramDescription e = isotropic_description(field);
    // switch at 1.5 wavelengths; spacings 0 to 3 in quarter wavelengths; two planes
    begin("1.5\n0 3 0.25\n2\niso.nmr\n");
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    const std::string listing = end();

    EXPECT_NE(console_.find(" Boresight gain (dB):    0.000\n Directivity (dB):     0.000\n Pattern Peak (dB):    0.000\n"),
              std::string::npos)
        << console_;
    EXPECT_NE(listing.find(" Boresidght Gain (dB):   0.00\n Number of Phi planes:   2\n\n"), std::string::npos);
    EXPECT_NE(listing.find("\n Gain (@90) dB:    0.00\n Spacing (wavel.)  Resistance    Resist. dB\n"), std::string::npos);
    double worst = 0.0;
    for (const char* plane : {"   0.00", "  90.00"}) {
        const auto rows = rows_of(listing, plane);
        ASSERT_EQ(rows.size(), 13u) << plane;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 3u);
            const double x = 2 * PI * row[0];
            const double want = x == 0 ? 1.0 : std::sin(x) / x;
            worst = std::max(worst, std::fabs(row[1] - want));
            EXPECT_NEAR(row[2], 10 * std::log10(std::max(std::fabs(row[1]), 1e-24)), 0.006);
        }
    }
    report("isotropic pair, |R - sin(kd)/kd| as printed", worst);
    EXPECT_LT(worst, 2e-5);

    resistance_file::Header h;
    const std::vector<float> r = resistances("iso.nmr", h);
    EXPECT_EQ(h.NSPC, 13);
    EXPECT_EQ(h.NCUT, 2);
    EXPECT_EQ(h.EGAINL, 1.0f);
    EXPECT_EQ(h.SPC0, 0.0f);
    EXPECT_EQ(h.DSPC, 0.25f);
    ASSERT_EQ(r.size(), 26u);
    double worst_file = 0.0;
    for (std::size_t k = 0; k < r.size(); ++k) {
        const double x = 2 * PI * 0.25 * static_cast<double>(k % 13);
        const double want = x == 0 ? 1.0 : std::sin(x) / x;
        worst_file = std::max(worst_file, std::fabs(r[k] - want));
    }
    report("isotropic pair, |R - sin(kd)/kd| in the file", worst_file);
    EXPECT_LT(worst_file, 2e-5);
}

// A far field that looks like noise to any quadrature rule: its amplitude
// comes from the scrambled bits of the direction, so the directivity
// integral never converges, as with a vee folded flat or a feed far up.
class NoisyField : public engine::FieldSource {
public:
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        std::uint32_t a, b;
        std::memcpy(&a, &theta, 4);
        std::memcpy(&b, &phi, 4);
        std::uint32_t h = a * 2654435761u ^ (b + 0x9e3779b9u) * 2246822519u;
        h ^= h >> 15;
        h *= 2654435761u;
        h ^= h >> 13;
        eth = num::complex(num::store((1.0 + (h & 0xffffu) / 65536.0) / 0.182637), 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }
};

// The directivity integral of such an element ends at the integrator's work
// bound: the element is refused with a message naming the integral, before
// the switch spacing is asked (keyboard: the frequency is asked again; from
// an answer file the run ends with status 1).
TEST_F(SkeletonPass, DirectivityThatNeverConvergesIsRefused) {
    Isotropic isotropic;
    NoisyField field;
    coupling::ProgramDescription e = isotropic_description(isotropic);
    std::get<coupling::PatternIntegralForm>(e.form).field_source = &field;
    begin("1.5\n0 3 0.25\n1\nnoise.nmr\n");
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::AskFrequency);
    (void)end();
    EXPECT_EQ(console_, " Directivity integral of the element did not converge within 33554432 pattern evaluations"
                        " of the stub\n");
    EXPECT_EQ(engine::romberg_tally().work_limit, 1);
    EXPECT_FALSE(fs::exists(dir_ / "noise.nmr"));
}

// Every program's switch spacing is checked: a value that is no finite
// number is refused and asked again at the keyboard, before any row.
TEST_F(SkeletonPass, SwitchSpacingThatIsNoFiniteNumberIsAskedAgain) {
    Isotropic field;
    const coupling::ProgramDescription e = isotropic_description(field);
    begin("nan\n1e39\n1.5\n0 1 0.5\n1\niso.nmr\n");
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    const std::string listing = end();
    const std::string prompt = " Enter method switch spacing (wavelengths): ";
    EXPECT_NE(console_.find(prompt + " Switch spacing NaN refused: it must be a finite number of wavelengths\n" + prompt +
                            " Switch spacing Infinity refused: it must be a finite number of wavelengths\n" + prompt +
                            " Enter Spacing"),
              std::string::npos)
        << console_;
    EXPECT_EQ(rows_of(listing, "   0.00").size(), 3u);
}

// One z-directed electric moment at the origin, free space, wavelength 1 m,
// scaled to unit power (gain 1.5 broadside), saved as the element and its copy.
void short_dipole() {
    CURRENP.set_NP(1);
    CURRENP.set_ITYPE(engine::KIND_ELECTRIC);
    CURRENP.set_AK(num::store(2.0 * num::D(constants::PI) * 0.2997925 / num::D(constants::LIGHT_SPEED)));
    CURRENP.RP(0) = {0.0f, 0.0f, 0.0f};
    CURRENJ.CJ(0) = {num::complex(0, 0), num::complex(0, 0), num::complex(1, 0)};
    const float zero[3] = {0, 0, 0};
    num::complex eth, eph;
    FFPATR(zero, num::store(PI / 2), 0.0f, eth, eph);
    const double scale = std::sqrt(1.5) / (0.182637 * std::abs(num::D(eth)));
    CURRENJ.CJ(0)[2] = num::complex(num::store(scale), 0.0f);
    CURSAV(coupling::ELEMENT_FILE);
    CURSAV(coupling::COPY_FILE);
}

cd short_dipole_pair(double s) {
    const double x = 2 * PI * s;
    return 1.5 * cd(0, 1) * std::exp(cd(0, -x)) * (1 / x - cd(0, 1) / (x * x) - 1 / (x * x * x));
}

TEST_F(SkeletonPass, ShortDipolesSideBySideFollowTheClosedForm) {
    // Free space: Zn = -S; with Q = S/2 the table's -2Q/(1 - Q^2) is
    // Zn / (1 - Zn^2/4).
    coupling::ProgramDescription e = reaction_description();
    e.texts.horizon = coupling::Horizon::TotalGain;
    // spacings 0.25 to 4 wavelengths, the reaction up to 2
    begin("2\n0.25 4 0.25\n3\ndip.nmr\n");
    io::open_direct(coupling::ELEMENT_FILE, "stub.cur", engine::CURRENT_RECORD_BYTES);
    io::open_direct(coupling::COPY_FILE, "stub1.cur", engine::CURRENT_RECORD_BYTES);
    short_dipole();
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    const std::string listing = end();
    // no directivity asked: the one-line figures block; the boresight is the
    // dipole's null, the horizon its gain 1.5
    EXPECT_NE(console_.find(" Boresight gain (dB): -240.00\n Enter method switch spacing"), std::string::npos) << console_;
    EXPECT_NE(listing.find(" Gain (@90) dB:    1.76\n"), std::string::npos);

    double worst_near = 0.0, worst_db = 0.0;
    std::vector<double> far_gap;
    for (const char* plane : {"   0.00", "  45.00", "  90.00"}) {
        const auto rows = rows_of(listing, plane);
        ASSERT_EQ(rows.size(), 16u) << plane;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 6u);
            const cd zn = short_dipole_pair(row[0]);
            const cd got(row[1], row[2]);
            EXPECT_NEAR(row[4], row[0], 5e-4) << "spacing in metres";
            if (row[0] <= 2.0) {
                worst_near = std::max(worst_near, std::abs(got - zn / (1.0 - zn * zn / 4.0)));
                worst_db = std::max(worst_db, std::fabs(row[5] - 20 * std::log10(std::abs(zn) / 2)));
            } else {
                // the far form keeps the 1/x term alone
                const double x = 2 * PI * row[0];
                EXPECT_NEAR(got.real(), 1.5 * std::sin(x) / x, 2e-5);
                EXPECT_NEAR(got.imag(), 1.5 * std::cos(x) / x, 2e-5);
                far_gap.push_back(std::abs(got - zn));
            }
        }
    }
    report("short dipoles, near rows |Z - closed form|", worst_near);
    EXPECT_LT(worst_near, 2e-4);  // five printed digits of values up to 1
    EXPECT_LT(worst_db, 0.01);
    // the far rows miss the 1/x^2 term only
    for (double g : far_gap) EXPECT_LT(g, 1.5 / (4 * PI * PI * 4) * 1.2);
}

TEST_F(SkeletonPass, ResistanceFileRefusesTheProgramsOwnFileNames) {
    Isotropic field;
    coupling::ProgramDescription e = isotropic_description(field);
    e.texts.reserved_file_names = {"SCR1.DAT", "SCR2.DAT"};
    begin("-1\n1 2 1\n1\nSCR2.DAT\niso.nmr\n");
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    end();
    EXPECT_NE(console_.find(" Normalized mutual resistance file SCR2.DAT refused: the program writes that file itself\n"),
              std::string::npos)
        << console_;
    EXPECT_FALSE(fs::exists(dir_ / "SCR2.DAT"));
    EXPECT_TRUE(fs::exists(dir_ / "iso.nmr"));
}

TEST_F(SkeletonPass, OverlappingElementsReportTheirReactionRows) {
    coupling::ReactionForm form;
    // elements 1.1 m wide along x, 0.6 m along y
    form.overlapping = [](const coupling::Plane& plane, float d) {
        return std::fabs(d * std::cos(plane.phi)) < 1.1f && std::fabs(d * std::sin(plane.phi)) < 0.6f;
    };
    const coupling::ProgramDescription e = reaction_description(form);
    begin("2\n0.5 1.5 0.5\n2\nov.nmr\n");
    io::open_direct(coupling::ELEMENT_FILE, "stub.cur", engine::CURRENT_RECORD_BYTES);
    io::open_direct(coupling::COPY_FILE, "stub1.cur", engine::CURRENT_RECORD_BYTES);
    short_dipole();
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    const std::string listing = end();
    const std::string reason = "  the two elements overlap at this spacing: no reaction\n";
    // plane 0: 0.5 and 1.0 overlap, 1.5 does not; plane 90: only 0.5
    EXPECT_NE(listing.find("         0.5000" + reason), std::string::npos) << listing;
    EXPECT_NE(listing.find("         1.0000" + reason), std::string::npos) << listing;
    std::size_t count = 0;
    for (std::size_t at = listing.find(reason); at != std::string::npos; at = listing.find(reason, at + 1)) ++count;
    EXPECT_EQ(count, 3u) << listing;
    // plane 90 at 1 wavelength: the reaction's value
    const std::size_t plane90 = listing.find(" Direction of array:   90.00");
    ASSERT_NE(plane90, std::string::npos);
    const std::size_t row = listing.find("\n         1.0000", plane90);
    ASSERT_NE(row, std::string::npos);
    std::istringstream fields(listing.substr(row + 1, 80));
    double s = 0, r = 0;
    fields >> s >> r;
    const cd zn = short_dipole_pair(1.0);
    EXPECT_NEAR(r, (zn / (1.0 - zn * zn / 4.0)).real(), 2e-4);
}

// The reaction's own limit as the far form: an x-directed short dipole, whose
// far rows are j 1.5 sin^2(phi) exp(-jx)/x (the 1/x term of the closed form
// of two parallel short dipoles, sin^2 of the angle between the dipole and
// the array axis), and whose near rows at 8, 16 and 32 wavelengths close in
// on them as 1/x.
TEST_F(SkeletonPass, ReactionLimitFarFormContinuesTheNearRows) {
    const coupling::ProgramDescription e = reaction_description();
    std::map<double, cd> near[3], far[3];
    for (const char* sw : {"40", "0"}) {
        begin(std::string(sw) + "\n8 32.25 0.25\n3\nlim.nmr\n");
        io::open_direct(coupling::ELEMENT_FILE, "stub.cur", engine::CURRENT_RECORD_BYTES);
        io::open_direct(coupling::COPY_FILE, "stub1.cur", engine::CURRENT_RECORD_BYTES);
        short_dipole();
        CURRENJ.CJ(0)[0] = CURRENJ.CJ(0)[2];  // turn the moment to x
        CURRENJ.CJ(0)[2] = num::complex(0, 0);
        CURSAV(coupling::COPY_FILE);
        EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
        const std::string listing = end();
        const char* planes[3] = {"   0.00", "  45.00", "  90.00"};
        for (int p = 0; p < 3; ++p)
            for (const auto& row : rows_of(listing, planes[p])) (sw[0] == '0' ? far : near)[p][row[0]] = cd(row[1], row[2]);
    }
    for (int p = 0; p < 3; ++p) {
        const double g = 1.5 * std::pow(std::sin(p * PI / 4), 2);
        ASSERT_EQ(far[p].size(), 98u);
        for (const auto& [s, z] : far[p]) {
            const double x = 2 * PI * s;
            EXPECT_LT(std::abs(z - g * cd(std::sin(x), std::cos(x)) / x), 2e-6) << "plane " << p << " s " << s;
        }
        // (a sin x + b cos x)/x from the rows at s and s + 1/4, against the
        // far form's a and b: the gap halves as the spacing doubles
        double gap[3];
        for (int k = 0; k < 3; ++k) {
            const double s = 8 << k;
            const cd a_near = near[p][s + 0.25] * (2 * PI * (s + 0.25)), b_near = near[p][s] * (2 * PI * s);
            const cd a_far = far[p][s + 0.25] * (2 * PI * (s + 0.25)), b_far = far[p][s] * (2 * PI * s);
            gap[k] = std::abs(a_near - a_far) + std::abs(b_near - b_far);
        }
        EXPECT_NEAR(gap[1] / gap[0], 0.5, 0.1) << "plane " << p;
        EXPECT_NEAR(gap[2] / gap[1], 0.5, 0.1) << "plane " << p;
    }
}

// The plane loop computes a plane's rows without writing a line, then
// renders them: the near form up to and including the switch spacing, the
// far form beyond; a term without a value (an overlap, or a value that is no
// finite number) is a row of its reason, tabulated as 0 and the dB floor.
TEST_F(SkeletonPass, PlaneRowsAreComputedFirstThenRendered) {
    coupling::PlaneLoop loop;
    loop.table = coupling::resistance_table();
    loop.sweep = {0.5f, 2.0f, 0.5f, 4};
    loop.switch_spacing = 1.0f;
    loop.wavelength = 1.0f;
    loop.write_file = false;
    loop.horizon = [](float) { return 1.0f; };
    loop.near_term = [](const coupling::Plane&, float s, float) {
        if (s == 0.5f) return coupling::missing_term(coupling::Gap::Overlap, "overlap here");
        coupling::MutualTerm t;
        t.z = num::complex(0.25f, 0.0f);
        return t;
    };
    loop.far_term = [](const coupling::Plane&, float s, float) {
        coupling::MutualTerm t;
        t.z = num::complex(s == 2.0f ? NAN : 0.25f, 0.0f);
        return t;
    };
    begin("");
    const coupling::PlaneRows plane = coupling::compute_plane(loop, 1);
    EXPECT_EQ(io::test_console(), "");
    ASSERT_EQ(plane.rows.size(), 4u);
    const bool far[4] = {false, false, true, true};
    const coupling::Gap gap[4] = {coupling::Gap::Overlap, coupling::Gap::None, coupling::Gap::None,
                                  coupling::Gap::NoValue};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plane.rows[i].far, far[i]) << i;
        EXPECT_EQ(plane.rows[i].term.gap, gap[i]) << i;
    }
    EXPECT_EQ(plane.rows[3].R, 0.0f);
    EXPECT_EQ(plane.rows[3].RDB, -240.0f);
    EXPECT_EQ(coupling::resistances(plane), (std::vector<float>{0.0f, 0.25f, 0.25f, 0.0f}));
    EXPECT_TRUE(plane.notes.empty());

    coupling::render_plane(loop, plane);
    const std::string text = "\n"
                             " Direction of array:    0.00\n"
                             " Gain (@90) dB:    0.00\n"
                             " Spacing (wavel.)  Resistance    Resist. dB\n"
                             "          0.500  overlap here\n"
                             "          1.000     2.5000E-01     -6.02\n"
                             "          1.500     2.5000E-01     -6.02\n"
                             "          2.000  no finite value at this spacing\n";
    const std::string listing = end();
    EXPECT_EQ(console_, text);
    EXPECT_EQ(listing, text);
}

// The skeleton calls the element's hooks in the order the interface
// declares them, around the switch-spacing and sweep prompts.
class RecordingElement : public coupling::Element {
public:
    std::vector<std::string> calls;
    coupling::PassEnd build(coupling::Pass&) override { return coupling::PassEnd::Done; }
    coupling::GainChoice gain_rule() override {
        calls.push_back("gain_rule");
        return {coupling::GainRule::Total, 9};
    }
    void figures_block(const coupling::Figures&) override { note("figures_block"); }
    std::optional<int> beamwidth_code(const coupling::Figures&) override {
        note("beamwidth_code");
        return std::nullopt;
    }
    void after_switch(const coupling::Figures&) override { note("after_switch"); }
    void before_sweep(const coupling::Figures&) override { note("before_sweep"); }

private:
    void note(const std::string& hook) {
        calls.push_back(hook);
        coupling::console(" <" + hook + ">");
    }
};

TEST_F(SkeletonPass, ElementHooksAreCalledInTheirDeclaredOrder) {
    Isotropic field;
    RecordingElement element;
    coupling::PatternIntegralForm form;
    form.field_source = &field;
    form.theta_limit = engine::WHOLE_SPHERE;
    coupling::ProgramDescription e(element, form);
    e.texts.stem = "stub";
    e.texts.table = coupling::resistance_table();
    begin("-1\n1 2 1\n1\nhooks.nmr\n");
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    (void)end();
    EXPECT_EQ(element.calls, (std::vector<std::string>{"gain_rule", "figures_block", "beamwidth_code",
                                                        "after_switch", "before_sweep"}));
    EXPECT_EQ(console_.rfind(" <figures_block>\n Enter method switch spacing (wavelengths):  <beamwidth_code>\n"
                             " <after_switch>\n <before_sweep>\n Enter Spacing (wavelengths)  Start,Stop,Step ",
                             0),
              0u)
        << console_;
}

// Sweep limits: the tables hold what the program's limit allows; one more
// spacing is refused with a message.  The isotropic element in the far form
// only (switch spacing below the sweep) keeps the long sweeps fast.
struct LimitCase {
    const char* name;
    int limit;
    float step;    // from 0.5 to 24.5
    int count;
    bool accepted;
};
// The case's name in the test log, instead of the bytes of the case.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
class SweepLimit : public SkeletonPass, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SweepLimit, TablesHoldTheProgramsLimit) {
    const LimitCase& c = GetParam();
    Isotropic field;
    coupling::ProgramDescription e = isotropic_description(field);
    e.texts.sweep_limit = c.limit;
    char sweep[64];
    std::snprintf(sweep, sizeof sweep, "0.5 24.5 %.9g", static_cast<double>(c.step));
    const std::string keyboard = std::string("-1\n") + sweep + "\n2\nlong.nmr\n";
    if (!c.accepted) {
        EXPECT_EXIT(
            {
                begin(keyboard);
                coupling::run_pass(e, one_metre(), false);
            },
            ::testing::ExitedWithCode(coupling::REFUSED_STATUS),
            "");
        begin(keyboard);
        (void)end();
        return;
    }
    begin(keyboard);
    EXPECT_EQ(coupling::run_pass(e, one_metre(), false), coupling::PassEnd::Done);
    const std::string listing = end();
    EXPECT_EQ(rows_of(listing, "  90.00").size(), static_cast<std::size_t>(c.count));
    resistance_file::Header h;
    const std::vector<float> r = resistances("long.nmr", h);
    ASSERT_EQ(h.NSPC, c.count);
    ASSERT_EQ(r.size(), 2u * static_cast<std::size_t>(c.count));
    double worst = 0.0;
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < c.count; ++i) {
            const double x = 2 * PI * (0.5 + i * static_cast<double>(c.step));
            worst = std::max(worst, std::fabs(r[static_cast<std::size_t>(p * c.count + i)] - std::sin(x) / x));
        }
    EXPECT_LT(worst, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Limits, SweepLimit,
                         ::testing::Values(LimitCase{"Limit2001At2001", 2001, 0.012f, 2001, true},
                                           LimitCase{"Limit2001At2002", 2001, 0.0119940f, 2002, false},
                                           LimitCase{"Limit2048At2048", 2048, 0.0117244f, 2048, true},
                                           LimitCase{"Limit2401At2401", 2401, 0.01f, 2401, true},
                                           LimitCase{"Limit2401At2402", 2401, 0.00999584f, 2402, false}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

}  // namespace
