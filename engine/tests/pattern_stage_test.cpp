// The pattern integrals as the programs run them (the integrands' stage
// forms, the element's gain kept across spacings and planes, the phi points
// shared out over threads) against the same integrals taken point by point
// on one thread.
//
// Source of truth: integrands written here from the formulas of ZELDX and
// ZELTX over the element-by-element far field (element_far_field.h), whose
// types have no stage form, so QROMBC8 and QROMBC82 call them one point
// after the other.  Every result must agree bit for bit: the integral, the
// running peaks, and the inner and outer integrators' tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "constants.h"
#include "current.h"
#include "element_far_field.h"
#include "field_source.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "test_support.h"
#include "threads.h"

using num::D;
using num::store;

namespace {

const double TWO_PI_PROGRAMS = 2 * 3.141592654;

double gain(num::complex et, num::complex ep) {
    const double g = D(constants::GAIN_FACTOR) * D(constants::GAIN_FACTOR);
    return g * (D(et.real()) * D(et.real()) + D(et.imag()) * D(et.imag()) + D(ep.real()) * D(ep.real()) +
                D(ep.imag()) * D(ep.imag()));
}

void field(const engine::PatternSetup& setup, float theta, float phi, num::complex& et, num::complex& ep) {
    if (setup.source) {
        setup.source->far_field(theta, phi, et, ep);
        return;
    }
    const float origin[3] = {0, 0, 0};
    engine_test::element_far_field(origin, theta, phi, et, ep);
}

struct PointZELDX {
    float phi;
    float& peak;
    engine::PatternSetup setup{};
    double operator()(float theta) const {
        num::complex et, ep;
        field(setup, theta, phi, et, ep);
        const double G = gain(et, ep);
        double p = G;
        if (setup.peak == engine::PeakRule::Component) {
            num::complex c;
            OUTCC(setup.peak_code, store(D(et) * D(constants::GAIN_FACTOR)),
                  store(D(ep) * D(constants::GAIN_FACTOR)), c);
            p = D(c.real()) * D(c.real()) + D(c.imag()) * D(c.imag());
        }
        if (p > D(peak)) peak = store(p);
        return G * std::sin(D(theta));
    }
};

struct PointZELTX {
    float phi, pi_s, phi0, psi;
    float& peak;
    engine::PatternSetup setup{};
    double operator()(float theta) const {
        num::complex et, ep;
        field(setup, theta, store(D(phi) - D(phi0)), et, ep);
        const double G = gain(et, ep);
        const float w = store(std::cos(D(pi_s) * std::sin(D(theta)) * std::cos(D(phi)) - D(psi)));
        const double V = G * D(w) * D(w);
        if (V > D(peak)) peak = store(V);
        return V * std::sin(D(theta));
    }
};

struct PointZELDF {
    float peak = 0.0f;
    engine::RombergState inner;
    engine::PatternSetup setup{};
    double operator()(float phi) {
        double S = 0.0;
        QROMBC82(PointZELDX{phi, peak, setup}, 0.0, setup.theta_limit, S, inner);
        return S;
    }
};

struct PointZELTF {
    float pi_s = 0.0f, phi0 = 0.0f, psi = 0.0f;
    float peak = 0.0f;
    engine::RombergState inner;
    engine::PatternSetup setup{};
    double operator()(float phi) {
        double S = 0.0;
        QROMBC82(PointZELTX{phi, pi_s, phi0, psi, peak, setup}, 0.0, setup.theta_limit, S, inner);
        return S;
    }
};

static_assert(engine::has_stage_form<ZELDF>::value && engine::has_stage_form<ZELTX>::value);
static_assert(!engine::has_stage_form<PointZELDF>::value && !engine::has_stage_form<PointZELTX>::value);

// The two-element integrand of either kind at pi s, plane angle phi0, psi 0
// and the running peak `peak`, of the field and rules of `setup`.
template <class F>
F pair_integrand(float pi_s, float phi0, float peak, const engine::PatternSetup& setup = {}) {
    F f;
    f.pi_s = pi_s;
    f.phi0 = phi0;
    f.psi = 0.0f;
    f.peak = peak;
    f.setup = setup;
    return f;
}

// The directivity integrand of either kind, of the field and rules of `setup`.
template <class F>
F directivity_integrand(const engine::PatternSetup& setup) {
    F f{};
    f.setup = setup;
    return f;
}

std::uint64_t bits(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}

// What one outer integral leaves behind.
struct Outcome {
    double S;
    float peak;
    engine::RombergState inner, outer;
};

template <class Outer>
Outcome integrate(Outer outer) {
    Outcome o;
    QROMBC8(outer, 0.0, TWO_PI_PROGRAMS, o.S, o.outer);
    o.peak = outer.peak;
    o.inner = outer.inner;
    return o;
}

// Empty when the two outcomes agree bit for bit, otherwise what differs.
std::string difference(const Outcome& a, const Outcome& b) {
    if (bits(a.S) != bits(b.S)) return "integral";
    if (std::memcmp(&a.peak, &b.peak, sizeof(float)) != 0) return "running peak";
    for (const auto* s : {&a.inner, &a.outer}) {
        const auto& t = s == &a.inner ? b.inner : b.outer;
        const char* which = s == &a.inner ? "inner" : "outer";
        if (s->IT != t.IT || s->stages != t.stages || s->end != t.end) return std::string(which) + " state";
        // The stages of the last integral (entries past them are left from
        // longer integrals before and never read).
        const std::size_t used = static_cast<std::size_t>(s->stages);
        if (std::memcmp(s->S.data(), t.S.data(), used * sizeof(double)) != 0 ||
            std::memcmp(s->H.data(), t.H.data(), used * sizeof(float)) != 0)
            return std::string(which) + " sums";
    }
    return "";
}

// A vee-like element of 40 elements over a ground plane: drooping arms and
// their images, both moment kinds.
void element() {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<engine_test::Element> e(40);
    for (std::size_t i = 0; i < e.size(); ++i) {
        const float t = 0.0075f * static_cast<float>(i % 10 + 1);
        const float sign = i < 20 ? 1.0f : -1.0f;  // element or image
        e[i].p[0] = (i % 20 < 10 ? t : 0.0f);
        e[i].p[1] = (i % 20 < 10 ? 0.0f : t);
        e[i].p[2] = sign * (0.075f - 0.5f * t);
        for (int c = 0; c < 3; ++c) {
            e[i].j[c] = num::complex(0.01f * u(rng), 0.01f * u(rng));
            e[i].m[c] = num::complex(u(rng), u(rng));
        }
    }
    engine_test::set_elements(e, 0, 20.958446f);
}

// A field of its own (a tilted cosine beam with a phase), that does not
// say it may be shared among threads: the integrals stay on one thread and
// take its field point by point.
class TiltedBeam : public engine::FieldSource {
public:
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        const double c = std::cos(D(theta)) * (1.0 + 0.3 * std::cos(D(phi)));
        eth = num::complex(store(5.0 * c), store(0.7 * std::sin(D(phi))));
        eph = num::complex(store(-2.0 * c * std::sin(D(phi))), 0.0f);
    }
};

