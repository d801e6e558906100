// Antenna patterns on polar charts, written as HP-GL plot files: a pattern
// of dB values at equally spaced angles drawn around a chart of concentric
// circles and radials, smoothly interpolated (Lagrange through four points)
// or in straight segments, on a full chart (0 to 360 degrees) or a half
// chart (-90 to +90 degrees).
//
// Angles are in degrees; a pattern angle a is drawn in the direction
// a + rotation counterclockwise from the page's +x direction.  The radius of
// a pattern value v against the reference level (the value at the outer
// circle) is the chart radius times, by scale kind,
//   1  dB:      max(v - reference, -40) / 40 + 1  (centre -40 dB)
//   2  power:   10^((v - reference) / 10)
//   3  voltage: 10^((v - reference) / 20)
// The dialogues place the chart at (5.1, 4.0) in with radius 3.75 in.
#pragma once

#include <array>
#include <string>

// Shared record of the half-chart dialogue: 2 once it has started a chart.
struct PlotCc { int IHFLAG = 0; };
extern PlotCc PLOTCC;

// Pattern points the interpolated curve holds after thinning, and its angle
// and radius tables (two more entries close a full circle).
constexpr int APPLP_MAX_POINTS = 1441;
constexpr int APPLP_TABLE = APPLP_MAX_POINTS + 2;
// Points of a pattern of straight segments.
constexpr int APATQ_MAX_POINTS = 32768;
// Largest angle step (degrees) of the interpolated curve: one full turn.
constexpr float APPLP_MAX_STEP = 360.0f;
// Most labels around a chart (one per degree).
constexpr int POLAR_MAX_LABELS = 360;
// Chart placement of the dialogues, inches.
constexpr float POLAR_XC = 5.1f, POLAR_YC = 4.0f, POLAR_RADIUS = 3.75f;

// Static state of the polar routines, kept for the life of the process:
// each dialogue's own (PPATP, PPATQ, PPATH; PPATH's started flag is
// PLOTCC.IHFLAG) and APPLP's tables.  ppatp_state(), ppatq_state() and
// applp_state() show them; reset_polar() sets them and PLOTCC back to their
// start.
struct PolarDialogState {
    int started = 0;                          // 2 once a chart was started
    std::string file = std::string(40, ' ');  // plot file name
    int pattern = 0, pen = 0, kind = 0;       // line pattern, pen, scale kind
    float xc = 0, yc = 0, radius = 0;         // chart placement
};
struct ApplpState {
    std::array<float, APPLP_TABLE> A{}, R{};  // angles and radius factors
    std::array<float, 4> WA{}, WR{};          // interpolation window
};
const PolarDialogState& ppatp_state();
const PolarDialogState& ppatq_state();
const ApplpState& applp_state();
void reset_polar();

// Dialogue and drawing of an interpolated pattern on the full chart; answers
// from `channel`.  `device` is set to 2 (a plot file).
void PPATP(float first, float last, float step, const float* pattern, float reference, int& device,
           int channel);
// The same on the half chart; asks for the dash step.
void PPATH(float first, float last, float step, const float* pattern, float reference, int& device,
           int channel);
// Dialogue and drawing of a pattern of straight segments on the full chart;
// `device` is the caller's (2: a plot file; 1 ends the program).
void PPATQ(float first, float last, float step, const float* pattern, float reference, int device,
           int channel);
// A pattern of straight segments on the full chart without dialogue, into
// the plot file already open; chart switch 1 draws the chart first.
void PPATR(float first, float last, float step, const float* pattern, float reference, int npat, int pen,
           int chart);

// Both pattern curves: a closed curve (last angle within 1.2 plotting steps
// of the first, around the circle) draws back to its start; the pen is then
// lifted at the curve's last point.
//
// The interpolated pattern curve: values first, first + step, ... last of
// `pattern` (a dashed curve of steps below one degree plots every m-th
// value, m = INT(1 / step + 0.1), at the angles of those values), scale kind
// `kind`, line pattern `npat`, chart radius and centre in inches.  `pattern`
// holds the values of the angles first, first + step, ... last; a thinned
// curve never reads past them.  Refused with a console message: an angle step
// of zero or beyond a full turn, more than 1441 points after thinning.
void APPLP(float first, float last, float step, const float* pattern, int kind, float reference, int npat,
           float radius, float xc, float yc, float rotation);
// The pattern curve of straight segments (scale kinds 1 to 3; another kind
// keeps the previous point's factor, 0 for the first).  Refused with a console
// message: an angle step of zero, more than 32768 points.
void APATQ(float first, float last, float step, const float* pattern, int kind, float reference, int npat,
           float radius, float xc, float yc, float rotation);

// Lagrange interpolation at x through the n points (xa, ya), xa distinct.
float ALGIP(float x, const float* xa, const float* ya, int n);

// Simple chart: four diameters and circles of 1, 3/4, 1/2 and 1/4 radius.
void CHART(float xc, float yc, float r);
// Circle of 180 chords in line pattern `npat`.
void CIRCL(float xc, float yc, float r, int npat);
// Detailed full chart: 24 radials, 8 circles, the dotted -3 dB circle, short
// axes and the labels.
void SACHART(float xc, float yc, float r);
// Detailed half chart from -90 to +90 degrees.
void SACHARH(float xc, float yc, float r);
// Angle labels every `step` degrees and the 10, 20, 30 dB ring labels of the
// full and of the half chart.  More than 360 angle labels (or a zero step)
// are refused with a console message.
void POCLAB(float r, float xc, float yc, float step);
void POCLAH(float r, float xc, float yc, float step);
