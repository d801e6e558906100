// Near field and reaction.
//
// Sources of truth and tolerances:
// - Closed form: the field of a Hertzian dipole in spherical components
//   (e.g. Balanis, Antenna Theory, ch. 4), for time dependence exp(+j w t):
//     E_r     = eta I l cos(t) / (2 pi r^2) (1 + 1/(jkr)) exp(-jkr)
//     E_theta = j eta k I l sin(t) / (4 pi r) (1 + 1/(jkr) - 1/(kr)^2) exp(-jkr)
//     H_phi   = j k I l sin(t) / (4 pi r) (1 + 1/(jkr)) exp(-jkr)
//   with eta k = omega mu0, and its dual for a magnetic moment (J -> M,
//   E -> H, H -> -E, mu0 -> eps0).  Relative tolerance 5e-6 of |E| and |H|
//   (single-precision results).
// - The element-by-element loop over the kernels GREJC, GRHJC and CMTMUL
//   (single precision throughout) against the vectorised NFPATR and POWCOL:
//   agreement to 2e-5 of the sum of the magnitudes of the terms.
// - Reciprocity of the reaction <a, b> = <b, a>: 2e-5 relative.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "current.h"
#include "io.h"
#include "kernel_field.h"
#include "farfield_kernel.h"
#include "kernel_build.h"
#include "nearfield.h"
#include "reaction_kernel.h"
#include "test_support.h"
#include "vector3.h"
#include <cstdint>
#include <cstring>
#include "constants.h"

using engine_test::Element;
using cd = std::complex<double>;

namespace {

constexpr int RX = 20;
const double TWO_PI = 6.283185307179586;
const float IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float ORIGIN[3] = {0, 0, 0};

using engine_test::kernel_field;
using engine_test::omega_eps0;
using engine_test::omega_mu0;

// Field of a unit z-directed moment at the origin, electric (E, H) or, with
// `magnetic`, the dual pair; Cartesian components.
void dipole_z(double k, double wmu, double weps, const double* p, bool magnetic, cd* E, cd* H) {
    const cd j(0, 1);
    double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    double ct = p[2] / r, st = std::sqrt(p[0] * p[0] + p[1] * p[1]) / r;
    double phi = std::atan2(p[1], p[0]);
    double cp = std::cos(phi), sp = std::sin(phi);
    cd e = std::exp(-j * k * r);
    cd a = 1.0 + 1.0 / (j * k * r);
    cd b = 1.0 + 1.0 / (j * k * r) - 1.0 / (k * r * k * r);
    const double pi = 3.141592653589793;
    cd fr, ft, fp;   // the "E" of the electric case, "H" of the magnetic
    cd gp;           // the phi component of the other field
    if (!magnetic) {
        fr = wmu / k * ct / (2 * pi * r * r) * a * e;
        ft = j * wmu * st / (4 * pi * r) * b * e;
        gp = j * k * st / (4 * pi * r) * a * e;
    } else {
        fr = weps / k * ct / (2 * pi * r * r) * a * e;
        ft = j * weps * st / (4 * pi * r) * b * e;
        gp = -j * k * st / (4 * pi * r) * a * e;
    }
    fp = 0.0;
    cd F[3] = {fr * st * cp + ft * ct * cp, fr * st * sp + ft * ct * sp, fr * ct - ft * st};
    cd G[3] = {-gp * sp, gp * cp, 0.0};
    for (int i = 0; i < 3; ++i) {
        (magnetic ? H : E)[i] = F[i];
        (magnetic ? E : H)[i] = G[i];
    }
}

// The same for a unit moment along axis a (0 x, 1 y, 2 z), by a cyclic
// relabelling of the axes.
void dipole(int a, double k, const double* p, bool magnetic, cd* E, cd* H) {
    int i1 = (a + 1) % 3, i2 = (a + 2) % 3;
    double q[3] = {p[i1], p[i2], p[a]};
    cd e[3], h[3];
    dipole_z(k, omega_mu0(static_cast<float>(k)), omega_eps0(static_cast<float>(k)), q, magnetic, e, h);
    E[i1] = e[0], E[i2] = e[1], E[a] = e[2];
    H[i1] = h[0], H[i2] = h[1], H[a] = h[2];
}

double norm(const cd* v) { return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2])); }

class NearField : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_current_set();
        engine::reset_near_field_guard();
    }
    void TearDown() override { io::close(RX); }
};

