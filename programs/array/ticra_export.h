// The TICRA array exporter jandro: an array file becomes a TICRA element-
// position file (.isp) and, per beam, an excitation file (.exi), with a
// quadratic phase taper, beam steering, phase quantization, an array
// efficiency and random amplitude and phase feed errors; every beam is
// listed in "jandro.out".
#pragma once

namespace ticra {

// Amplitude written for an element whose amplitude vanishes (no excitation,
// or a feed error that drives it to zero or below), dB.
constexpr float FLOOR_DB = -240.0f;

// Phase bits of the quantizer: 1 to MAX_BITS.
constexpr int MAX_BITS = 16;

// The phase quantized to `bits` bits (at least 1), radians in 0 to 2 pi: the
// nearest multiple of 360 / 2^bits degrees, a value halfway going to the
// lower one, a negative phase whose nearest multiple is 0 giving 2 pi.
float QUPHS(float phase, int bits);

// Run jandro from its first question to its end.
void run();

}  // namespace ticra
