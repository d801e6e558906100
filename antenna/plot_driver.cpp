// The HP-GL plot driver: plot file, device driver, pen moves in inches and
// in thousandths of an inch, dashed lines and the character size.
#include "plot_driver.h"

#include <climits>
#include <cmath>

#include "dialogue.h"
#include "io.h"
#include "numerics.h"

using num::D;
using num::store;

PlotIf PLOTIF;

namespace {

// PINITF: a plot file has been opened (closed again before the next one).
struct PinitfState { int opened = 0; };

// SPLOT: output channel (0 until initialised), mode (3, or 5 with pen 1
// selected), origin in plotter units and scales in thousandths of an inch
// per plotter unit.
struct SplotState {
    int channel = 0;
    int mode = 0;
    int x0 = 0, y0 = 0;
    float sx = 0, sy = 0;
};

// MOVEPP: where the last dash step ended (inch) and the position in the
// dash cycle (-1 after a pen-up move).
struct MoveppState {
    float xc = 0, yc = 0;
    int k = 0;
};

// PLPAT: as MOVEPP in thousandths of an inch, with its dash length.
struct PlpatState {
    int xc = 0, yc = 0;
    int k = 0;
    int dash = 0;
};

PinitfState PINITF_STATE;
SplotState SPLOT_STATE;
MoveppState MOVEPP_STATE;
PlpatState PLPAT_STATE;

// Page corner of a plot file, plotter units.
constexpr int PAGE_CORNER = 10160;
// Full scale of the driver's coordinates, thousandths of an inch.
constexpr double FULL_SCALE = 9999.0;
// Segments shorter than this (inch, or thousandths for PLPAT) are not drawn.
constexpr double MIN_SEGMENT = 0.000001;
// Most dash steps of one segment; a longer segment (far off any page, or a
// non-finite end point) is drawn as one move to its end instead of running
// through millions of dash steps.
constexpr double MAX_DASH_STEPS = 200000.0;

// The pen of step k of the dash cycle of `pattern`: 1 down, -1 up.
int cycle_pen(int pattern, int k) {
    bool up = false;
    switch (pattern) {
        case 1: up = false; break;
        case 2: up = k == 1; break;
        case 3: up = k == 2; break;
        case 4: up = k == 3; break;
        case 5:
        case 6: up = k == 2 || k == 4; break;
        case 7: up = k == 2 || k == 4 || k == 6; break;
        default: up = k == 4 || k == 6; break;   // 8 or more, and negative cycles
    }
    return up ? -1 : 1;
}

// PLPAT's own cycle: as MOVEPP's for patterns 1 to 7, lifted at step 1 for
// any other pattern.
int plpat_pen(int pattern, int k) {
    if (pattern >= 1 && pattern <= 7) return cycle_pen(pattern, k);
    return k == 1 ? -1 : 1;
}

// Next position in the cycle of `pattern`; a pattern of 0 has no cycle and
// stays at step 0 (solid).
int next_step(int k, int pattern) {
    if (pattern == 0) return 0;
    // k + 1 cannot overflow: k stays below |pattern|.
    return num::imod(k + 1, pattern);
}

// Plotter units of a coordinate in thousandths of an inch, as written into
// the 6-character fields (a value too large prints as asterisks).
long long plotter_units(int origin, int thousandths, float scale) {
    if (scale == 0.0f) return origin;
    return static_cast<long long>(origin) + num::trunc_int(static_cast<double>(thousandths) / D(scale));
}

// a + b, saturated to the integer range.
int add_sat(int a, int b) {
    const long long v = static_cast<long long>(a) + b;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

void write_move(const char* head, long long px, long long py) {
    io::write_record(PLOT_CHANNEL, std::string(head) + io::I(px, 6) + "," + io::I(py, 6) + ";");
}

// Thousandths of an inch of a coordinate in inches: the product is formed in
// double precision from the single-precision value and truncated.
int thousandths(float inches) { return num::trunc_int(D(inches) * 1000.0); }

}  // namespace

void reset_plot_driver() {
    PLOTIF = PlotIf{};
    PINITF_STATE = PinitfState{};
    SPLOT_STATE = SplotState{};
    MOVEPP_STATE = MoveppState{};
    PLPAT_STATE = PlpatState{};
}

void reserve_plot_file_names(const std::vector<std::string>& names) { dialogue::reserve_outputs(names); }

void PINITF(int device, const std::string& name) {
    if (device == 1) {
        io::write_free(io::CONSOLE, {std::string("VGA NOT SUPPORTED ")});
        io::stop(0);
    }
    PLOTIF.IPUNIT = PLOT_CHANNEL;
    if (PINITF_STATE.opened == 1) io::close(PLOT_CHANNEL);
    io::open_text(PLOT_CHANNEL, name, io::TextOpen::Rewrite, io::LineEnd::CRLF);
    PINITF_STATE.opened = 1;
    SPLOT(-3, 0, 0, PAGE_CORNER, PAGE_CORNER);
    // Every file states the character size the program set, so that a viewer
    // letters the axis numbers and titles at that size, not at its own
    // default.  A cell not set yet has no size to state.
    if (PLOTIF.CHWID > 0.0f && PLOTIF.CHHGT > 0.0f) LTSIZE(PLOTIF.CHWID, PLOTIF.CHHGT);
}

std::string read_plot_file_name(int channel) {
    dialogue::OutputQuestion q;
    q.prompt = " Enter Plot File Name ";
    q.what = "Plot";
    q.role = "plot file";
    q.channel = channel;
    q.own_channel = PLOT_CHANNEL;
    return dialogue::ask_output_name(q);
}

void SPLOT(int function, int pen, int flag, int ix, int iy) {
    SplotState& s = SPLOT_STATE;
    if (function == -3 || function == -5) {
        s.channel = PLOT_CHANNEL;
        s.mode = 3;
        io::write_record(PLOT_CHANNEL, "IN;");
        if (function == -5) {
            s.mode = 5;
            io::write_record(PLOT_CHANNEL, "SP1;");
        }
        if (pen < 0) {
            // Ask the plotter for its lower-left and upper-right corners.
            io::write_record(PLOT_CHANNEL, "OP");
            io::read_list(PLOT_CHANNEL, {&pen, &flag, &ix, &iy});
        }
        s.x0 = pen;
        s.y0 = flag;
        // A degenerate corner pair gives no scale: every point then lies at
        // the origin.
        const double wx = static_cast<double>(ix) - static_cast<double>(pen);
        const double wy = static_cast<double>(iy) - static_cast<double>(flag);
        s.sx = wx != 0.0 ? store(FULL_SCALE / wx) : 0.0f;
        s.sy = wy != 0.0 ? store(FULL_SCALE / wy) : 0.0f;
        return;
    }
    if (function == 1) {
        if (s.channel == 0) return;
        if (s.mode != 3 && s.mode != 5) return;
        if (flag == 0) {
            io::write_record(s.channel, "SP" + io::I(ix, 1) + ";");
            return;
        }
        const long long px = plotter_units(s.x0, ix, s.sx);
        const long long py = plotter_units(s.y0, iy, s.sy);
        if (pen == -1) {
            write_move("PU;PA", px, py);
        } else if (pen == 1) {
            write_move("PD;PA", px, py);
        }
        return;
    }
    if (function == 3) {
        if (s.channel != 0 && (s.mode == 3 || s.mode == 5)) io::write_record(s.channel, "PG;");
    }
}

void PPEN(int pen) { SPLOT(1, 0, 0, pen, 0); }

void MOVEAP(int pen, float x, float y) {
    // A point that is not a number has no place on the page: nothing is
    // written (its coordinates would otherwise truncate to the page origin
    // and draw a stray line there).
    if (std::isnan(x) || std::isnan(y)) return;
    SPLOT(1, pen, 1, thousandths(x), thousandths(y));
}

void MOVEPP(int pen, float x, float y, int pattern) {
    MoveppState& s = MOVEPP_STATE;
    if (pen == -1) {
        s.xc = x;
        s.yc = y;
        MOVEAP(-1, x, y);
        s.k = -1;
        return;
    }
    const float dashl = PLOTIF.DASHL;
    if (!(dashl > 0.0f)) {
        // One pattern step per move.
        s.xc = x;
        s.yc = y;
        s.k = next_step(s.k, pattern);
        MOVEAP(cycle_pen(pattern, s.k), x, y);
        return;
    }
    const double dx = D(x) - D(s.xc);
    const double dy = D(y) - D(s.yc);
    const float d = store(std::sqrt(dx * dx + dy * dy));
    if (D(d) < MIN_SEGMENT) return;
    // A non-finite end point cannot be dashed towards: the move is skipped.
    if (!std::isfinite(d)) return;
    if (D(d) / D(dashl) > MAX_DASH_STEPS) {
        s.xc = x;
        s.yc = y;
        MOVEAP(1, x, y);
        return;
    }
    const float stepx = store(dx * D(dashl) / D(d));
    const float stepy = store(dy * D(dashl) / D(d));
    float r = d;
    while (r >= dashl) {
        s.xc = store(D(s.xc) + D(stepx));
        s.yc = store(D(s.yc) + D(stepy));
        s.k = next_step(s.k, pattern);
        MOVEAP(cycle_pen(pattern, s.k), s.xc, s.yc);
        r = store(D(r) - D(dashl));
    }
}

float PLPAT(int pen, int pattern, int ix, int iy) {
    PlpatState& s = PLPAT_STATE;
    if (pen == 0) {
        s.dash = ix;
        s.k = -1;
        return 0.0f;
    }
    if (s.k == -1) {
        SPLOT(1, pen, 1, ix, iy);
        s.xc = ix;
        s.yc = iy;
        s.k = 0;
        return 0.0f;
    }
    // One dash step to (px, py) with the pen of the next cycle step.
    auto step_to = [&](int px, int py) {
        s.k = next_step(s.k, pattern);
        const int p = pen == -1 ? -1 : plpat_pen(pattern, s.k);
        SPLOT(1, p, 1, px, py);
    };
    if (s.dash == 0) {
        s.xc = ix;
        s.yc = iy;
        step_to(ix, iy);
        return 0.0f;
    }
    const double dx = static_cast<double>(ix) - s.xc;
    const double dy = static_cast<double>(iy) - s.yc;
    const float d = store(std::sqrt(dx * dx + dy * dy));
    if (D(d) < MIN_SEGMENT) return 0.0f;
    // A dash length below 0 has no steps; a segment of too many steps is one
    // move to its end.
    if (s.dash < 0 || D(d) / s.dash > MAX_DASH_STEPS) {
        s.xc = ix;
        s.yc = iy;
        step_to(ix, iy);
        return 0.0f;
    }
    const int x0 = s.xc, y0 = s.yc;
    const float stepx = store(dx / D(d) * s.dash);
    const float stepy = store(dy / D(d) * s.dash);
    const int nmax = num::trunc_int(D(d) / s.dash) + 2;
    for (int i = 1; i <= nmax; ++i) {
        const double rx = static_cast<double>(ix) - s.xc;
        const double ry = static_cast<double>(iy) - s.yc;
        if (num::trunc_int(std::sqrt(rx * rx + ry * ry)) <= s.dash) break;
        s.xc = add_sat(x0, num::trunc_int(i * D(stepx)));
        s.yc = add_sat(y0, num::trunc_int(i * D(stepy)));
        step_to(s.xc, s.yc);
    }
    return 0.0f;
}

void LTSIZE(float width, float height) {
    PLOTIF.CHWID = width;
    PLOTIF.CHHGT = height;
    const float w = store(D(width) * 2.5 / 1.5);
    const float h = store(D(height) * 2.5 / 1.5);
    // The cell is set even before any plot file is open; the record then has
    // no file to go to.
    if (io::is_open(PLOT_CHANNEL))
        io::write_record(PLOT_CHANNEL, "SI" + io::F(D(w), 6, 3) + "," + io::F(D(h), 6, 3) + ";");
}