TEST_F(NearField, SingleMomentMatchesTheDipoleFormulaNearAndFar) {
    const float k = static_cast<float>(TWO_PI);  // 1 m wavelength
    const float points[][3] = {{10, 0, 0},      {0, 0, 10},        {0.05f, 0.02f, -0.03f}, {0.3f, -0.2f, 0.4f},
                               {1.7f, 0.9f, -2.2f}, {-0.01f, 0.004f, 0.002f}, {0, 3, 0}};
    double worst = 0.0;
    for (int kind : {1, 2})
        for (int axis = 0; axis < 3; ++axis) {
            Element e{{0, 0, 0}, {}, {}};
            (kind == 1 ? e.j : e.m)[axis] = num::complex(1.0f, 0.0f);
            engine_test::set_elements({e}, kind, k);
            for (const auto& pf : points) {
                num::complex E[3], H[3];
                NFPATR(ORIGIN, pf, E, H);
                double p[3] = {pf[0], pf[1], pf[2]};
                cd We[3], Wh[3];
                dipole(axis, k, p, kind == 2, We, Wh);
                double ne = norm(We), nh = norm(Wh);
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(num::D(E[c]) - We[c]) / ne);
                    worst = std::max(worst, std::abs(num::D(H[c]) - Wh[c]) / nh);
                }
            }
        }
    EXPECT_LT(worst, 5e-6) << "worst relative error " << worst;
}

TEST_F(NearField, AxialAndBroadsidePointsOfAZMoment) {
    const float k = static_cast<float>(TWO_PI);
    Element e{{0, 0, 0}, {{0, 0}, {0, 0}, {1, 0}}, {}};
    engine_test::set_elements({e}, 1, k);
    num::complex E[3], H[3];
    const float side[3] = {10, 0, 0};
    NFPATR(ORIGIN, side, E, H);
    // Broadside: almost purely E_z, |E_z| close to omega mu0 / (4 pi 10), H along y.
    double far = omega_mu0(k) / (4 * 3.141592653589793 * 10);
    EXPECT_NEAR(std::abs(E[2]) / far, 1.0, 0.01);
    EXPECT_EQ(E[0], num::complex(0, 0));
    EXPECT_EQ(E[1], num::complex(0, 0));
    EXPECT_EQ(H[0], num::complex(0, 0));
    EXPECT_EQ(H[2], num::complex(0, 0));
    EXPECT_GT(std::abs(H[1]), 0.0f);
    // On the axis the 1/R terms cancel: E_z = CE (2/x^2 + 2j/x) exp(-jx)/(4 pi R).
    const float axial[3] = {0, 0, 10};
    NFPATR(ORIGIN, axial, E, H);
    double x = k * 10.0;
    cd want = cd(0, -omega_mu0(k)) * cd(2 / (x * x), 2 / x) * std::exp(cd(0, -x)) / (4 * 3.141592653589793 * 10);
    EXPECT_LT(std::abs(num::D(E[2]) - want) / std::abs(want), 5e-6);
    EXPECT_EQ(E[0], num::complex(0, 0));
    EXPECT_EQ(E[1], num::complex(0, 0));
    EXPECT_LT(norm(std::vector<cd>{num::D(H[0]), num::D(H[1]), num::D(H[2])}.data()), 1e-12);
}

// A reproducible random set in a box of `size` metres.
std::vector<Element> random_set(int n, unsigned seed, float size, bool with_j, bool with_m) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Element> s(n);
    for (Element& e : s) {
        for (int c = 0; c < 3; ++c) {
            e.p[c] = size * u(rng);
            e.j[c] = with_j ? num::complex(u(rng), u(rng)) : num::complex(0, 0);
            e.m[c] = with_m ? num::complex(300 * u(rng), 300 * u(rng)) : num::complex(0, 0);
        }
    }
    return s;
}

std::string write_file(const std::string& stem, const std::vector<Element>& e, int kind, float k) {
    std::string name = engine_test::scratch(stem);
    engine_test::write_bytes(name, engine_test::current_file(static_cast<int>(e.size()), kind, k, e));
    return name;
}

// The reaction by the element-by-element loop; `scale` gets the sum of the
// magnitudes of its terms.
cd kernel_reaction(const std::vector<Element>& rx, const float* off, const float* rot, const float* org,
                   double& scale) {
    cd s = 0.0;
    scale = 0.0;
    for (const Element& e : rx) {
        float d[3], p[3];
        for (int c = 0; c < 3; ++c) d[c] = e.p[c] - org[c];
        MTMULT(d, rot, p, 1, 3, 3);
        for (int c = 0; c < 3; ++c) p[c] = p[c] + org[c] + off[c];
        num::complex J[3], M[3], E[3], H[3];
        CVTROT(e.j, rot, J);
        CVTROT(e.m, rot, M);
        kernel_field(p, E, H);
        cd t = num::D(CCDOT(E, J)) - num::D(CCDOT(H, M));
        s += t;
        scale += std::abs(num::D(CCDOT(E, J))) + std::abs(num::D(CCDOT(H, M)));
    }
    return s / 2.0;
}

