// Mutual terms of the coupling programs.
#include "mutual_terms.h"

#include <cmath>

#include "constants.h"
#include "coupling_dialogue.h"
#include "nearfield.h"

using num::D;
using num::store;

namespace coupling {

num::complex far_mutual(float g, float s) {
    const float x = store(2.0 * D(constants::PI) * D(s));
    return store(num::dcomplex(D(g) * std::sin(D(x)) / D(x), D(g) * std::cos(D(x)) / D(x)));
}

num::complex far_mutual(num::complex g, float s) {
    const float x = store(2.0 * D(constants::PI) * D(s));
    // j g exp(-jx)/x = g (sin x + j cos x)/x
    return store(num::D(g) * num::dcomplex(std::sin(D(x)), std::cos(D(x))) / D(x));
}

num::complex coupling_amplitude(num::complex z) {
    const num::dcomplex zz = num::D(z);
    return store(zz / (1.0 + std::sqrt(1.0 + zz * zz)));
}

num::complex reaction_sum(const engine::CurrentSet& source, const engine::CurrentSet& receiver, float d, float phi,
                          bool& coincident) {
    const engine::Vec3 off = {store(D(d) * std::cos(D(phi))), store(D(d) * std::sin(D(phi))), 0.0f};
    const engine::HalfReaction half = engine::reaction_of(source, receiver, off);
    const num::complex s = store(num::D(half.value) * 2.0);
    // Coincident elements without current are harmless (the engine leaves
    // every coincident pair out); a pair that both carry current makes the
    // reaction at this spacing meaningless.
    coincident = !std::isfinite(s.real()) || !std::isfinite(s.imag()) ||
                 (half.coincident > 0 && engine::receiving_on_source(source, receiver, off));
    return s;
}

num::complex reaction_sum(float d, float phi, bool& coincident) {
    return reaction_sum(CURRENP, engine::read_current_set(COPY_FILE), d, phi, coincident);
}

}  // namespace coupling
