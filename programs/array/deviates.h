// Random feed errors: RAN1, a uniform deviate in (0, 1) from the minimal
// standard generator of Park and Miller (multiplier 16807, modulus 2^31 - 1,
// Schrage's decomposition) behind a Bays-Durham shuffle table of 32 entries,
// and GASDEV, a normal deviate (mean 0, variance 1) by the polar form of the
// Box-Muller method, which returns the two deviates of a pair on successive
// calls.
//
// The caller owns the generator's seed word: a negative value (re)seeds, and
// it must be left unchanged between draws.  The shuffle table and the cached
// deviate are kept by the routines between calls.
#pragma once

#include <array>
#include <cstdint>

namespace deviates {

constexpr std::int32_t IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836;
constexpr int NTAB = 32;
constexpr std::int32_t NDIV = 1 + (IM - 1) / NTAB;  // 67108864
constexpr float RNMX = 0.99999988f;                  // 1 - 1.2e-7 in single precision

// RAN1's shuffle table and last output, 0 at start.
struct Ran1State {
    std::array<std::int32_t, NTAB> table{};
    std::int32_t last = 0;
};
const Ran1State& ran1_state();

// GASDEV's cached second deviate of a pair.
struct GasdevState {
    bool cached = false;
    float value = 0.0f;
};
const GasdevState& gasdev_state();

// Both back to their start.
void reset_deviates();

// One Schrage step: s = IA s mod IM without 32-bit overflow.
void schrage(std::int32_t& s);

float RAN1(std::int32_t& state);
float GASDEV(std::int32_t& state);

}  // namespace deviates