TEST_F(NearField, FieldAndReactionAgreeWithTheElementByElementKernels) {
    const float k = 41.9169f;  // 2 GHz
    double worst_field = 0.0, worst_reaction = 0.0;
    unsigned seed = 1;
    for (int kind : {0, 1, 2})
        for (int rx_kind : {0, 1, 2}) {
            auto src = random_set(37, seed++, 0.2f, true, true);
            auto rx = random_set(23, seed++, 0.2f, rx_kind != 2, rx_kind != 1);
            engine_test::set_elements(src, kind, k);
            for (const Element& e : rx) {
                num::complex E[3], H[3], We[3], Wh[3];
                NFPATR(ORIGIN, e.p, E, H);
                kernel_field(e.p, We, Wh);
                double ne = 0, nh = 0;
                for (int c = 0; c < 3; ++c) ne += std::abs(We[c]), nh += std::abs(Wh[c]);
                for (int c = 0; c < 3; ++c) {
                    worst_field = std::max(worst_field, std::abs(num::D(E[c]) - num::D(We[c])) / ne);
                    worst_field = std::max(worst_field, std::abs(num::D(H[c]) - num::D(Wh[c])) / nh);
                }
            }
            io::open_direct(RX, write_file("rx.cur", rx, rx_kind, k), engine::CURRENT_RECORD_BYTES);
            const float off[3] = {0.31f, -0.12f, 0.05f};
            double scale;
            cd want = kernel_reaction(rx, off, IDENTITY, ORIGIN, scale);
            cd got = num::D(POWCOL(RX, off, IDENTITY, ORIGIN));
            worst_reaction = std::max(worst_reaction, std::abs(got - want) / scale);
            io::close(RX);
        }
    EXPECT_LT(worst_field, 2e-5) << "worst field difference " << worst_field;
    EXPECT_LT(worst_reaction, 2e-5) << "worst reaction difference " << worst_reaction;
    EXPECT_EQ(engine::near_field_guard().coincident, 0);
}

TEST_F(NearField, LongSeparationsKeepTheirPhase) {
    // k R above a million radians: the phase is reduced by the library there.
    const float k = 6000.0f;
    auto src = random_set(9, 77, 0.05f, true, false);
    auto rx = random_set(5, 78, 0.05f, true, false);
    engine_test::set_elements(src, 1, k);
    io::open_direct(RX, write_file("far.cur", rx, 1, k), engine::CURRENT_RECORD_BYTES);
    const float off[3] = {180.0f, 20.0f, 0.0f};
    double scale;
    cd want = kernel_reaction(rx, off, IDENTITY, ORIGIN, scale);
    cd got = num::D(POWCOL(RX, off, IDENTITY, ORIGIN));
    // The element-by-element loop rounds R to single precision: k R is then
    // uncertain by about 0.1 rad, so this compares magnitudes of the sum.
    EXPECT_LT(std::abs(std::abs(got) - std::abs(want)) / scale, 0.2);
    EXPECT_TRUE(std::isfinite(got.real()) && std::isfinite(got.imag()));
}

TEST_F(NearField, ReactionIsReciprocal) {
    const float k = 20.958f;  // 1 GHz
    auto a = random_set(31, 11, 0.3f, true, true);
    auto b = random_set(17, 12, 0.2f, true, true);
    std::string fa = write_file("a.cur", a, 0, k), fb = write_file("b.cur", b, 0, k);
    double worst = 0.0;
    const float spacings[][3] = {{0.5f, 0.0f, 0.0f}, {0.37f, -0.61f, 0.02f}, {2.0f, 1.0f, 0.0f}};
    for (const auto& d : spacings) {
        const float md[3] = {-d[0], -d[1], -d[2]};
        engine_test::set_elements(a, 0, k);
        io::open_direct(RX, fb, engine::CURRENT_RECORD_BYTES);
        cd ab = num::D(POWCOL(RX, d, IDENTITY, ORIGIN));
        engine_test::set_elements(b, 0, k);
        io::open_direct(RX, fa, engine::CURRENT_RECORD_BYTES);
        cd ba = num::D(POWCOL(RX, md, IDENTITY, ORIGIN));
        worst = std::max(worst, std::abs(ab - ba) / std::abs(ab));
    }
    EXPECT_LT(worst, 2e-5) << "worst relative difference " << worst;
}

