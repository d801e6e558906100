// Coupled-array directivity and element efficiencies against physics
// computed here independently: the closed form of a uniform line of
// isotropic elements, direct double sums over square arrays with the closed-
// form resistances of isotropic elements and of short dipoles turned by the
// beam-ellipse rotation, and the element efficiencies -10 log10 of each
// element's resistance sum.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "array_dialogue.h"
#include "array_directivity.h"
#include "array_file.h"
#include "array_fixtures.h"
#include "dialogue.h"
#include "io.h"
#include "resistance_lookup.h"
#include "threads.h"

using namespace array_test;
using array_dir::Variant;

namespace {

class Directivity : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // Every copy question answered 0 (no copy).
        std::string keys;
        for (int i = 0; i < 3000; ++i) keys += "0\n";
        io::test_begin(keys);
        rrro::reset_rrro();
        INPUTL.INUNIT = io::KEYBOARD;
        reset_nyes_state();
    }
    void TearDown() override {
        io::test_end();
        ScratchTest::TearDown();
    }
    // Open the array and the resistance table; load the array.  Returns the
    // design frequency.
    float setup(const std::vector<El>& els, const std::string& nmr, rrro::Form form, Variant v) {
        io::close(array_file::CHANNEL);
        io::close(rrro::CHANNEL);
        write_file(path("a.kol"), array_bytes(10.0f, els));
        write_file(path("r.nmr"), nmr);
        array_file::Header h;
        EXPECT_EQ(array_file::open_checked(array_file::CHANNEL, path("a.kol"), 30000, h), "");
        EXPECT_EQ(rrro::open_and_load(path("r.nmr"), form), "");
        float f0 = 0, d = 0, e = 0;
        array_dir::KOLVIG(v, 1, 0, 0, 0, 1, f0, d, e, 0, 1);
        return f0;
    }
    // Evaluate at the frequency ratio; returns directivity and efficiency.
    std::pair<float, float> evaluate(Variant v, float ratio, float rotation, float eldir) {
        float d = 0, e = 0;
        array_dir::KOLVIG(v, 2, 0, 0, rotation, eldir, ratio, d, e, 0, 1);
        return {d, e};
    }
};

std::string isotropic_file(int nspc, double step) {
    return nmr_bytes(1.0f, static_cast<float>(step), static_cast<float>(step),
                     table(1, nspc, step, step, [](double s, double) { return r_isotropic(s); }));
}

}  // namespace

// N equal in-phase isotropic elements d apart on a line:
// D = N / (1 + (2/N) sum_{m=1}^{N-1} (N - m) sinc(m k d)), over a sweep of
// frequency ratios (the spacing in wavelengths grows with the frequency).
// Efficiency: D - 10 log10 N, the taper ratio of equal excitations being
// sqrt N.  Tolerance 2e-4 dB (single-precision sums of up to 144 terms).
TEST_F(Directivity, UniformLineOfIsotropicElementsFollowsItsClosedForm) {
    for (Variant v : {Variant::Morvind, Variant::Tulvan, Variant::Zenbor}) {
        for (int n : {2, 5, 12}) {
            std::vector<El> els;
            for (int i = 0; i < n; ++i) els.push_back({0.45 * i, 0.0, 0.0});
            setup(els, isotropic_file(2400, 0.01), v == Variant::Tulvan ? rrro::Form::SpacingOnly : rrro::Form::SpacingAndAngle, v);
            double worst = 0;
            for (double ratio = 0.5; ratio <= 1.81; ratio += 0.1) {
                double sum = 0;
                for (int m = 1; m < n; ++m) sum += (n - m) * sinc(2.0 * PI * m * 0.45 * ratio);
                const double d = n / (1.0 + 2.0 * sum / n);
                const auto [dir, eff] = evaluate(v, static_cast<float>(ratio), 0.0f, 1.0f);
                worst = std::max(worst, std::fabs(dir - 10.0 * std::log10(d)));
                EXPECT_NEAR(eff, 10.0 * std::log10(d / n), 2e-4) << n << " " << ratio;
            }
            EXPECT_LT(worst, 2e-4) << n;
        }
    }
}

