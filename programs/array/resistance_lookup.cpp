// Normalized mutual resistance lookup by spacing and angle.
#include "resistance_lookup.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "io.h"
#include "numerics.h"
#include "splines.h"

using num::D;
using num::store;

namespace rrro {

namespace {
// The tables of the file loaded last, kept for the whole run.
RrroState tables;
}  // namespace

// The reference is to the live tables, so a later load or reset changes what its holder sees.
const RrroState& rrro_state() { return tables; }

void reset_rrro() { tables = RrroState(); }

namespace {

// Work array of SPLINE: the elimination's right sides.
std::array<float, std::max(MAX_SPACINGS, MAX_PLANES)> spline_work{};

// The scratch of RRRO's own lookups.
LookupScratch rrro_scratch;

// SPLINE with the elimination's right sides in U (N entries).
void spline_into(const float* X, const float* Y, int N, float YP1, float YPN, float* Y2, float* U);

// Interpolation in plane p (0-based) at spacing s.
float plane_value(const RrroState& st, int p, float s) {
    // Planes lie end to end with a stride of NSPC, the count from the file, not MAX_SPACINGS: with
    // 1200 spacings plane 2 starts at entry 2400.
    const int base = p * st.NSPC;
    if (st.NSPC == 1) return st.values[base];  // one spacing: its value up to that spacing
    float y = 0.0f;
    SPLINT(st.knots.data(), &st.values[base], &st.y2[base], st.NSPC, s, y);
    return y;
}

std::string sizes_refused(const std::string& name, const std::string& what) {
    return "Normalized mutual resistance file " + name + " refused: " + what;
}

}  // namespace

// The work array is shared, so this entry is for one thread at a time; concurrent lookups go
// through spline_into with their own U.
void SPLINE(const float* X, const float* Y, int N, float YP1, float YPN, float* Y2) {
    spline_into(X, Y, N, YP1, YPN, Y2, spline_work.data());
}

namespace {

// Solves the tridiagonal system for the second derivatives in two passes. The forward pass leaves
// elimination factors in Y2 and right sides in U, and the backward pass overwrites Y2 with the
// result, so U must not overlap Y2.
void spline_into(const float* X, const float* Y, int N, float YP1, float YPN, float* Y2, float* U) {
    if (N < 2) {
        // No interval: no curvature.
        if (N == 1) Y2[0] = 0.0f;
        return;
    }
    if (YP1 > 0.99e30f) {
        Y2[0] = 0.0f;
        U[0] = 0.0f;
    } else {
        Y2[0] = -0.5f;
        const double h = D(X[1]) - D(X[0]);
        U[0] = store((3.0 / h) * ((D(Y[1]) - D(Y[0])) / h - D(YP1)));
    }
    // Knots 0, 1, 2 with values 0, 1, 0 and natural ends: sig = 0.5, p = 2, Y2[1] = -0.25 and U[1]
    // = -3. The last second derivative is 0, so the backward pass gives -3 at the middle knot.
    for (int i = 1; i < N - 1; ++i) {
        const float sig = store((D(X[i]) - D(X[i - 1])) / (D(X[i + 1]) - D(X[i - 1])));
        const float p = store(D(sig) * D(Y2[i - 1]) + 2.0);
        Y2[i] = store((D(sig) - 1.0) / D(p));
        const double curvature = (D(Y[i + 1]) - D(Y[i])) / (D(X[i + 1]) - D(X[i])) -
                                 (D(Y[i]) - D(Y[i - 1])) / (D(X[i]) - D(X[i - 1]));
        U[i] = store((6.0 * curvature / (D(X[i + 1]) - D(X[i - 1])) - D(sig) * D(U[i - 1])) / D(p));
    }
    float qn = 0.0f, un = 0.0f;
    if (!(YPN > 0.99e30f)) {
        qn = 0.5f;
        const double h = D(X[N - 1]) - D(X[N - 2]);
        un = store((3.0 / h) * (D(YPN) - (D(Y[N - 1]) - D(Y[N - 2])) / h));
    }
    Y2[N - 1] = store((D(un) - D(qn) * D(U[N - 2])) / (D(qn) * D(Y2[N - 2]) + 1.0));
    // Runs downward because each entry needs the finished second derivative of the knot above it.
    for (int k = N - 2; k >= 0; --k) Y2[k] = store(D(Y2[k]) * D(Y2[k + 1]) + D(U[k]));
}

}  // namespace

// Bisection on 1-based indices narrows to the interval holding X. An X outside the knots ends in
// the first or last interval and is extrapolated with its cubic; nothing is clamped here.
void SPLINT(const float* XA, const float* YA, const float* Y2A, int N, float X, float& Y) {
    int klo = 1, khi = N;
    while (khi - klo > 1) {
        const int k = (khi + klo) / 2;
        if (XA[k - 1] > X) khi = k;
        else klo = k;
    }
    const float h = store(D(XA[khi - 1]) - D(XA[klo - 1]));
    if (h == 0.0f) {
        io::pause_line("bad xa input in splint");
        // Coincident knots: the value at the knot.
        Y = YA[klo - 1];
        return;
    }
    const float a = store((D(XA[khi - 1]) - D(X)) / D(h));
    const float b = store((D(X) - D(XA[klo - 1])) / D(h));
    // Linear interpolation plus a cubic correction that vanishes at both knots. For values 0, 1, 0
    // at knots 0, 1, 2 with natural ends, X = 0.5 gives a = b = 0.5 and 0.5 + (-0.375)(-3) / 6 =
    // 0.6875.
    Y = store(D(a) * D(YA[klo - 1]) + D(b) * D(YA[khi - 1]) +
              ((D(a) * D(a) * D(a) - D(a)) * D(Y2A[klo - 1]) + (D(b) * D(b) * D(b) - D(b)) * D(Y2A[khi - 1])) *
                  (D(h) * D(h)) / 6.0);
}

// Every check comes before the first write to the tables, which is what lets a refusal leave the
// previous file usable. A new check belongs above that point too.
std::string load(int channel, const std::string& name, Form form) {
    resistance_file::Header h;
    if (!resistance_file::read_header(channel, h)) {
        return sizes_refused(name, "it holds fewer than the four header records");
    }
    const int nspc = h.NSPC;
    const int ncut = h.NCUT;
    // The spacing-only form takes the first plane whatever the header's plane count, so the plane
    // limits below do not apply to it.
    const int planes = form == Form::SpacingOnly ? 1 : std::max(ncut, 1);
    // Written as a negated comparison so that a NaN gain is refused as well.
    if (!(h.EGAINL > 0.0f) || !std::isfinite(h.EGAINL)) {
        return sizes_refused(name, "its element gain" + io::free_format({h.EGAINL}) + " is not positive");
    }
    if (nspc < 1) return sizes_refused(name, "it holds " + std::to_string(nspc) + " spacings");
    if (nspc > MAX_SPACINGS) {
        return sizes_refused(name, std::to_string(nspc) + " spacings; the program holds at most " +
                                       std::to_string(MAX_SPACINGS));
    }
    if (form == Form::SpacingAndAngle) {
        if (ncut < 0) return sizes_refused(name, "it holds " + std::to_string(ncut) + " phi planes");
        if (planes > MAX_PLANES) {
            return sizes_refused(name, std::to_string(planes) + " phi planes; the program holds at most " +
                                           std::to_string(MAX_PLANES));
        }
        // The separate limits do not bound the product: 181 planes fit with 220 spacings (39820
        // values) but not with 221 (40001).
        if (static_cast<long>(planes) * nspc > MAX_VALUES) {
            return sizes_refused(name, std::to_string(planes) + " planes of " + std::to_string(nspc) +
                                           " spacings; the program holds at most " + std::to_string(MAX_VALUES) +
                                           " values");
        }
    }
    // With a single spacing the step separates nothing, so it need only be finite.
    if (!std::isfinite(h.SPC0) || !std::isfinite(h.DSPC) || (nspc > 1 && !(h.DSPC > 0.0f))) {
        return sizes_refused(name, "its spacings" + io::free_format({h.SPC0}) + " in steps of" +
                                       io::free_format({h.DSPC}) + " do not increase");
    }
    // Each value takes one record after the header, so 3 planes of 1200 spacings need 3600 more.
    // Surplus records are accepted.
    const long records = io::direct_records(channel);
    const long needed = resistance_file::HEADER_RECORDS + static_cast<long>(planes) * nspc;
    if (records < needed) {
        return sizes_refused(name, "its header announces " + std::to_string(planes) + " plane(s) of " +
                                       std::to_string(nspc) + " spacings (" + std::to_string(needed) +
                                       " records) but it holds " + std::to_string(records) + " records");
    }

    // Read into scratch first so that a refused file leaves the tables of
    // the previous one in place.
    static std::array<float, MAX_VALUES> incoming{};
    for (int p = 1; p <= planes; ++p) {
        resistance_file::read_plane(channel, p, nspc, &incoming[static_cast<std::size_t>(p - 1) * nspc]);
    }
    for (int k = 0; k < planes * nspc; ++k) {
        if (!std::isfinite(incoming[k])) {
            return sizes_refused(name, "value " + std::to_string(k + 1) + " is not a finite number");
        }
    }

    RrroState& st = tables;
    st.form = form;
    st.EGAINL = h.EGAINL;
    st.NSPC = nspc;
    st.planes = planes;
    // Each knot is computed in double from its index and rounded once, so rounding errors do not
    // build up along the table.
    for (int i = 0; i < nspc; ++i) st.knots[i] = store(D(h.SPC0) + i * D(h.DSPC));
    for (int p = 0; p < planes; ++p) {
        const int base = p * nspc;
        for (int i = 0; i < nspc; ++i) st.values[base + i] = incoming[base + i];
        // Each form fills just its own spline data: y2 and angles here, B, C and D at the end. The
        // other set keeps what an earlier load left, so lookups must use the overload that matches
        // the form loaded last.
        if (form == Form::SpacingAndAngle) {
            // Zero slope at the first spacing; 1.0e30 exceeds the 0.99e30 threshold and so asks
            // for a natural end at the last.
            SPLINE(st.knots.data(), &st.values[base], nspc, 0.0f, 1.0e30f, &st.y2[base]);
            st.angles[p] = resistance_file::plane_angle(p + 1, planes);
        }
    }
    st.last_spacing = st.knots[nspc - 1];
    // A positive step can still vanish in single precision: from 1 in steps of 1e-9 every knot
    // rounds to 1. Such an interval has zero length and sends SPLINT into its pause, hence the
    // flag.
    st.intervals_distinct = true;
    for (int i = 1; i < nspc; ++i) st.intervals_distinct = st.intervals_distinct && st.knots[i] != st.knots[i - 1];
    if (form == Form::SpacingAndAngle)
        for (int p = 1; p < planes; ++p)
            st.intervals_distinct = st.intervals_distinct && st.angles[p] != st.angles[p - 1];
    if (form == Form::SpacingOnly) SPLINP(st.knots.data(), st.values.data(), nspc, st.B.data(), st.C.data(), st.D.data());
    return "";
}

// On success the channel stays open, and a later RRRO call with a negative spacing reads the file
// again through it.
std::string open_and_load(const std::string& name, Form form) {
    const std::string path = io::trimmed(name);
    if (path.empty()) return "Normalized mutual resistance file name is blank";
    std::error_code ec;
    // With the error code argument a file system error counts as not found instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return "Normalized mutual resistance file " + path + " not found";
    resistance_file::open_for_reading(CHANNEL, path);
    const std::string reason = load(CHANNEL, path, form);
    if (!reason.empty()) io::close(CHANNEL);
    return reason;
}

// Shares one scratch among its calls, and a negative spacing rewrites the tables, so it must not
// run on several threads.
float RRRO(float spacing, float angle) {
    RrroState& st = tables;
    if (spacing < 0.0f) {
        const std::string reason = load(CHANNEL, io::channel_name(CHANNEL), Form::SpacingAndAngle);
        if (!reason.empty()) io::fatal(reason);
        // st refers to the tables themselves, so this is the gain just loaded.
        return st.EGAINL;
    }
    return lookup(spacing, angle, rrro_scratch);
}

float lookup(float spacing, float angle, LookupScratch& scratch) {
    const RrroState& st = tables;
    if (spacing == 0.0f) return 1.0f;
    // Before any load, or after a reset, last_spacing is 0, so every positive spacing returns 0
    // here and the empty tables are not read.
    if (spacing > st.last_spacing) return 0.0f;
    // One plane carries no angle dependence, so the angle is ignored; a spline across a single
    // angle would have no interval for SPLINT.
    if (st.planes == 1) return plane_value(st, 0, spacing);
    // The values across the planes change with the spacing, so the angle spline cannot be built at
    // load. Its slope is zero at the first plane angle and its end is natural at the last.
    for (int p = 0; p < st.planes; ++p) scratch.plane_values[p] = plane_value(st, p, spacing);
    spline_into(st.angles.data(), scratch.plane_values.data(), st.planes, 0.0f, 1.0e30f, scratch.plane_y2.data(),
                scratch.work.data());
    float y = 0.0f;
    SPLINT(st.angles.data(), scratch.plane_values.data(), scratch.plane_y2.data(), st.planes, angle, y);
    return y;
}

float RRRO(float spacing) {
    RrroState& st = tables;
    if (spacing < 0.0f) {
        const std::string reason = load(CHANNEL, io::channel_name(CHANNEL), Form::SpacingOnly);
        if (!reason.empty()) io::fatal(reason);
        return st.EGAINL;
    }
    return lookup(spacing);
}

// Needs tables loaded as SpacingOnly, since B, C and D are filled for that form alone. SPEVP also
// yields the slope, which is dropped.
float lookup(float spacing) {
    const RrroState& st = tables;
    if (spacing == 0.0f) return 1.0f;
    if (spacing > st.last_spacing) return 0.0f;
    float y = 0.0f, slope = 0.0f;
    SPEVP(st.knots.data(), st.values.data(), st.B.data(), st.C.data(), st.D.data(), st.NSPC, spacing, y, slope);
    return y;
}

}  // namespace rrro