// The same with the two sets held side by side and handed to the reaction
// in turn: each reaction takes the transmitting set it is given (a copy of
// the set the kernels met before would break reciprocity by far more).
TEST_F(NearField, ReactionOfSetsHeldSideBySideIsReciprocal) {
    const float k = 20.958f;  // 1 GHz
    auto as_set = [k](const std::vector<Element>& e) {
        engine::CurrentSet s;
        s.set_NP(static_cast<int>(e.size()));
        s.set_ITYPE(0);
        s.set_AK(k);
        for (int i = 0; i < s.NP(); ++i)
            for (int c = 0; c < 3; ++c) {
                s.RP(i)[static_cast<std::size_t>(c)] = e[static_cast<std::size_t>(i)].p[c];
                s.CJ(i)[static_cast<std::size_t>(c)] = e[static_cast<std::size_t>(i)].j[c];
                s.CM(i)[static_cast<std::size_t>(c)] = e[static_cast<std::size_t>(i)].m[c];
            }
        return s;
    };
    const engine::CurrentSet a = as_set(random_set(31, 11, 0.3f, true, true));
    const engine::CurrentSet b = as_set(random_set(17, 12, 0.2f, true, true));
    double worst = 0.0;
    const engine::Vec3 spacings[] = {{0.5f, 0.0f, 0.0f}, {0.37f, -0.61f, 0.02f}, {2.0f, 1.0f, 0.0f}};
    for (const auto& d : spacings) {
        const engine::Vec3 md = {-d[0], -d[1], -d[2]};
        const cd ab = num::D(engine::half_reaction(a, b, d));
        const cd ba = num::D(engine::half_reaction(b, a, md));
        worst = std::max(worst, std::abs(ab - ba) / std::abs(ab));
    }
    EXPECT_LT(worst, 2e-5) << "worst relative difference " << worst;
}

TEST_F(NearField, ReceivingElementIsRotatedAboutTheGivenOrigin) {
    const float k = 20.958f;
    auto a = random_set(12, 21, 0.2f, true, true);
    auto b = random_set(8, 22, 0.2f, true, true);
    engine_test::set_elements(a, 0, k);
    // +90 degrees about z (by columns); transpose(R) turns x into -y.
    const float rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    const float org[3] = {0.1f, 0.2f, 0.0f};
    const float off[3] = {0.8f, 0.0f, 0.0f};
    // The same element turned by hand: (x, y, z) -> (y, -x, z) about org.
    std::vector<Element> turned = b;
    for (Element& e : turned) {
        float dx = e.p[0] - org[0], dy = e.p[1] - org[1];
        e.p[0] = dy + org[0];
        e.p[1] = -dx + org[1];
        for (num::complex* m : {e.j, e.m}) {
            num::complex x = m[0];
            m[0] = m[1];
            m[1] = -x;
        }
    }
    io::open_direct(RX, write_file("b.cur", b, 0, k), engine::CURRENT_RECORD_BYTES);
    cd rotated = num::D(POWCOL(RX, off, rot, org));
    io::open_direct(RX, write_file("t.cur", turned, 0, k), engine::CURRENT_RECORD_BYTES);
    cd by_hand = num::D(POWCOL(RX, off, IDENTITY, ORIGIN));
    EXPECT_LT(std::abs(rotated - by_hand) / std::abs(by_hand), 1e-5);
}

TEST_F(NearField, KindSelectsWhichMomentsRadiate) {
    const float k = 20.958f;
    auto both = random_set(10, 31, 0.2f, true, true);
    auto only_j = both, only_m = both;
    for (Element& e : only_j)
        for (auto& m : e.m) m = 0;
    for (Element& e : only_m)
        for (auto& j : e.j) j = 0;
    const float p[3] = {0.5f, 0.1f, -0.2f};
    num::complex E[3], H[3], Ej[3], Hj[3], Em[3], Hm[3];
    engine_test::set_elements(both, 1, k);
    NFPATR(ORIGIN, p, E, H);
    engine_test::set_elements(only_j, 0, k);
    NFPATR(ORIGIN, p, Ej, Hj);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(E[c], Ej[c]);
    engine_test::set_elements(both, 2, k);
    NFPATR(ORIGIN, p, E, H);
    engine_test::set_elements(only_m, 0, k);
    NFPATR(ORIGIN, p, Em, Hm);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(H[c], Hm[c]);
    engine_test::set_elements(both, 0, k);
    NFPATR(ORIGIN, p, E, H);
    double worst = 0.0;
    for (int c = 0; c < 3; ++c) {
        worst = std::max(worst, std::abs(num::D(E[c]) - num::D(Ej[c] + Em[c])) / std::abs(num::D(E[c])));
        worst = std::max(worst, std::abs(num::D(H[c]) - num::D(Hj[c] + Hm[c])) / std::abs(num::D(H[c])));
    }
    EXPECT_LT(worst, 1e-6);
    // Moving the set by OFF is moving the point by -OFF.
    const float off[3] = {0.05f, -0.25f, 0.125f};
    const float q[3] = {p[0] - off[0], p[1] - off[1], p[2] - off[2]};
    num::complex E2[3], H2[3];
    NFPATR(off, p, E, H);
    NFPATR(ORIGIN, q, E2, H2);
    worst = 0.0;
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(num::D(E[c]) - num::D(E2[c])) / std::abs(num::D(E[c])));
    EXPECT_LT(worst, 1e-5);
}

