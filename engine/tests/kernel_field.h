// The field of the shared current-element set summed element by element over
// the kernels GREJC and GRHJC and CMTMUL, single precision throughout: the
// reference the vectorised near field and reaction are tested and timed
// against.
#pragma once

#include "current.h"
#include "nearfield.h"
#include "numerics.h"
#include "vector3.h"

namespace engine_test {

// omega mu0 and omega eps0 of a wavenumber k (rad/m) as the kernels form
// them: omega = 0.2997925 k in units of 1e9 rad/s, mu0 = 400 pi nH/m,
// eps0 = 0.008854185 nF/m.
inline double omega_mu0(float k) { return 0.2997925 * k * 400.0 * 3.1415927f; }
inline double omega_eps0(float k) { return 0.2997925 * k * 0.008854185; }

// E and H at P of the elements of the set: electric moments (kinds 0 and 1)
// through -j omega mu0 GE and GH, magnetic moments (kinds 0 and 2) through
// -GH and -j omega eps0 GE.
inline void kernel_field(const float* P, num::complex* E, num::complex* H) {
    num::complex ce(0.0f, num::store(-omega_mu0(CURRENP.AK())));
    num::complex ch(0.0f, num::store(-omega_eps0(CURRENP.AK())));
    for (int c = 0; c < 3; ++c) E[c] = H[c] = num::complex(0, 0);
    for (int i = 0; i < CURRENP.NP(); ++i) {
        num::complex ge[9], gh[9], a[3], b[3];
        GREJC(P, CURRENP.RP(i).data(), CURRENP.AK(), ge);
        GRHJC(P, CURRENP.RP(i).data(), CURRENP.AK(), gh);
        if (CURRENP.ITYPE() < 2) {
            CMTMUL(ge, CURRENJ.CJ(i).data(), a);
            CMTMUL(gh, CURRENJ.CJ(i).data(), b);
            for (int c = 0; c < 3; ++c) E[c] += ce * a[c], H[c] += b[c];
        }
        if (CURRENP.ITYPE() != 1) {
            CMTMUL(gh, CURRENM.CM(i).data(), a);
            CMTMUL(ge, CURRENM.CM(i).data(), b);
            for (int c = 0; c < 3; ++c) E[c] -= a[c], H[c] += ch * b[c];
        }
    }
}

}  // namespace engine_test
