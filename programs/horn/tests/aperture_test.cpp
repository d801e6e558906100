// Tests of the horn aperture current builders.
//
// Truths used:
//   - The grid and the unit-power measure from their definitions (ring
//     counts, ring areas pi (r2^2 - r1^2), the power sum of the file = 1).
//   - Boresight gain of an aperture with E and H = z x E / Z_mode and uniform
//     phase, closed form: G = (4 pi / lambda^2) (1 + beta/k)^2 / (4 beta/k)
//     |int E|^2 / int |E|^2, with |int E|^2 / int |E|^2 = 8 A B / pi^2 for
//     TE10 and 2 pi a^2 / (chi^2 - 1), chi = 1.8411838 the first zero of J1',
//     for TE11 (aperture efficiency 2/(chi^2 - 1) = 0.8368).  The grids
//     approximate the integrals by the midpoint rule: tolerance 0.5 percent.
//   - Maxwell's equations in the guide: the transverse E of a TE mode has no
//     divergence, that of a TM mode no curl (checked by central differences
//     on the cell grid, against the size of the single derivative terms), and
//     H = z x E / Z with Z_TE = omega mu0 / KZ and Z_TM = KZ / (omega eps0).
//   - A mode rotated by 90 degrees (order 1) or 45 degrees (order 2) is the
//     mode of the other pattern (cos N phi turned into sin N phi), field
//     vectors included.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <complex>
#include <cstdio>
#include <vector>

#include "aperture.h"
#include "bessel.h"
#include "current.h"
#include "farfield.h"
#include "horn_test_support.h"
#include "io.h"
#include "mode_roots.h"
#include "scratch_folder.h"

using horn::BuildResult;
using horn_test::FileSet;

namespace {

using cd = std::complex<double>;
// Builders, loaders and sums in these tests share this one channel, so a test has to close it
// before a helper opens it again.
constexpr int CH = 20;
constexpr double PI = 3.14159265358979;
// First zero of J1'. Divided by the aperture radius it gives the cut-off wavenumber of TE11:
// 1.8411838 / 0.05 m = 36.82 rad/m.
constexpr double CHI11 = 1.8411837813;
const num::complex ONE(1.0f, 0.0f), ZERO(0.0f, 0.0f);

// Takes GHz and gives rad/m, with the speed of light as 0.2997925 m GHz: 10 GHz gives 62.831854 /
// 0.2997925 = 209.58. The result is rounded to single because the builders take K in single.
float wavenumber(double ghz) { return float(2.0 * 3.1415927 * ghz / 0.2997925); }
double wavelength(double ghz) { return 0.2997925 / ghz; }

// Fixture for both aperture shapes. The current set behind CURCOM, CURSUMP and FFPATR is global,
// so it is reset before every test, and the channel is closed afterwards even if an ASSERT has
// left the test early.
class Aperture : public ::testing::Test {
protected:
    void SetUp() override { engine::reset_current_set(); }
    void TearDown() override { io::close(CH); }
    // Opens a file of the scratch folder on CH with the record length of current files. The path
    // is returned because the tests read the file back by name after closing the channel.
    std::string open(const std::string& name) {
        const std::string path = test_scratch::file(name);
        io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
        return path;
    }
    // Build into a fresh file, close it and read it back.
    FileSet circular(num::complex te, num::complex tm, num::complex x, num::complex y, int n, float a, float l,
                     float kc, float k, float delta, float rot, BuildResult expect = BuildResult::built) {
        const std::string path = open("mode.cur");
        // EXPECT and not ASSERT: an ASSERT returns without a value, which does not compile in a
        // function that returns a FileSet.
        EXPECT_EQ(CHRCURR(te, tm, x, y, n, a, l, kc, k, delta, CH, rot), expect);
        io::close(CH);
        return horn_test::read_current_file(path);
    }
};

// Boresight gain of the set loaded from a file (linear).
double boresight_gain(const std::string& path) {
    // Loads the file into the global set and evaluates the far field from there, so it overwrites
    // the set a caller may have prepared. CH must be closed on entry.
    io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
    CURCOM(CH);
    io::close(CH);
    const float off[3] = {0.0f, 0.0f, 0.0f};
    num::complex eth, eph;
    FFPATR(off, 0.0f, 0.0f, eth, eph);
    const double g = 0.182637;
    // Gain is a power, so the field scale enters squared. Both polarizations are added, which
    // makes the result independent of how the mode is turned.
    return g * g * (std::norm(std::complex<double>(eth)) + std::norm(std::complex<double>(eph)));
}

// The ratio is |int E|^2 / int |E|^2 in square metres. The factor in beta/k is 1 at beta = k (4 /
// 4) and grows towards cut-off, for example 2.25 / 2 = 1.125 at beta/k = 0.5.
double closed_form_gain(double k, double beta, double ratio) {
    const double lambda = 2.0 * PI / k;
    return 4.0 * PI / (lambda * lambda) * (1.0 + beta / k) * (1.0 + beta / k) / (4.0 * beta / k) * ratio;
}

TEST_F(Aperture, CircularGridRingsAreasAndOrder) {
    const float a = 0.05f, delta = 0.01f;
    const float kc = float(CHI11 / a);
    // The slant radius of 10 km leaves practically no phase error; this test looks at the grid and
    // not at the field.
    const FileSet s = circular(ONE, ZERO, ONE, ZERO, 1, a, 1e4f, kc, wavenumber(10), delta, 0.0f);
    // 0.05 / 0.01 gives 5 rings, and each ring gets int(2 pi rho / delta + 0.5) cells. At rho =
    // 0.025 that is int(15.7 + 0.5) = 16, and the five rings sum to 3 + 9 + 16 + 22 + 28 = 78.
    ASSERT_EQ(s.count, 78);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.k, wavenumber(10));
    for (std::uint32_t w : s.header_rest) EXPECT_EQ(w, 0u);
    const int cells[5] = {3, 9, 16, 22, 28};
    // Runs on across the rings and is not reset, so the loop also fixes the order of the records:
    // rings from the centre outwards.
    std::size_t e = 0;
    for (int t = 0; t < 5; ++t) {
        const double rho = (t + 0.5) * 0.01, r1 = t * 0.01, r2 = (t + 1) * 0.01;
        double area = 0.0, last_phi = -1.0;
        for (int p = 0; p < cells[t]; ++p, ++e) {
            const auto& el = s.elements[e];
            EXPECT_NEAR(std::hypot(el.position[0], el.position[1]), rho, 1e-8) << "ring " << t + 1;
            EXPECT_EQ(el.position[2], 0.0f);
            double phi = std::atan2(el.position[1], el.position[0]);
            // atan2 gives angles from -pi to pi, so the second half of a ring is moved up by 2 pi.
            // The small margin keeps a first cell that rounding puts just below 0 from landing at
            // 2 pi.
            if (phi < -1e-7) phi += 2.0 * PI;
            EXPECT_NEAR(phi, 2.0 * PI * p / cells[t], 2e-6);
            // Azimuth must grow strictly within a ring. last_phi starts at -1 so that the first
            // cell, at 0, passes.
            EXPECT_GT(phi, last_phi);
            last_phi = phi;
            area += el.area;
            for (std::uint32_t w : el.reserved) EXPECT_EQ(w, 0u);
            EXPECT_EQ(el.j[2], 0.0);
            EXPECT_EQ(el.m[2], 0.0);
        }
        // The cells of a ring must cover its annulus without gap or overlap; for the innermost
        // ring the sum is pi 0.01^2 = 3.14e-4 square metres.
        EXPECT_NEAR(area, PI * (r2 * r2 - r1 * r1), 1e-6 * area) << "ring " << t + 1;
    }
    // The first cell sits at half a ring width, 0.005 m = 0.1 a, on the X axis. No cell lies at
    // the centre, where a division by rho would fail.
    EXPECT_NEAR(s.elements[0].position[0], 0.1 * a, 1e-9);
}

