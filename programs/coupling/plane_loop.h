// The plane loop of the coupling programs: for each phi plane its header and
// one row per spacing from the near or the far term are computed, then
// rendered to the listing and the console, the plot questions draw their
// graphs from the rows, and the plane's resistances go into the normalized
// mutual resistance file.  The table layout is data; the terms are handed
// each plane's angle and horizon quantity as arguments.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "coupling_dialogue.h"
#include "element_figures.h"
#include "numerics.h"

namespace coupling {

// The tabulated quantities of a plane.
enum class Column {
    Spacing,       // wavelengths
    Resistance,    // normalized mutual resistance
    Reactance,     // normalized mutual reactance
    ResistanceDb,  // 10 log10 |resistance|
    UnitSpacing,   // the spacing in the entered length unit
    Coupling,      // coupling, dB
    SincDifference,  // resistance minus sin(x)/x, x = 2 pi s
};

// One field of a row: fixed (Fw.d) or exponent form with one digit before
// the point (1PEw.d).
struct ColumnFormat {
    Column column;
    bool exponent = false;
    int width = 0;
    int decimals = 0;
    bool fraction = false;  // exponent form without a digit before the point (Ew.d)
};

struct TableLayout {
    std::string header;                 // the column header line
    std::vector<ColumnFormat> columns;  // the fields of a row, in order
};

// Reaction tables: spacing F15.4, resistance and reactance 1PE13.4,
// resistance dB F10.2, spacing in the length unit F10.3, coupling F10.2.
const TableLayout& reaction_table();
// Resistance tables: spacing F15.3, resistance 1PE15.4, resistance dB F10.2.
const TableLayout& resistance_table();

struct PlotQuestion {
    std::string prompt;
    Column column;
    bool blank_line_before = false;
};

// One phi plane as the terms see it.
struct Plane {
    int p = 1;               // 1-based plane number
    float phi_deg = 0.0f;    // azimuth of the array axis, degrees
    float phi = 0.0f;        // radians
    float horizon = 0.0f;    // the header's " Gain (@90) dB: " quantity (linear)
};

// Why a spacing has no value.
enum class Gap {
    None,          // the term has its value
    Overlap,       // the two elements overlap at this spacing
    NotConverged,  // an integral was abandoned at its work bound
    NoValue,       // the form has no finite value (or its integral failed)
};

// One spacing's result.  Without a value (`gap` not None) the row reports
// `reason` instead of numbers, and 0 is tabulated.
struct MutualTerm {
    num::complex z;      // normalized mutual impedance (resistance only: imag 0)
    float coupling = 0;  // coupling in dB (reaction tables)
    Gap gap = Gap::None;
    std::string reason;
    bool valid() const { return gap == Gap::None; }
};

// A term without a value.
// The reason of a near row at a spacing beyond one whose integral was
// abandoned at its work bound.
inline constexpr const char* NOT_ATTEMPTED_REASON =
    "pattern integral not formed: it did not converge at a smaller spacing";
MutualTerm missing_term(Gap gap, std::string reason);

using TermFunction = std::function<MutualTerm(const Plane& plane, float s, float d)>;

// The header lines of a plane.
enum class PlaneHeader {
    Standard,   // an empty line, " Direction of array: ", " Gain (@90) dB: ", the table's header
    Direction,  // an empty line, " Direction of array: ", the table's header
    Table,      // the table's header, an empty line
};

struct PlaneLoop {
    TableLayout table;
    Sweep sweep;
    int table_size = MAX_SPACINGS;  // spacings the tables hold: the program's sweep limit
    int nphi = 1;
    float switch_spacing = 0.0f;  // wavelengths; the near term up to and including it
    float wavelength = 0.0f;      // metres
    float unit_factor = 1.0f;     // metres per length unit
    bool plots = false;
    std::vector<PlotQuestion> plot_questions;
    // The header quantity of a plane at phi (radians).
    std::function<float(float phi)> horizon;
    // Near and far terms at spacing s (wavelengths), d = s wavelength (m).
    TermFunction near_term;
    TermFunction far_term;
    // The near term may be formed at several spacings at once (on the
    // engine's threads) once it has been formed at one: it changes no state
    // that another spacing reads.
    bool concurrent_near = false;
    // Headers and rows also go to the listing file (channel 66).
    bool listing = true;
    PlaneHeader header = PlaneHeader::Standard;
    // The planes' resistances go to the normalized mutual resistance file
    // on channel 55 after their plots.
    bool write_file = true;
};

// One row of a plane's table: the spacing, the term and where it came
// from, and the tabulated quantities (0, and the dB floors, where the term
// has no value).
struct Row {
    float spacing = 0.0f;       // wavelengths
    float unit_spacing = 0.0f;  // in the entered length unit
    bool far = false;           // from the far form
    MutualTerm term;
    float R = 0.0f, X = 0.0f, RDB = 0.0f, CPL = 0.0f, DIF = 0.0f;
    // The row's value of a column.
    float value(Column c) const;
};

// One plane computed: its header lines, its rows and the notes after them.
struct PlaneRows {
    Plane plane;
    std::vector<std::string> header;
    std::vector<Row> rows;
    std::vector<std::string> notes;
};

// How far apart (dB, in amplitude) the near and far forms may lie at the
// switch spacing before the plane's table is followed by a warning.
constexpr double SWITCH_STEP_DB = 1.0;
// The plane header's line where the far form has no leading term.
constexpr const char* NO_FAR_TERM_NOTE =
    " Far-field term toward the partner negligible in this direction: near form at every spacing";

// The two forms compared at the switch spacing of a plane (only where rows
// lie beyond a positive switch spacing): the far form's size against the
// near form's, |z| of an impedance table, the amplitude from the switch and
// a quarter wavelength beyond of a resistance table.
struct SwitchCheck {
    // The far form at the switch is below the near form's single-precision
    // resolution: the horizon fields toward the partner vanish, the mutual
    // term falls faster than 1/s, and the near form is kept at every spacing.
    bool no_far_term = false;
    double step_db = 0.0;  // 20 log10 (far / near); 0 without a comparison
};
SwitchCheck check_switch(const PlaneLoop& loop, const Plane& plane);

// The steps of one plane: compute its header, rows and notes (no output);
// render them (header on the console, then in the listing; each row and
// note in the listing, then on the console); offer its graphs (the plot
// questions, when plots are on); store its resistances (the file on
// channel 55, when the loop writes it).
PlaneRows compute_plane(const PlaneLoop& loop, int p);
void render_plane(const PlaneLoop& loop, const PlaneRows& plane);
void offer_plots(const PlaneLoop& loop, const PlaneRows& plane);
void store_resistances(const PlaneLoop& loop, const PlaneRows& plane);
// The resistances of a plane's rows, in spacing order.
std::vector<float> resistances(const PlaneRows& plane);

// For each plane: header (console, then listing), one row per spacing
// (listing, then console), the plot questions when plots are on, and the
// plane's resistances into the file on channel 55.  A plane without a far
// term (check_switch) says so in its header and keeps the near term beyond
// the switch spacing; a plane whose forms differ by more than SWITCH_STEP_DB
// at the switch is followed by one line that says so.  A sweep longer than the
// tables is refused (the run ends with REFUSED_STATUS).  Returns the planes'
// rows.
std::vector<PlaneRows> run_planes(const PlaneLoop& loop);

}  // namespace coupling
