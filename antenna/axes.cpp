// Frame, grid, axis lines and ticks, axis numbers, axis titles and the
// trace legend of an x-y graph.
#include "axes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "io.h"
#include "numerics.h"
#include "plot_driver.h"

using num::D;
using num::store;

namespace {

// GRIDL between calls: the height (inch) of the last horizontal grid line
// drawn, where the final pen-up move goes.
struct GridlState {
    float ylast = 0;
};
GridlState gridl_state;

// A record of the plot file; without an open plot file there is nothing to
// write it to.
void plot_record(const std::string& text) {
    if (io::is_open(PLOT_CHANNEL)) io::write_record(PLOT_CHANNEL, text);
}

const std::string END_OF_TEXT(1, '\x03');

// Label-end record after every label: a blank and the end-of-text character.
void write_label_end() { plot_record(io::free_format({END_OF_TEXT})); }
void write_vertical_lettering() { plot_record(io::free_format({std::string("DI0.,1.")})); }
void write_horizontal_lettering() { plot_record(io::free_format({std::string("DI1.,0.")})); }

// Page position (inch) of a data value on the x and y axes.
float x_position(double v) { return store((v - D(PLOTIF.XORIG)) * D(PLOTIF.XSCAL) + D(PLOTIF.XLEFT)); }
float y_position(double v) { return store((v - D(PLOTIF.YORIG)) * D(PLOTIF.YSCAL) + D(PLOTIF.YBOT)); }

// Minor intervals of one axis step, from the step's mantissa: 10 for 1, 4
// for 2 and 4, 5 for 2.5 and 5, 6 for 3.
int minor_intervals(float step) {
    const double l = std::log10(std::fabs(D(step)));
    if (!std::isfinite(l)) return 10;
    int e = num::trunc_int(l);
    if (l < 0.0) e -= 1;
    const float m = e == 0 ? std::fabs(step) : store(std::fabs(D(step)) / std::pow(10.0, e));
    int s = num::trunc_int(D(m) + 0.01);
    if (s <= 1) {
        s = 10;
    } else if (s < 4) {
        s = num::trunc_int(2.0 * D(m) + 0.01);
    }
    return s;
}

// Number of major ticks of an axis, or -1 when there would be more than the
// limit (a zero, tiny or non-finite step).
int major_ticks(float start, float step, float stop) {
    if (step == 0.0f) return -1;
    const double q = (D(stop) - D(start)) / D(step) + 1.1;
    if (!(q < MAX_AXIS_TICKS + 2.0)) return -1;   // too many, or no finite count
    if (q < 1.0) return 0;
    return num::trunc_int(q);
}

void axis_tick_error() {
    io::write_free(io::CONSOLE, {std::string("Axis Error: more than ") + std::to_string(MAX_AXIS_TICKS) +
                                 " ticks"});
}

// Ticks along one axis.  `tick(pos, len)` draws one tick at page position
// pos; `position(v)` is the page position of data offset v from the start.
template <class Position, class Tick>
float draw_ticks(float start, float step, float stop, float first_pos, Position position, Tick tick) {
    float pos = first_pos;
    const int n = major_ticks(start, step, stop);
    if (n < 0) {
        axis_tick_error();
        return pos;
    }
    for (int i = 1; i <= n; ++i) {
        pos = position(static_cast<double>(i - 1) * D(step));
        tick(pos, 0.2);
    }
    const int s = minor_intervals(step);
    const int last = (n - 1) * s + 1;
    for (int i = 1; i <= last; ++i) {
        // The position is computed for the major places too, so the final
        // move of the axis goes to its last tick place.
        pos = position(static_cast<double>(i - 1) * D(step) / s);
        if (num::imod(i - 1, s) == 0) continue;
        tick(pos, 0.1);
    }
    return pos;
}

// Label record of an axis number: "LB" and the words.
void write_number(const std::array<std::string, NUMBH_MAX_WORDS>& words, int nw) {
    std::string text = "LB";
    for (int j = 0; j < nw; ++j) text += words[static_cast<std::size_t>(j)];
    plot_record(text);
}

// One axis number: its words, how many of its characters are lettered (up
// to the last non-blank one) and the page position (inch) of its tick.
struct AxisNumber {
    std::array<std::string, NUMBH_MAX_WORDS> words;
    int nw = 0;
    int shown = 0;
    float tick = 0;
};

// Where the numbers of one axis start along it (inch), a number taking
// `cell` inches per character up to its last non-blank one.  A number stands
// where it is centred on its tick: it starts nw - shift cells before the
// tick.  It is then kept between `lo` and `hi`, moved off a neighbour closer
// than half a cell (so that two numbers never read as one), and always spans
// its own tick.  False when the numbers cannot all be placed so at this size.
bool place_numbers(const std::vector<AxisNumber>& numbers, float cell, double shift, double lo, double hi,
                   std::vector<double>& start) {
    const std::size_t n = numbers.size();
    start.assign(n, 0.0);
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        const AxisNumber& a = numbers[i];
        // The position the numbers have when nothing is in their way.
        start[i] = D(a.tick) - a.nw * D(cell) + shift * D(cell);
        order[i] = i;
        if (!std::isfinite(start[i])) return false;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return numbers[a].tick < numbers[b].tick; });
    const double gap = D(cell) / 2.0;
    auto length = [&](std::size_t i) { return numbers[i].shown * D(cell); };
    // Each number's own bounds, then the earliest and the latest start that
    // leave room for the numbers below and above it.
    std::vector<double> low(n), high(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        low[k] = std::max(lo, D(numbers[i].tick) - length(i));
        high[k] = std::min(hi - length(i), D(numbers[i].tick));
        if (k > 0) low[k] = std::max(low[k], low[k - 1] + length(order[k - 1]) + gap);
    }
    for (std::size_t k = n; k-- > 1;) high[k - 1] = std::min(high[k - 1], high[k] - length(order[k - 1]) - gap);
    for (std::size_t k = 0; k < n; ++k)
        if (low[k] > high[k]) return false;
    // Each number as close to its own position as its neighbours allow.
    double next = -HUGE_VAL;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = order[k];
        const double s = std::min(std::max(start[i], std::max(low[k], next)), high[k]);
        start[i] = s;
        next = s + length(i) + gap;
    }
    return true;
}

