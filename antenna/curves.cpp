// Drawing a data curve into the current graph: a natural cubic spline
// through the data, drawn as NSTEP + 1 straight pieces per data interval,
// long curves resampled to at most 7000 pieces, every point clamped to the
// axis ranges so that a curve leaving the frame runs along its edge.
#include "curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "io.h"
#include "numerics.h"
#include "plot_driver.h"
#include "splines.h"

using num::D;
using num::store;

namespace {

// The work tables of the last curve drawn.
RaplcState raplc_tables;

PlotForm current_form = PlotForm::Current;

// One move of the curve with the pen up (-1) or down (1) in the program's
// form: solid moves for pattern 1, dashed moves for 2 or more; the older
// form makes every move dashed with the caller's pattern (a negative one
// has its own cycle).  Pattern 0 (and, in the current form, any pattern
// below 1) draws no line.
void curve_move(int pen, float x_in, float y_in, int pattern) {
    if (current_form == PlotForm::Older) {
        if (pattern != 0) MOVEPP(pen, x_in, y_in, pattern);
        return;
    }
    if (pattern > 1)
        MOVEPP(pen, x_in, y_in, pattern);
    else if (pattern == 1)
        MOVEAP(pen, x_in, y_in);
}

// A data point clamped to the axes and converted to inches on the page.
void to_inches(float x, float y, float XMIN, float YMIN, float XMAX, float YMAX, float& x_in,
               float& y_in) {
    const float xc = PLIMIT(x, XMIN, XMAX, PLOTIF.XSCAL);
    const float yc = PLIMIT(y, YMIN, YMAX, PLOTIF.YSCAL);
    x_in = store((D(xc) - D(XMIN)) * D(PLOTIF.XSCAL) + D(PLOTIF.XLEFT));
    y_in = store((D(yc) - D(YMIN)) * D(PLOTIF.YSCAL) + D(PLOTIF.YBOT));
}

void refuse(const std::string& why) { io::write_record(io::CONSOLE, " Curve not drawn: " + why); }

// Why an axis gives no usable scale, "" when it does: its limits must be
// finite and differ.
std::string axis_fault(const char* axis, float lo, float hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::string(axis) + " axis limits not finite";
    if (lo == hi) return std::string(axis) + " axis start equals stop";
    return "";
}

}  // namespace

const RaplcState& raplc_state() { return raplc_tables; }
void reset_raplc() { raplc_tables = RaplcState{}; }

void set_plot_form(PlotForm form) { current_form = form; }
PlotForm plot_form() { return current_form; }

float PLIMIT(float V, float VMIN, float VMAX, float SCALE) {
    if (SCALE > 0.0f) {
        if (V < VMIN) return VMIN;
        if (V > VMAX) return VMAX;
        return V;
    }
    // An axis that runs from a larger to a smaller value.
    if (V > VMIN) return VMIN;
    if (V < VMAX) return VMAX;
    return V;
}

void RAPLC(const float* X, const float* Y, int N, float XMIN, float YMIN, float XMAX, float YMAX,
           int NSTEP, int IPAT) {
    // The scales need axes whose limits are finite and differ; without them
    // nothing is drawn and the plot state is left as it was.
    for (const std::string& fault : {axis_fault("x", XMIN, XMAX), axis_fault("y", YMIN, YMAX)})
        if (!fault.empty()) return refuse(fault);

    // Scales, inches per data unit, and the data values at the frame's
    // left and bottom edges: set even when the curve itself is refused
    // below, so that the axes drawn after it match the answers.
    PLOTIF.XSCAL = store((D(PLOTIF.XRIGHT) - D(PLOTIF.XLEFT)) / (D(XMAX) - D(XMIN)));
    PLOTIF.YSCAL = store((D(PLOTIF.YTOP) - D(PLOTIF.YBOT)) / (D(YMAX) - D(YMIN)));
    PLOTIF.XORIG = XMIN;
    PLOTIF.YORIG = YMIN;

    // The work tables hold at most RAPLC_MAX_DATA data points and
    // RAPLC_MAX_WORK drawn points; a negative step count would let the data
    // be copied unresampled past the end of the work curve.
    if (N < 1) return refuse("no points");
    if (static_cast<std::size_t>(N) > RAPLC_MAX_DATA)
        return refuse("more than " + std::to_string(RAPLC_MAX_DATA) + " points");
    if (NSTEP < 0) return refuse("negative number of steps between data");
    // One value that is not finite makes every coefficient of the spline
    // through the data infinite or not a number: the curve has no drawable
    // point.
    for (int i = 0; i < N; ++i)
        if (!std::isfinite(X[i]) || !std::isfinite(Y[i])) return refuse("data values not finite");

    RaplcState& s = raplc_tables;

    // The data spline.
    SPLINP(X, Y, N, s.B.data(), s.C.data(), s.D.data());

    // The work curve: the data itself when it gives at most 7001 points
    // with its sub-steps, else the data spline resampled to about 7000
    // pieces.  The counts are formed in 64 bits: NSTEP + 1 and N (NSTEP + 1)
    // can exceed the 32-bit range.
    const std::int64_t pieces = static_cast<std::int64_t>(NSTEP) + 1;
    if (static_cast<std::int64_t>(N) * pieces <= static_cast<std::int64_t>(RAPLC_MAX_WORK)) {
        s.M = N;
        std::copy(X, X + N, s.XW.begin());
        std::copy(Y, Y + N, s.YW.begin());
    } else {
        const float xhi = std::max(X[0], X[N - 1]);
        const float xlo = std::min(X[0], X[N - 1]);
        const float h = store((D(xhi) - D(xlo)) / RAPLC_WORK_PIECES * static_cast<double>(pieces));
        s.M = num::trunc_int(RAPLC_WORK_PIECES / static_cast<double>(pieces) + 1.0);
        s.M = std::clamp(s.M, 1, static_cast<int>(RAPLC_MAX_WORK));
        for (int i = 0; i < s.M; ++i) {
            s.XW[i] = store(D(xlo) + i * D(h));
            float dy = 0;
            SPEVP(X, Y, s.B.data(), s.C.data(), s.D.data(), N, s.XW[i], s.YW[i], dy);
        }
    }

    // The work spline.
    SPLINP(s.XW.data(), s.YW.data(), s.M, s.BW.data(), s.CW.data(), s.DW.data());

    // Pen up to the first data point.
    float x_in = 0, y_in = 0;
    to_inches(X[0], Y[0], XMIN, YMIN, XMAX, YMAX, x_in, y_in);
    curve_move(-1, x_in, y_in, IPAT);

    // NSTEP + 1 pieces along the work spline per work interval.
    for (int j = 1; j < s.M; ++j) {
        const float hs = store((D(s.XW[j]) - D(s.XW[j - 1])) / static_cast<double>(pieces));
        for (std::int64_t k = 1; k <= pieces; ++k) {
            const float x = store(D(s.XW[j - 1]) + static_cast<double>(k) * D(hs));
            float y = 0, dy = 0;
            SPEVP(s.XW.data(), s.YW.data(), s.BW.data(), s.CW.data(), s.DW.data(), s.M, x, y, dy);
            to_inches(x, y, XMIN, YMIN, XMAX, YMAX, x_in, y_in);
            curve_move(1, x_in, y_in, IPAT);
        }
    }
}
