// The pattern integrands: the two-element factor as a single-precision
// cosine squared, the directions the field is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "constants.h"
#include "current.h"
#include "field_source.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "test_support.h"

// The integrands against their formulas evaluated independently.
namespace integrands {
namespace {

using cd = std::complex<double>;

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

TEST(PatternIntegrands, TwoElementFactorIsASinglePrecisionCosineSquared) {
    // For a unit field the gain is 0.182637^2 (in double), and the
    // two-element integrand is that gain times w^2 sin theta, w the
    // single-precision value of cos(pi s sin theta cos phi - psi).  The
    // element pattern is asked at the azimuth phi - phi0.
    UnitField field;
    engine::PatternSetup setup;
    setup.source = &field;
    const double g = num::D(0.182637f) * num::D(0.182637f);
    double worst = 0.0;
    int discriminating = 0;
    for (float s : {0.37f, 1.3f, 2.9f})
        for (float th : {0.2f, 0.9f, 1.4f})
            for (float ph : {0.1f, 2.0f, 4.4f}) {
                float pair_peak = 0.0f;
                const ZELTX pair{ph, num::store(num::D(3.1415927f) * s), 0.7f, 0.05f, pair_peak, setup};
                double arg = num::D(pair.pi_s) * std::sin(num::D(th)) * std::cos(num::D(ph)) - num::D(pair.psi);
                float w = num::store(std::cos(arg));
                double want = g * num::D(w) * num::D(w) * std::sin(num::D(th));
                double unrounded = g * std::cos(arg) * std::cos(arg) * std::sin(num::D(th));
                if (want != unrounded) ++discriminating;
                double got = pair(th);
                worst = std::max(worst, std::fabs(got - want));
                EXPECT_EQ(got, want) << "s " << s << " theta " << th << " phi " << ph;
                EXPECT_EQ(field.last_theta, th);
                EXPECT_EQ(field.last_phi, num::store(num::D(ph) - num::D(0.7f)));
                // The running maximum holds g w^2, in single precision.
                EXPECT_EQ(pair_peak, num::store(g * num::D(w) * num::D(w)));
                // ZELDX: the gain times sin theta, the peak raised to the gain.
                float peak = 0.0f;
                const ZELDX single{ph, peak, setup};
                EXPECT_EQ(single(th), g * std::sin(num::D(th)));
                EXPECT_EQ(peak, num::store(g));
                peak = 1.0f;  // a larger peak stays
                single(th);
                EXPECT_EQ(peak, 1.0f);
            }
    engine_test::report("two-element integrand against its stored-cosine form", worst);
    EXPECT_GT(discriminating, 10);
}

}  // namespace
}  // namespace integrands