TEST_F(NearField, CoincidentPointsAreLeftOutAndReported) {
    const float k = 20.958f;
    // Kernels at R = 0: zero, counted.
    const float p[3] = {0.1f, 0.2f, 0.3f};
    num::complex g[9];
    GREJC(p, p, k, g);
    for (auto z : g) EXPECT_EQ(z, num::complex(0, 0));
    GRHJC(p, p, k, g);
    for (auto z : g) EXPECT_EQ(z, num::complex(0, 0));
    float rr[9], r;
    RRMAT(p, p, rr, r);
    EXPECT_EQ(r, 0.0f);
    for (float v : rr) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(engine::near_field_guard().coincident, 2);

    // A reaction at spacing 0 puts every receiving element on its source:
    // the result is finite, equals the sum over the other pairs, and every
    // coincidence is counted.
    auto set = random_set(6, 41, 0.2f, true, true);
    engine_test::set_elements(set, 0, k);
    io::open_direct(RX, write_file("self.cur", set, 0, k), engine::CURRENT_RECORD_BYTES);
    engine::reset_near_field_guard();
    cd s = num::D(POWCOL(RX, ORIGIN, IDENTITY, ORIGIN));
    EXPECT_TRUE(std::isfinite(s.real()) && std::isfinite(s.imag()));
    EXPECT_EQ(engine::near_field_guard().coincident, 6);
    engine::reset_near_field_guard();
    double scale;
    cd want = kernel_reaction(set, ORIGIN, IDENTITY, ORIGIN, scale);
    EXPECT_LT(std::abs(s - want) / scale, 2e-5);
    // The kernel loop meets one coincident source per receiver, in GREJC and GRHJC.
    EXPECT_EQ(engine::near_field_guard().coincident, 12);
}

}  // namespace

