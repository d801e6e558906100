// The shared current-element set as it stood when a kernel made its copy of
// it, so that the copy can be kept until the set changes: NP, ITYPE, AK,
// the positions and moments of the elements in use, and the offset the copy
// moved them by, compared byte for byte.  Internal to the engine.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "current.h"

namespace engine::detail {

struct SetSnapshot {
    bool taken = false;
    std::int32_t np = 0, itype = 0;
    float ak = 0.0f;
    std::array<float, 3> off{};
    std::vector<std::array<float, 3>> rp;
    std::vector<std::array<num::complex, 3>> cj, cm;

    // Elements of the set in use (NP within 0 .. MAX_ELEMENTS).
    static int elements() { return CURRENP.NP < 0 ? 0 : (CURRENP.NP < MAX_ELEMENTS ? CURRENP.NP : MAX_ELEMENTS); }

    bool matches(const float* offset) const {
        if (!taken || np != CURRENP.NP || itype != CURRENP.ITYPE) return false;
        const std::size_t n = static_cast<std::size_t>(elements());
        return same(&ak, &CURRENP.AK, sizeof ak) && same(off.data(), offset, sizeof off) &&
               same(rp.data(), CURRENP.RP.data(), n * sizeof rp[0]) &&
               same(cj.data(), CURRENJ.CJ.data(), n * sizeof cj[0]) &&
               same(cm.data(), CURRENM.CM.data(), n * sizeof cm[0]);
    }

    void take(const float* offset) {
        const int n = elements();
        taken = true;
        np = CURRENP.NP;
        itype = CURRENP.ITYPE;
        ak = CURRENP.AK;
        std::memcpy(off.data(), offset, sizeof off);
        rp.assign(CURRENP.RP.begin(), CURRENP.RP.begin() + n);
        cj.assign(CURRENJ.CJ.begin(), CURRENJ.CJ.begin() + n);
        cm.assign(CURRENM.CM.begin(), CURRENM.CM.begin() + n);
    }

private:
    static bool same(const void* a, const void* b, std::size_t bytes) {
        return bytes == 0 || std::memcmp(a, b, bytes) == 0;
    }
};

}  // namespace engine::detail