// The set a builder hands back is the one it wrote: count, kind,
// wavenumber, and every element's position, area and moments word for word
// (circular TE11 and TM01, rectangular TE10 and TM11).
TEST_F(Aperture, BuiltModeSetIsTheSetOfItsFile) {
    const float a = 0.05f, k = wavenumber(10);
    // The function wrapper lets builders with different argument lists run through one loop; each
    // lambda fills the set it is handed.
    struct Case {
        const char* name;
        std::function<BuildResult(engine::CurrentSet&)> build;
    } cases[] = {
        {"circular TE11",
         [&](engine::CurrentSet& m) {
             return horn::circular_mode(ONE, ZERO, ONE, ZERO, 1, a, 0.3f, float(CHI11 / a), k, 0.01f, CH, 0.2f, m);
         }},
        {"circular TM01",
         [&](engine::CurrentSet& m) {
             // 2.4048256 is the first zero of J0, which makes this cut-off that of TM01.
             return horn::circular_mode(ZERO, ONE, ONE, ZERO, 0, a, 0.3f, float(2.4048256 / a), k, 0.01f, CH, 0.0f, m);
         }},
        {"rectangular TE10",
         [&](engine::CurrentSet& m) {
             // The longitudinal wavenumber is a plain round number here. The test compares the set
             // with its own file, so the value need not belong to the guide's dimensions.
             return horn::rectangular_te_mode(0.03f, 0.06f, 0, 1, 0.4f, 0.5f, 150.0f, k, 7, 9, CH, m);
         }},
        {"rectangular TM11",
         [&](engine::CurrentSet& m) {
             return horn::rectangular_tm_mode(0.05f, 0.06f, 1, 1, 0.4f, 0.5f, 120.0f, k, 6, 8, CH, m);
         }},
    };
    for (const Case& c : cases) {
        const std::string path = open("mode.cur");
        // A new local set for each case, apart from the global one, so nothing left by the case
        // before can make the comparison pass.
        engine::CurrentSet mode;
        ASSERT_EQ(c.build(mode), BuildResult::built) << c.name;
        io::close(CH);
        const FileSet f = horn_test::read_current_file(path);
        ASSERT_EQ(f.count, mode.NP()) << c.name;
        EXPECT_EQ(f.kind, mode.ITYPE()) << c.name;
        EXPECT_EQ(f.k, mode.AK()) << c.name;
        // Mismatches are counted and reported once per case, so that a systematic error does not
        // print a line for every element.
        int differing = 0;
        for (int i = 0; i < mode.NP(); ++i) {
            const auto& e = f.elements[static_cast<std::size_t>(i)];
            // Exact equality is meant. The moments are compared in double, and widening a
            // single-precision value loses nothing, so a difference in the last bit counts.
            bool same = e.area == mode.EAREA(i);
            for (int q = 0; q < 3; ++q)
                same = same && e.position[q] == mode.RP(i)[q] && e.j[q] == num::D(mode.CJ(i)[q]) &&
                       e.m[q] == num::D(mode.CM(i)[q]);
            differing += !same;
        }
        EXPECT_EQ(differing, 0) << c.name << ": elements differing from the file";
    }
}

TEST_F(Aperture, CircularModesAtUnitPowerForAnyWeights) {
    const float a = 0.04f, k = wavenumber(12);
    struct Case { const char* what; num::complex te, tm, x, y; int n; float kc; float rot; };
    float hybrid = 0.0f;
    // The root has to be found before the table below is filled, because the hybrid case copies
    // its value. A root left at 0 would be refused as not propagating.
    HYMK11(a, 1e6f, k, hybrid);
    // The weights differ in size on purpose. The circular TE11 has |x|^2 + |y|^2 = 4 + 4 = 8
    // against 1 for the plain one, and both must come out at unit power.
    const Case cases[] = {
        {"TE11 x", ONE, ZERO, ONE, ZERO, 1, float(CHI11 / a), 0.0f},
        {"TE11 circular", ONE, ZERO, {2.0f, 0.0f}, {0.0f, -2.0f}, 1, float(CHI11 / a), 0.3f},
        {"TM01", ZERO, ONE, ONE, ZERO, 0, float(2.4048256 / a), 0.0f},
        {"TE21 mixed", ONE, ZERO, {0.3f, 0.4f}, {-0.2f, 1.1f}, 2, float(3.0542369 / a), 1.0f},
        {"hybrid", ONE, {-1.1f, 0.0f}, {0.7f, -0.7f}, ZERO, 1, hybrid, 0.0f},
    };
    for (const Case& c : cases) {
        const FileSet s = circular(c.te, c.tm, c.x, c.y, c.n, a, 0.2f, c.kc, k, 0.004f, c.rot);
        // The tolerance leaves room for the rounding of single-precision moments summed over all
        // cells, not for an error in the normalization.
        EXPECT_NEAR(horn_test::power_sum(s), 1.0, 2e-6) << c.what;
    }
}

