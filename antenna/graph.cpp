// The interactive x-y graph: the graph dialogue, which keeps its answers for
// the life of the process, and the drawing of one curve and, for the first
// curve of a page, of the whole page (frame, grid, axes, numbers, axis
// titles, page titles).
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

// The answers of the graph dialogue, kept between calls.  The switches hold
// NYES answers (1 yes, -1 no, 0 neither) or the values the dialogue gives
// them; a page title is drawn unless its switch is -1.
struct GraphDialogue {
    int curve = 0;          // number of the curve on the current page
    int layout = -1;        // last answer to " Use same plot layout? "
    int same_page = 0;      // last answer to " Plot on Same Page? "
    int device = 0;         // passed to PINITF; 2 once axis limits were read
    float xdmin = 0, xdmax = 0, ydmin = 0, ydmax = 0;   // data ranges of the page's first curve
    GraphAxis x, y;
    std::string file = std::string(40, ' ');            // plot file name
    int grid = 0, grid_pen = 0, grid_pattern = 0;       // grid switches
    int scale_routine = 0;                              // -1: the bundled scale routine is not used
    int number_switch = 0;                              // axis numbers drawn unless -1
    float xnum_step = 0, ynum_step = 0;                 // number steps
    float xmul = 0, ymul = 0;                           // number multipliers
    GraphTitle xtitle, ytitle, lower, upper;
    GraphTitle trace_upper, trace_lower;                // trace label texts as entered
    int flag_x = 0, flag_y = 0, flag_lower = 0, flag_upper = 0, flag_t1 = 0, flag_t2 = 0;
    int lower_switch = 0, upper_switch = 0;             // page titles drawn unless -1
    int steps = 0, pattern = 0, pen = 0;                // last answers
    int page_legend = 0;                                // " Label trace? " of the page's first curve
    int trace_label = 0;                                // " Label trace? " of the current curve
};

GraphDialogue answers;

// Where the next curve goes.
enum class NextPage { Same, SameLayout, NewAxes };

// A title's prompt on a line of its own, then the title (the title reader
// may show the title being edited on the next line).
void read_title(const char* prompt, GraphTitle& title, int& flag, int channel) {
    io::write_record(io::CONSOLE, prompt);
    TITLL(title.text, title.length, channel, flag);
}

// The legend holds the first `width` characters of a trace label (what fits
// beside the frame); a longer label is drawn cut, and the console says so.
void say_if_cut(const char* which, const GraphTitle& label, int width) {
    if (label.length <= width) return;
    io::write_record(io::CONSOLE, std::string(" ") + which + " trace label cut to its first " +
                                      std::to_string(width) + " characters: " +
                                      label.text.substr(0, static_cast<std::size_t>(width)));
}

// A later curve: same page, or a new page with the same layout, or a new
// page with new axes.  The first curve ever has new axes.
NextPage ask_next_page(GraphDialogue& a) {
    a.curve += 1;
    if (a.curve == 1) return NextPage::NewAxes;
    a.same_page = dialogue::ask_nyes(" Plot on Same Page? ");
    if (a.same_page == 1) return NextPage::Same;
    a.layout = dialogue::ask_nyes(" Use same plot layout? ");
    if (a.layout == 1) {
        a.curve = 1;
        return NextPage::SameLayout;
    }
    a.device = 0;
    return NextPage::NewAxes;
}

// New axes, the range of the data shown first.  The older form does not
// echo the y-axis answers.
void ask_axes(GraphDialogue& a, const float* X, const float* Y, int N, int channel) {
    a.curve = 1;
    const int n = std::max(N, 0);
    if (n > 0) {
        a.xdmin = *std::min_element(X, X + n);
        a.xdmax = *std::max_element(X, X + n);
        a.ydmin = *std::min_element(Y, Y + n);
        a.ydmax = *std::max_element(Y, Y + n);
    }
    io::write_record(io::CONSOLE, " X axis limits: " + io::PE(a.xdmin, 13, 4) + io::PE(a.xdmax, 13, 4));
    io::write_prompt(io::CONSOLE, " Enter X axis: start,stop,label increment ");
    io::read_answer(channel, {&a.x.start, &a.x.stop, &a.x.step});
    io::write_record(io::CONSOLE, " Y axis limits: " + io::PE(a.ydmin, 13, 4) + io::PE(a.ydmax, 13, 4));
    io::write_prompt(io::CONSOLE, " Enter Y axis: start,stop,label increment ");
    if (plot_form() == PlotForm::Older)
        io::read_list(channel, {&a.y.start, &a.y.stop, &a.y.step});
    else
        io::read_answer(channel, {&a.y.start, &a.y.stop, &a.y.step});
    a.device = 2;
}

