// Circular-patch gain table and surface cells lit by physical optics.
//
// Sources of truth: the gain table's ordinates with the ring's closed-form
// boresight gain (pi/376.73)(pi X t)^2; the disc geometry (ring radii, cell
// counts, areas summing to the disc); the closed-form near field of a
// Hertzian dipole, H = (1 + jkR) exp(-jkR) / (4 pi R^2) p x R-hat, and of a
// magnetic dipole on its axis (H along the axis).
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "current.h"
#include "io.h"
#include "patch_auxiliary.h"
#include "patch_test_support.h"

namespace {

using cd = std::complex<double>;
using patch_test::file_bytes;
using patch_test::int_word;
using patch_test::real_word;
const double PI = 3.141592653589793;

TEST(CircularGainTable, TablePointsGiveTheRingGainOfTheirAmplitude) {
    struct Row {
        double x, t;
    } rows[] = {{0.06, 103.56}, {0.10, 65.358}, {0.15, 48.061}, {0.20, 41.173}, {0.25, 38.421}, {0.30, 36.796}};
    for (const Row& r : rows) {
        const double g = PI / 376.73 * std::pow(PI * r.x * r.t, 2);
        EXPECT_NEAR(CPGAIN(static_cast<float>(r.x)), 10 * std::log10(g), 1e-5) << r.x;
    }
}

class SurfaceCells : public patch_test::ScratchTest {};

TEST_F(SurfaceCells, DiscOfTenCellSizesHasFiveRingsCoveringItsArea) {
    const float delta = 0.01f, D = 0.1f;
    const float cen[3] = {0.2f, -0.1f, 0.05f};
    io::open_direct(21, path("disc.cur"), 76);
    PLCGEO(D, cen, delta, 21);
    io::close(21);
    const auto b = file_bytes(path("disc.cur"));
    // ring j: radius (j - 1/2) delta, n = INT(2 pi r/delta + 0.5), 4 (n div 4) + 4 cells
    long expected = 0;
    std::vector<int> cells;
    for (int j = 1; j <= 5; ++j) {
        const int n = static_cast<int>(2 * PI * (j - 0.5) + 0.5);
        cells.push_back(4 * (n / 4) + 4);
        expected += cells.back();
    }
    ASSERT_EQ(cells[0], 4);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(76 * (expected + 1)));
    EXPECT_EQ(int_word(b, 1, 0), expected);
    EXPECT_EQ(int_word(b, 1, 1), 1);
    EXPECT_EQ(real_word(b, 1, 2), 0.0f);
    double area = 0;
    long rec = 2;
    for (int j = 1; j <= 5; ++j) {
        const double r = (j - 0.5) * delta;
        for (int k = 0; k < cells[j - 1]; ++k, ++rec) {
            const double phi = 2 * PI * k / cells[j - 1];
            EXPECT_NEAR(real_word(b, rec, 0), cen[0] + r * std::cos(phi), 1e-6);
            EXPECT_NEAR(real_word(b, rec, 1), cen[1] + r * std::sin(phi), 1e-6);
            EXPECT_FLOAT_EQ(real_word(b, rec, 2), cen[2]);
            EXPECT_EQ(real_word(b, rec, 4), 0.0f);
            EXPECT_EQ(real_word(b, rec, 5), 0.0f);
            EXPECT_EQ(real_word(b, rec, 6), 1.0f);
            for (int w = 7; w < 19; ++w) EXPECT_EQ(patch_test::raw_word(b, rec, w), 0u);
            area += real_word(b, rec, 3);
        }
    }
    EXPECT_NEAR(real_word(b, 2, 3), PI * delta * delta / 4, 1e-9);  // a quarter of the central disc
    EXPECT_NEAR(area, PI * D * D / 4, 1e-7);
}

TEST_F(SurfaceCells, DiscSmallerThanACellWritesAnEmptyHeader) {
    const float cen[3] = {0, 0, 0};
    io::open_direct(21, path("none.cur"), 76);
    PLCGEO(0.004f, cen, 0.01f, 21);
    io::close(21);
    const auto b = file_bytes(path("none.cur"));
    ASSERT_EQ(b.size(), 76u);
    EXPECT_EQ(int_word(b, 1, 0), 0);
}

// Load a set of one element (electric moment p or magnetic moment m at q).
void one_element(const float* q, const cd* p, const cd* m, int kind, float k) {
    engine::reset_current_set();
    CURRENP.set_NP(1);
    CURRENP.set_ITYPE(kind);
    CURRENP.set_AK(k);
    for (int c = 0; c < 3; ++c) {
        CURRENP.RP(0)[c] = q[c];
        CURRENJ.CJ(0)[c] = p ? num::complex(static_cast<float>(p[c].real()), static_cast<float>(p[c].imag())) : 0.0f;
        CURRENM.CM(0)[c] = m ? num::complex(static_cast<float>(m[c].real()), static_cast<float>(m[c].imag())) : 0.0f;
    }
}