TEST_F(Aperture, CircularModesThatCannotBeBuiltLeaveTheFileAsItWas) {
    const float a = 0.05f, k = wavenumber(10);
    const std::string path = open("mode.cur");
    // A valid build comes first, so that the file has contents that a refused build could damage.
    ASSERT_EQ(CHRCURR(ONE, ZERO, ONE, ZERO, 1, a, 1.0f, float(CHI11 / a), k, 0.01f, CH, 0.0f), BuildResult::built);
    io::close(CH);
    const std::vector<unsigned char> before = horn_test::file_bytes(path);
    struct Case { const char* what; float kc, l, delta; BuildResult result; };
    // With a = 0.05 a delta of 0.2 gives int(0.25 + 0.5) = 0 rings, while 0.0004 gives 125 rings
    // and about pi 125^2 = 49000 cells. The slant radius of 0.04 is below the ring centres near
    // the rim, where sqrt(L^2 - rho^2) has no real value.
    const Case cases[] = {
        {"K equal to KC", k, 1.0f, 0.01f, BuildResult::not_propagating},
        {"KC above K", 2.0f * k, 1.0f, 0.01f, BuildResult::not_propagating},
        {"KC of 0 (root not found)", 0.0f, 1.0f, 0.01f, BuildResult::not_propagating},
        {"slant radius below the radius", float(CHI11 / a), 0.04f, 0.01f, BuildResult::bad_flare},
        {"no ring", float(CHI11 / a), 1.0f, 0.2f, BuildResult::no_cells},
        {"more than 30000 cells", float(CHI11 / a), 1.0f, 0.0004f, BuildResult::too_many_cells},
    };
    for (const Case& c : cases) {
        io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
        EXPECT_EQ(CHRCURR(ONE, ZERO, ONE, ZERO, 1, a, c.l, c.kc, k, c.delta, CH, 0.0f), c.result) << c.what;
        io::close(CH);
        // The whole file is compared, header included, so a builder that wrote its header before
        // checking its arguments would fail here.
        EXPECT_EQ(horn_test::file_bytes(path), before) << c.what;
    }
}

// The pattern depends on n (phi - rot). For n = 1 and 90 degrees cos(phi - 90) = sin(phi); for n =
// 2 it takes 45 degrees, since cos(2 phi - 90) = sin(2 phi). The 450-degree case shows that more
// than a full turn works as well.
TEST_F(Aperture, RotatedModeIsTheModeOfTheOtherPattern) {
    const float a = 0.03f, k = wavenumber(11), delta = 0.003f;
    struct Case { int n; double zero; float rot_deg; };
    const Case cases[] = {{1, CHI11, 90.0f}, {2, 3.0542369282, 45.0f}, {1, CHI11, 450.0f}};
    for (const Case& c : cases) {
        const float kc = float(c.zero / a);
        const FileSet x_rot = circular(ONE, ZERO, ONE, ZERO, c.n, a, 0.3f, kc, k, delta, c.rot_deg * 0.01745329f);
        const FileSet y = circular(ONE, ZERO, ZERO, ONE, c.n, a, 0.3f, kc, k, delta, 0.0f);
        ASSERT_EQ(x_rot.count, y.count);
        // The worst difference is measured against the largest moment of the aperture and not cell
        // by cell, because near the nulls of the pattern a relative error would mean nothing.
        double worst = 0.0, size = 0.0;
        for (std::size_t i = 0; i < y.elements.size(); ++i)
            for (int q = 0; q < 2; ++q) {
                worst = std::max({worst, std::abs(x_rot.elements[i].j[q] - y.elements[i].j[q]),
                                  std::abs(x_rot.elements[i].m[q] - y.elements[i].m[q])});
                size = std::max({size, std::abs(y.elements[i].j[q]), std::abs(y.elements[i].m[q])});
            }
        EXPECT_LT(worst, 2e-5 * size) << "order " << c.n << " rotated by " << c.rot_deg;
    }
}

TEST_F(Aperture, RotatedTE11TurnsItsPolarization) {
    // An x-polarized TE11 radiates E-theta at boresight in the plane phi = 0;
    // turned by 90 degrees it radiates E-phi there.
    const float a = 0.03f, k = wavenumber(11);
    const float kc = float(CHI11 / a);
    const float off[3] = {0.0f, 0.0f, 0.0f};
    // The expected share is cos^2 of the rotation: 1 at 0, 0.5 at 45 and 0 at 90 degrees.
    struct Case { float rot_deg; double theta_share; };
    for (const Case& c : {Case{0.0f, 1.0}, Case{90.0f, 0.0}, Case{45.0f, 0.5}}) {
        const std::string path = open("mode.cur");
        ASSERT_EQ(CHRCURR(ONE, ZERO, ONE, ZERO, 1, a, 1e3f, kc, k, 0.002f, CH, c.rot_deg * 0.01745329f),
                  BuildResult::built);
        // Loads the set from the file just written, on the channel that is still open.
        CURCOM(CH);
        io::close(CH);
        num::complex eth, eph;
        FFPATR(off, 0.0f, 0.0f, eth, eph);
        // Dividing by the total cancels the gain, so only the direction of the polarization is
        // tested.
        const double share = std::norm(std::complex<double>(eth)) /
                             (std::norm(std::complex<double>(eth)) + std::norm(std::complex<double>(eph)));
        EXPECT_NEAR(share, c.theta_share, 1e-5) << c.rot_deg;
    }
}

TEST_F(Aperture, BoresightGainOfTE11AgainstItsApertureEfficiency) {
    struct Case { double ghz, radius, delta_wavelengths; };
    // Small, medium and large apertures (the last near the uniform-phase
    // limit beta/k -> 1, gain (4 pi/lambda^2) pi a^2 0.8368).
    const Case cases[] = {{10.0, 0.012, 0.05}, {10.0, 0.03, 0.05}, {20.0, 0.05, 0.08}};
    double worst = 0.0;
    for (const Case& c : cases) {
        const float a = float(c.radius), k = wavenumber(c.ghz);
        float kc = 0.0f;
        // The cut-off comes from the program's own root routine, here order 1 and root 1, so an
        // error in that root shows up in the gain too.
        CEHCUT(a, 1, 1, kc);
        const std::string path = test_scratch::file("te11.cur");
        io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
        ASSERT_EQ(CHRCURR(ONE, ZERO, ONE, ZERO, 1, a, 1e5f, kc, k, float(c.delta_wavelengths * wavelength(c.ghz)),
                          CH, 0.0f),
                  BuildResult::built);
        // boresight_gain opens the same channel itself, so it has to be free before the call.
        io::close(CH);
        // For the smallest aperture kc = 153.4 against k = 209.6 gives beta/k = 0.68; for the
        // largest beta/k is 0.996. The cases thus cover both a strong and a nearly vanishing
        // mismatch between the guide and free space.
        const double beta = std::sqrt(double(k) * k - double(kc) * kc);
        const double want = closed_form_gain(k, beta, 2.0 * PI * c.radius * c.radius / (CHI11 * CHI11 - 1.0));
        const double got = boresight_gain(path);
        worst = std::max(worst, std::fabs(got / want - 1.0));
        EXPECT_NEAR(got / want, 1.0, 5e-3) << "radius " << c.radius << " at " << c.ghz << " GHz";
    }
    // Printed also when the test passes, to show how much of the 0.5 percent is used up.
    std::printf("TE11 boresight gain, worst relative error %.3g\n", worst);
}

