// Everything of an x-y graph but the data curves: frame and grid, axis lines
// with ticks, the numbers along both axes, the axis titles and the rows of
// the trace legend.  Positions come from the plot state PLOTIF (frame,
// character cell, data origin and scales, dash step); a data value v lies at
// (v - XORIG) XSCAL + XLEFT on the x axis and (v - YORIG) YSCAL + YBOT on the
// y axis.  Lines are drawn through MOVEAP and MOVEPP; label texts go straight
// into the plot file on channel 13, and only when a plot file is open
// (IPUNIT = 13).
#pragma once

#include <string>

// Bottom axis line from XLEFT to XRIGHT with major ticks (0.2 in) every
// `step` from `start` to `stop` and minor ticks (0.1 in) between them.
void XSCALE(float start, float step, float stop);
// Left axis line from YBOT to YTOP with its ticks, as XSCALE.
void YSCALE(float start, float step, float stop);
// Most major tick intervals an axis draws; an axis that would need more
// (a zero or tiny step) gets its line only and a console message.
constexpr int MAX_AXIS_TICKS = 1000;

// Frame from (xmin, ymin) to (xmax, ymax) and grid lines every xstep and
// ystep in the dash cycle `pattern`; at most 100 lines per direction.
void GRIDL(float xstep, float ystep, float xmin, float ymin, float xmax, float ymax, int pattern);
constexpr int MAX_GRID_LINES = 100;

// GRIDL keeps the height of the last horizontal grid line drawn, where its
// final pen-up move goes, for a later call that draws none; back to 0.
void reset_gridl();

// Numbers along both axes, one per grid line from the start of each, each
// value multiplied by xmul or ymul before it is printed; at most 101 per
// axis.  Each number is centred on its tick; the y numbers stay within the
// frame's height, neighbours are kept apart, and numbers too long for their
// grid are lettered smaller or, on a grid too fine for that, on every n-th
// line only (with a console message).
void GRDLB(float xstep, float ystep, float xmin, float ymin, float xmax, float ymax, float xmul,
           float ymul);
constexpr int MAX_AXIS_NUMBERS = 100;

// Format v with nint integer digits and ndec decimals (truncated, not
// rounded) into nw two-character words, at most NUMBH_MAX_WORDS: `words`
// must hold that many entries.  A number whose text would not fit in 12
// characters (or that is not finite) is refused with a console message:
// nw = 0.
constexpr int NUMBH_MAX_WORDS = 6;
void NUMBH(float v, std::string* words, int nint, int ndec, int& nw);

// x-axis title: the first n characters of `title` (76 characters), centred
// under the frame.
void XNAME(const std::string& title, int n);
// y-axis title, lettered upwards left of the frame.
void YNAME(const std::string& title, int n);

// Legend row `row` (1 at the top) right of the frame: a sample line of nine
// dash steps in `pattern` and the two labels (16 and 20 characters), in a
// character cell 2/3 of the current one.  Pattern 0 has no line, so its row
// has no sample line.
void TRACEL(int row, int pattern, const std::string& label1, const std::string& label2);

// Set XORIG, YORIG, XSCAL, YSCAL from the axis limits; with flag 1 draw both
// axes; when a plot file is open, the axis numbers.  Equal limits on an axis
// are refused with a console message (nothing changed or drawn).
void GRAF(float xmin, float xstep, float xmax, float ymin, float ystep, float ymax, int flag,
          float xmul, float ymul);