enum class AxisSide { Bottom, Left };

// Smallest character cell the numbers are lettered in, in percent of the
// page's cell: half size is still legible on paper.
constexpr int SMALLEST_NUMBER_PERCENT = 50;

// Letter the numbers of one axis between `lo` and `hi`.  Numbers that do not
// fit side by side in the page's character cell are lettered in a smaller
// cell, in steps of 5 % down to half size (the page's cell is restored
// afterwards).  When they do not fit even then, the axis gets a number on
// every second grid line from its start, every third, ..., as many as fit,
// and the console says so.  Numbers that fit in no way (ticks that are no
// number) are lettered in the page's cell where they stand.
void letter_numbers(const std::vector<AxisNumber>& all, AxisSide side, double shift, double lo, double hi) {
    if (all.empty()) return;
    const float chwid = PLOTIF.CHWID;
    const float chhgt = PLOTIF.CHHGT;
    std::vector<AxisNumber> numbers;
    std::vector<double> start;
    int percent = 100;
    std::size_t every = 1;
    bool placed = false;
    for (; every <= all.size() && !placed; ++every) {
        numbers.clear();
        for (std::size_t i = 0; i < all.size(); i += every) numbers.push_back(all[i]);
        for (percent = 100; percent >= SMALLEST_NUMBER_PERCENT && !placed; percent -= 5) {
            const float cell = percent == 100 ? chwid : store(percent / 100.0 * D(chwid));
            placed = place_numbers(numbers, cell, shift, lo, hi, start);
        }
    }
    if (placed) {
        percent += 5;
        every -= 1;
    } else {
        numbers = all;
        percent = 100;
        every = 1;
        start.assign(numbers.size(), 0.0);
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const double s = D(numbers[i].tick) - numbers[i].nw * D(chwid) + shift * D(chwid);
            start[i] = std::max(lo, std::min(s, hi - numbers[i].shown * D(chwid)));
        }
    }
    if (every > 1)
        io::write_free(io::CONSOLE, {std::string(side == AxisSide::Bottom ? "X" : "Y") +
                                     "-axis numbers on one grid line in " + std::to_string(every) +
                                     ": the lines are too close for a number on each"});
    if (percent != 100) LTSIZE(store(percent / 100.0 * D(chwid)), store(percent / 100.0 * D(chhgt)));
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (side == AxisSide::Bottom)
            MOVEAP(-1, store(start[i]), store(D(PLOTIF.YBOT) - 1.1 * D(PLOTIF.CHHGT)));
        else
            MOVEAP(-1, store(D(PLOTIF.XLEFT) - 0.3 * D(PLOTIF.CHHGT)), store(start[i]));
        write_number(numbers[i].words, numbers[i].nw);
        write_label_end();
    }
    if (percent != 100) LTSIZE(chwid, chhgt);
}

