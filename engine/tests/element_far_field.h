// The far field of the shared set summed element by element through
// FFDIRC, VGREJF and VGRHJF, each stored value rounded to single precision:
// the reference the vectorised far field (and FFPATR, built on it) is
// tested and timed against.
#pragma once

#include "constants.h"
#include "current.h"
#include "farfield.h"
#include "numerics.h"
#include "vector3.h"

namespace engine_test {

inline void element_far_field(const float* OFF, float TH, float PH, num::complex& ETH, num::complex& EPH) {
    using num::D;
    using num::store;
    float R[3], T[3], P[3];
    FFDIRC(TH, PH, R, T, P);
    const num::complex CE(0.0f, store(-D(constants::LIGHT_SPEED) * D(CURRENP.AK()) * 400.0 * D(constants::PI)));
    num::complex et(0.0f, 0.0f), ep(0.0f, 0.0f);
    const int n = CURRENP.NP() < engine::MAX_ELEMENTS ? CURRENP.NP() : engine::MAX_ELEMENTS;
    for (int i = 0; i < n; ++i) {
        float Q[3];
        for (int k = 0; k < 3; ++k) Q[k] = store(D(CURRENP.RP(i)[k]) + D(OFF[k]));
        num::complex FT, FP;
        if (CURRENP.ITYPE() < 2) {
            VGREJF(R, T, P, Q, CURRENP.AK(), CURRENJ.CJ(i).data(), FT, FP);
            et = store(D(et) + D(CE) * D(FT));
            ep = store(D(ep) + D(CE) * D(FP));
        }
        if (CURRENP.ITYPE() != 1) {
            VGRHJF(R, T, P, Q, CURRENP.AK(), CURRENM.CM(i).data(), FT, FP);
            et = store(D(et) - D(FT));
            ep = store(D(ep) - D(FP));
        }
    }
    ETH = et;
    EPH = ep;
}

}  // namespace engine_test