TEST_F(SurfaceCells, PhysicalOpticsCurrentsOfADipoleField) {
    const float k = 60.0f;
    const float cen[3] = {0, 0, 0};
    io::open_direct(21, path("disc.cur"), 76);
    PLCGEO(0.12f, cen, 0.02f, 21);
    // an x-directed electric dipole 0.1 m above the disc's centre, moved
    // 0.02 m along y by the offset
    const float q[3] = {0.0f, 0.0f, 0.1f};
    const cd p[3] = {cd(1.0, 0.5), 0, 0};
    one_element(q, p, nullptr, engine::KIND_ELECTRIC, k);
    const float off[3] = {0.0f, 0.02f, 0.0f};
    REFCUR(off, 77.0f, 21, 0);
    const auto first = [&] {
        io::close(21);
        auto b = file_bytes(path("disc.cur"));
        io::open_direct(21, path("disc.cur"), 76);
        return b;
    }();
    EXPECT_EQ(int_word(first, 1, 1), 1);
    EXPECT_EQ(real_word(first, 1, 2), 77.0f);
    const long cells = int_word(first, 1, 0);
    double worst = 0, scale = 0;
    for (long i = 1; i <= cells; ++i) {
        const double P[3] = {real_word(first, i + 1, 0), real_word(first, i + 1, 1), real_word(first, i + 1, 2)};
        const double d[3] = {P[0] - q[0], P[1] - (q[1] + off[1]), P[2] - q[2]};
        const double R = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double u[3] = {d[0] / R, d[1] / R, d[2] / R};
        const cd f = (1.0 + cd(0, k * R)) * std::exp(cd(0, -k * R)) / (4 * PI * R * R);
        const cd H[3] = {f * (p[1] * u[2] - p[2] * u[1]), f * (p[2] * u[0] - p[0] * u[2]),
                         f * (p[0] * u[1] - p[1] * u[0])};
        const double a2 = 2 * real_word(first, i + 1, 3);
        // (2 A z-hat) x H = 2A (-Hy, Hx, 0)
        const cd expect[3] = {-a2 * H[1], a2 * H[0], 0};
        for (int c = 0; c < 3; ++c) {
            const cd got(real_word(first, i + 1, 7 + 2 * c), real_word(first, i + 1, 8 + 2 * c));
            worst = std::max(worst, std::abs(got - expect[c]));
            scale = std::max(scale, std::abs(expect[c]));
        }
        for (int w = 13; w < 19; ++w) EXPECT_EQ(real_word(first, i + 1, w), 0.0f);
    }
    patch_test::report("physical-optics moments against the dipole field (relative)", worst / scale);
    EXPECT_LT(worst, 1e-5 * scale);

    // MODE 1 adds the same induced moments again: twice the first
    REFCUR(off, 77.0f, 21, 1);
    io::close(21);
    const auto twice = file_bytes(path("disc.cur"));
    for (long i = 1; i <= cells; ++i)
        for (int w = 7; w < 13; ++w)
            EXPECT_NEAR(real_word(twice, i + 1, w), 2 * real_word(first, i + 1, w), 1e-6 * scale);
    // MODE 0 replaces them
    io::open_direct(21, path("disc.cur"), 76);
    REFCUR(off, 77.0f, 21, 0);
    io::close(21);
    const auto again = file_bytes(path("disc.cur"));
    for (long i = 1; i <= cells; ++i)
        for (int w = 7; w < 13; ++w) EXPECT_EQ(real_word(again, i + 1, w), real_word(first, i + 1, w));
}

TEST_F(SurfaceCells, CellWhoseNormalIsAlongTheFieldGetsNoCurrent) {
    // hand-made file: one cell at the origin, normal +z, a magnetic moment
    // in the file that REFCUR must clear; a z-directed magnetic dipole below
    // it makes H along z there.
    io::open_direct(21, path("cell.cur"), 76);
    unsigned char rec[76] = {};
    io::put_i32(rec, 1);
    io::write_direct(21, 1, rec);
    unsigned char cell[76] = {};
    io::put_f32(cell + 12, 1e-4f);
    io::put_f32(cell + 24, 1.0f);
    io::put_f32(cell + 52, 3.0f);
    io::write_direct(21, 2, cell);
    const float q[3] = {0.0f, 0.0f, -0.05f};
    const cd m[3] = {0, 0, cd(2.0, 1.0)};
    one_element(q, nullptr, m, engine::KIND_MAGNETIC, 40.0f);
    const float off[3] = {0, 0, 0};
    REFCUR(off, 40.0f, 21, 0);
    io::close(21);
    const auto b = file_bytes(path("cell.cur"));
    for (int w = 7; w < 19; ++w) EXPECT_NEAR(real_word(b, 2, w), 0.0f, 1e-12) << w;
    EXPECT_EQ(real_word(b, 2, 3), 1e-4f);  // area and normal kept
    EXPECT_EQ(real_word(b, 2, 6), 1.0f);
}

// REFCUR rewrites only the kind and the wavenumber of the header: the count
// and the words after the wavenumber stay as the file holds them.
TEST_F(SurfaceCells, HeaderKeepsItsCountAndLaterWords) {
    io::open_direct(21, path("cells.cur"), 76);
    unsigned char rec[76] = {};
    io::put_i32(rec, 1);
    io::put_i32(rec + 4, 2);
    io::put_f32(rec + 8, 5.0f);
    for (int w = 3; w < 19; ++w) io::put_f32(rec + 4 * w, 0.5f * w);
    io::write_direct(21, 1, rec);
    unsigned char cell[76] = {};
    io::put_f32(cell + 12, 1e-4f);
    io::put_f32(cell + 24, 1.0f);
    io::write_direct(21, 2, cell);
    const float q[3] = {0.0f, 0.0f, -0.05f};
    const cd m[3] = {cd(1.0, 0.0), 0, 0};
    one_element(q, nullptr, m, engine::KIND_MAGNETIC, 40.0f);
    const float off[3] = {0, 0, 0};
    REFCUR(off, 41.0f, 21, 0);
    io::close(21);
    const auto b = file_bytes(path("cells.cur"));
    EXPECT_EQ(int_word(b, 1, 0), 1);
    EXPECT_EQ(int_word(b, 1, 1), 1);
    EXPECT_EQ(real_word(b, 1, 2), 41.0f);
    for (int w = 3; w < 19; ++w) EXPECT_EQ(real_word(b, 1, w), 0.5f * w) << "header word " << w + 1;
}

}  // namespace