// A 5 x 5 isotropic array with an amplitude taper and a phase slope, and a
// 4 x 3 array of short dipoles whose axes are turned by the beam-ellipse
// rotation, against the direct double sum.  The dipole table has 91 planes
// one degree apart; the angle spline's error sets the tolerance.
TEST_F(Directivity, SquareArraysAgainstTheDirectDoubleSum) {
    std::vector<El> iso;
    for (int iy = 0; iy < 5; ++iy)
        for (int ix = 0; ix < 5; ++ix) {
            const double amp = 1.0 - 0.15 * (std::abs(ix - 2) + std::abs(iy - 2));
            const double ph = 0.3 * ix - 0.2 * iy;
            iso.push_back({0.6 * ix, 0.55 * iy, 0.0, static_cast<float>(amp * std::cos(ph)), static_cast<float>(amp * std::sin(ph))});
        }
    for (Variant v : {Variant::Morvind, Variant::Tulvan}) {
        setup(iso, isotropic_file(2400, 0.01), v == Variant::Tulvan ? rrro::Form::SpacingOnly : rrro::Form::SpacingAndAngle, v);
        for (double ratio : {0.7, 1.0, 1.35}) {
            const double truth = direct_db(iso, ratio, 1.0, [](double dx, double dy) { return r_isotropic(std::hypot(dx, dy)); });
            EXPECT_NEAR(evaluate(v, static_cast<float>(ratio), 33.0f, 1.0f).first, truth, 2e-4) << ratio;
        }
    }

    std::vector<El> dip;
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 4; ++ix) dip.push_back({0.5 * ix, 0.7 * iy, 0.0, 1.0f + 0.1f * ix, 0.0f});
    const std::string nmr = nmr_bytes(1.5f, 0.02f, 0.02f, table(91, 400, 0.02, 0.02, r_dipole));
    for (Variant v : {Variant::Morvind, Variant::Zenbor}) {
        setup(dip, nmr, rrro::Form::SpacingAndAngle, v);
        for (double rot : {0.0, 30.0, 90.0, -45.0}) {
            const double ax = std::cos(rot * PI / 180.0), ay = std::sin(rot * PI / 180.0);
            const auto r = [&](double dx, double dy) {
                const double s = std::hypot(dx, dy);
                if (s == 0.0) return 1.0;
                return r_dipole(s, std::acos(std::min(1.0, std::fabs(dx * ax + dy * ay) / s)));
            };
            for (double ratio : {0.8, 1.0, 1.2}) {
                EXPECT_NEAR(evaluate(v, static_cast<float>(ratio), static_cast<float>(rot), 1.5f).first,
                            direct_db(dip, ratio, 1.5, r), 2e-3)
                    << rot << " " << ratio;
            }
        }
    }
}

