// The mutual terms of the coupling programs: the reaction of the element on
// a translated copy of itself, the far-region form j F exp(-jx)/x and the
// coupling amplitude of a normalized mutual impedance.
#pragma once

#include "current.h"
#include "numerics.h"

namespace coupling {

// Far-region normalized mutual impedance j g exp(-jx)/x, x = 2 pi s.
num::complex far_mutual(float g, float s);
// The same with a complex factor g.
num::complex far_mutual(num::complex g, float s);

// The amplitude q with z = 2q/(1 - q^2): q = z / (1 + sqrt(1 + z^2)).
num::complex coupling_amplitude(num::complex z);

// The reaction sum S (twice POWCOL's value) of the set `source` on the set
// `receiver` moved by d (cos phi, sin phi, 0) metres.  `coincident` is set
// when a receiving point carrying current fell on a source point carrying
// current, or the value is not finite (then it is not a valid reaction).
num::complex reaction_sum(const engine::CurrentSet& source, const engine::CurrentSet& receiver, float d, float phi,
                          bool& coincident);
// The same of the system's set (CURRENP) on the copy in the current file on
// channel 20.
num::complex reaction_sum(float d, float phi, bool& coincident);

}  // namespace coupling