// The circular builder's formulas evaluated as the house rule has it: the
// named values (nr, dr, rho, r1, r2, Jn, Jp, psi, e, np, dphi, q, the cell
// area, phi, D = phi - ROT, the pattern factors A1 and A2 and the four field
// components, then the power sum and its root) stored in single precision,
// everything else evaluated in double and rounded once.  The field vectors
// turn with the pattern: their cylindrical components are taken at the
// cell's own azimuth phi.
std::vector<horn_test::FileElement> circular_table(cd te, cd tm, cd x, cd y, int n, float A, float L, float kc,
                                                   float k, float delta, float rot) {
    // Rounds to single and widens back, which is what storing a value in a float variable does.
    // Leaving it out of one named value, or adding it to an unnamed one, changes last bits and
    // breaks the comparison.
    auto st = [](double v) { return double(float(v)); };
    auto stc = [](cd v) { return cd(double(float(v.real())), double(float(v.imag()))); };
    // The constants are floats widened to double. Written as double literals they would differ
    // from the builder's beyond the seventh digit.
    const double two_pi = 2.0 * double(3.1415927f), z0 = double(376.73f);
    const cd j(0.0, 1.0);
    const double beta = st(std::sqrt(double(k) * k - double(kc) * kc));
    // The ring count is rounded to the nearest integer and the width then refitted, so that the
    // rings fill the radius exactly: A = 0.05 and delta = 0.0012 give 42 rings of 1.190 mm.
    const int nr = int(double(A) / delta + 0.5);
    const double dr = st(double(A) / nr);
    std::vector<horn_test::FileElement> cells;
    double P = 0.0;
    for (int t = 1; t <= nr; ++t) {
        const double rho = st((t - 0.5) * dr), r1 = st(rho - dr / 2.0), r2 = st(rho + dr / 2.0);
        const double jn = BESSJN(n, float(double(kc) * rho)), jp = BESJPR(n, float(double(kc) * rho));
        // Phase lag of the spherical wave front: the extra path from the apex to radius rho, times
        // k. With L = 0.08, rho = 0.01875 and k = 251.5 the path is 2.23 mm and psi 0.56 rad. L
        // must not be smaller than rho.
        const double psi = st(double(k) * (double(L) - std::sqrt(double(L) * L - rho * rho)));
        const cd e = stc(cd(std::cos(psi), -std::sin(psi)));
        const int np = int(two_pi * rho / delta + 0.5);
        // Factor of the terms that come from the derivative in azimuth. It is 0 for order 0, and
        // finite because rho starts at dr / 2.
        const double dphi = st(two_pi / np), q = st(n / (double(kc) * rho));
        const double area = st((r2 * r2 - r1 * r1) * dphi / 2.0);
        for (int p = 1; p <= np; ++p) {
            const double phi = st((p - 1) * dphi), d = st(phi - double(rot));
            // a2 is the derivative of a1 with respect to d, divided by n. For order 0 the cosine
            // is 1 and the sine 0, so a1 is x and a2 is y.
            const cd a1 = stc(x * std::cos(n * d) + y * std::sin(n * d));
            const cd a2 = stc(y * std::cos(n * d) - x * std::sin(n * d));
            const cd er = stc(-(j * z0 / double(kc)) * e * a1 * (beta * jp * tm + q * double(k) * jn * te));
            const cd ep = stc(-(j * z0 / double(kc)) * e * a2 * (q * beta * jn * tm + double(k) * jp * te));
            // H follows from E by the mode impedances. In the TE terms er / hp = z0 k / beta, in
            // the TM terms z0 beta / k, which is why beta and k change places between the two
            // pairs of lines.
            const cd hr = stc((j / double(kc)) * e * a2 * (q * double(k) * jn * tm + beta * jp * te));
            const cd hp = stc(-(j / double(kc)) * e * a1 * (double(k) * jp * tm + q * beta * jn * te));
            const double c = std::cos(phi), sn = std::sin(phi);
            horn_test::FileElement el{};
            el.position[0] = float(rho * c);
            el.position[1] = float(rho * sn);
            el.area = float(area);
            // Equivalent currents on a plane with normal z, times the cell area: J = z x H gives
            // (-Hy, Hx) and M = E x z gives (Ey, -Ex). The sine and cosine of phi turn the
            // cylindrical components into X and Y.
            el.j[0] = stc(-(sn * hr + c * hp) * area);
            el.j[1] = stc((c * hr - sn * hp) * area);
            el.m[0] = stc((sn * er + c * ep) * area);
            el.m[1] = stc(-(c * er - sn * ep) * area);
            // Both moments carry the cell area, so one division leaves |E| |H| times the area. The
            // running sum is rounded after each cell, so the order of the cells affects the last
            // bits of P.
            P = st(P + (std::abs(el.m[0] * el.j[1]) + std::abs(el.m[1] * el.j[0])) / area);
            cells.push_back(el);
        }
    }
    // Power is a product of two moments, so dividing each by sqrt(P) brings it to 1. This needs
    // the sum over the whole aperture and can start only after the last cell.
    const double root = st(std::sqrt(P));
    for (auto& el : cells)
        for (int q = 0; q < 2; ++q) {
            el.j[q] = stc(el.j[q] / root);
            el.m[q] = stc(el.m[q] / root);
        }
    return cells;
}

