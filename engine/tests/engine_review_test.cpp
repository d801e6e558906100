// Independent checks of the engine against truths that do not come from its
// own code.
//
// Sources of truth and tolerances:
// - Hertzian dipole near field in closed form (Balanis, Antenna Theory,
//   ch. 4; exp(+j w t)), evaluated in double precision at the very
//   single-precision points the engine sees, over k R from 1e-3 to 3e6
//   radians (both phase reductions of the kernel): 1e-6 of |E| and |H|.
// - The field and the reaction summed element by element in double
//   precision from the kernel formulas (the straightforward loop without its
//   roundings): the vectorised sums must be as close to it as one final
//   rounding to single precision allows, 4e-7 of the sum of the term
//   magnitudes, and no farther from it than the single-precision
//   element-by-element loop is.
// - Beam widths known in closed form: Gaussian beams (full width at LEV dB
//   given), an x-directed moment seen in cuts at fixed theta (codes 7 and 8
//   in closed form), a two-lobed beam whose middle is excluded: 0.05 degree.
// - Lagrange windows worked by hand from the window rule (exact).
// - Romberg stage counts: 2^(J-1) + 1 points after stage J.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "beamwidth.h"
#include "constants.h"
#include "current.h"
#include "field_source.h"
#include "io.h"
#include "kernel_field.h"
#include "nearfield.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "test_support.h"
#include "vector3.h"

using cd = std::complex<double>;
using engine_test::Element;

