// The interactive x-y graph: given a table of X and Y values it holds the
// whole graph dialogue (axis limits, plot file, titles, line pattern, pen,
// trace legend) and draws the curve into an HP-GL plot file with frame, grid,
// ticks, numbers, axis titles, page titles and a trace legend.  Several
// curves can share one page.
//
// The dialogue and the drawing are separate steps: the dialogue returns the
// settings of the curve and its page (GraphSettings), the drawing takes the
// settings and the data.  RCPLT does both, in the dialogue's order: the
// questions of the page and the curve, the new page's plot file opened, the
// trace legend's questions, then the drawing.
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

// One axis of the page: data values at the frame's edges and the label
// increment (the step of the grid lines, ticks and numbers).
struct GraphAxis {
    float start = 0, stop = 0, step = 0;
};

// A title of 76 characters and the position of its last non-blank one.
struct GraphTitle {
    std::string text = std::string(76, ' ');
    int length = 0;
};

// The trace legend row of one curve.
struct TraceLegend {
    bool page_has_legend = false;   // the page's first curve was labelled: the narrower frame
    bool labelled = false;          // this curve has a legend row
    std::string upper, lower;       // its labels, the first 16 and 20 characters of the answers
};

// Everything the drawing of one curve and its page needs, as the graph
// dialogue left it.
struct GraphSettings {
    GraphAxis x, y;
    std::string file;          // plot file name
    int device = 0;            // passed to PINITF (2: a plot file)
    bool new_page = false;     // the curve starts a page: a new plot file
    bool whole_page = true;    // draw grid, axes, numbers and titles after the curve
                               // (false for a further curve on a page already drawn)
    int row = 1;               // the curve's number on its page, its legend row
    bool grid = false;         // frame, grid lines and axis lines with ticks
    int grid_pattern = 1;      // dash cycle of the grid lines
    bool numbers = false;      // the numbers along both axes
    float xnum_step = 0, ynum_step = 0;   // number steps
    float xmul = 1, ymul = 1;             // number multipliers
    GraphTitle xtitle, ytitle, lower, upper;
    bool draw_lower = false, draw_upper = false;   // the page titles
    int steps = 0;             // interpolated points between neighbouring data points
    int pattern = 0;           // line pattern of the curve
    int pen = 0;
    TraceLegend legend;
};

// The graph dialogue of one curve up to its pen: whether it goes onto the
// page already drawn or a new one, the new page's axes (the data's ranges
// shown first), plot file and titles, then the curve's steps, pattern and
// pen.  The answers are kept for the life of the process, so that later
// curves can share a page or a layout.  The trace legend is asked apart
// (ask_trace_legend), after the new page's plot file is opened.
GraphSettings ask_graph(const float* X, const float* Y, int N, int channel);

// The trace legend's questions of the curve ask_graph has just asked for:
// asked for the first curve of a page, and for every further curve of a
// page whose first curve was labelled.  Labels longer than the legend holds
// are cut, and the console says so.
TraceLegend ask_trace_legend(int channel);

// Open the plot file of a new page (closing the previous one).
void open_graph_page(const GraphSettings& settings);

// Draw the curve (X, Y) of N points with its legend row into the open plot
// file and, for the first curve of a page, the rest of the page: frame,
// grid, axes, numbers, axis titles and page titles.  Sets the frame and dash
// step of PLOTIF.
void draw_graph(const GraphSettings& settings, const float* X, const float* Y, int N);

// The answers of the graph dialogue back to their start (a first call
// starts a new page with new axes and a new layout).
void reset_rcplt();