TEST_F(Aperture, CircularFilesAreTheFormulasBitForBit) {
    const float a = 0.02f, k = wavenumber(12), delta = 0.0025f;
    struct Case { const char* what; cd te, tm, x, y; int n; double zero; float rot_deg; };
    const cd hr(0.93, 0.0), ax(0.8, 0.3), ay(-0.2, 0.55);
    // The hybrid's 2.36 need not be a true root: the test compares arithmetic with arithmetic and
    // checks no wall condition.
    const Case cases[] = {
        {"TE11 X", {1, 0}, {0, 0}, {1, 0}, {0, 0}, 1, CHI11, 0.0f},
        {"TE11 X and Y, rotated", {1, 0}, {0, 0}, ax, ay, 1, CHI11, 33.0f},
        {"TM11 rotated", {0, 0}, {1, 0}, ax, ay, 1, 3.8317059702, -20.0f},
        {"hybrid", {1, 0}, hr, ax, {0, 0}, 1, 2.36, 10.0f},
        {"TE21", {1, 0}, {0, 0}, ay, ax, 2, 3.0542369282, 71.0f},
    };
    for (const Case& c : cases) {
        const float kc = float(c.zero / a), rot = c.rot_deg * 0.01745329f;
        const FileSet s = circular(num::complex(c.te), num::complex(c.tm), num::complex(c.x), num::complex(c.y), c.n,
                                   a, 0.08f, kc, k, delta, rot);
        // The weights are narrowed to single before they are widened again, so the reference
        // starts from the values the builder receives. A weight such as 0.93 is not the same
        // number in single and double.
        const auto want = circular_table(cd(num::complex(c.te)), cd(num::complex(c.tm)), cd(num::complex(c.x)),
                                         cd(num::complex(c.y)), c.n, a, 0.08f, kc, k, delta, rot);
        ASSERT_EQ(s.elements.size(), want.size()) << c.what;
        int differ = 0;
        for (std::size_t e = 0; e < want.size(); ++e) {
            EXPECT_EQ(s.elements[e].position[0], want[e].position[0]) << c.what << " " << e;
            EXPECT_EQ(s.elements[e].position[1], want[e].position[1]) << c.what << " " << e;
            EXPECT_EQ(s.elements[e].area, want[e].area) << c.what << " " << e;
            // Each comparison adds 0 or 1, so the total counts differing moment components and not
            // cells.
            for (int q = 0; q < 2; ++q)
                differ += (s.elements[e].j[q] != want[e].j[q]) + (s.elements[e].m[q] != want[e].m[q]);
        }
        EXPECT_EQ(differ, 0) << c.what << ": moments of " << want.size() << " cells that differ from the formulas";
    }
}

// ---------------------------------------------------------------------------
// Rectangular apertures
// ---------------------------------------------------------------------------

struct RectMode {
    // True for a TE mode, false for TM.
    bool te;
    // mx counts half waves along the X side a, my along the Y side b.
    int mx, my;
};

float guide_kz(float k, int mx, int my, float a, float b) {
    const double kx = mx * 3.1415927 / a, ky = my * 3.1415927 / b;
    return float(std::sqrt(double(k) * k - kx * kx - ky * ky));
}

class Rectangular : public Aperture {
protected:
    // Takes its arguments X first, while RECCUR and RMCCUR take Y first, for sides, mode numbers,
    // slant radii and cell counts alike. The default slant radii of 1e6 m make the phase error
    // negligible: 419 * 0.03^2 / 2e6 = 2e-7 rad.
    FileSet build(const RectMode& m, float a, float b, float k, int nx, int ny, float lxz = 1e6f, float lyz = 1e6f,
                  BuildResult expect = BuildResult::built) {
        const std::string path = open("RECH1.DAT");
        const float kz = guide_kz(k, m.mx, m.my, a, b);
        const BuildResult r = m.te ? RECCUR(b, a, m.my, m.mx, lyz, lxz, kz, k, ny, nx, CH)
                                   : RMCCUR(b, a, m.my, m.mx, lyz, lxz, kz, k, ny, nx, CH);
        EXPECT_EQ(r, expect);
        io::close(CH);
        return horn_test::read_current_file(path);
    }
};

TEST_F(Rectangular, TE10IsTheTableOfTheClassicBuilder) {
    // TE_m0 modes keep the classic table: CJ x = CM y = 0,
    // CJ y = -w (KZ/omega mu0) kx sx, CM x = w kx sx, w = area exp(-j psi),
    // unit power.  Expected values in double precision from that table.
    const float a = 0.04f, b = 0.0102f, k = wavenumber(10), lxz = 0.15f, lyz = 0.2f;
    for (int mx : {1, 2}) {
        const FileSet s = build({true, mx, 0}, a, b, k, 7, 3, lxz, lyz);
        ASSERT_EQ(s.count, 21);
        const double kz = guide_kz(k, mx, 0, a, b);
        // Wave admittance KZ / (omega mu0). At 10 GHz the denominator is about 78957, so TE10 with
        // KZ = 194.3 gives 0.00246, an impedance of about 406 ohms.
        const double ratio = kz / (0.2997925 * k * 400.0 * 3.1415927);
        std::vector<std::complex<double>> jy, mxv;
        double p = 0.0;
        // Y is the outer loop and X the inner one, as in the file; the comparison below goes by
        // index alone.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 7; ++j) {
                // xp and yp are measured from the guide's walls, where the sines have their zeros;
                // x and y are measured from the centre, where the phase error is 0.
                const double xp = (j - 0.5) * a / 7, yp = (i - 0.5) * b / 3;
                const double x = xp - a / 2, y = yp - b / 2;
                const std::complex<double> w =
                    (a / 7.0) * (b / 3.0) * std::exp(std::complex<double>(0, -(k * x * x / (2 * lxz) + k * y * y / (2 * lyz))));
                const double kx = mx * 3.1415927 / a, sx = std::sin(kx * xp);
                jy.push_back(-w * ratio * kx * sx);
                mxv.push_back(w * kx * sx);
                // Same power measure as in the circular case: the product of two moments holds the
                // area twice, and one factor is divided out.
                p += std::abs(mxv.back() * jy.back()) / ((a / 7.0) * (b / 3.0));
            }
        const double scale = std::sqrt(p);
        double jmax = 0.0, mmax = 0.0;
        for (std::size_t e = 0; e < jy.size(); ++e) {
            jmax = std::max(jmax, std::abs(jy[e]) / scale);
            mmax = std::max(mmax, std::abs(mxv[e]) / scale);
        }
        for (std::size_t e = 0; e < s.elements.size(); ++e) {
            const auto& el = s.elements[e];
            // Exactly zero and not merely small: these components are proportional to ky, which is
            // 0 for MY = 0.
            EXPECT_EQ(el.j[0], 0.0) << e;
            EXPECT_EQ(el.m[1], 0.0) << e;
            EXPECT_LT(std::abs(el.j[1] - jy[e] / scale), 2e-6 * jmax) << e;
            EXPECT_LT(std::abs(el.m[0] - mxv[e] / scale), 2e-6 * mmax) << e;
        }
    }
}