// The near field of one moment in closed form (Balanis, Antenna Theory, ch. 4;
// exp(+j w t)) over k R from 1e-3 to 3e6, and the vectorised sums against the
// element-by-element loop in double precision.
namespace closed_form {
namespace {

using cd = std::complex<double>;
using engine_test::Element;
constexpr double PI = 3.141592653589793;
constexpr int RX = 20;
const float IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float ORIGIN[3] = {0, 0, 0};

// The single-precision constants as the field routines store them:
// CE = -j omega mu0 and CH = -j omega eps0, each rounded to single precision.
cd ce_of(float k) { return cd(0.0, num::store(-0.2997925 * num::D(k) * 400.0 * num::D(3.1415927f))); }
cd ch_of(float k) { return cd(0.0, num::store(-0.2997925 * num::D(k) * num::D(0.008854185f))); }

// ---------------------------------------------------------------------------
// Near field of one moment over a wide range of k R
// ---------------------------------------------------------------------------

// Field of a unit moment along z at the origin (electric, or with `magnetic`
// the dual), at the point p, Cartesian components, in double precision.
void hertzian_z(double k, cd ce, cd ch, const double* p, bool magnetic, cd* E, cd* H) {
    const cd j(0, 1);
    double rho = std::hypot(p[0], p[1]);
    double r = std::hypot(rho, p[2]);
    double ct = p[2] / r, st = rho / r;
    double cp = rho > 0 ? p[0] / rho : 1.0, sp = rho > 0 ? p[1] / rho : 0.0;
    double x = k * r;
    cd e = std::exp(cd(0, -x));
    cd a = 1.0 + 1.0 / (j * x);
    cd b = 1.0 + 1.0 / (j * x) - 1.0 / (x * x);
    // -j w mu0 = ce: E_r = -ce cos t a e / (2 pi k r^2) ... written with ce
    // so that the constants are the stored ones.
    cd w = magnetic ? -ch : -ce;  // j w mu0 (or j w eps0)
    cd fr = w / (j * k) * ct / (2 * PI * r * r) * a * e;
    cd ft = w * st / (4 * PI * r) * b * e;
    cd gp = (magnetic ? -1.0 : 1.0) * j * k * st / (4 * PI * r) * a * e;
    cd F[3] = {fr * st * cp + ft * ct * cp, fr * st * sp + ft * ct * sp, fr * ct - ft * st};
    cd G[3] = {-gp * sp, gp * cp, 0.0};
    for (int i = 0; i < 3; ++i) {
        (magnetic ? H : E)[i] = F[i];
        (magnetic ? E : H)[i] = G[i];
    }
}

double norm3(const cd* v) { return std::sqrt(std::norm(v[0]) + std::norm(v[1]) + std::norm(v[2])); }

TEST(NearFieldClosedForm, DipoleFromTinyToHugeElectricalDistances) {
    const float k = 6.2831853f;
    double worst = 0.0;
    for (bool magnetic : {false, true}) {
        engine::reset_current_set();
        engine::reset_near_field_guard();
        CURRENP.set_NP(1);
        CURRENP.set_ITYPE(magnetic ? 2 : 1);
        CURRENP.set_AK(k);
        (magnetic ? CURRENM.CM(0) : CURRENJ.CJ(0))[2] = num::complex(1.0f, 0.0f);
        // Directions off the axes, distances from 1.6e-4 m to 5e5 m.
        for (double kr : {1e-3, 0.03, 0.7, 1.9, 3.3, 6.0, 17.2, 250.0, 4.1e3, 7.7e4, 9.9e5, 1.01e6, 3.0e6}) {
            for (int d = 0; d < 4; ++d) {
                double t = 0.3 + 0.7 * d, f = 0.4 + 1.3 * d;
                double r = kr / k;
                float P[3] = {num::store(r * std::sin(t) * std::cos(f)), num::store(r * std::sin(t) * std::sin(f)),
                              num::store(r * std::cos(t))};
                const double p[3] = {P[0], P[1], P[2]};
                cd We[3], Wh[3];
                hertzian_z(num::D(k), ce_of(k), ch_of(k), p, magnetic, We, Wh);
                num::complex E[3], H[3];
                NFPATR(ORIGIN, P, E, H);
                cd de[3], dh[3];
                for (int c = 0; c < 3; ++c) de[c] = num::D(E[c]) - We[c], dh[c] = num::D(H[c]) - Wh[c];
                double err = std::max(norm3(de) / norm3(We), norm3(dh) / norm3(Wh));
                EXPECT_LT(err, 1e-6) << "kR " << kr << " direction " << d << (magnetic ? " magnetic" : " electric");
                worst = std::max(worst, err);
            }
        }
        EXPECT_EQ(engine::near_field_guard().coincident, 0);
    }
    engine_test::report("Hertzian near field, kR 1e-3 to 3e6 (relative)", worst);
}

// ---------------------------------------------------------------------------
// Vectorised sums against the element-by-element loop in double precision
// ---------------------------------------------------------------------------

std::vector<Element> random_set(int n, unsigned seed, float size, bool with_j, bool with_m) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<Element> s(n);
    for (Element& e : s)
        for (int c = 0; c < 3; ++c) {
            e.p[c] = size * u(rng);
            e.j[c] = with_j ? num::complex(u(rng), u(rng)) : num::complex(0, 0);
            e.m[c] = with_m ? num::complex(300 * u(rng), 300 * u(rng)) : num::complex(0, 0);
        }
    return s;
}

// The kernels of the field routines in double precision:
// GE = [(1 - 1/x^2 - j/x) I + (3/x^2 - 1 + 3j/x) uu] exp(-jx)/(4 pi R),
// GH v = -(1 + jx) exp(-jx)/(4 pi R^2) (u x v), at P from the source Q.
// `scale` gets the magnitudes of every term added.
void double_field(const double* P, cd* E, cd* H, double& scale_e, double& scale_h) {
    const cd j(0, 1);
    const float k = CURRENP.AK();
    cd ce = ce_of(k), ch = ch_of(k);
    for (int c = 0; c < 3; ++c) E[c] = H[c] = 0.0;
    scale_e = scale_h = 0.0;
    for (int i = 0; i < CURRENP.NP(); ++i) {
        double d[3];
        for (int c = 0; c < 3; ++c) d[c] = P[c] - CURRENP.RP(i)[c];
        double R = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        double u[3] = {d[0] / R, d[1] / R, d[2] / R};
        double x = k * R;
        cd ex = std::exp(cd(0, -x)) / (4 * PI * R);
        cd diag = (1.0 - 1.0 / (x * x) - j / x) * ex;
        cd dyad = (3.0 / (x * x) - 1.0 + 3.0 * j / x) * ex;
        cd g = -(1.0 + j * x) * std::exp(cd(0, -x)) / (4 * PI * R * R);
        auto ge = [&](const num::complex* m, cd* out) {
            cd um = u[0] * num::D(m[0]) + u[1] * num::D(m[1]) + u[2] * num::D(m[2]);
            for (int c = 0; c < 3; ++c) out[c] = diag * num::D(m[c]) + dyad * u[c] * um;
        };
        auto gh = [&](const num::complex* m, cd* out) {
            cd v[3] = {num::D(m[0]), num::D(m[1]), num::D(m[2])};
            out[0] = g * (u[1] * v[2] - u[2] * v[1]);
            out[1] = g * (u[2] * v[0] - u[0] * v[2]);
            out[2] = g * (u[0] * v[1] - u[1] * v[0]);
        };
        cd a[3], b[3];
        if (CURRENP.ITYPE() < 2) {
            ge(CURRENJ.CJ(i).data(), a);
            gh(CURRENJ.CJ(i).data(), b);
            for (int c = 0; c < 3; ++c) {
                E[c] += ce * a[c], H[c] += b[c];
                scale_e += std::abs(ce * a[c]), scale_h += std::abs(b[c]);
            }
        }
        if (CURRENP.ITYPE() != 1) {
            gh(CURRENM.CM(i).data(), a);
            ge(CURRENM.CM(i).data(), b);
            for (int c = 0; c < 3; ++c) {
                E[c] -= a[c], H[c] += ch * b[c];
                scale_e += std::abs(a[c]), scale_h += std::abs(ch * b[c]);
            }
        }
    }
}

std::string write_file(const std::string& stem, const std::vector<Element>& e, int kind, float k) {
    std::string name = engine_test::scratch(stem);
    engine_test::write_bytes(name, engine_test::current_file(static_cast<int>(e.size()), kind, k, e));
    return name;
}

TEST(NearFieldSums, VectorisedSumsAreTheDoubleLoopRoundedOnce) {
    const float k = 41.9169f;  // 2 GHz
    double worst_field = 0.0, worst_single_loop = 0.0, worst_reaction = 0.0;
    unsigned seed = 101;
    for (int kind : {0, 1, 2})
        for (int rx_kind : {0, 1, 2}) {
            auto src = random_set(41, seed++, 0.25f, true, true);
            auto rx = random_set(19, seed++, 0.25f, rx_kind != 2, rx_kind != 1);
            engine_test::set_elements(src, kind, k);
            const float off[3] = {0.21f, -0.07f, 0.03f};
            cd S = 0.0;
            double scale_s = 0.0;
            for (const Element& e : rx) {
                float P[3];
                for (int c = 0; c < 3; ++c) P[c] = num::store(num::D(e.p[c]) + num::D(off[c]));
                const double p[3] = {P[0], P[1], P[2]};
                cd We[3], Wh[3];
                double se, sh;
                double_field(p, We, Wh, se, sh);
                num::complex E[3], H[3], Le[3], Lh[3];
                NFPATR(ORIGIN, P, E, H);
                engine_test::kernel_field(P, Le, Lh);
                for (int c = 0; c < 3; ++c) {
                    worst_field = std::max(worst_field, std::abs(num::D(E[c]) - We[c]) / se);
                    worst_field = std::max(worst_field, std::abs(num::D(H[c]) - Wh[c]) / sh);
                    worst_single_loop = std::max(worst_single_loop, std::abs(num::D(Le[c]) - We[c]) / se);
                    worst_single_loop = std::max(worst_single_loop, std::abs(num::D(Lh[c]) - Wh[c]) / sh);
                    cd ej = We[c] * num::D(e.j[c]), hm = Wh[c] * num::D(e.m[c]);
                    S += ej - hm;
                    scale_s += se * std::abs(num::D(e.j[c])) + sh * std::abs(num::D(e.m[c]));
                }
            }
            io::open_direct(RX, write_file("receiving.cur", rx, rx_kind, k), engine::CURRENT_RECORD_BYTES);
            cd got = num::D(POWCOL(RX, off, IDENTITY, ORIGIN));
            io::close(RX);
            worst_reaction = std::max(worst_reaction, std::abs(got - S / 2.0) / (scale_s / 2.0));
        }
    engine_test::report("NFPATR against the double loop (of term magnitudes)", worst_field);
    engine_test::report("single-precision loop against the double loop", worst_single_loop);
    engine_test::report("POWCOL against the double loop (of term magnitudes)", worst_reaction);
    EXPECT_LT(worst_field, 4e-7);
    EXPECT_LE(worst_field, worst_single_loop);
    EXPECT_LT(worst_reaction, 4e-7);
}

}  // namespace
}  // namespace closed_form