namespace {

constexpr double PI = 3.141592653589793;
constexpr int RX = 20;
const float IDENTITY[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const float ORIGIN[3] = {0, 0, 0};

// The Part's single-precision constants as the field routines store them:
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

TEST(EngineReview, DipoleNearFieldFromTinyToHugeElectricalDistances) {
    const float k = 6.2831853f;
    double worst = 0.0;
    for (bool magnetic : {false, true}) {
        engine::reset_current_set();
        engine::reset_near_field_guard();
        CURRENP.NP = 1;
        CURRENP.ITYPE = magnetic ? 2 : 1;
        CURRENP.AK = k;
        (magnetic ? CURRENM.CM : CURRENJ.CJ)[0][2] = num::complex(1.0f, 0.0f);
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
        EXPECT_EQ(engine::near_field_guard.coincident, 0);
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
    const float k = CURRENP.AK;
    cd ce = ce_of(k), ch = ch_of(k);
    for (int c = 0; c < 3; ++c) E[c] = H[c] = 0.0;
    scale_e = scale_h = 0.0;
    for (int i = 0; i < CURRENP.NP; ++i) {
        double d[3];
        for (int c = 0; c < 3; ++c) d[c] = P[c] - CURRENP.RP[i][c];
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
        if (CURRENP.ITYPE < 2) {
            ge(CURRENJ.CJ[i].data(), a);
            gh(CURRENJ.CJ[i].data(), b);
            for (int c = 0; c < 3; ++c) {
                E[c] += ce * a[c], H[c] += b[c];
                scale_e += std::abs(ce * a[c]), scale_h += std::abs(b[c]);
            }
        }
        if (CURRENP.ITYPE != 1) {
            gh(CURRENM.CM[i].data(), a);
            ge(CURRENM.CM[i].data(), b);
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

TEST(EngineReview, VectorisedSumsAreTheDoubleLoopRoundedOnce) {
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
            io::open_direct(RX, write_file("review_rx.cur", rx, rx_kind, k), engine::CURRENT_RECORD_BYTES);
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

// ---------------------------------------------------------------------------
// Beam widths
// ---------------------------------------------------------------------------

constexpr float LEV = 3.0103f;
const double DEG = 0.01745329;

// E-theta = the larger of Gaussian lobes exp(-a d^2), d the distance in
// degrees from each lobe's centre in the angle the cut varies.
class Lobes : public engine::FieldSource {
public:
    Lobes(std::vector<double> centres, double width, bool along_phi)
        : centres_(std::move(centres)), along_phi_(along_phi) {
        a_ = LEV / (20 * std::log10(std::exp(1.0)) * (width / 2) * (width / 2));
    }
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        double t = (along_phi_ ? phi : theta) / DEG, v = 0.0;
        for (double c : centres_) v = std::max(v, std::exp(-a_ * (t - c) * (t - c)));
        eth = num::complex(static_cast<float>(v), 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }

private:
    std::vector<double> centres_;
    double a_;
    bool along_phi_;
};

class ReviewBeamwidth : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_patbw_state();
        engine::reset_pattern_setup();
        engine::reset_current_set();
    }
};

TEST_F(ReviewBeamwidth, ExcludedMiddleMeasuresAcrossBothLobes) {
    // Lobes of width 12.6 at -30 and +30 with a deep gap between them.  Without
    // exclusion the width is that of the first lobe; excluding |angle| < 25
    // the search steps over the gap and the width runs from the outer edge
    // of one lobe to the outer edge of the other: 60 + 12.6 degrees.
    Lobes lobes({-30.0, 30.0}, 12.6, false);
    float peak, angpk, bw;
    PATBW(lobes, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state.width_available);
    EXPECT_EQ(angpk, -30.0f);
    double e0 = std::fabs(bw - 12.6);
    PATBW(lobes, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 25.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state.width_available);
    double e1 = std::fabs(bw - 72.6);
    engine_test::report("two-lobe widths without and with exclusion (deg)", std::max(e0, e1));
    EXPECT_LT(e0, 0.05);
    EXPECT_LT(e1, 0.05);
}

TEST_F(ReviewBeamwidth, EdgeBeyondTheEndOfTheCutIsSoughtFromItsOtherEnd) {
    // A beam at 75 degrees, 40 wide: its upper edge (95) lies beyond the
    // cut's end at 88.  The search goes on at -88, far below the level, and
    // the edge is the inverse quadratic through the samples -88, 88 and 87
    // (levels -214.720, -16.040 and -15.852 dB, the level -17.395 dB), worked
    // by hand: 97.136 degrees, so the width is 22.136 + 20 = 42.136 degrees,
    // an extrapolation 2.1 degrees wider than the beam.
    Lobes beam({75.0}, 40.0, false);
    float peak, angpk, bw;
    PATBW(beam, 0.0f, -88.0f, 88.0f, 1.0f, 2, 1, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state.width_available);
    EXPECT_EQ(angpk, 75.0f);
    engine_test::report("width with an edge beyond the cut, minus the worked 42.136 (deg)", std::fabs(bw - 42.1356));
    EXPECT_NEAR(bw, 42.1356, 2e-3);
}

TEST_F(ReviewBeamwidth, ThetaFixedCutsOfAnXMomentInCodesSevenAndEight) {
    // An x moment: E-theta = c cos t cos p, E-phi = -c sin p, so
    //   code 7: E-theta cos p - E-phi sin p = c (cos t cos^2 p + sin^2 p),
    //   code 8: E-theta sin p + E-phi cos p = c (cos t - 1) sin p cos p,
    // c = -j omega mu0 / (4 pi) times 0.182637.  At theta = 60 degrees code 7
    // peaks at p = 90 (|c|) and is 6.02 dB down at p = 0; it is LEV down
    // where cos^2 p = (10^(-LEV/20) - 1) / (cos t - 1).
    const float k = 6.2831853f;
    CURRENP.NP = 1;
    CURRENP.ITYPE = 1;
    CURRENP.AK = k;
    CURRENJ.CJ[0][0] = num::complex(1.0f, 0.0f);
    double c = 0.182637 * 0.2997925 * k * 400.0 * 3.1415927f / (4 * PI);
    float peak, angpk, bw;
    PATBW(60.0f, 0.0f, 180.0f, 1.0f, 1, 7, LEV, peak, angpk, bw, 0.0f, 0.0f);
    ASSERT_TRUE(engine::patbw_state.width_available);
    EXPECT_EQ(angpk, 90.0f);
    double err_peak = std::fabs(peak - 20 * std::log10(c));
    double cos2 = (std::pow(10.0, -LEV / 20.0) - 1.0) / (0.5 - 1.0);
    double edge = std::acos(std::sqrt(cos2)) / (PI / 180);
    double err_width = std::fabs(bw - 2 * (90 - edge));
    EXPECT_NEAR(engine::patbw_state.DB[0], 20 * std::log10(c * 0.5), 1e-4);
    // Code 8: largest at p = 45 and 135 degrees, |c| (1 - cos t)/2.
    PATBW(60.0f, 0.0f, 180.0f, 1.0f, 1, 8, LEV, peak, angpk, bw, 0.0f, 0.0f);
    EXPECT_TRUE(angpk == 45.0f || angpk == 135.0f) << angpk;  // equal maxima up to rounding
    err_peak = std::max(err_peak, std::fabs(peak - 20 * std::log10(c * 0.25)));
    // sin 2p falls by LEV at 2p = 90 -+ acos(10^(-LEV/20)).
    double half = std::acos(std::pow(10.0, -LEV / 20.0)) / (PI / 180);
    err_width = std::max(err_width, std::fabs(bw - half));
    engine_test::report("x-moment theta cuts: peak (dB)", err_peak);
    engine_test::report("x-moment theta cuts: width (deg)", err_width);
    EXPECT_LT(err_peak, 1e-4);
    EXPECT_LT(err_width, 0.05);
}

TEST(ReviewAlinp, WindowFollowsTheArgumentThroughTheTable) {
    // Table y = 2^x at x = 1..6 (ascending) and 6..1 (descending).  The
    // window rule picks, worked by hand:
    //   NP = 2 at 3.5: points 3, 4 (linear between 8 and 16: 12);
    //   NP = 2 at 0.5: points 1, 2 (below the table: 2 + (0.5 - 1) 2 = 1);
    //   NP = 2 at 7:   points 5, 6 (above it: 64 + 32 = 96);
    //   NP = 3 at 3.5: points 3, 4, 5 (through 8, 16, 32: 11); in the
    //     descending table also points 3, 4, 5, which are x = 4, 3, 2
    //     (through 16, 8, 4: 11.5);
    //   NP = 4 at 3.5: points 2 to 5 (through 4, 8, 16, 32: 11.25);
    //   NP = 4 at 5.5: points 3 to 6 (through 8, 16, 32, 64: 45.5).
    // The descending table gives the same windows in x for even NP.
    float xa[6], ya[6], xd[6], yd[6];
    for (int i = 0; i < 6; ++i) {
        xa[i] = static_cast<float>(i + 1), ya[i] = static_cast<float>(std::ldexp(1.0, i + 1));
    }
    for (int i = 0; i < 6; ++i) xd[i] = xa[5 - i], yd[i] = ya[5 - i];
    struct Case {
        float x;
        int np;
        float ascending, descending;
    } cases[] = {{3.5f, 2, 12.0f, 12.0f},   {0.5f, 2, 1.0f, 1.0f},     {7.0f, 2, 96.0f, 96.0f},
                 {3.5f, 3, 11.0f, 11.5f},   {3.5f, 4, 11.25f, 11.25f}, {5.5f, 4, 45.5f, 45.5f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ALINP(c.x, xa, ya, 6, c.np), c.ascending) << "x " << c.x << " np " << c.np;
        EXPECT_FLOAT_EQ(ALINP(c.x, xd, yd, 6, c.np), c.descending) << "x " << c.x << " np " << c.np;
    }
}

// ---------------------------------------------------------------------------
// Pattern integrands
// ---------------------------------------------------------------------------

// E-theta = 1, E-phi = 0 everywhere; remembers the direction it was asked.
class UnitField : public engine::FieldSource {
public:
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        last_theta = theta, last_phi = phi;
        eth = num::complex(1.0f, 0.0f);
        eph = num::complex(0.0f, 0.0f);
    }
    float last_theta = 0, last_phi = 0;
};

TEST(ReviewIntegrands, TwoElementFactorIsASinglePrecisionCosineSquared) {
    // For a unit field the gain is 0.182637^2 (in double), and the
    // two-element integrand is that gain times w^2 sin theta, w the
    // single-precision value of cos(pi s sin theta cos phi - psi).  The
    // element pattern is asked at the azimuth phi - phi0.
    UnitField field;
    engine::reset_pattern_setup();
    engine::pattern_setup.source = &field;
    const double g = num::D(0.182637f) * num::D(0.182637f);
    double worst = 0.0;
    int discriminating = 0;
    for (float s : {0.37f, 1.3f, 2.9f})
        for (float th : {0.2f, 0.9f, 1.4f})
            for (float ph : {0.1f, 2.0f, 4.4f}) {
                float X[8] = {th, ph, 0.0f, 0.0f, num::store(num::D(3.1415927f) * s), 0.7f, 0.05f, 0.0f};
                double arg = num::D(X[4]) * std::sin(num::D(th)) * std::cos(num::D(ph)) - num::D(X[6]);
                float w = num::store(std::cos(arg));
                double want = g * num::D(w) * num::D(w) * std::sin(num::D(th));
                double unrounded = g * std::cos(arg) * std::cos(arg) * std::sin(num::D(th));
                if (want != unrounded) ++discriminating;
                double got = ZELTX(X);
                worst = std::max(worst, std::fabs(got - want));
                EXPECT_EQ(got, want) << "s " << s << " theta " << th << " phi " << ph;
                EXPECT_EQ(field.last_theta, th);
                EXPECT_EQ(field.last_phi, num::store(num::D(ph) - num::D(0.7f)));
                // The running maximum holds g w^2, in single precision.
                EXPECT_EQ(X[7], num::store(g * num::D(w) * num::D(w)));
                // ZELDX: the gain times sin theta, the peak raised to the gain.
                X[2] = 0.0f;
                EXPECT_EQ(ZELDX(X), g * std::sin(num::D(th)));
                EXPECT_EQ(X[2], num::store(g));
                X[2] = 1.0f;  // a larger peak stays
                ZELDX(X);
                EXPECT_EQ(X[2], 1.0f);
            }
    engine::reset_pattern_setup();
    engine_test::report("two-element integrand against its stored-cosine form", worst);
    EXPECT_GT(discriminating, 10);
}

// ---------------------------------------------------------------------------
// Romberg stage counts
// ---------------------------------------------------------------------------

long noise_calls = 0;
// A value that no polynomial extrapolation can settle: a hash of the
// abscissa's bits.
double noise(float* X) {
    ++noise_calls;
    std::uint32_t u;
    std::memcpy(&u, &X[0], 4);
    u ^= u >> 16;
    u *= 0x45d9f3bu;
    u ^= u >> 16;
    return (u & 0xFFFF) / 65536.0;
}

TEST(ReviewRomberg, UnsettledIntegralUsesTwentyStagesOfTwoToTheNineteenPlusOnePoints) {
    engine::reset_romberg();
    float X[8] = {};
    double s = 0.0;
    noise_calls = 0;
    QROMBC8(noise, X, 1, 0.0, 1.0, s);
    EXPECT_EQ(noise_calls, (1L << 19) + 1);
    EXPECT_EQ(engine::qrombc8_state.stages, 20);
    EXPECT_EQ(engine::qrombc8_state.end, engine::RombergEnd::StageLimit);
    EXPECT_EQ(engine::romberg_tally.stage_limit, 1);
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_NEAR(s, 0.5, 0.01);  // the mean of the hash
    // The second copy counts the same way.
    noise_calls = 0;
    QROMBC82(noise, X, 1, 0.0, 1.0, s);
    EXPECT_EQ(noise_calls, (1L << 19) + 1);
    EXPECT_EQ(engine::qrombc82_state.stages, 20);
}

}  // namespace