// The builders' table evaluated as the house rule has it: every named value
// (DX, DY, AREA, omega mu0 or omega eps0, kx, ky, x', y', x, y, the phases,
// exp(-j psi_y), exp(-j psi_x), their product, w, cx, sx, cy, sy, the power
// sum P and its root) stored in single precision, each table entry
// evaluated in double from them, left to right as written, and rounded once.
// Signs: the table's, with TE's CJ x and CM y and TM's CM y turned (fields
// of Maxwell's equations); TE modes with MY = 0 are the table itself.
std::vector<horn_test::FileElement> rectangular_table(bool te, int mx, int my, float A, float B, float lyz,
                                                      float lxz, float kz, float k, int ny, int nx) {
    using cdd = std::complex<double>;
    // The same two rounding helpers as in circular_table: one trip through single, for a complex
    // number part by part.
    auto st = [](double v) { return double(float(v)); };
    auto stc = [](cdd v) { return cdd(double(float(v.real())), double(float(v.imag()))); };
    const double pi = double(3.1415927f);
    const double dx = st(double(A) / nx), dy = st(double(B) / ny), area = st(dx * dy);
    // Despite its name this holds omega mu0 for TE and omega eps0 for TM, so that KZ divided by it
    // is the admittance of a TE mode or the impedance of a TM mode.
    const double omega = te ? st(double(0.2997925f) * double(k) * 400.0 * pi)
                              : st(double(0.2997925f) * double(k) * double(0.008854185f));
    const double kx = st(mx * pi / double(A)), ky = st(my * pi / double(B));
    // With MY = 0 the terms concerned contain ky = 0, so the factor can change only the sign of a
    // zero, which the comparison does not see.
    const double flip = (te && my == 0) ? 1.0 : -1.0;  // TE's CJ x and CM y, TM's CM y
    std::vector<horn_test::FileElement> cells;
    double P = 0.0;
    for (int i = 1; i <= ny; ++i)
        for (int j = 1; j <= nx; ++j) {
            const double yp = st((i - 0.5) * dy), y = st(yp - double(B) / 2.0);
            const double xp = st((j - 0.5) * dx), x = st(xp - double(A) / 2.0);
            // The phases of the two axes are rounded apart and so are their exponentials. A single
            // exponential of the sum would be equal in mathematics but not in the last bit.
            const double psy = st(double(k) * y * y / (2.0 * double(lyz)));
            const double psx = st(double(k) * x * x / (2.0 * double(lxz)));
            const cdd ey = stc(cdd(std::cos(psy), -std::sin(psy))), ex = stc(cdd(std::cos(psx), -std::sin(psx)));
            const cdd w = stc(area * stc(ey * ex));
            const double cx = st(std::cos(kx * xp)), sx = st(std::sin(kx * xp));
            const double cy = st(std::cos(ky * yp)), sy = st(std::sin(ky * yp));
            horn_test::FileElement e{};
            e.position[0] = float(x);
            e.position[1] = float(y);
            e.area = float(area);
            if (te) {
                e.j[0] = stc(flip * (-w * (double(kz) / omega) * ky * cx * sy));
                e.j[1] = stc(-w * (double(kz) / omega) * kx * sx * cy);
                e.m[0] = stc(w * kx * sx * cy);
                e.m[1] = stc(flip * (-w * ky * cx * sy));
            } else {
                e.j[0] = stc(w * kx * cx * sy);
                e.j[1] = stc(w * ky * sx * cy);
                e.m[0] = stc(-w * (double(kz) / omega) * ky * sx * cy);
                e.m[1] = stc(-(-w * (double(kz) / omega) * kx * cx * sy));
            }
            // The sum runs row by row with rounding at each step, so swapping the loops would
            // change P and with it every normalized moment.
            P = st(P + (std::abs(e.m[0] * e.j[1]) + std::abs(e.m[1] * e.j[0])) / area);
            cells.push_back(e);
        }
    const double root = st(std::sqrt(P));
    for (auto& e : cells)
        for (int q = 0; q < 2; ++q) {
            e.j[q] = stc(e.j[q] / root);
            e.m[q] = stc(e.m[q] / root);
        }
    return cells;
}

TEST_F(Rectangular, FilesAreTheTableBitForBit) {
    const float a = 0.04f, b = 0.03f, k = wavenumber(12), lxz = 0.15f, lyz = 0.2f;
    const RectMode modes[] = {{true, 1, 0}, {true, 2, 0}, {true, 1, 1}, {true, 0, 1}, {false, 1, 1}, {false, 2, 1}};
    for (const RectMode& m : modes) {
        const FileSet s = build(m, a, b, k, 5, 3, lxz, lyz);
        // The reference takes sides and mode numbers X first, but slant radii and cell counts Y
        // first: lyz before lxz, and 3 rows before 5 columns.
        const auto want = rectangular_table(m.te, m.mx, m.my, a, b, lyz, lxz, guide_kz(k, m.mx, m.my, a, b), k, 3, 5);
        ASSERT_EQ(s.elements.size(), want.size());
        int differ = 0;
        for (std::size_t e = 0; e < want.size(); ++e) {
            EXPECT_EQ(s.elements[e].position[0], want[e].position[0]);
            EXPECT_EQ(s.elements[e].position[1], want[e].position[1]);
            EXPECT_EQ(s.elements[e].area, want[e].area);
            for (int q = 0; q < 2; ++q)
                differ += (s.elements[e].j[q] != want[e].j[q]) + (s.elements[e].m[q] != want[e].m[q]);
        }
        EXPECT_EQ(differ, 0) << (m.te ? "TE" : "TM") << m.mx << m.my << ": moments that differ from the table";
    }
}

