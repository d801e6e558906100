// The plane loop of the coupling programs.
#include "plane_loop.h"

#include <cfloat>
#include <cmath>

#include "constants.h"
#include "dialogue.h"
#include "graph.h"
#include "io.h"
#include "resistance_file.h"
#include "romberg.h"

using num::D;
using num::store;

namespace coupling {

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

namespace {

// The tables of one plane, sized for the program's sweep limit.
struct Tables {
    explicit Tables(int n)
        : S(static_cast<std::size_t>(n)), R(S.size()), X(S.size()), RDB(S.size()), CPL(S.size()), US(S.size()),
          DIF(S.size()) {}
    std::vector<float> S, R, X, RDB, CPL, US, DIF;

    std::vector<float>& of(Column c) {
        switch (c) {
            case Column::Spacing: return S;
            case Column::Resistance: return R;
            case Column::Reactance: return X;
            case Column::ResistanceDb: return RDB;
            case Column::UnitSpacing: return US;
            case Column::Coupling: return CPL;
            case Column::SincDifference: return DIF;
        }
        return R;
    }
};

std::string field(const ColumnFormat& f, float v) {
    if (!f.exponent) return io::F(v, f.width, f.decimals);
    return f.fraction ? io::E(v, f.width, f.decimals) : io::PE(v, f.width, f.decimals);
}

// The size of a term for comparing the two forms: |z| of an impedance; the
// amplitude of the oscillation, from the value at the spacing and a quarter
// wavelength beyond, of a resistance alone (a single value may lie near a
// zero of the oscillation).  Negative when either term has no value.
double term_size(const PlaneLoop& loop, const TermFunction& term, const Plane& plane, float s, bool impedance) {
    const MutualTerm a = term(plane, s, store(D(s) * D(loop.wavelength)));
    if (!a.valid || !std::isfinite(a.z.real()) || !std::isfinite(a.z.imag())) return -1.0;
    if (impedance) return std::abs(num::D(a.z));
    const float s2 = store(D(s) + 0.25);
    const MutualTerm b = term(plane, s2, store(D(s2) * D(loop.wavelength)));
    if (!b.valid || !std::isfinite(b.z.real())) return -1.0;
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

void run_planes(const PlaneLoop& loop) {
    const int ns = loop.sweep.count;
    if (ns > loop.table_size) {
        console(" " + std::to_string(ns) + " spacings: more than the " + std::to_string(loop.table_size) +
                " that the table holds");
        io::stop(REFUSED_STATUS);
    }
    Tables tables(loop.table_size);
    bool tabulates_coupling = false;
    for (const ColumnFormat& f : loop.table.columns) tabulates_coupling |= f.column == Column::Coupling;
    for (int p = 1; p <= loop.nphi; ++p) {
        Plane plane;
        plane.p = p;
        plane.phi_deg = plane_angle(p, loop.nphi);
        plane.phi = store(D(plane.phi_deg) * D(constants::DEGREE));
        plane.horizon = loop.horizon(plane.phi);
        std::vector<std::string> header =
            loop.plane_header ? loop.plane_header(plane)
                              : std::vector<std::string>{
                                    "",
                                    " Direction of array: " + io::F(plane.phi_deg, 7, 2),
                                    " Gain (@90) dB: " + io::F(power_db(plane.horizon), 7, 2),
                                    loop.table.header,
                                };
        const SwitchCheck check = check_switch(loop, plane);
        if (check.no_far_term) header.insert(header.end() - (header.empty() ? 0 : 1), std::string(NO_FAR_TERM_NOTE));
        for (const auto& line : header) console(line);
        if (loop.listing)
            for (const auto& line : header) listing(line);

        int above_0db = 0;
        for (int i = 1; i <= ns; ++i) {
            const float s = loop.sweep.spacing(i);
            const float d = store(D(s) * D(loop.wavelength));
            MutualTerm term = s <= loop.switch_spacing || check.no_far_term ? loop.near_term(plane, s, d)
                                                                            : loop.far_term(plane, s, d);
            // No infinity or NaN reaches the listing, the graphs or the file.
            if (term.valid && !(std::isfinite(term.z.real()) && std::isfinite(term.z.imag()) &&
                                std::isfinite(term.coupling))) {
                term.valid = false;
                term.reason = "no finite value at this spacing";
            }
            const std::size_t k = static_cast<std::size_t>(i - 1);
            tables.S[k] = s;
            tables.US[k] = store(D(d) / D(loop.unit_factor));
            std::string row;
            if (term.valid) {
                tables.R[k] = term.z.real();
                tables.X[k] = term.z.imag();
                tables.RDB[k] = power_db(std::fabs(D(tables.R[k])));
                tables.CPL[k] = term.coupling;
                tables.DIF[k] = store(D(tables.R[k]) - D(SINC(store(2.0 * D(constants::PI) * D(s)))));
                for (const ColumnFormat& f : loop.table.columns) row += field(f, tables.of(f.column)[k]);
                if (tabulates_coupling && tables.CPL[k] > 0.0f) ++above_0db;
            } else {
                tables.R[k] = 0.0f;
                tables.X[k] = 0.0f;
                tables.RDB[k] = power_db(0.0);
                tables.CPL[k] = amplitude_db(0.0);
                tables.DIF[k] = 0.0f;
                row = field(loop.table.columns.front(), s) + "  " + term.reason;
            }
            if (loop.listing) listing(row);
            console(row);
        }
        // Two passive elements cannot pass on more power than one radiates:
        // a coupling above 0 dB says the element's model does not hold.
        if (above_0db > 0) {
            const std::string note = " Coupling above 0 dB at " + std::to_string(above_0db) + " of " +
                                     std::to_string(ns) +
                                     " spacings: more than passive elements can couple; the element's current"
                                     " model does not hold at these spacings";
            if (loop.listing) listing(note);
            console(note);
        }
        if (std::fabs(check.step_db) > SWITCH_STEP_DB) {
            const std::string note = " Near and far-field forms differ by" + io::F(std::fabs(check.step_db), 7, 2) +
                                     " dB at the switch spacing" + io::F(loop.switch_spacing, 8, 3) +
                                     ": a larger switch spacing is advised";
            if (loop.listing) listing(note);
            console(note);
        }

        if (loop.plots) {
            for (const auto& question : loop.plot_questions) {
                if (question.blank_line_before) console("");
                if (!ask_yes(question.prompt)) continue;
                RCPLT(tables.S.data(), tables.of(question.column).data(), ns, INPUTL.INUNIT);
            }
        }
        if (loop.store_plane) {
            loop.store_plane(p, ns, tables.R.data());
        } else {
            resistance_file::write_plane(resistance_file::WRITE_CHANNEL, p, ns, tables.R.data());
        }
    }
}

}  // namespace coupling