// ---------------------------------------------------------------------------
// The builds of the reaction and near-field loops against each other
// ---------------------------------------------------------------------------
// The programs' outputs must not depend on the processor: the baseline,
// AVX2 and AVX-512 builds of the loops (each run where the processor has it)
// must give the same sums bit for bit, whatever the set's size (not a
// multiple of any vector width, and past a chunk of the loop), the kinds of
// moment, coincident pairs and phases beyond the vector reduction's range in
// some groups of elements only.
namespace builds {

using engine::detail::ReactionSums;
using engine::detail::SourceArrays;
namespace simd = engine::detail::simd;

std::uint64_t bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

std::vector<simd::Build> available_builds() {
    std::vector<simd::Build> b = {simd::Build::baseline};
    if (engine::detail::avx2_available()) b.push_back(simd::Build::avx2);
    if (engine::detail::avx512_available()) b.push_back(simd::Build::avx512);
    return b;
}

const char* name_of(simd::Build b) {
    return b == simd::Build::baseline ? "baseline" : b == simd::Build::avx2 ? "avx2" : "avx512";
}

struct Receiving {
    double p[3];
    double J[3][2], M[3][2];
};

// Every sum of every receiving element, as bits, on the build b.
std::vector<std::uint64_t> all_sums(const SourceArrays& s, const std::vector<Receiving>& r, simd::Build b) {
    simd::widest_build() = b;
    std::vector<std::uint64_t> out;
    for (const Receiving& q : r) {
        ReactionSums t;
        engine::detail::reaction_sums(s, q.p[0], q.p[1], q.p[2], q.J, q.M, t);
        for (double v : {t.te[0], t.te[1], t.tm[0], t.tm[1], t.tx[0], t.tx[1]}) out.push_back(bits(v));
        out.push_back(static_cast<std::uint64_t>(t.coincident));
        engine::detail::FieldSums f;
        engine::detail::field_sums(s, q.p[0], q.p[1], q.p[2], f);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 2; ++k)
                for (double v : {f.ge_j[c][k], f.gh_j[c][k], f.ge_m[c][k], f.gh_m[c][k]}) out.push_back(bits(v));
        out.push_back(static_cast<std::uint64_t>(f.coincident));
    }
    simd::widest_build() = simd::Build::avx512;
    return out;
}