// Edge cases of the table: a grid of one cell, a mode that varies along Y only, and a horn without
// phase error.
TEST_F(Rectangular, OneCellGridAndZeroComponents) {
    const float a = 0.0229f, b = 0.0102f, k = wavenumber(10);
    const FileSet one = build({true, 1, 0}, a, b, k, 1, 1);
    ASSERT_EQ(one.count, 1);
    const auto& c = one.elements[0];
    EXPECT_EQ(c.position[0], 0.0f);
    EXPECT_EQ(c.position[1], 0.0f);
    EXPECT_FLOAT_EQ(c.area, a * b);
    const double zte = 0.2997925 * k * 400.0 * 3.1415927 / guide_kz(k, 1, 0, a, b);
    // The normalization cancels in the quotient, which leaves -1 / Z_TE. For this guide KZ is
    // 158.4, so Z_TE is about 498 ohms.
    EXPECT_NEAR((c.j[1] / c.m[0]).real(), -1.0 / zte, 1e-6 / zte);
    EXPECT_EQ(c.j[0], 0.0);
    EXPECT_EQ(c.m[1], 0.0);
    // TE0n: the x-directed J and the y-directed M only.
    const FileSet te01 = build({true, 0, 1}, 0.03f, 0.03f, k, 4, 5);
    for (const auto& e : te01.elements) {
        EXPECT_EQ(e.j[1], 0.0);
        EXPECT_EQ(e.m[0], 0.0);
    }
    // Without phase error every weight is real.
    for (const auto& e : build({true, 2, 1}, 0.05f, 0.04f, k, 6, 6).elements)
        for (int q = 0; q < 2; ++q) {
            // The relative bound suits moments of normal size; the added 1e-12 keeps it from being
            // impossibly tight where the moment itself vanishes.
            EXPECT_LT(std::fabs(e.j[q].imag()), 1e-5 * std::abs(e.j[q]) + 1e-12);
            EXPECT_LT(std::fabs(e.m[q].imag()), 1e-5 * std::abs(e.m[q]) + 1e-12);
        }
}

TEST_F(Rectangular, ModeFieldsSatisfyMaxwellsEquations) {
    // Fine grid without phase error; the transverse E is (-My, Mx)/area and
    // the transverse H is (Jy, -Jx)/area.
    const float a = 0.06f, b = 0.045f, k = wavenumber(20);
    // Cells of 1 mm in both directions, fine enough for the central differences taken below.
    const int nx = 60, ny = 45;
    const RectMode modes[] = {{true, 1, 1}, {true, 2, 1}, {true, 1, 2}, {true, 3, 2}, {true, 0, 1},
                              {false, 1, 1}, {false, 2, 1}, {false, 1, 2}, {false, 3, 2}};
    for (const RectMode& m : modes) {
        const FileSet s = build(m, a, b, k, nx, ny);
        ASSERT_EQ(s.count, nx * ny);
        EXPECT_NEAR(horn_test::power_sum(s), 1.0, 1e-5);
        // Row i and column j both count from 0, with nx cells to a row.
        auto at = [&](int i, int j) -> const horn_test::FileElement& { return s.elements[std::size_t(i * nx + j)]; };
        auto ex = [&](int i, int j) { return -at(i, j).m[1] / double(at(i, j).area); };
        auto ey = [&](int i, int j) { return at(i, j).m[0] / double(at(i, j).area); };
        const double hx_step = a / nx, hy_step = b / ny;
        double worst = 0.0, size = 0.0;
        // The outermost rows and columns are left out because a central difference needs a
        // neighbour on both sides.
        for (int i = 1; i < ny - 1; ++i)
            for (int j = 1; j < nx - 1; ++j) {
                std::complex<double> t1, t2;
                if (m.te) {  // divergence dEx/dx + dEy/dy
                    t1 = (ex(i, j + 1) - ex(i, j - 1)) / (2 * hx_step);
                    t2 = (ey(i + 1, j) - ey(i - 1, j)) / (2 * hy_step);
                } else {     // curl dEy/dx - dEx/dy
                    t1 = (ey(i, j + 1) - ey(i, j - 1)) / (2 * hx_step);
                    t2 = -(ex(i + 1, j) - ex(i - 1, j)) / (2 * hy_step);
                }
                worst = std::max(worst, std::abs(t1 + t2));
                // Scale: every first derivative of the field.
                const std::complex<double> dxx = (ex(i, j + 1) - ex(i, j - 1)) / (2 * hx_step),
                                           dxy = (ex(i + 1, j) - ex(i - 1, j)) / (2 * hy_step),
                                           dyx = (ey(i, j + 1) - ey(i, j - 1)) / (2 * hx_step),
                                           dyy = (ey(i + 1, j) - ey(i - 1, j)) / (2 * hy_step);
                // All four derivatives enter the scale. For TE01 both terms of the divergence are
                // zero by themselves, and dEx/dy alone keeps the bound above zero.
                size = std::max({size, std::abs(dxx), std::abs(dxy), std::abs(dyx), std::abs(dyy)});
            }
        // Central differences are exact to (kx h)^2 / 6, below 1e-2 here.
        EXPECT_LT(worst, 1e-2 * size) << (m.te ? "TE" : "TM") << m.mx << m.my << (m.te ? " divergence" : " curl");
        // H = z x E / Z: Jy = -Mx / Z and Jx = My / Z in every cell.
        const double kz = guide_kz(k, m.mx, m.my, a, b);
        const double omega_mu = 0.2997925 * k * 400.0 * 3.1415927, omega_eps = 0.2997925 * k * 0.008854185;
        const double z = m.te ? omega_mu / kz : kz / omega_eps;
        double hworst = 0.0, hsize = 0.0;
        for (const auto& e : s.elements) {
            // Both sums vanish where the relation holds. The signs differ because E is (-My, Mx)
            // and H is (Jy, -Jx), each per unit area.
            hworst = std::max({hworst, std::abs(e.j[1] + e.m[0] / z), std::abs(e.j[0] - e.m[1] / z)});
            hsize = std::max({hsize, std::abs(e.j[0]), std::abs(e.j[1])});
        }
        EXPECT_LT(hworst, 1e-5 * hsize) << (m.te ? "TE" : "TM") << m.mx << m.my << ": H = z x E / Z";
    }
}

