// Physical and numerical constants of the suite, with the values the
// programs state.  Every routine takes its constants from here.
#pragma once

#include <array>

namespace constants {

constexpr float PI = 3.1415927f;            // single-precision pi
constexpr double DPI = 3.141592654;         // pi where the integrals need double
constexpr float DEGREE = 0.01745329f;       // radians per degree
constexpr float LIGHT_SPEED = 0.2997925f;   // m/ns: wavelength in m = 0.2997925 / f(GHz)
constexpr float ETA0 = 376.73f;             // free-space impedance, ohm
constexpr float GAIN_FACTOR = 0.182637f;    // (component * 0.182637)^2 is a gain for a unit-power element
constexpr float LIGHT_SPEED_INCH = 11.80285f;  // inch/ns, array programs
constexpr float WAVENUMBER_INCH = 0.5323447f;  // rad/inch per GHz, array programs
constexpr double EPS0 = 0.008854185;        // nF/m (lengths in m, times in ns)

// Length units of the coupling programs: codes 1 to 5 (in., ft, mm, cm, m).
constexpr std::array<float, 5> UNIT_TO_METRE = {0.0254f, 0.3048f, 0.001f, 0.01f, 1.0f};
constexpr std::array<const char*, 5> UNIT_LABEL = {" in.", " ft ", " mm ", " cm ", " m  "};

// Length units of the array programs, factors from inches.
constexpr std::array<float, 5> UNIT_FROM_INCH = {1.0f, 0.08333333f, 25.4f, 2.54f, 0.0254f};

}  // namespace constants
