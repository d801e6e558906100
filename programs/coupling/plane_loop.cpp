// The plane loop of the coupling programs.
#include "plane_loop.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "constants.h"
#include "dialogue.h"
#include "graph.h"
#include "io.h"
#include "resistance_file.h"
#include "romberg.h"
#include "threads.h"

using num::D;
using num::store;

namespace coupling {

// Built at the first call and kept for the whole run, so the reference stays valid. Spacing has to
// stay the first column in both tables, because run_planes prints a failed row's spacing in the
// first column's format.
const TableLayout& reaction_table() {
    static const TableLayout layout{
        std::string(" Spacing (wavel.)  Resistance   Reactance  Resist. dB Spacing") + "  " + " Coupling",
        {{Column::Spacing, false, 15, 4},
         {Column::Resistance, true, 13, 4},
         {Column::Reactance, true, 13, 4},
         {Column::ResistanceDb, false, 10, 2},
         {Column::UnitSpacing, false, 10, 3},
         {Column::Coupling, false, 10, 2}},
    };
    return layout;
}

const TableLayout& resistance_table() {
    static const TableLayout layout{
        " Spacing (wavel.)  Resistance    Resist. dB",
        {{Column::Spacing, false, 15, 3}, {Column::Resistance, true, 15, 4}, {Column::ResistanceDb, false, 10, 2}},
    };
    return layout;
}

MutualTerm missing_term(Gap gap, std::string reason) {
    MutualTerm term;
    term.gap = gap;
    term.reason = std::move(reason);
    return term;
}

float Row::value(Column c) const {
    switch (c) {
        case Column::Spacing: return spacing;
        case Column::Resistance: return R;
        case Column::Reactance: return X;
        case Column::ResistanceDb: return RDB;
        case Column::UnitSpacing: return unit_spacing;
        case Column::Coupling: return CPL;
        case Column::SincDifference: return DIF;
    }
    return R;
}

namespace {

std::string field(const ColumnFormat& f, float v) {
    if (!f.exponent) return io::F(v, f.width, f.decimals);
    // `fraction` counts only for exponent columns: with 4 decimals, 0.05 shows the mantissa 0.5000
    // in E and 5.0000 in PE.
    return f.fraction ? io::E(v, f.width, f.decimals) : io::PE(v, f.width, f.decimals);
}

// The size of a term for comparing the two forms: |z| of an impedance; the
// amplitude of the oscillation, from the value at the spacing and a quarter
// wavelength beyond, of a resistance alone (a single value may lie near a
// zero of the oscillation).  Negative when either term has no value.
double term_size(const PlaneLoop& loop, const TermFunction& term, const Plane& plane, float s, bool impedance) {
    const MutualTerm a = term(plane, s, store(D(s) * D(loop.wavelength)));
    if (!a.valid() || !std::isfinite(a.z.real()) || !std::isfinite(a.z.imag())) return -1.0;
    if (impedance) return std::abs(num::D(a.z));
    const float s2 = store(D(s) + 0.25);
    const MutualTerm b = term(plane, s2, store(D(s2) * D(loop.wavelength)));
    if (!b.valid() || !std::isfinite(b.z.real())) return -1.0;
    return std::hypot(D(a.z.real()), D(b.z.real()));
}

}  // namespace

SwitchCheck check_switch(const PlaneLoop& loop, const Plane& plane) {
    SwitchCheck check;
    bool beyond = false;
    for (int i = 1; i <= loop.sweep.count && !beyond; ++i) beyond = loop.sweep.spacing(i) > loop.switch_spacing;
    // A switch at or below zero spacing has no near term to compare with.
    if (!beyond || !(loop.switch_spacing > 0.0f) || !std::isfinite(loop.switch_spacing)) return check;
    bool impedance = false;
    for (const ColumnFormat& f : loop.table.columns) impedance |= f.column == Column::Reactance;
    const double near = term_size(loop, loop.near_term, plane, loop.switch_spacing, impedance);
    const double far = term_size(loop, loop.far_term, plane, loop.switch_spacing, impedance);
    if (!(near > 0.0) || !(far >= 0.0)) return check;
    // The far form's leading term at the switch below the resolution of the
    // near term there: the horizon fields toward the partner vanish, the
    // mutual term falls faster than 1/s and the far form is no limit of it.
    if (far <= D(FLT_EPSILON) * near) {
        check.no_far_term = true;
        return check;
    }
    check.step_db = 20.0 * std::log10(far / near);
    return check;
}

namespace {

bool has_column(const TableLayout& table, Column c) {
    for (const ColumnFormat& f : table.columns)
        if (f.column == c) return true;
    return false;
}

std::vector<std::string> plane_header(const PlaneLoop& loop, const Plane& plane) {
    const std::string direction = " Direction of array: " + io::F(plane.phi_deg, 7, 2);
    switch (loop.header) {
        case PlaneHeader::Direction: return {"", direction, loop.table.header};
        case PlaneHeader::Table: return {loop.table.header, ""};
        case PlaneHeader::Standard: break;
    }
    return {"", direction, " Gain (@90) dB: " + io::F(power_db(plane.horizon), 7, 2), loop.table.header};
}

// The row at spacing i (1-based) from the near form up to the switch
// spacing (or at every spacing without a far term), the far form beyond.
// A near row at a spacing of `beyond_bound` or more is not integrated: its
// integral was abandoned at its work bound at a smaller spacing.
bool near_row(const PlaneLoop& loop, int i, bool near_only) {
    return loop.sweep.spacing(i) <= loop.switch_spacing || near_only;
}

// `formed`: the near term at this spacing formed beforehand, if any.

Row compute_row(const PlaneLoop& loop, const Plane& plane, int i, bool near_only, float beyond_bound,
                const MutualTerm* formed) {
    Row row;
    row.spacing = loop.sweep.spacing(i);
    const float s = row.spacing;
    const float d = store(D(s) * D(loop.wavelength));
    row.unit_spacing = unit_spacing(s, loop.wavelength, loop.unit_factor);
    row.far = !near_row(loop, i, near_only);
    if (row.far) {
        row.term = loop.far_term(plane, s, d);
    } else if (std::fabs(s) >= beyond_bound) {
        row.term = missing_term(Gap::NotConverged, NOT_ATTEMPTED_REASON);
    } else if (formed) {
        row.term = *formed;
    } else {
        row.term = loop.near_term(plane, s, d);
    }
    MutualTerm& term = row.term;
    // No infinity or NaN reaches the listing, the graphs or the file.
    if (term.valid() &&
        !(std::isfinite(term.z.real()) && std::isfinite(term.z.imag()) && std::isfinite(term.coupling))) {
        term = missing_term(Gap::NoValue, "no finite value at this spacing");
    }
    if (!term.valid()) {
        row.RDB = power_db(0.0);
        row.CPL = amplitude_db(0.0);
        return row;
    }
    row.R = term.z.real();
    row.X = term.z.imag();
    row.RDB = power_db(std::fabs(D(row.R)));
    row.CPL = term.coupling;
    row.DIF = store(D(row.R) - D(SINC(store(2.0 * D(constants::PI) * D(s)))));
    return row;
}

std::string row_text(const TableLayout& table, const Row& row) {
    if (!row.term.valid()) return field(table.columns.front(), row.spacing) + "  " + row.term.reason;
    std::string text;
    for (const ColumnFormat& f : table.columns) text += field(f, row.value(f.column));
    return text;
}

// The notes after a plane's rows: couplings above 0 dB, and forms that
// differ at the switch.
std::vector<std::string> plane_notes(const PlaneLoop& loop, const std::vector<Row>& rows, const SwitchCheck& check) {
    std::vector<std::string> notes;
    int above_0db = 0;
    if (has_column(loop.table, Column::Coupling))
        for (const Row& row : rows)
            if (row.term.valid() && row.CPL > 0.0f) ++above_0db;
    // Two passive elements cannot pass on more power than one radiates:
    // a coupling above 0 dB says the element's model does not hold.
    if (above_0db > 0) {
        notes.push_back(" Coupling above 0 dB at " + std::to_string(above_0db) + " of " +
                        std::to_string(rows.size()) +
                        " spacings: more than passive elements can couple; the element's current"
                        " model does not hold at these spacings");
    }
    if (std::fabs(check.step_db) > SWITCH_STEP_DB) {
        notes.push_back(" Near and far-field forms differ by" + io::F(std::fabs(check.step_db), 7, 2) +
                        " dB at the switch spacing" + io::F(loop.switch_spacing, 8, 3) +
                        ": a larger switch spacing is advised");
    }
    return notes;
}

// A line in the listing (when the loop keeps one), then on the console.
void listing_then_console(const PlaneLoop& loop, const std::string& line) {
    if (loop.listing) listing(line);
    console(line);
}

}  // namespace

PlaneRows compute_plane(const PlaneLoop& loop, int p) {
    PlaneRows out;
    Plane& plane = out.plane;
    plane.p = p;
    plane.phi_deg = plane_angle(p, loop.nphi);
    plane.phi = store(D(plane.phi_deg) * D(constants::DEGREE));
    plane.horizon = loop.horizon(plane.phi);
    out.header = plane_header(loop, plane);
    const SwitchCheck check = check_switch(loop, plane);
    if (check.no_far_term)
        out.header.insert(out.header.end() - (out.header.empty() ? 0 : 1), std::string(NO_FAR_TERM_NOTE));
    // The work of an integral grows with the spacing (the array factor
    // oscillates faster): once a near row's integral is abandoned at its work
    // bound, the rows at larger spacings would be too, each after the whole
    // bound, so they are not integrated.
    float beyond_bound = INFINITY;
    // A near term that allows it is formed at every near spacing at once
    // (after the first, which makes whatever the term keeps between calls),
    // each spacing on one thread; the rows are then put together in order
    // as below, so the table is the same on any thread count.
    const int ns = loop.sweep.count;
    std::vector<int> near_spacings;
    if (loop.concurrent_near)
        for (int i = 1; i <= ns; ++i)
            if (near_row(loop, i, check.no_far_term)) near_spacings.push_back(i);
    std::vector<MutualTerm> formed(static_cast<std::size_t>(ns) + 1);
    std::vector<char> have(static_cast<std::size_t>(ns) + 1, 0);
    auto form = [&](long k) {
        const int i = near_spacings[static_cast<std::size_t>(k)];
        const float s = loop.sweep.spacing(i);
        formed[static_cast<std::size_t>(i)] = loop.near_term(plane, s, store(D(s) * D(loop.wavelength)));
        have[static_cast<std::size_t>(i)] = 1;
    };
    // Rows fewer than twice the threads would leave threads idle (the rows
    // cost about the same); each row then shares out its own work instead.
    if (near_spacings.size() >= 2 * static_cast<std::size_t>(engine::detail::thread_count()) &&
        near_spacings.size() > 1) {
        form(0);
        engine::detail::parallel_for(static_cast<long>(near_spacings.size()) - 1, [&](long k) { form(k + 1); });
    }
    for (int i = 1; i <= ns; ++i) {
        const MutualTerm* ready = have[static_cast<std::size_t>(i)] ? &formed[static_cast<std::size_t>(i)] : nullptr;
        out.rows.push_back(compute_row(loop, plane, i, check.no_far_term, beyond_bound, ready));
        const Row& row = out.rows.back();
        if (!row.far && row.term.gap == Gap::NotConverged) beyond_bound = std::min(beyond_bound, std::fabs(row.spacing));
    }
    out.notes = plane_notes(loop, out.rows, check);
    return out;
}

void render_plane(const PlaneLoop& loop, const PlaneRows& plane) {
    for (const auto& line : plane.header) console(line);
    if (loop.listing)
        for (const auto& line : plane.header) listing(line);
    for (const Row& row : plane.rows) listing_then_console(loop, row_text(loop.table, row));
    for (const auto& note : plane.notes) listing_then_console(loop, note);
}

void offer_plots(const PlaneLoop& loop, const PlaneRows& plane) {
    if (!loop.plots) return;
    std::vector<float> spacing;
    for (const Row& row : plane.rows) spacing.push_back(row.spacing);
    for (const auto& question : loop.plot_questions) {
        if (question.blank_line_before) console("");
        if (!ask_yes(question.prompt)) continue;
        std::vector<float> values;
        for (const Row& row : plane.rows) values.push_back(row.value(question.column));
        RCPLT(spacing.data(), values.data(), static_cast<int>(values.size()), INPUTL.INUNIT);
    }
}

std::vector<float> resistances(const PlaneRows& plane) {
    std::vector<float> R;
    for (const Row& row : plane.rows) R.push_back(row.R);
    return R;
}

void store_resistances(const PlaneLoop& loop, const PlaneRows& plane) {
    if (!loop.write_file) return;
    const std::vector<float> R = resistances(plane);
    resistance_file::write_plane(resistance_file::WRITE_CHANNEL, plane.plane.p, static_cast<int>(R.size()), R.data());
}

std::vector<PlaneRows> run_planes(const PlaneLoop& loop) {
    const int ns = loop.sweep.count;
    if (ns > loop.table_size) {
        console(" " + std::to_string(ns) + " spacings: more than the " + std::to_string(loop.table_size) +
                " that the table holds");
        io::stop(REFUSED_STATUS);
    }
    std::vector<PlaneRows> planes;
    for (int p = 1; p <= loop.nphi; ++p) {
        planes.push_back(compute_plane(loop, p));
        render_plane(loop, planes.back());
        offer_plots(loop, planes.back());
        store_resistances(loop, planes.back());
    }
    return planes;
}

}  // namespace coupling