TEST_F(Rectangular, BoresightGainOfTE10AgainstItsApertureEfficiency) {
    struct Case { double ghz; float a, b; int nx, ny; };
    const Case cases[] = {{10.0, 0.0229f, 0.0102f, 40, 20}, {10.0, 0.06f, 0.045f, 48, 36}, {30.0, 0.05f, 0.04f, 80, 64}};
    double worst = 0.0;
    for (const Case& c : cases) {
        const float k = wavenumber(c.ghz);
        const std::string path = test_scratch::file("te10.cur");
        io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
        const float kz = guide_kz(k, 1, 0, c.a, c.b);
        ASSERT_EQ(RECCUR(c.b, c.a, 0, 1, 1e6f, 1e6f, kz, k, c.ny, c.nx, CH), BuildResult::built);
        io::close(CH);
        // 8 / pi^2 = 0.81 of the area, the efficiency of a field that is uniform along Y and half
        // a sine along X.
        const double want = closed_form_gain(k, kz, 8.0 * c.a * c.b / (PI * PI));
        const double got = boresight_gain(path);
        worst = std::max(worst, std::fabs(got / want - 1.0));
        EXPECT_NEAR(got / want, 1.0, 5e-3) << c.a << " by " << c.b << " at " << c.ghz;
    }
    std::printf("TE10 boresight gain, worst relative error %.3g\n", worst);
}

TEST_F(Rectangular, ModesThatCannotBeBuiltWriteNothing) {
    const float a = 0.0229f, b = 0.0102f, k = wavenumber(10);
    const std::string path = open("RECH1.DAT");
    ASSERT_EQ(RECCUR(b, a, 0, 1, 1.0f, 1.0f, guide_kz(k, 1, 0, a, b), k, 3, 4, CH), BuildResult::built);
    io::close(CH);
    const std::vector<unsigned char> before = horn_test::file_bytes(path);
    // KZ is given by hand, so that a mode without a field, an empty grid or a bad slant radius is
    // refused for its own reason and not for its wavenumber.
    struct Case { const char* what; bool te; int mx, my, nx, ny; float kz, lxz; BuildResult result; };
    const float nan = std::nanf("");
    // TE00 has kx = ky = 0, and in TM10 and TM01 each product contains a zero wavenumber or the
    // sine of zero, so all moments vanish and there is nothing to normalize. 173 by 174 is 30102
    // cells, just above the limit of 30000.
    const Case cases[] = {
        {"TE00", true, 0, 0, 4, 3, 100.0f, 1.0f, BuildResult::no_power},
        {"TM10", false, 1, 0, 4, 3, 100.0f, 1.0f, BuildResult::no_power},
        {"TM01", false, 0, 1, 4, 3, 100.0f, 1.0f, BuildResult::no_power},
        {"below cut-off (KZ not a number)", true, 1, 1, 4, 3, nan, 1.0f, BuildResult::not_propagating},
        {"KZ of 0", false, 1, 1, 4, 3, 0.0f, 1.0f, BuildResult::not_propagating},
        {"LXZ of 0", true, 1, 0, 4, 3, 100.0f, 0.0f, BuildResult::bad_flare},
        {"no column", true, 1, 0, 0, 3, 100.0f, 1.0f, BuildResult::no_cells},
        {"no row", true, 1, 0, 4, 0, 100.0f, 1.0f, BuildResult::no_cells},
        {"173 by 174 cells", true, 1, 0, 173, 174, 100.0f, 1.0f, BuildResult::too_many_cells},
    };
    for (const Case& c : cases) {
        io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
        const BuildResult r = c.te ? RECCUR(b, a, c.my, c.mx, 1.0f, c.lxz, c.kz, k, c.ny, c.nx, CH)
                                   : RMCCUR(b, a, c.my, c.mx, 1.0f, c.lxz, c.kz, k, c.ny, c.nx, CH);
        io::close(CH);
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(horn_test::file_bytes(path), before) << c.what;
    }
    // A second build on the same file gives the same bytes.
    io::open_direct(CH, path, engine::CURRENT_RECORD_BYTES);
    // The refused builds must leave no state behind that changes a later valid one, so the file
    // has to come out byte for byte the same.
    ASSERT_EQ(RECCUR(b, a, 0, 1, 1.0f, 1.0f, guide_kz(k, 1, 0, a, b), k, 3, 4, CH), BuildResult::built);
    io::close(CH);
    EXPECT_EQ(horn_test::file_bytes(path), before);
}

// ---------------------------------------------------------------------------
// The circular horns' sum
// ---------------------------------------------------------------------------

TEST_F(Aperture, SumWithAreasClearAndDouble) {
    const float a = 0.02f, k = wavenumber(12);
    const std::string path = open("mode.cur");
    ASSERT_EQ(CHRCURR(ONE, ZERO, ONE, ZERO, 1, a, 0.2f, float(CHI11 / a), k, 0.004f, CH, 0.0f), BuildResult::built);
    const FileSet file = horn_test::read_current_file(path);
    // The set is made dirty on purpose, with a wrong type and a stray moment, so that the clearing
    // has something to remove. The count is set by hand because CURZERO is expected to keep it.
    CURRENP.set_NP(file.count);
    CURRENP.set_ITYPE(1);
    CURRENJ.CJ(0)[0] = {5.0f, 5.0f};
    CURZERO();
    EXPECT_EQ(CURRENP.NP(), file.count);
    EXPECT_EQ(CURRENP.ITYPE(), 0);
    EXPECT_EQ(CURRENJ.CJ(0)[0], ZERO);
    // Power 1 at phase 0 has weight 1, so on a cleared set the sum must equal the file exactly,
    // with the positions, areas and wavenumber taken over from it.
    CURSUMP(1.0f, 0.0f, CH);
    EXPECT_EQ(CURRENP.AK(), k);
    for (int i = 0; i < file.count; ++i) {
        const auto& e = file.elements[std::size_t(i)];
        EXPECT_EQ(CURRENP.EAREA(i), e.area);
        for (int q = 0; q < 3; ++q) {
            EXPECT_EQ(CURRENP.RP(i)[q], e.position[q]);
            EXPECT_EQ(std::complex<double>(CURRENJ.CJ(i)[q]), e.j[q]);
            EXPECT_EQ(std::complex<double>(CURRENM.CM(i)[q]), e.m[q]);
        }
    }
    // Power 4 at 90 degrees adds 2 j times the moments.
    CURSUMP(4.0f, 90.0f, CH);
    for (int i = 0; i < file.count; ++i)
        for (int q = 0; q < 2; ++q) {
            // The set already holds the moments once, and sqrt(4) at 90 degrees adds 2j times
            // them, hence the factor 1 + 2j. This would fail if the second call replaced the set
            // where it should add.
            const std::complex<double> want = file.elements[std::size_t(i)].j[q] * std::complex<double>(1.0, 2.0);
            EXPECT_LT(std::abs(std::complex<double>(CURRENJ.CJ(i)[q]) - want), 1e-6 * std::abs(want) + 1e-12);
        }
    // Closed only here, because both sums read the mode from this channel.
    io::close(CH);
}

}  // namespace