class PatternStages : public ::testing::Test {
protected:
    void SetUp() override {
        engine::reset_current_set();
        engine::reset_romberg();
        saved_threads_ = engine::detail::thread_count();
    }
    void TearDown() override { engine::detail::set_thread_count(saved_threads_); }
    int saved_threads_ = 1;
};

// Directivity, then spacings in two planes in an order that meets kept
// gains, new ones and a return to an earlier plane; on 1 and on 4 threads.
TEST_F(PatternStages, SweepAgreesBitForBitWithThePointByPointIntegrals) {
    element();
    struct Row {
        float s, phi0;
    };
    const Row rows[] = {{0.0f, 0.0f},  {0.5f, 0.0f},        {1.75f, 0.0f}, {0.5f, 1.5707964f},
                        {3.0f, 0.0f},  {1.75f, 1.5707964f}, {0.25f, 0.0f}, {3.0f, 0.7853982f}};
    for (int threads : {1, 4}) {
        engine::detail::set_thread_count(threads);
        const Outcome dir = integrate(ZELDF{});
        const Outcome dir_ref = integrate(PointZELDF{});
        EXPECT_EQ(difference(dir, dir_ref), "") << "directivity, " << threads << " threads";
        float peak = 0.0f;  // the two-element integrand's running peak, carried over the sweep
        for (const Row& r : rows) {
            const float pi_s = store(D(constants::PI) * D(r.s));
            const Outcome got = integrate(pair_integrand<ZELTF>(pi_s, r.phi0, peak));
            const Outcome want = integrate(pair_integrand<PointZELTF>(pi_s, r.phi0, peak));
            EXPECT_EQ(difference(got, want), "") << "s " << r.s << " phi0 " << r.phi0 << ", " << threads << " threads";
            peak = got.peak;
        }
    }
}

// The kept gains belong to one set: a change of the set between two
// integrals must reach the second.
TEST_F(PatternStages, KeptGainsFollowAChangeOfTheSet) {
    element();
    engine::detail::set_thread_count(3);
    const float pi_s = store(D(constants::PI) * 1.25);
    const Outcome first = integrate(pair_integrand<ZELTF>(pi_s, 0.0f, 0.0f));
    EXPECT_EQ(difference(first, integrate(pair_integrand<PointZELTF>(pi_s, 0.0f, 0.0f))), "");
    CURRENJ.CJ(4)[0] = num::complex(0.02f, -0.01f);
    const Outcome second = integrate(pair_integrand<ZELTF>(pi_s, 0.0f, 0.0f));
    EXPECT_NE(bits(second.S), bits(first.S)) << "the changed element did not change the integral";
    EXPECT_EQ(difference(second, integrate(pair_integrand<PointZELTF>(pi_s, 0.0f, 0.0f))), "");
}

// A field source of the program's own, with the whole sphere and the peak
// of one polarization component: the stage forms take its field point by
// point and keep nothing, on one thread whatever the count.
TEST_F(PatternStages, SourceOfItsOwnAgreesOverTheWholeSphereWithAComponentPeak) {
    TiltedBeam beam;
    engine::PatternSetup setup;
    setup.source = &beam;
    setup.theta_limit = engine::WHOLE_SPHERE;
    setup.peak = engine::PeakRule::Component;
    setup.peak_code = 3;
    engine::detail::set_thread_count(4);
    EXPECT_EQ(difference(integrate(directivity_integrand<ZELDF>(setup)),
                         integrate(directivity_integrand<PointZELDF>(setup))),
              "");
    const float pi_s = store(D(constants::PI) * 0.8);
    EXPECT_EQ(difference(integrate(pair_integrand<ZELTF>(pi_s, 0.3f, 0.0f, setup)),
                         integrate(pair_integrand<PointZELTF>(pi_s, 0.3f, 0.0f, setup))),
              "");
}

}  // namespace
