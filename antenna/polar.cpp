// Polar pattern charts: the dialogues, the charts with their labels, and the
// pattern curves (Lagrange-interpolated or straight segments).
#include "polar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "constants.h"
#include "dialogue.h"
#include "io.h"
#include "numerics.h"
#include "plot_driver.h"
#include "splines.h"

using num::D;
using num::store;

PlotCc PLOTCC;

namespace {

// Each dialogue's answers and chart, and APPLP's tables, kept between calls.
PolarDialogState ppatp_answers, ppatq_answers, ppath_answers;
ApplpState applp_tables;

// A record of the plot file; without an open plot file there is nothing to
// write it to.
void plot_record(const std::string& text) {
    if (io::is_open(PLOT_CHANNEL)) io::write_record(PLOT_CHANNEL, text);
}

const std::string END_OF_TEXT(1, '\x03');

// Page point at angle a (degrees) and distance d (inch) from the centre.
float px(float xc, double d, double a) { return store(D(xc) + d * std::cos(a * D(constants::DEGREE))); }
float py(float yc, double d, double a) { return store(D(yc) + d * std::sin(a * D(constants::DEGREE))); }

void move_polar(int pen, float xc, float yc, double d, double a) { MOVEAP(pen, px(xc, d, a), py(yc, d, a)); }

// Radius factor of a pattern value by scale kind; false for a kind that has
// no factor.
bool radius_factor(int kind, float v, float reference, float& f) {
    const double db = D(v) - D(reference);
    switch (kind) {
        case 1: f = store(std::max(db, -40.0) / 40.0 + 1.0); return true;
        case 2: f = store(std::pow(10.0, db / 10.0)); return true;
        case 3: f = store(std::pow(10.0, db / 20.0)); return true;
        default: return false;
    }
}

void refuse(const std::string& text) { io::write_free(io::CONSOLE, {"Polar Error: " + text}); }

// Number of points of a pattern from angle `first` to `last` in steps of h
// (the 0.4 allows for the rounding of the angles); false when there is none,
// or, with a console message, more than `most` or angles that are no numbers.
bool pattern_points(float first, float last, float h, int most, int& n) {
    const double count = (D(last) - D(first)) / D(h) + 1.4;
    if (std::isnan(count)) {
        refuse("pattern angles not numbers");
        return false;
    }
    if (!(count < most + 1.0)) {
        refuse("more than " + std::to_string(most) + " pattern points");
        return false;
    }
    if (count < 1.0) return false;
    n = num::trunc_int(count);
    return true;
}

// A pattern whose last angle comes round to within a step (and a fifth) of
// its first is a closed curve.
bool comes_round(float first, float last, float h) {
    return std::fabs(D(RELA(last, first))) <= std::fabs(1.2 * D(h));
}

// Dash step of the dialogues: 0.05 in, or none for a solid line.
void set_dash_step(int npat) { PLOTIF.DASHL = npat == 1 ? 0.0f : 0.05f; }

// Text of an angle label: right-aligned in 2 characters for 0 to 99, 3 for
// 100 to 999 and for -99 to -1, 4 for -999 to -100 (the step 15 of the charts
// gives 2 characters for 0 to 90, 3 for 105 to 180 and -90 to -15, 4 for
// -165 to -105).
std::string angle_label(int n) {
    const std::string digits = std::to_string(n);
    const int width = std::max(static_cast<int>(digits.size()), n < 0 ? 3 : 2);
    return io::I(n, width);
}

// One angle label at angle a (degrees) outside the circle of radius r.
void angle_label_at(float r, float xc, float yc, float a) {
    const int n = num::trunc_int(D(a));
    const std::string text = angle_label(n);
    float w = text.size() == 2 ? 1.18f : 1.68f;
    const double rad = D(a) * D(constants::DEGREE);
    const double s = std::sin(rad), c = std::cos(rad);
    const double cw = D(PLOTIF.CHWID), chh = D(PLOTIF.CHHGT);
    float d;
    if (std::fabs(s) <= 0.0874) {
        d = store(D(r) + 0.68 * chh);
    } else if (std::fabs(c) <= 0.0874) {
        d = store(D(r) + D(w) * cw);
    } else {
        const float u = store(num::sign(D(w) * cw, s));
        const float v = store(num::sign(0.68 * chh, c));
        const float p = store(D(v) * c + D(u) * s);
        const float q = store(D(r) * D(r) - D(u) * D(u) - D(v) * D(v));
        // A chart too small for its labels would take the root of a negative
        // number: the label then sits at distance p.
        d = store(D(p) + std::sqrt(std::max(0.0, D(q) - D(p) * D(p))));
    }
    w = store(D(w) - 0.18);
    MOVEAP(-1, store(D(d) * c + D(xc) - 0.25 * chh), store(D(w) * cw + D(d) * s + D(yc)));
    plot_record("LB" + text + END_OF_TEXT + ";");
}

// The 10, 20 and 30 dB ring labels.
void ring_labels(float r, float xc, float yc) {
    for (int i = 1; i <= 3; ++i) {
        MOVEAP(-1, store(D(xc) + (4 - i) * D(r) / 4.0 + 0.1 * D(PLOTIF.CHHGT)),
               store(D(yc) + 0.8 * D(PLOTIF.CHWID)));
        plot_record("LB" + io::I(10 * i, 2) + END_OF_TEXT + ";");
    }
}

// Labels of a chart: `count` angles from `start` in steps of `step`.
void chart_labels(float r, float xc, float yc, float step, double count, float start) {
    if (!(count <= POLAR_MAX_LABELS)) {
        refuse("more than " + std::to_string(POLAR_MAX_LABELS) + " angle labels");
        return;
    }
    const float chwid = PLOTIF.CHWID, chhgt = PLOTIF.CHHGT;
    LTSIZE(0.114f, 0.15f);
    plot_record(io::free_format({std::string("DI 0,-1;")}));
    const int n = num::trunc_int(count);
    for (int i = 1; i <= n; ++i) angle_label_at(r, xc, yc, store(static_cast<double>(i - 1) * D(step) + D(start)));
    ring_labels(r, xc, yc);
    LTSIZE(chwid, chhgt);
}

// Concentric circles (or half-circle arcs from angle `from`) of a detailed
// chart: circle k of radius r - (k-1) r/8 made of n(k) chords of s(k) degrees.
void chart_circles(float xc, float yc, float r, float from, const int (&n)[8], const int (&s)[8]) {
    const float ri = store(D(r) / 8.0);
    for (int k = 1; k <= 8; ++k) {
        const double radius = D(store(D(r) - (k - 1) * D(ri)));
        move_polar(-1, xc, yc, radius, D(from));
        for (int j = 1; j <= n[k - 1]; ++j) move_polar(1, xc, yc, radius, static_cast<double>(j) * s[k - 1] + D(from));
    }
}

}  // namespace