// Integer digits and decimals of the numbers of one axis.
void number_digits(float step, float vmin, float vmax, float mul, int& nint, int& ndec) {
    int e1 = 0, e2 = 0;
    const double amin = std::fabs(D(vmin) * D(mul));
    const double amax = std::fabs(D(vmax) * D(mul));
    if (amin > 0.000001) e1 = num::trunc_int(std::log10(amin));
    if (amax > 0.000001) e2 = num::trunc_int(std::log10(amax));
    nint = std::max(0, std::max(e1, e2) + 1);
    ndec = std::max(0, num::trunc_int(1.4 - std::log10(std::fabs(D(step) * D(mul)))));
}

// The loop over axis numbers ends once i step passes the range by more than
// about a tenth of a percent.
bool past_range(int i, float step, float vmin, float vmax) {
    const double along = static_cast<double>(i) * D(step);
    const double range = D(vmax) - D(vmin);
    if (range == 0.0) return along != 0.0;
    return num::trunc_int(along / range * 9999.0) >= 10010;
}

// Value printed for axis number i: nudged away from zero by 10^(-ndec-1) so
// that the truncating formatter shows the nearest value.
float number_value(int i, float step, float vmin, float mul, int ndec) {
    const float v = store((static_cast<double>(i) * D(step) + D(vmin)) * D(mul));
    const double nudge = std::pow(10.0, -static_cast<double>(ndec) - 1.0);
    return store(v >= 0.0f ? D(v) + nudge : D(v) - nudge);
}

// The first n characters of a text field (n clamped to the field).
std::string first_chars(const std::string& text, int n) {
    const std::size_t k = static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(text.size())));
    return text.substr(0, k);
}

// A legend label up to its last non-blank character, at most `width`
// characters; a blank label is one blank.
std::string legend_text(const std::string& label, std::size_t width) {
    const std::string t = io::trimmed(label.substr(0, std::min(width, label.size())));
    return t.empty() ? std::string(" ") : t;
}

}  // namespace

void XSCALE(float start, float step, float stop) {
    MOVEAP(-1, PLOTIF.XLEFT, PLOTIF.YBOT);
    MOVEAP(1, PLOTIF.XRIGHT, PLOTIF.YBOT);
    const float ybot = PLOTIF.YBOT;
    const float x = draw_ticks(
        start, step, stop, PLOTIF.XLEFT,
        [](double v) { return store(v * D(PLOTIF.XSCAL) + D(PLOTIF.XLEFT)); },
        [ybot](float pos, double len) {
            MOVEAP(-1, pos, ybot);
            MOVEAP(1, pos, store(D(ybot) + len));
        });
    MOVEAP(-1, x, PLOTIF.YBOT);
}

void YSCALE(float start, float step, float stop) {
    MOVEAP(-1, PLOTIF.XLEFT, PLOTIF.YBOT);
    MOVEAP(1, PLOTIF.XLEFT, PLOTIF.YTOP);
    const float xleft = PLOTIF.XLEFT;
    const float y = draw_ticks(
        start, step, stop, PLOTIF.YBOT,
        [](double v) { return store(v * D(PLOTIF.YSCAL) + D(PLOTIF.YBOT)); },
        [xleft](float pos, double len) {
            MOVEAP(-1, xleft, pos);
            MOVEAP(1, store(D(xleft) + len), pos);
        });
    MOVEAP(-1, PLOTIF.XLEFT, y);
}

void GRIDL(float xstep, float ystep, float xmin, float ymin, float xmax, float ymax, int pattern) {
    const float x1 = x_position(D(xmin));
    const float x2 = x_position(D(xmax));
    const float y1 = y_position(D(ymin));
    const float y2 = y_position(D(ymax));
    MOVEAP(-1, x1, y1);
    MOVEAP(1, x2, y1);
    MOVEAP(1, x2, y2);
    MOVEAP(1, x1, y2);
    MOVEAP(1, x1, y1);

    const std::string limit_message = "Grid Error: more than " + std::to_string(MAX_GRID_LINES) + " lines";
    // Lines stop once past the far edge; a line on the edge itself is drawn.
    auto past = [](float v, float step, float vmax) {
        return (step > 0.0f && v > vmax) || (step < 0.0f && v < vmax);
    };
    for (int i = 1;; ++i) {
        const float v = store(static_cast<double>(i) * D(xstep) + D(xmin));
        if (past(v, xstep, xmax)) break;
        const float x = x_position(D(v));
        MOVEPP(-1, x, y2, pattern);
        MOVEPP(1, x, y1, pattern);
        if (i >= MAX_GRID_LINES) {
            io::write_free(io::CONSOLE, {limit_message});
            return;
        }
    }
    for (int i = 1;; ++i) {
        const float v = store(static_cast<double>(i) * D(ystep) + D(ymin));
        if (past(v, ystep, ymax)) break;
        const float y = y_position(D(v));
        gridl_state.ylast = y;
        MOVEPP(-1, x2, y, pattern);
        MOVEPP(1, x1, y, pattern);
        if (i >= MAX_GRID_LINES) {
            io::write_free(io::CONSOLE, {limit_message});
            return;
        }
    }
    MOVEAP(-1, x2, gridl_state.ylast);
}