// The element table: efficiency -10 log10 of the element's resistance sum
// (closed form), gain the element directivity plus the efficiency, and the
// averages; elements beyond the table's last spacing are uncoupled.
TEST_F(Directivity, ElementEfficienciesAreTheirResistanceSums) {
    std::vector<El> els;
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) els.push_back({0.5 * ix, 0.5 * iy, 0.0, ix == 1 && iy == 1 ? 0.0f : 1.0f, 0.0f});
    setup(els, isotropic_file(2400, 0.01), rrro::Form::SpacingAndAngle, Variant::Morvind);
    const std::string before = io::test_console();
    evaluate(Variant::Morvind, 0.8f, 0.0f, 2.0f);
    const std::string out = io::test_console().substr(before.size());
    std::vector<double> effs;
    for (const std::string& line : lines_of(out)) {
        if (line.size() == 48 && std::isdigit(static_cast<unsigned char>(line[4]))) {
            const int i = std::stoi(line.substr(0, 5)) - 1;
            double t = 0;
            for (const El& b : els) t += r_isotropic(0.8 * std::hypot(els[i].x - b.x, els[i].y - b.y));
            const double eff = -10.0 * std::log10(t);
            effs.push_back(eff);
            EXPECT_NEAR(std::stod(line.substr(39, 9)), eff, 6e-4) << line;
            EXPECT_NEAR(std::stod(line.substr(31, 8)), 10.0 * std::log10(2.0) + eff, 6e-4) << line;
        }
    }
    ASSERT_EQ(effs.size(), 9u) << out;  // the unexcited centre element is listed too
    double mean = 0, var = 0;
    for (double e : effs) mean += e / 9;
    for (double e : effs) var += (e - mean) * (e - mean) / 8;
    const auto at = out.find(" Average element gain: ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(out.substr(at + 23, 8)), 10.0 * std::log10(2.0) + mean, 6e-4);
    EXPECT_NEAR(std::stod(out.substr(at + 23 + 8 + 10, 7)), std::sqrt(var), 6e-4);
    EXPECT_NE(out.find("  No.  Element Location in      Gain dB  Eff (dB)"), std::string::npos);

    // Farther apart than the last tabulated spacing: N times the element
    // directivity, 0 dB efficiency for the array and every element.
    std::vector<El> far;
    for (int i = 0; i < 4; ++i) far.push_back({30.0 * i, 0.0, 0.0});
    setup(far, isotropic_file(2400, 0.01), rrro::Form::SpacingOnly, Variant::Tulvan);
    const std::string mark = io::test_console();
    const auto [d, e] = evaluate(Variant::Tulvan, 1.0f, 0.0f, 2.0f);
    EXPECT_NEAR(d, 10.0 * std::log10(8.0), 1e-5);
    EXPECT_NEAR(e, 0.0, 1e-5);
    const std::string far_out = io::test_console().substr(mark.size());
    int uncoupled = 0;
    for (const std::string& line : lines_of(far_out))
        if (line.size() == 48 && line.substr(31) == "   3.010    0.000") ++uncoupled;
    EXPECT_EQ(uncoupled, 4) << far_out;
    EXPECT_NE(far_out.find(" Average element gain:    3.010 1 Sigma:   0.000"), std::string::npos) << far_out;
}

// Logarithms without a value print a marker, never NaN: two elements in
// antiphase have no broadside beam; a single element has no spread.
TEST_F(Directivity, PowersWithoutALogarithmPrintAMarker) {
    setup({{0, 0, 0, 1.0f, 0.0f}, {0.5, 0, 0, -1.0f, 0.0f}}, isotropic_file(2400, 0.01), rrro::Form::SpacingAndAngle,
          Variant::Morvind);
    const auto [d, e] = evaluate(Variant::Morvind, 1.0f, 0.0f, 1.0f);
    EXPECT_FALSE(std::isfinite(d));
    EXPECT_FALSE(std::isfinite(e));
    EXPECT_EQ(array_dialogue::F_or_marker(d, 8, 2), "     n/a");

    setup({{0, 0, 0, 0.6f, 0.8f}}, isotropic_file(2400, 0.01), rrro::Form::SpacingAndAngle, Variant::Morvind);
    const std::string mark = io::test_console();
    const auto [d1, e1] = evaluate(Variant::Morvind, 1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(d1, 0.0, 1e-6);
    // Taper ratio Re CA / |CA| = 0.6: efficiency -20 log10 0.6.
    EXPECT_NEAR(e1, -20.0 * std::log10(0.6), 1e-5);
    EXPECT_NEAR(array_dir::APAR[2], 0.6, 1e-7);
    const std::string out = io::test_console().substr(mark.size());
    EXPECT_NE(out.find(" 1 Sigma:   0.000"), std::string::npos) << out;
    EXPECT_EQ(out.find("NaN"), std::string::npos) << out;

    // The centre of a 3 x 3 grid of isotropic elements 0.55 wavelength
    // apart: 1 + 4 sinc(0.55 k) + 4 sinc(0.55 sqrt2 k) = -0.17, a resistance
    // sum below zero, so its efficiency has no logarithm; the averages
    // neither.
    std::vector<El> grid;
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) grid.push_back({0.5 * ix, 0.5 * iy, 0.0});
    setup(grid, isotropic_file(2400, 0.01), rrro::Form::SpacingAndAngle, Variant::Morvind);
    const std::string mark2 = io::test_console();
    evaluate(Variant::Morvind, 1.1f, 0.0f, 1.0f);
    const std::string out2 = io::test_console().substr(mark2.size());
    EXPECT_NE(out2.find("\n    5  0.00000E+00  0.00000E+00     n/a      n/a\n"), std::string::npos) << out2;
    EXPECT_NE(out2.find(" Average element gain:      n/a 1 Sigma:     n/a\n Average efficiency dB:     n/a\n"),
              std::string::npos) << out2;
    EXPECT_EQ(out2.find("NaN"), std::string::npos) << out2;
}

