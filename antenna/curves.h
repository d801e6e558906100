// Drawing a data curve into the current graph as a smooth line: natural
// cubic spline through the data, sub-steps between the data points,
// resampling of long curves, clamping to the axis ranges, solid or dashed.
#pragma once

#include <array>
#include <cstddef>

// The two forms of the curve drawing (and of the interactive graph that uses
// it) that the programs carry.  A program chooses its form once, at start,
// with set_plot_form(); the choice holds for the rest of the process.
//   Current: pattern 1 draws solid moves, pattern 2 or more dashed moves,
//            pattern 0 or less draws nothing; the graph echoes all six axis
//            answers read from the answer file.
//   Older:   every move is a dashed move with the caller's pattern number (a
//            negative number draws with its own cycle, 0 draws nothing); the
//            graph does not echo the three y-axis answers.
enum class PlotForm { Current, Older };

void set_plot_form(PlotForm form);
PlotForm plot_form();

// V clamped to the axis range VMIN to VMAX; SCALE > 0 for an axis that runs
// from a smaller to a larger value, SCALE <= 0 for one that runs the other way.
float PLIMIT(float V, float VMIN, float VMAX, float SCALE);

// Sizes of the curve routine's work tables.
constexpr std::size_t RAPLC_MAX_DATA = 32768;   // points of the caller's curve
constexpr std::size_t RAPLC_MAX_WORK = 7001;    // points of the curve actually drawn
constexpr int RAPLC_WORK_PIECES = 7000;         // pieces drawn at most for a resampled curve

// Work tables of RAPLC, kept for the life of the process; raplc_state()
// shows those of the last curve drawn, reset_raplc() clears them.
struct RaplcState {
    std::array<float, RAPLC_MAX_DATA> B{}, C{}, D{};      // data spline
    std::array<float, RAPLC_MAX_WORK> XW{}, YW{};          // work curve
    std::array<float, RAPLC_MAX_WORK> BW{}, CW{}, DW{};    // work spline
    int M = 0;                                             // work point count
};
const RaplcState& raplc_state();
void reset_raplc();

// Draw the curve (X, Y), N points with X strictly increasing, into the frame
// of PLOTIF with the axes XMIN to XMAX and YMIN to YMAX: NSTEP interpolated
// points between neighbouring curve points, pattern IPAT (1 solid, 2 or more
// dashed, 0 or less no line in the current form).  Sets XORIG, YORIG, XSCAL
// and YSCAL of PLOTIF.  The plot file must be open and the pen chosen.
//
// Refused with a message on the console (" Curve not drawn: ..."), drawing
// nothing: an axis whose start equals its stop or whose limits are not
// finite (no scale; PLOTIF is left as it was); N outside 1 to 32768 or NSTEP
// negative (more than the work tables hold), or a data value that is not
// finite (the spline through it has no finite value); for these the scales
// and origin are set.
void RAPLC(const float* X, const float* Y, int N, float XMIN, float YMIN, float XMAX, float YMAX,
           int NSTEP, int IPAT);