TEST(ReactionBuilds, EveryBuildGivesTheSameSumsBitForBit) {
    struct Case {
        const char* name;
        int n;
        int kind;
        float k;
        float size;
        std::vector<int> far;  // elements moved 200 m off: k R past 1e6 at k = 6000
    };
    const std::vector<Case> cases = {
        {"one element", 1, 0, 20.958f, 0.2f, {}},
        {"three elements", 3, 1, 20.958f, 0.2f, {}},
        {"one group", 4, 2, 41.9169f, 0.2f, {}},
        {"two groups and one", 9, 0, 41.9169f, 0.2f, {}},
        {"electric, past a chunk", 203, 1, 209.58f, 1.0f, {}},
        {"both kinds, past a chunk, odd groups", 139, 0, 209.58f, 1.0f, {}},
        {"magnetic, many chunks", 517, 2, 62.83f, 0.5f, {}},
        {"far elements in some groups", 45, 0, 6000.0f, 0.05f, {1, 6, 33, 44}},
        {"far elements in the last group", 37, 1, 6000.0f, 0.05f, {36}},
    };
    std::mt19937 rng(2027);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    static SourceArrays s;
    for (const Case& c : cases) {
        auto set = random_set(c.n, static_cast<unsigned>(c.n) * 7u + 1u, c.size, c.kind != 2, c.kind != 1);
        for (int i : c.far) set[static_cast<std::size_t>(i)].p[0] += 200.0f;
        engine_test::set_elements(set, c.kind, c.k);
        const float off[3] = {0.0f, 0.0f, 0.0f};
        engine::detail::load_sources(s, CURRENP, off);
        // Receiving elements with electric moments, magnetic ones, both,
        // and some on source elements.
        std::vector<Receiving> r(24);
        for (std::size_t i = 0; i < r.size(); ++i) {
            for (int a = 0; a < 3; ++a) {
                r[i].p[a] = 1.5 * c.size * u(rng);
                for (int k = 0; k < 2; ++k) {
                    r[i].J[a][k] = i % 3 == 1 ? 0.0 : u(rng);
                    r[i].M[a][k] = i % 3 == 2 ? 0.0 : 300.0 * u(rng);
                }
            }
            if (i % 5 == 4) {
                const Element& e = set[i % set.size()];
                for (int a = 0; a < 3; ++a) r[i].p[a] = e.p[a];
            }
        }
        const std::vector<std::uint64_t> want = all_sums(s, r, simd::Build::baseline);
        for (simd::Build b : available_builds()) {
            const std::vector<std::uint64_t> got = all_sums(s, r, b);
            long differ = 0;
            for (std::size_t i = 0; i < want.size(); ++i) differ += got[i] != want[i];
            EXPECT_EQ(differ, 0) << c.name << ": " << name_of(b) << " against the baseline";
        }
    }
}

}  // namespace builds
