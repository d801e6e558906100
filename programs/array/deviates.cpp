// Uniform and normal deviates for the random feed errors.
#include "deviates.h"

#include <cmath>

#include "numerics.h"

using num::D;
using num::store;

namespace deviates {

namespace {
Ran1State ran1;
GasdevState gasdev;
}  // namespace

const Ran1State& ran1_state() { return ran1; }
const GasdevState& gasdev_state() { return gasdev; }

// A new seed passed to RAN1 refills the table but leaves a cached normal deviate waiting, so
// replaying a GASDEV sequence from its start needs this reset as well.
void reset_deviates() {
    ran1 = Ran1State();
    gasdev = GasdevState();
}

// Works because IM = IA * IQ + IR: for s from 1 to IM - 1 both products stay below IM, and a
// negative difference needs just one IM added. From s = 1, k is 0 and s becomes 16807.
void schrage(std::int32_t& s) {
    const std::int32_t k = s / IQ;
    s = IA * (s - k * IQ) - IR * k;
    if (s < 0) s += IM;
}

float RAN1(std::int32_t& state) {
    Ran1State& st = ran1;
    // A zero last output marks an unfilled table, so the first call seeds even from a positive
    // word, which the negation and the clamp turn into 1. Seeds 0 and -1 also start from 1.
    if (state <= 0 || st.last == 0) {
        // Seed: eight warm-up steps, then the table filled from its end.
        state = state == INT32_MIN ? 1 : -state;
        if (state < 1) state = 1;
        for (int j = NTAB + 7; j >= 0; --j) {
            schrage(state);
            if (j < NTAB) st.table[j] = state;
        }
        st.last = st.table[0];
    }
    schrage(state);
    // The previous output picks the slot: last is 1 to IM - 1, so j is 0 to 31.
    const int j = st.last / NDIV;
    st.last = st.table[j];
    st.table[j] = state;
    const float am = store(1.0 / D(static_cast<float>(IM)));
    const float r = store(D(am) * st.last);
    // Rounding to single precision can give exactly 1 for the largest outputs; the cap keeps the
    // result below 1.
    return r > RNMX ? RNMX : r;
}

float GASDEV(std::int32_t& state) {
    GasdevState& st = gasdev;
    if (st.cached) {
        st.cached = false;
        return st.value;
    }
    float a = 0.0f, b = 0.0f, r = 0.0f;
    do {
        a = store(2.0 * D(RAN1(state)) - 1.0);
        b = store(2.0 * D(RAN1(state)) - 1.0);
        r = store(D(a) * D(a) + D(b) * D(b));
    } while (r >= 1.0f || r == 0.0f);
    const float f = store(std::sqrt(-2.0 * std::log(D(r)) / D(r)));
    st.value = store(D(a) * D(f));
    st.cached = true;
    return store(D(b) * D(f));
}

}  // namespace deviates
