// The interactive x-y graph: the graph dialogue and the drawing of one curve
// and, for the first curve of a page, of the whole page (frame, grid, axes,
// numbers, axis titles, page titles).
#include "graph.h"

#include <algorithm>
#include <cmath>

#include "axes.h"
#include "curves.h"
#include "dialogue.h"
#include "io.h"
#include "numerics.h"
#include "plot_driver.h"

using num::D;
using num::store;

RcpltState RCPLT_STATE;

void reset_rcplt() { RCPLT_STATE = RcpltState{}; }

namespace {

constexpr int UPPER_TRACE_WIDTH = 16;
constexpr int LOWER_TRACE_WIDTH = 20;
constexpr float DASH_STEP = 0.05f;   // inch

// Page layout, inches.
constexpr float FRAME_LEFT = 1.5f;
constexpr float FRAME_BOTTOM = 1.2f;
constexpr float FRAME_RIGHT_LEGEND = 8.7f;
constexpr float FRAME_TOP_LEGEND = 6.0f;
constexpr float FRAME_RIGHT = 9.0f;
constexpr float FRAME_TOP = 6.2f;

// A line of the console before a title is read (the title reader may show
// the title being edited on the next line).
void title_prompt(const char* text) { io::write_record(io::CONSOLE, text); }

// The legend holds the first `width` characters of a trace label (what fits
// beside the frame); a longer label is drawn cut, and the console says so.
void say_if_cut(const char* which, const std::string& label, int length, int width) {
    if (length <= width) return;
    io::write_record(io::CONSOLE, std::string(" ") + which + " trace label cut to its first " +
                                      std::to_string(width) + " characters: " +
                                      label.substr(0, static_cast<std::size_t>(width)));
}

// One label record "LB" with the first n characters of a title, then the
// label-end record.
void page_label(const std::string& title, int n) {
    io::write_record(PLOT_CHANNEL, "LB" + title.substr(0, static_cast<std::size_t>(std::max(n, 0))));
    io::write_free(PLOT_CHANNEL, {std::string(1, '\x03')});
}

// Why the axes of the page cannot be drawn, "" when they can: both axes need
// finite limits that differ and a finite, non-zero label increment that runs
// from the start towards the stop.
std::string axes_fault(const RcpltState& s) {
    auto fault = [](const char* axis, float start, float stop, float inc) -> std::string {
        if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(inc))
            return std::string(axis) + " axis values not finite";
        if (start == stop) return std::string(axis) + " axis start equals stop";
        if (inc == 0.0f) return std::string(axis) + " axis label increment is 0";
        // An increment against the axis direction gives no tick or grid line
        // and a hundred numbers running off the page.
        if ((D(stop) - D(start)) * D(inc) < 0.0)
            return std::string(axis) + " axis label increment has the wrong sign";
        return "";
    };
    std::string f = fault("x", s.xstart, s.xstop, s.xinc);
    if (f.empty()) f = fault("y", s.ystart, s.ystop, s.yinc);
    return f;
}

}  // namespace