TEST(ArrayRoutines, Atan3AndAvevar) {
    struct Case {
        float y, x, expect;
    } cases[] = {{0, 0, 0.0f},      {-1, 0, -1.5707963f}, {2, 0, 1.5707963f}, {0, 3, 0.0f},
                 {0, -3, 3.1415927f}, {1, 1, 0.78539819f},  {1, -1, 2.3561945f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(array_dir::ATAN3(c.y, c.x), c.expect) << c.y << " " << c.x;
    const float data[] = {2, 4, 4, 4, 5, 5, 7, 9};
    float mean = 0, var = 0;
    array_dir::AVEVAR(data, 8, mean, var);
    EXPECT_FLOAT_EQ(mean, 5.0f);
    EXPECT_FLOAT_EQ(var, 32.0f / 7.0f);
    array_dir::AVEVAR(data, 1, mean, var);
    EXPECT_FLOAT_EQ(mean, 2.0f);
    EXPECT_EQ(var, 0.0f);
}

// A single element at the origin: S is its excitation in any direction and
// at any frequency ratio; at broadside S is the plain sum.
TEST(ArrayRoutines, ArrayFactorOfKnownArrays) {
    array_dir::APAR[7] = 1;
    array_dir::LOCATE.XW[0] = 0;
    array_dir::LOCATE.YW[0] = 0;
    array_dir::LOCATE.CA[0] = {0.3f, -0.4f};
    array_dir::APAR[0] = 0.7f;
    array_dir::APAR[1] = 2.0f;
    array_dir::APAR[4] = 1.7f;
    const auto s = array_dir::PLPAF(array_dir::APAR);
    EXPECT_FLOAT_EQ(s.real(), 0.3f);
    EXPECT_FLOAT_EQ(s.imag(), -0.4f);
    EXPECT_FLOAT_EQ(array_dir::APAR[2], 0.6f);
    // Two elements half a wavelength apart along x seen from theta = 30
    // degrees, phi = 0: phase difference pi/2 with the plus sign.
    array_dir::APAR[7] = 2;
    array_dir::LOCATE.CA[0] = {1, 0};
    array_dir::LOCATE.XW[1] = 0.5f;
    array_dir::LOCATE.YW[1] = 0;
    array_dir::LOCATE.CA[1] = {1, 0};
    array_dir::APAR[0] = static_cast<float>(PI / 6);
    array_dir::APAR[1] = 0;
    array_dir::APAR[4] = 1;
    const auto s2 = array_dir::PLPAF(array_dir::APAR);
    EXPECT_NEAR(s2.real(), 1.0, 1e-6);
    EXPECT_NEAR(s2.imag(), 1.0, 1e-6);
}

// The table of the array's distinct offsets gives the pairs the resistances
// of the lookup per pair, bit for bit: the directivity and array efficiency,
// and every element's efficiency, seen in the element table and in the
// efficiency-weighted copy (whose excitations are scaled by it), are the
// same with the table and without it, on one thread and on several.  The
// array is small and irregular: repeated and scattered coordinates, two
// elements at the same place, spacings beyond the table's last, complex
// excitations; three planes so that the angle spline is used.
TEST_F(Directivity, OffsetTableAndLookupPerPairAgreeBitForBitOnAnyThreadCount) {
    const std::vector<El> els = {
        {0.0, 0.0, 0, 1.0f, 0.0f},     {0.55, 0.0, 0, 0.8f, 0.3f},   {1.1, 0.0, 0, 0.6f, -0.2f},
        {0.0, 0.55, 0, 0.9f, 0.1f},    {0.37, 0.81, 0, 0.7f, 0.7f},  {1.1, 0.55, 0, -0.4f, 0.5f},
        {0.37, 0.81, 0, 0.2f, -0.9f},  {2.93, 1.27, 0, 1.1f, 0.0f},  {-0.61, 2.2, 0, 0.5f, 0.25f},
        {13.0, 0.4, 0, 0.3f, 0.1f},    {0.55, 1.64, 0, 1.0f, -0.5f},
    };
    const std::string nmr = nmr_bytes(1.5f, 0.01f, 0.01f, table(3, 1200, 0.01, 0.01, r_dipole));
    struct Result {
        float directivity = 0, efficiency = 0;
        std::string table, copy;
    };
    int copies = 0;
    const auto evaluate_with = [&](Variant v, array_dir::PairLookup how, int threads, float ratio, float rotation) {
        array_dir::set_pair_lookup(how);
        engine::detail::set_thread_count(threads);
        Result r;
        array_dir::APAR[0] = 0;
        array_dir::APAR[1] = 0;
        array_dir::APAR[4] = ratio;
        r.directivity = array_dir::DRCPA(v, array_dir::APAR, rotation);
        r.efficiency = array_dir::APAR[3];
        if (v != Variant::Zenbor) {
            const std::string before = io::test_console();
            array_dir::DRCPE(v, array_dir::APAR, rotation, 1.5f, 0, 1);
            r.table = io::test_console().substr(before.size());
            r.copy = read_file(path("w" + std::to_string(copies++) + ".kol"));
        }
        return r;
    };
    // every copy question answered 1, each copy under a name of its own
    std::string keys;
    for (int k = 0; k < 64; ++k) keys += "1\n" + path("w" + std::to_string(k) + ".kol") + "\n";
    io::test_end();
    io::test_begin(keys);
    const int threads_before = engine::detail::thread_count();
    const int many = 4;
    for (const Variant v : {Variant::Morvind, Variant::Tulvan, Variant::Zenbor}) {
        setup(els, nmr, v == Variant::Tulvan ? rrro::Form::SpacingOnly : rrro::Form::SpacingAndAngle, v);
        for (const float ratio : {0.9f, 1.7f}) {
            for (const float rotation : {0.0f, 30.0f}) {
                SCOPED_TRACE(::testing::Message() << static_cast<int>(v) << " ratio " << ratio << " rotation " << rotation);
                const Result direct = evaluate_with(v, array_dir::PairLookup::Pairs, 1, ratio, rotation);
                ASSERT_TRUE(std::isfinite(direct.directivity));
                if (v != Variant::Zenbor) {
                    ASSERT_NE(direct.table.find("  No.  Element Location"), std::string::npos) << direct.table;
                    ASSERT_EQ(direct.copy.size(), 68u * (els.size() + 1));
                }
                const struct {
                    array_dir::PairLookup how;
                    int threads;
                } ways[] = {{array_dir::PairLookup::Offsets, 1}, {array_dir::PairLookup::Offsets, many},
                            {array_dir::PairLookup::Pairs, many}, {array_dir::PairLookup::Automatic, many}};
                for (const auto& way : ways) {
                    SCOPED_TRACE(::testing::Message() << "way " << static_cast<int>(way.how) << " threads " << way.threads);
                    const Result r = evaluate_with(v, way.how, way.threads, ratio, rotation);
                    EXPECT_EQ(std::memcmp(&r.directivity, &direct.directivity, 4), 0) << r.directivity;
                    EXPECT_EQ(std::memcmp(&r.efficiency, &direct.efficiency, 4), 0) << r.efficiency;
                    EXPECT_EQ(r.table, direct.table);
                    EXPECT_EQ(r.copy, direct.copy);
                }
            }
        }
    }
    array_dir::set_pair_lookup(array_dir::PairLookup::Automatic);
    engine::detail::set_thread_count(threads_before);
}