void reset_gridl() { gridl_state = GridlState{}; }

void NUMBH(float v, std::string* words, int nint, int ndec, int& nw) {
    constexpr std::size_t MAX_CHARS = 2 * NUMBH_MAX_WORDS;
    // Digits above the 40th place are zeros for every single-precision value.
    constexpr int MAX_INT_DIGITS = 40;
    nw = 0;
    auto refuse = [&]() {
        io::write_free(io::CONSOLE, {std::string("Axis number does not fit in ") + std::to_string(MAX_CHARS) +
                                     " characters"});
        nw = 0;
    };
    if (!std::isfinite(v)) {
        refuse();
        return;
    }
    const float a = std::fabs(v);
    if (D(a) <= std::pow(10.0, -static_cast<double>(ndec))) {
        words[0] = "0.";
        nw = 1;
        return;
    }
    std::string text;
    if (v < 0.0f) text += '-';
    // Integer part, digits above nint dropped, leading zeros not kept.
    // The digits are peeled off in double precision: the scratch value is
    // not a stored single-precision quantity, and single precision would turn
    // 0.4 into 0.39.
    const int ni = std::min(nint, MAX_INT_DIGITS);
    double r = D(a) / std::pow(10.0, ni);
    r -= std::trunc(r);
    for (int j = 0; j < ni; ++j) {
        r *= 10.0;
        const int digit = std::clamp(num::trunc_int(r), 0, 9);
        if (digit != 0 || (!text.empty() && text != "-")) text += static_cast<char>('0' + digit);
        r -= std::trunc(r);
    }
    if (ndec <= 0) {
        if (text.size() % 2 == 1) text += '.';
    } else {
        if (text.size() + 1 + static_cast<std::size_t>(std::min(ndec, 32)) > MAX_CHARS) {
            refuse();
            return;
        }
        text += '.';
        for (int j = 0; j < ndec; ++j) {
            r *= 10.0;
            const int digit = std::clamp(num::trunc_int(r), 0, 9);
            text += static_cast<char>('0' + digit);
            r -= std::trunc(r);
        }
        if (text[0] == '.') text.insert(0, "0");
        if (text.compare(0, 2, "-.") == 0) text.insert(1, "0");
        if (text.size() % 2 == 1) text += ' ';
    }
    if (text.size() > MAX_CHARS) {
        refuse();
        return;
    }
    nw = static_cast<int>(text.size() / 2);
    for (int j = 0; j < nw; ++j) words[j] = text.substr(static_cast<std::size_t>(2 * j), 2);
}

void GRDLB(float xstep, float ystep, float xmin, float ymin, float xmax, float ymax, float xmul,
           float ymul) {
    if (PLOTIF.IPUNIT != PLOT_CHANNEL) return;
    std::vector<AxisNumber> numbers;
    int nint = 0, ndec = 0;
    const auto collect = [&](int i, float step, float vmin, float mul, bool x_axis) {
        AxisNumber n;
        NUMBH(number_value(i, step, vmin, mul, ndec), n.words.data(), nint, ndec, n.nw);
        if (n.nw <= 0) return;
        std::string text;
        for (int j = 0; j < n.nw; ++j) text += n.words[static_cast<std::size_t>(j)];
        n.shown = static_cast<int>(text.find_last_not_of(' ') + 1);
        const double v = static_cast<double>(i) * D(step) + D(vmin);
        n.tick = x_axis ? x_position(v) : y_position(v);
        numbers.push_back(n);
    };

    // x axis: numbers from the start on, centred under their ticks.
    number_digits(xstep, xmin, xmax, xmul, nint, ndec);
    bool limit = false;
    for (int i = 0;; ++i) {
        if (past_range(i, xstep, xmin, xmax)) break;
        collect(i, xstep, xmin, xmul, true);
        if (i >= MAX_AXIS_NUMBERS) {
            limit = true;
            break;
        }
    }
    letter_numbers(numbers, AxisSide::Bottom, 0.0, -HUGE_VAL, HUGE_VAL);
    if (limit) {
        io::write_free(io::CONSOLE, {std::string("Number of X-axis labels exceeds 100")});
        return;
    }

    // y axis: one number per grid line, the start included, lettered
    // upwards and kept beside the frame (clear of the x numbers below it and
    // of the page titles above it).
    numbers.clear();
    number_digits(ystep, ymin, ymax, ymul, nint, ndec);
    for (int i = 0;; ++i) {
        if (past_range(i, ystep, ymin, ymax)) break;
        collect(i, ystep, ymin, ymul, false);
        if (i >= MAX_AXIS_NUMBERS) {
            limit = true;
            break;
        }
    }
    write_vertical_lettering();
    const float y1 = y_position(D(ymin));
    const float y2 = y_position(D(ymax));
    letter_numbers(numbers, AxisSide::Left, 0.5, D(std::min(y1, y2)), D(std::max(y1, y2)));
    if (limit) {
        io::write_free(io::CONSOLE, {std::string("Number of Y-axis labels exceeds 100")});
        write_horizontal_lettering();
        return;
    }
    write_horizontal_lettering();
    MOVEAP(-1, 0.0f, 0.0f);
}