const PolarDialogState& ppatp_state() { return ppatp_answers; }
const PolarDialogState& ppatq_state() { return ppatq_answers; }
const ApplpState& applp_state() { return applp_tables; }

void reset_polar() {
    PLOTCC = PlotCc{};
    ppatp_answers = PolarDialogState{};
    ppatq_answers = PolarDialogState{};
    ppath_answers = PolarDialogState{};
    applp_tables = ApplpState{};
}

float ALGIP(float x, const float* xa, const float* ya, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        float p = 1.0f;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            p = store(D(p) * (D(x) - D(xa[j])) / (D(xa[i]) - D(xa[j])));
        }
        sum = store(D(sum) + D(p) * D(ya[i]));
    }
    return sum;
}

void CIRCL(float xc, float yc, float r, int npat) {
    MOVEPP(-1, store(D(xc) + D(r)), yc, npat);
    for (int j = 1; j <= 180; ++j) {
        const double a = 2.0 * j;
        MOVEPP(1, px(xc, D(r), a), py(yc, D(r), a), npat);
    }
}

void CHART(float xc, float yc, float r) {
    for (int a = 0; a <= 135; a += 45) {
        move_polar(-1, xc, yc, D(r), a);
        move_polar(1, xc, yc, D(r), a + 180.0);
    }
    for (double f : {1.0, 0.75, 0.5, 0.25}) CIRCL(xc, yc, store(f * D(r)), 1);
}