// A new page with the same layout: only the page titles may change.
void ask_changed_titles(GraphDialogue& a, int channel) {
    if (dialogue::ask_nyes(" Change lower title? ") == 1) {
        read_title(" Enter Lower Title", a.lower, a.flag_lower, channel);
        a.lower_switch = 1;
    }
    if (dialogue::ask_nyes(" Change or add upper title? ") == 1) {
        read_title(" Enter upper title ", a.upper, a.flag_upper, channel);
        a.upper_switch = 1;
    }
}

// A new layout: grid, axis titles, numbers and page titles.
void ask_layout(GraphDialogue& a, int channel) {
    a.grid = 1;
    a.grid_pen = 1;
    a.grid_pattern = 1;
    a.scale_routine = -1;
    read_title(" Enter X axis title", a.xtitle, a.flag_x, channel);
    read_title(" Enter Y axis title", a.ytitle, a.flag_y, channel);
    a.number_switch = 1;
    a.xnum_step = a.x.step;
    a.ynum_step = a.y.step;
    a.xmul = 1.0f;
    a.ymul = 1.0f;
    a.lower_switch = dialogue::ask_nyes(" Add Title? ");
    if (a.lower_switch == 1) read_title(" Enter Lower Title", a.lower, a.flag_lower, channel);
    a.upper_switch = dialogue::ask_nyes(" Add Upper Title? ");
    if (a.upper_switch == 1) read_title(" Enter Upper Title", a.upper, a.flag_upper, channel);
}

GraphSettings settings_of(const GraphDialogue& a) {
    GraphSettings s;
    s.x = a.x;
    s.y = a.y;
    s.file = a.file;
    s.device = a.device;
    s.new_page = a.curve == 1;
    s.whole_page = !(a.same_page == 1 && a.device == 2);
    s.row = a.curve;
    s.grid = a.grid == 1;
    s.grid_pattern = a.grid_pattern;
    s.numbers = a.number_switch != -1;
    s.xnum_step = a.xnum_step;
    s.ynum_step = a.ynum_step;
    s.xmul = a.xmul;
    s.ymul = a.ymul;
    s.xtitle = a.xtitle;
    s.ytitle = a.ytitle;
    s.lower = a.lower;
    s.upper = a.upper;
    s.draw_lower = a.lower_switch != -1;
    s.draw_upper = a.upper_switch != -1;
    s.steps = a.steps;
    s.pattern = a.pattern;
    s.pen = a.pen;
    return s;
}

// Why the axes of the page cannot be drawn, "" when they can: both axes need
// finite limits that differ and a finite, non-zero label increment that runs
// from the start towards the stop.
std::string axes_fault(const GraphSettings& s) {
    auto fault = [](const char* axis, const GraphAxis& a) -> std::string {
        if (!std::isfinite(a.start) || !std::isfinite(a.stop) || !std::isfinite(a.step))
            return std::string(axis) + " axis values not finite";
        if (a.start == a.stop) return std::string(axis) + " axis start equals stop";
        if (a.step == 0.0f) return std::string(axis) + " axis label increment is 0";
        // An increment against the axis direction gives no tick or grid line
        // and a hundred numbers running off the page.
        if ((D(a.stop) - D(a.start)) * D(a.step) < 0.0)
            return std::string(axis) + " axis label increment has the wrong sign";
        return "";
    };
    std::string f = fault("x", s.x);
    if (f.empty()) f = fault("y", s.y);
    return f;
}

// One label record "LB" with the first n characters of a title, then the
// label-end record.
void page_label(const GraphTitle& title) {
    io::write_record(PLOT_CHANNEL,
                     "LB" + title.text.substr(0, static_cast<std::size_t>(std::max(title.length, 0))));
    io::write_free(PLOT_CHANNEL, {std::string(1, '\x03')});
}

// The lower page title at (XLEFT + CHWID, YTOP + CHHGT / 3); the upper one
// in characters 1.5 times the cell, one character height above that line.
void draw_page_titles(const GraphSettings& s) {
    const float xa = store(D(PLOTIF.XLEFT) + D(PLOTIF.CHWID));
    const float ya = store(D(PLOTIF.YTOP) + D(PLOTIF.CHHGT) / 3.0);
    if (s.draw_lower) {
        MOVEAP(-1, xa, ya);
        page_label(s.lower);
    }
    if (s.draw_upper) {
        const float w = PLOTIF.CHWID;
        const float h = PLOTIF.CHHGT;
        LTSIZE(store(1.5 * D(w)), store(1.5 * D(h)));
        MOVEAP(-1, xa, store(D(ya) + D(h)));
        page_label(s.upper);
        LTSIZE(w, h);
    }
}