void XNAME(const std::string& title, int n) {
    if (PLOTIF.IPUNIT != PLOT_CHANNEL) return;
    MOVEAP(-1, store((D(PLOTIF.XRIGHT) + D(PLOTIF.XLEFT)) / 2.0 - n * D(PLOTIF.CHWID) / 2.0),
           store(D(PLOTIF.YBOT) - 2.5 * D(PLOTIF.CHHGT)));
    plot_record("LB" + first_chars(title, n));
    write_label_end();
}

void YNAME(const std::string& title, int n) {
    if (PLOTIF.IPUNIT != PLOT_CHANNEL) return;
    MOVEAP(-1, store(D(PLOTIF.XLEFT) - 1.7 * D(PLOTIF.CHHGT)),
           store(((D(PLOTIF.YBOT) + D(PLOTIF.YTOP)) - n * D(PLOTIF.CHWID)) / 2.0));
    write_vertical_lettering();
    plot_record("LB" + first_chars(title, n));
    write_label_end();
    write_horizontal_lettering();
}

void TRACEL(int row, int pattern, const std::string& label1, const std::string& label2) {
    const float chwid = PLOTIF.CHWID;
    const float chhgt = PLOTIF.CHHGT;
    const float cw = store(2.0 * D(chwid) / 3.0);
    const float ch = store(2.0 * D(chhgt) / 3.0);
    LTSIZE(cw, ch);
    const float x = store(D(PLOTIF.XRIGHT) + 1.5 * D(cw));
    const float y = store(D(PLOTIF.YTOP) - static_cast<double>(row - 1) * 3.0 * D(ch) - 1.5 * D(ch));
    const float xend = store(D(x) + 9.0 * D(PLOTIF.DASHL));
    if (pattern != 0) {
        MOVEPP(-1, x, y, pattern);
        MOVEPP(1, xend, y, pattern);
    }
    const float xl = store(D(xend) + D(cw) / 2.0);
    const float y1 = store(D(y) - D(ch) / 2.0);
    MOVEAP(-1, xl, y1);
    plot_record("DI1.,0.;LB" + legend_text(label1, 16));
    plot_record(END_OF_TEXT);
    const float y2 = store(D(y) - D(ch) / 2.0 - D(ch));
    MOVEAP(-1, xl, y2);
    plot_record("DI1.,0.;LB" + legend_text(label2, 20));
    plot_record(END_OF_TEXT);
    MOVEAP(-1, xl, y2);
    LTSIZE(chwid, chhgt);
}

void GRAF(float xmin, float xstep, float xmax, float ymin, float ystep, float ymax, int flag,
          float xmul, float ymul) {
    if (xmax == xmin || ymax == ymin) {
        io::write_free(io::CONSOLE, {std::string("Graph Error: axis start equals axis stop")});
        return;
    }
    PLOTIF.XORIG = xmin;
    PLOTIF.YORIG = ymin;
    PLOTIF.XSCAL = store((D(PLOTIF.XRIGHT) - D(PLOTIF.XLEFT)) / (D(xmax) - D(xmin)));
    PLOTIF.YSCAL = store((D(PLOTIF.YTOP) - D(PLOTIF.YBOT)) / (D(ymax) - D(ymin)));
    if (flag == 1) {
        XSCALE(xmin, xstep, xmax);
        YSCALE(ymin, ystep, ymax);
    }
    if (PLOTIF.IPUNIT == PLOT_CHANNEL) GRDLB(xstep, ystep, xmin, ymin, xmax, ymax, xmul, ymul);
}