void RCPLT(const float* X, const float* Y, int N, int channel) {
    RcpltState& s = RCPLT_STATE;
    const bool older = plot_form() == PlotForm::Older;

    // A later curve: same page, or a new page with the same layout, or
    // a new page with new axes.
    s.curve += 1;
    bool new_axes = s.curve == 1;
    bool to_pattern = false;
    if (!new_axes) {
        s.same_page = dialogue::ask_nyes(" Plot on Same Page? ");
        if (s.same_page == 1) {
            to_pattern = true;
        } else {
            s.layout = dialogue::ask_nyes(" Use same plot layout? ");
            if (s.layout == 1) {
                s.curve = 1;
            } else {
                s.device = 0;
                new_axes = true;
            }
        }
    }

    if (!to_pattern) {
        // New axes from the range of the data.
        if (new_axes) {
            s.curve = 1;
            const int n = std::max(N, 0);
            if (n > 0) {
                s.xdmin = *std::min_element(X, X + n);
                s.xdmax = *std::max_element(X, X + n);
                s.ydmin = *std::min_element(Y, Y + n);
                s.ydmax = *std::max_element(Y, Y + n);
            }
            io::write_record(io::CONSOLE,
                             " X axis limits: " + io::PE(s.xdmin, 13, 4) + io::PE(s.xdmax, 13, 4));
            io::write_prompt(io::CONSOLE, " Enter X axis: start,stop,label increment ");
            io::read_answer(channel, {&s.xstart, &s.xstop, &s.xinc});
            io::write_record(io::CONSOLE,
                             " Y axis limits: " + io::PE(s.ydmin, 13, 4) + io::PE(s.ydmax, 13, 4));
            io::write_prompt(io::CONSOLE, " Enter Y axis: start,stop,label increment ");
            // The older form does not echo the y-axis answers.
            if (older)
                io::read_list(channel, {&s.ystart, &s.ystop, &s.yinc});
            else
                io::read_answer(channel, {&s.ystart, &s.ystop, &s.yinc});
            s.device = 2;
        }

        // The plot file.
        s.file = read_plot_file_name(channel);

        // Titles.
        if (s.layout == 1) {
            if (dialogue::ask_nyes(" Change lower title? ") == 1) {
                title_prompt(" Enter Lower Title");
                TITLL(s.lower, s.nlower, channel, s.flag_lower);
                s.lower_switch = 1;
            }
            if (dialogue::ask_nyes(" Change or add upper title? ") == 1) {
                title_prompt(" Enter upper title ");
                TITLL(s.upper, s.nupper, channel, s.flag_upper);
                s.upper_switch = 1;
            }
        } else {
            s.grid = 1;
            s.grid_pen = 1;
            s.grid_pattern = 1;
            s.scale_routine = -1;
            title_prompt(" Enter X axis title");
            TITLL(s.xtitle, s.nxtitle, channel, s.flag_x);
            title_prompt(" Enter Y axis title");
            TITLL(s.ytitle, s.nytitle, channel, s.flag_y);
            s.number_switch = 1;
            s.xnum_step = s.xinc;
            s.ynum_step = s.yinc;
            s.xmul = 1.0f;
            s.ymul = 1.0f;
            s.lower_switch = dialogue::ask_nyes(" Add Title? ");
            if (s.lower_switch == 1) {
                title_prompt(" Enter Lower Title");
                TITLL(s.lower, s.nlower, channel, s.flag_lower);
            }
            s.upper_switch = dialogue::ask_nyes(" Add Upper Title? ");
            if (s.upper_switch == 1) {
                title_prompt(" Enter Upper Title");
                TITLL(s.upper, s.nupper, channel, s.flag_upper);
            }
            PLOTIF.DASHL = DASH_STEP;
        }
    }

    // Steps, pattern and pen of this curve.
    io::write_prompt(io::CONSOLE, " Enter # of steps between data, Plot Pattern ");
    io::read_answer(channel, {&s.steps, &s.pattern});
    PLOTIF.DASHL = s.pattern == 1 ? 0.0f : DASH_STEP;
    io::write_prompt(io::CONSOLE, " Enter Pen Number ");
    io::read_answer(channel, {&s.pen});

    // A new page starts a new plot file (closing the previous one).
    if (s.curve == 1) PINITF(s.device, s.file);

    // The trace legend: asked for every curve of a page whose first
    // curve was labelled.
    if (s.page_legend == 1 || s.curve == 1) {
        s.trace_label = dialogue::ask_nyes(" Label trace? ");
        if (s.curve == 1) s.page_legend = s.trace_label;
        if (s.trace_label == 1) {
            title_prompt(" Enter upper trace label");
            TITLL(s.trace_upper, s.nt1, channel, s.flag_t1);
            say_if_cut("Upper", s.trace_upper, s.nt1, UPPER_TRACE_WIDTH);
            title_prompt(" Enter lower trace label");
            TITLL(s.trace_lower, s.nt2, channel, s.flag_t2);
            say_if_cut("Lower", s.trace_lower, s.nt2, LOWER_TRACE_WIDTH);
        }
    }

    // The frame, narrower and lower when the page has a legend.
    PLOTIF.XLEFT = FRAME_LEFT;
    PLOTIF.YBOT = FRAME_BOTTOM;
    if (s.page_legend == 1) {
        PLOTIF.XRIGHT = FRAME_RIGHT_LEGEND;
        PLOTIF.YTOP = FRAME_TOP_LEGEND;
    } else {
        PLOTIF.XRIGHT = FRAME_RIGHT;
        PLOTIF.YTOP = FRAME_TOP;
    }

    // The curve; it sets the data origin and scales.
    PPEN(s.pen);
    RAPLC(X, Y, N, s.xstart, s.ystart, s.xstop, s.ystop, s.steps, s.pattern);

    // The legend row, its sample line in dash steps even for pattern 1.
    if (s.trace_label == 1) {
        PLOTIF.DASHL = DASH_STEP;
        TRACEL(s.curve, s.pattern, s.trace_upper.substr(0, UPPER_TRACE_WIDTH),
               s.trace_lower.substr(0, LOWER_TRACE_WIDTH));
    }

    // A further curve on a page already drawn.
    if (s.same_page == 1 && s.device == 2) return;

    // The grid, the axis lines and the numbers need usable scales: with an
    // unusable axis the page keeps its curve (if any) and its titles only.
    const std::string fault = axes_fault(s);
    if (!fault.empty()) io::write_record(io::CONSOLE, " Axes not drawn: " + fault);

    // Frame, grid and axis lines.
    if (s.grid == 1 && fault.empty()) {
        if (PLOTIF.IPUNIT == PLOT_CHANNEL) PPEN(1);
        GRIDL(s.xinc, s.yinc, s.xstart, s.ystart, s.xstop, s.ystop, s.grid_pattern);
        XSCALE(s.xstart, s.xinc, s.xstop);
        YSCALE(s.ystart, s.yinc, s.ystop);
    }

    // Numbers, axis titles and the page titles.
    if (s.device == 2) {
        if (s.number_switch != -1 && fault.empty())
            GRDLB(s.xnum_step, s.ynum_step, s.xstart, s.ystart, s.xstop, s.ystop, s.xmul, s.ymul);
        XNAME(s.xtitle, s.nxtitle);
        YNAME(s.ytitle, s.nytitle);
        const float xa = store(D(PLOTIF.XLEFT) + D(PLOTIF.CHWID));
        const float ya = store(D(PLOTIF.YTOP) + D(PLOTIF.CHHGT) / 3.0);
        if (s.lower_switch != -1) {
            MOVEAP(-1, xa, ya);
            page_label(s.lower, s.nlower);
        }
        if (s.upper_switch != -1) {
            // The upper title in characters 1.5 times the cell, one character
            // height above the lower title's line.
            const float w = PLOTIF.CHWID;
            const float h = PLOTIF.CHHGT;
            LTSIZE(store(1.5 * D(w)), store(1.5 * D(h)));
            MOVEAP(-1, xa, store(D(ya) + D(h)));
            page_label(s.upper, s.nupper);
            LTSIZE(w, h);
        }
    }
}
