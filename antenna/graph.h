// The interactive x-y graph: given a table of X and Y values it holds the
// whole graph dialogue (axis limits, plot file, titles, line pattern, pen,
// trace legend) and draws the curve into an HP-GL plot file with frame, grid,
// ticks, numbers, axis titles, page titles and a trace legend.  Several
// curves can share one page.
//
// The program's form of the graph (set_plot_form() of curves.h, chosen once
// at start) decides whether the y-axis answers read from the answer file are
// echoed (current form) or not (older form), and how the curve is drawn.
#pragma once

#include <string>

#include "curves.h"

// Graph of the N points (X, Y), X strictly increasing, N 1 to 32768; answers
// are read from `channel` (callers pass INPUTL.INUNIT) and echoed when it is
// the answer file.
void RCPLT(const float* X, const float* Y, int N, int channel);

// Static state of RCPLT, kept for the life of the process: it lets later
// curves share a page or a layout.
struct RcpltState {
    int curve = 0;          // number of the curve on the current page
    int layout = -1;        // last answer to " Use same plot layout? "
    int same_page = 0;      // last answer to " Plot on Same Page? "
    int device = 0;         // passed to PINITF; 2 once axis limits were read
    float xdmin = 0, xdmax = 0, ydmin = 0, ydmax = 0;   // data ranges of the page's first curve
    float xstart = 0, xstop = 0, xinc = 0;              // x axis
    float ystart = 0, ystop = 0, yinc = 0;              // y axis
    std::string file = std::string(40, ' ');            // plot file name
    int grid = 0, grid_pen = 0, grid_pattern = 0;       // grid switches
    int scale_routine = 0;                              // -1: the bundled scale routine is not used
    int number_switch = 0;                              // axis numbers drawn unless -1
    float xnum_step = 0, ynum_step = 0;                 // number steps
    float xmul = 0, ymul = 0;                           // number multipliers
    std::string xtitle = std::string(76, ' '), ytitle = std::string(76, ' ');
    std::string lower = std::string(76, ' '), upper = std::string(76, ' ');
    int nxtitle = 0, nytitle = 0, nlower = 0, nupper = 0;   // title lengths
    std::string trace_upper = std::string(76, ' '), trace_lower = std::string(76, ' ');
    int nt1 = 0, nt2 = 0;                               // lengths of the trace label texts
    int flag_x = 0, flag_y = 0, flag_lower = 0, flag_upper = 0, flag_t1 = 0, flag_t2 = 0;
    int lower_switch = 0, upper_switch = 0;             // page titles drawn unless -1
    int steps = 0, pattern = 0, pen = 0;                // last answers
    int page_legend = 0;                                // " Label trace? " of the page's first curve
    int trace_label = 0;                                // " Label trace? " of the current curve
};
extern RcpltState RCPLT_STATE;
void reset_rcplt();
