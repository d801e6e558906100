// Mutual terms of the coupling programs.
#include "mutual_terms.h"

#include <array>
#include <cmath>

#include "constants.h"
#include "coupling_dialogue.h"
#include "current.h"
#include "io.h"
#include "nearfield.h"

using num::D;
using num::store;

namespace coupling {

num::complex far_mutual(float g, float s) {
    const float x = store(2.0 * D(constants::PI) * D(s));
    return store(num::dcomplex(D(g) * std::sin(D(x)) / D(x), D(g) * std::cos(D(x)) / D(x)));
}

num::complex coupling_amplitude(num::complex z) {
    const num::dcomplex zz = num::D(z);
    return store(zz / (1.0 + std::sqrt(1.0 + zz * zz)));
}

namespace {

bool carries_current(const num::complex* m) {
    return m[0] != num::complex(0.0f, 0.0f) || m[1] != num::complex(0.0f, 0.0f) || m[2] != num::complex(0.0f, 0.0f);
}

// Source elements of the set that carry a current of the kinds the fields use.
std::array<int, engine::MAX_ELEMENTS> active_sources{};

}  // namespace

bool receiving_on_source(int channel, const float* off) {
    int na = 0;
    for (int i = 0; i < CURRENP.NP && i < engine::MAX_ELEMENTS; ++i) {
        const bool j = CURRENP.ITYPE < 2 && carries_current(CURRENJ.CJ[i].data());
        const bool m = CURRENP.ITYPE != 1 && carries_current(CURRENM.CM[i].data());
        if (j || m) active_sources[static_cast<std::size_t>(na++)] = i;
    }
    const double tiny = engine::COINCIDENT_KR / D(CURRENP.AK);
    std::array<unsigned char, engine::CURRENT_RECORD_BYTES> rec{};
    if (!io::read_direct(channel, 1, rec.data())) return false;
    const long n = io::get_i32(rec.data());
    for (long r = 1; r <= n; ++r) {
        if (!io::read_direct(channel, r + 1, rec.data())) return false;
        num::complex J[3], M[3];
        float p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = store(D(io::get_f32(rec.data() + 4 * (engine::WORD_POSITION + k))) + D(off[k]));
            J[k] = num::complex(io::get_f32(rec.data() + 4 * (engine::WORD_ELECTRIC + 2 * k)),
                                io::get_f32(rec.data() + 4 * (engine::WORD_ELECTRIC + 2 * k + 1)));
            M[k] = num::complex(io::get_f32(rec.data() + 4 * (engine::WORD_MAGNETIC + 2 * k)),
                                io::get_f32(rec.data() + 4 * (engine::WORD_MAGNETIC + 2 * k + 1)));
        }
        if (!carries_current(J) && !carries_current(M)) continue;
        for (int a = 0; a < na; ++a) {
            const auto& q = CURRENP.RP[static_cast<std::size_t>(active_sources[static_cast<std::size_t>(a)])];
            const double dx = D(p[0]) - D(q[0]), dy = D(p[1]) - D(q[1]), dz = D(p[2]) - D(q[2]);
            if (dx * dx + dy * dy + dz * dz < tiny * tiny) return true;
        }
    }
    return false;
}

num::complex reaction_sum(float d, float phi, bool& coincident) {
    const float off[3] = {store(D(d) * std::cos(D(phi))), store(D(d) * std::sin(D(phi))), 0.0f};
    const float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float org[3] = {0.0f, 0.0f, 0.0f};
    engine::reset_near_field_guard();
    const num::complex half = POWCOL(COPY_FILE, off, rot, org);
    const num::complex s = store(num::D(half) * 2.0);
    // Coincident elements without current are harmless (the engine leaves
    // every coincident pair out); a pair that both carry current makes the
    // reaction at this spacing meaningless.
    coincident = !std::isfinite(s.real()) || !std::isfinite(s.imag()) ||
                 (engine::near_field_guard.coincident > 0 && receiving_on_source(COPY_FILE, off));
    return s;
}

}  // namespace coupling