void SACHART(float xc, float yc, float r) {
    const float ri = store(D(r) / 8.0);
    for (int i = 0; i < 24; ++i) {
        move_polar(-1, xc, yc, D(ri), 15.0 * i);
        move_polar(1, xc, yc, D(r), 15.0 * i);
    }
    static const int n[8] = {360, 360, 180, 180, 120, 120, 90, 90};
    static const int s[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    chart_circles(xc, yc, r, 0.0f, n, s);
    // The -3 dB circle, dotted: one-degree pieces, every other one drawn.
    const double r3 = D(store(37.0 * D(r) / 40.0));
    move_polar(-1, xc, yc, r3, 0.0);
    for (int j = 1; j <= 360; ++j) move_polar(j % 2 == 1 ? 1 : -1, xc, yc, r3, j);
    for (int a = 0; a < 360; a += 90) {
        MOVEAP(-1, xc, yc);
        move_polar(1, xc, yc, D(ri), a);
    }
    POCLAB(r, xc, yc, 15.0f);
}

void SACHARH(float xc, float yc, float r) {
    const float ri = store(D(r) / 8.0);
    for (int i = 0; i < 13; ++i) {
        move_polar(-1, xc, yc, D(ri), 15.0 * i - 90.0);
        move_polar(1, xc, yc, D(r), 15.0 * i - 90.0);
    }
    static const int n[8] = {180, 180, 90, 90, 60, 60, 45, 45};
    static const int s[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    chart_circles(xc, yc, r, -90.0f, n, s);
    const double r3 = D(store(37.0 * D(r) / 40.0));
    move_polar(-1, xc, yc, r3, -90.0);
    for (int j = 1; j <= 180; ++j) move_polar(j % 2 == 1 ? 1 : -1, xc, yc, r3, j - 90.0);
    for (int a = -90; a <= 90; a += 90) {
        MOVEAP(-1, xc, yc);
        move_polar(1, xc, yc, D(ri), a);
    }
    POCLAH(r, xc, yc, 15.0f);
}

// A zero label step would make endless labels.
constexpr double ENDLESS = std::numeric_limits<double>::infinity();

void POCLAB(float r, float xc, float yc, float step) {
    chart_labels(r, xc, yc, step, step == 0.0f ? ENDLESS : std::trunc(360.0 / D(step)), -165.0f);
}

void POCLAH(float r, float xc, float yc, float step) {
    chart_labels(r, xc, yc, step, step == 0.0f ? ENDLESS : std::trunc(180.0 / D(step) + 1.0), -90.0f);
}

void APPLP(float first, float last, float step, const float* pattern, int kind, float reference, int npat,
           float radius, float xc, float yc, float rotation) {
    ApplpState& t = applp_tables;
    if (step == 0.0f) {
        refuse("angle step of zero");
        return;
    }
    // Dashed curves of steps below one degree are thinned to about one degree.
    float h = step;
    if (std::fabs(h) < 1.0f && npat >= 2) h = step < 0.0f ? -1.0f : 1.0f;
    if (!(std::fabs(h) <= APPLP_MAX_STEP)) {
        refuse("angle step beyond a full turn");
        return;
    }
    const long long m = num::trunc_int(D(h) / D(step) + 0.1);   // thinning factor
    // A thinned curve plots every m-th value, so its points lie m steps
    // apart: for a step that divides one degree that is exactly one degree;
    // for one that does not (0.3 degree: every third value, 0.9 degree apart;
    // 0.7 degree: every value) the points stay at the angles of the values
    // they show.
    if (m >= 1) h = store(static_cast<double>(m) * D(step));
    int n = 0;
    if (!pattern_points(first, last, h, APPLP_MAX_POINTS, n)) return;
    // Never past the pattern's own values: a thinned pattern whose last value
    // does not fall on a plotted angle ends at the last one that does.
    const long long values = num::trunc_int((D(last) - D(first)) / D(step) + 1.4);
    if (m > 0 && (static_cast<long long>(n) - 1) * m + 1 > values) n = static_cast<int>((values - 1) / m + 1);
    if (values < 1 || n < 1) return;

    auto factor = [&](long long index) {
        float f = 0.0f;
        if (!radius_factor(kind, pattern[index], reference, f)) radius_factor(1, pattern[index], reference, f);
        return f;
    };
    for (int i = 1; i <= n; ++i) {
        t.A[static_cast<std::size_t>(i - 1)] = store(D(first) + static_cast<double>(i - 1) * D(h));
        t.R[static_cast<std::size_t>(i - 1)] = factor(static_cast<long long>(i - 1) * m);
    }
    // A pattern that comes round to its start is closed with two more points.
    const bool closed = comes_round(first, last, h);
    int points = n;
    if (closed) {
        t.A[static_cast<std::size_t>(n)] = store(D(t.A[static_cast<std::size_t>(n - 1)]) + D(h));
        t.R[static_cast<std::size_t>(n)] = t.R[0];
        t.A[static_cast<std::size_t>(n + 1)] = store(D(t.A[static_cast<std::size_t>(n - 1)]) + 2.0 * D(h));
        t.R[static_cast<std::size_t>(n + 1)] = t.R[n >= 2 ? 1 : 0];
        points = n + 2;
    }

    // Sub-steps of 0.5 degree (1 degree for dashed curves) per interval; the
    // sub-step is h / k, which is exactly that when h is a multiple of it and
    // keeps the curve on its pattern angles when it is not.
    int k = num::trunc_int(std::fabs(D(h)) / 0.5 + 0.1);
    if (npat >= 2) k /= 2;
    k = std::max(k, 1);
    const float dang = store(D(h) / k);

    float current = first;
    const double rot = D(rotation);
    float xlast = px(xc, D(t.R[0]) * D(radius), D(first) + rot);
    float ylast = py(yc, D(t.R[0]) * D(radius), D(first) + rot);
    const float xstart = xlast, ystart = ylast;
    MOVEPP(-1, xstart, ystart, npat);

    const int intervals = closed ? n : n - 1;
    for (int i = 1; i <= intervals; ++i) {
        int window[4];
        int nw = 0;
        if (i == 1 && closed) {
            window[0] = n; window[1] = 1; window[2] = 2; window[3] = 3; nw = 4;
        } else if (i == 1) {
            window[0] = 1; window[1] = 2; window[2] = 3; nw = 3;
        } else if (!closed && i == n - 1) {
            window[0] = n - 2; window[1] = n - 1; window[2] = n; nw = 3;
        } else {
            window[0] = i - 1; window[1] = i; window[2] = i + 1; window[3] = i + 2; nw = 4;
        }
        // Only points that exist, each abscissa once (short patterns would
        // otherwise repeat a point and divide by zero).
        int used = 0;
        for (int w = 0; w < nw; ++w) {
            const int p = window[w];
            if (p < 1 || p > points) continue;
            const float a = t.A[static_cast<std::size_t>(p - 1)];
            bool seen = false;
            for (int u = 0; u < used; ++u) seen = seen || t.WA[static_cast<std::size_t>(u)] == a;
            if (seen) continue;
            t.WA[static_cast<std::size_t>(used)] = a;
            t.WR[static_cast<std::size_t>(used)] = t.R[static_cast<std::size_t>(p - 1)];
            ++used;
        }
        for (int j = 1; j <= k; ++j) {
            current = store(D(current) + D(dang));
            const float f = ALGIP(current, t.WA.data(), t.WR.data(), used);
            xlast = px(xc, D(f) * D(radius), D(current) + rot);
            ylast = py(yc, D(f) * D(radius), D(current) + rot);
            MOVEPP(1, xlast, ylast, npat);
        }
    }
    // A closed curve draws back to its start; the pen is then lifted at the
    // last point of the curve's sub-steps.
    if (closed) MOVEPP(1, xstart, ystart, npat);
    MOVEAP(-1, xlast, ylast);
}

void APATQ(float first, float last, float step, const float* pattern, int kind, float reference, int npat,
           float radius, float xc, float yc, float rotation) {
    if (step == 0.0f) {
        refuse("angle step of zero");
        return;
    }
    int n = 0;
    if (!pattern_points(first, last, step, APATQ_MAX_POINTS, n)) return;
    float f = 0.0f;
    float x = 0.0f, y = 0.0f, x1 = 0.0f, y1 = 0.0f;
    for (int i = 1; i <= n; ++i) {
        const double a = D(store(D(first) + static_cast<double>(i - 1) * D(step))) + D(rotation);
        radius_factor(kind, pattern[i - 1], reference, f);
        x = px(xc, D(f) * D(radius), a);
        y = py(yc, D(f) * D(radius), a);
        if (i == 1) {
            x1 = x;
            y1 = y;
        }
        MOVEPP(i == 1 ? -1 : 1, x, y, npat);
    }
    // A closed curve draws back to its first point; the pen is then lifted
    // at the last pattern point.
    if (comes_round(first, last, step)) MOVEPP(1, x1, y1, npat);
    MOVEAP(-1, x, y);
}

namespace {

// The two kinds of chart the dialogues draw: the detailed full chart, whose
// dash step follows the line pattern, and the detailed half chart, whose
// dash step is entered with the line pattern.
enum class ChartKind { Full, Half };

// The question whether the next pattern goes onto the chart already drawn:
// a yes/no answer on the full chart, 1 for yes on the half chart.  On yes,
// the new line pattern and pen (the pen is taken up on a plot file).
bool same_chart(PolarDialogState& s, ChartKind chart, const std::string& question, int device, int channel) {
    io::write_prompt(io::CONSOLE, question);
    bool same = false;
    if (chart == ChartKind::Full) {
        int yes = 0;
        same = NYES(yes) == 1;
    } else {
        int one = 0;
        io::read_answer(channel, {&one});
        same = one == 1;
    }
    if (!same) return false;
    io::write_prompt(io::CONSOLE, " Enter Plot Pattern, Pen Number ");
    io::read_answer(channel, {&s.pattern, &s.pen});
    if (device == 2) PPEN(s.pen);
    if (chart == ChartKind::Full) set_dash_step(s.pattern);
    return true;
}

// A new chart: the plot file name (when asked for), the line pattern (with
// the dash step on the half chart) and pen, then the plot file opened and
// the chart drawn in pen 1 at the dialogues' placement.
void new_chart(PolarDialogState& s, ChartKind chart, bool ask_file, int device, int channel) {
    if (ask_file) {
        s.file = read_plot_file_name(channel);
    }
    s.kind = 1;
    if (chart == ChartKind::Full) {
        io::write_prompt(io::CONSOLE, " Enter Plot Pattern ");
        io::read_answer(channel, {&s.pattern});
        set_dash_step(s.pattern);
    } else {
        io::write_prompt(io::CONSOLE, " Enter Plot Pattern, Plotter Incr (in.) ");
        io::read_answer(channel, {&s.pattern, &PLOTIF.DASHL});
    }
    io::write_prompt(io::CONSOLE, " Enter pen number ");
    io::read_answer(channel, {&s.pen});
    s.xc = POLAR_XC;
    s.yc = POLAR_YC;
    s.radius = POLAR_RADIUS;
    PINITF(device, s.file);
    PPEN(1);
    if (chart == ChartKind::Full)
        SACHART(s.xc, s.yc, s.radius);
    else
        SACHARH(s.xc, s.yc, s.radius);
    PPEN(s.pen);
}

}  // namespace

void PPATP(float first, float last, float step, const float* pattern, float reference, int& device,
           int channel) {
    PolarDialogState& s = ppatp_answers;
    if (!(s.started == 2 && same_chart(s, ChartKind::Full, " Plot on same page? ", device, channel))) {
        device = 2;
        s.started = 2;
        new_chart(s, ChartKind::Full, true, device, channel);
    }
    APPLP(first, last, step, pattern, s.kind, reference, s.pattern, s.radius, s.xc, s.yc, 0.0f);
}

// The caller's device stays: a plot file name is asked for a plot file only.
void PPATQ(float first, float last, float step, const float* pattern, float reference, int device,
           int channel) {
    PolarDialogState& s = ppatq_answers;
    if (!(s.started == 2 && same_chart(s, ChartKind::Full, " Same Coordinates? ", device, channel))) {
        s.started = 2;
        new_chart(s, ChartKind::Full, device == 2, device, channel);
    }
    APATQ(first, last, step, pattern, s.kind, reference, s.pattern, s.radius, s.xc, s.yc, 0.0f);
}

// The half chart's flag is the shared PLOTCC.IHFLAG.
void PPATH(float first, float last, float step, const float* pattern, float reference, int& device,
           int channel) {
    PolarDialogState& s = ppath_answers;
    if (!(PLOTCC.IHFLAG != 0 &&
          same_chart(s, ChartKind::Half, " Enter 1 for Same Coordinates ", device, channel))) {
        device = 2;
        PLOTCC.IHFLAG = 2;
        new_chart(s, ChartKind::Half, true, device, channel);
    }
    APPLP(first, last, step, pattern, s.kind, reference, s.pattern, s.radius, s.xc, s.yc, 0.0f);
}

void PPATR(float first, float last, float step, const float* pattern, float reference, int npat, int pen,
           int chart) {
    if (chart == 1) {
        PPEN(1);
        SACHART(POLAR_XC, POLAR_YC, POLAR_RADIUS);
    }
    PPEN(pen);
    APATQ(first, last, step, pattern, 1, reference, npat, POLAR_RADIUS, POLAR_XC, POLAR_YC, 0.0f);
}