// The page around the first curve.  The grid, the axis lines and the
// numbers need usable scales: with an unusable axis the page keeps its curve
// (if any) and its titles only.
void draw_page(const GraphSettings& s) {
    const std::string fault = axes_fault(s);
    if (!fault.empty()) io::write_record(io::CONSOLE, " Axes not drawn: " + fault);

    // Frame, grid and axis lines.
    if (s.grid && fault.empty()) {
        if (PLOTIF.IPUNIT == PLOT_CHANNEL) PPEN(1);
        GRIDL(s.x.step, s.y.step, s.x.start, s.y.start, s.x.stop, s.y.stop, s.grid_pattern);
        XSCALE(s.x.start, s.x.step, s.x.stop);
        YSCALE(s.y.start, s.y.step, s.y.stop);
    }

    // Numbers, axis titles and the page titles.
    if (s.device != 2) return;
    if (s.numbers && fault.empty())
        GRDLB(s.xnum_step, s.ynum_step, s.x.start, s.y.start, s.x.stop, s.y.stop, s.xmul, s.ymul);
    XNAME(s.xtitle.text, s.xtitle.length);
    YNAME(s.ytitle.text, s.ytitle.length);
    draw_page_titles(s);
}

}  // namespace

void reset_rcplt() { answers = GraphDialogue{}; }

GraphSettings ask_graph(const float* X, const float* Y, int N, int channel) {
    GraphDialogue& a = answers;
    const NextPage next = ask_next_page(a);
    if (next != NextPage::Same) {
        if (next == NextPage::NewAxes) ask_axes(a, X, Y, N, channel);
        a.file = read_plot_file_name(channel);
        if (a.layout == 1)
            ask_changed_titles(a, channel);
        else
            ask_layout(a, channel);
    }
    io::write_prompt(io::CONSOLE, " Enter # of steps between data, Plot Pattern ");
    io::read_answer(channel, {&a.steps, &a.pattern});
    io::write_prompt(io::CONSOLE, " Enter Pen Number ");
    io::read_answer(channel, {&a.pen});
    return settings_of(a);
}

TraceLegend ask_trace_legend(int channel) {
    GraphDialogue& a = answers;
    if (a.page_legend == 1 || a.curve == 1) {
        a.trace_label = dialogue::ask_nyes(" Label trace? ");
        if (a.curve == 1) a.page_legend = a.trace_label;
        if (a.trace_label == 1) {
            read_title(" Enter upper trace label", a.trace_upper, a.flag_t1, channel);
            say_if_cut("Upper", a.trace_upper, UPPER_TRACE_WIDTH);
            read_title(" Enter lower trace label", a.trace_lower, a.flag_t2, channel);
            say_if_cut("Lower", a.trace_lower, LOWER_TRACE_WIDTH);
        }
    }
    TraceLegend legend;
    legend.page_has_legend = a.page_legend == 1;
    legend.labelled = a.trace_label == 1;
    legend.upper = a.trace_upper.text.substr(0, UPPER_TRACE_WIDTH);
    legend.lower = a.trace_lower.text.substr(0, LOWER_TRACE_WIDTH);
    return legend;
}

void open_graph_page(const GraphSettings& settings) { PINITF(settings.device, settings.file); }

void draw_graph(const GraphSettings& s, const float* X, const float* Y, int N) {
    // The frame, narrower and lower when the page has a legend.
    PLOTIF.XLEFT = FRAME_LEFT;
    PLOTIF.YBOT = FRAME_BOTTOM;
    PLOTIF.XRIGHT = s.legend.page_has_legend ? FRAME_RIGHT_LEGEND : FRAME_RIGHT;
    PLOTIF.YTOP = s.legend.page_has_legend ? FRAME_TOP_LEGEND : FRAME_TOP;

    // The curve, solid moves for pattern 1; it sets the data origin and scales.
    PLOTIF.DASHL = s.pattern == 1 ? 0.0f : DASH_STEP;
    PPEN(s.pen);
    RAPLC(X, Y, N, s.x.start, s.y.start, s.x.stop, s.y.stop, s.steps, s.pattern);

    // The legend row, its sample line in dash steps even for pattern 1.
    if (s.legend.labelled) {
        PLOTIF.DASHL = DASH_STEP;
        TRACEL(s.row, s.pattern, s.legend.upper, s.legend.lower);
    }

    if (s.whole_page) draw_page(s);
}

void RCPLT(const float* X, const float* Y, int N, int channel) {
    GraphSettings settings = ask_graph(X, Y, N, channel);
    if (settings.new_page) open_graph_page(settings);
    settings.legend = ask_trace_legend(channel);
    draw_graph(settings, X, Y, N);
}
