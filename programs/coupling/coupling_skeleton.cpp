// The dialogue skeleton of the coupling programs.
#include "coupling_skeleton.h"

#include <array>
#include <cmath>

#include "beamwidth.h"
#include "constants.h"
#include "current.h"
#include "dialogue.h"
#include "farfield.h"
#include "field_source.h"
#include "graph.h"
#include "io.h"
#include "nearfield.h"
#include "plot_driver.h"
#include "resistance_file.h"
#include "romberg.h"

using num::D;
using num::store;

namespace coupling {

namespace {

// Tables of one plane, reused for every plane, frequency and element.
struct Tables {
    std::array<float, MAX_SPACINGS> S{}, R{}, X{}, RDB{}, CPL{};
};
Tables tables;

constexpr float FIELD_TO_GAIN = constants::GAIN_FACTOR;  // 0.182637
constexpr float LEVEL_3DB = 3.0103f;

std::string trimmed(const std::string& text) {
    const auto end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

// ---------------------------------------------------------------------------

void start_program(const std::string& title, PlotForm form) {
    INPUTL.INUNIT = io::KEYBOARD;
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    set_plot_form(form);
    io::write_record(io::CONSOLE, title);
    io::write_prompt(io::CONSOLE, " Enter input: 1 keyboard, 2 file ");
    int choice = 1;
    io::read_list(io::KEYBOARD, {&choice});
    if (choice == 2) {
        io::write_prompt(io::CONSOLE, " Enter file ");
        const std::string name = io::read_text(io::KEYBOARD, 40);
        io::open_answer_file(name);
        INPUTL.INUNIT = io::ANSWER_FILE;
    }
}

bool from_answer_file() { return INPUTL.INUNIT == io::ANSWER_FILE; }

int ask_int(const std::string& prompt) {
    int v = 0;
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {&v});
    return v;
}

void ask_ints(const std::string& prompt, int& a, int& b) {
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {&a, &b});
}

float ask_real(const std::string& prompt) {
    float v = 0.0f;
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {&v});
    return v;
}

void ask_reals(const std::string& prompt, float& a, float& b) {
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {&a, &b});
}

void ask_reals(const std::string& prompt, float& a, float& b, float& c) {
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {&a, &b, &c});
}

bool ask_yes(const std::string& prompt) {
    io::write_prompt(io::CONSOLE, prompt);
    int answer = 0;
    return NYES(answer) == 1;
}

void refuse(const std::string& message) {
    io::write_record(io::CONSOLE, " " + message);
    if (from_answer_file()) io::stop(REFUSED_STATUS);
}

void console(const std::string& line) { io::write_record(io::CONSOLE, line); }
void listing(const std::string& line) { io::write_record(LISTING, line); }
void console_and_listing(const std::string& line) {
    console(line);
    listing(line);
}

float power_db(double p) {
    if (!(p > 1.0e-24)) return -240.0f;
    return store(10.0 * std::log10(p));
}

float amplitude_db(double a) {
    if (!(a > 1.0e-12)) return -240.0f;
    return store(20.0 * std::log10(a));
}

bool elements_fit(long count, const std::string& answer) {
    if (count >= 1 && count <= engine::MAX_ELEMENTS) return true;
    refuse(answer + " gives " + std::to_string(count) + " current elements; the set holds 1 to " +
           std::to_string(engine::MAX_ELEMENTS));
    return false;
}

// ---------------------------------------------------------------------------

float Sweep::spacing(int i) const { return store(D(first) + (i - 1) * D(step)); }

int spacing_count(float first, float last, float step) {
    return num::trunc_int((D(last) - D(first)) / D(step) + 1.4);
}

Sweep read_sweep(int channel, const std::string& prompt, int table) {
    Sweep sweep;
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(channel, {&sweep.first, &sweep.last, &sweep.step});
    if (sweep.step == 0.0f) io::stop(0);
    sweep.count = spacing_count(sweep.first, sweep.last, sweep.step);
    if (!std::isfinite(sweep.first) || !std::isfinite(sweep.last) || !std::isfinite(sweep.step)) {
        console(" Spacing sweep" + io::free_format({sweep.first, sweep.last, sweep.step}) +
                " refused: start, stop and step must be finite");
        io::stop(REFUSED_STATUS);
    }
    if (sweep.count < 1) {
        console(" No spacing from" + io::free_format({sweep.first}) + " to" + io::free_format({sweep.last}) +
                " in steps of" + io::free_format({sweep.step}) +
                ": the step points away from the last spacing");
        io::stop(REFUSED_STATUS);
    }
    if (sweep.count > table) {
        console(" " + std::to_string(sweep.count) + " spacings: more than the " + std::to_string(table) +
                " that the table holds");
        io::stop(REFUSED_STATUS);
    }
    return sweep;
}

int ask_plane_count(float gain_db, int nspc) {
    console(" Gain = " + io::F(gain_db, 8, 3));
    for (;;) {
        const int n = ask_int(" Enter # Phi plane directions (0 - 90) of array ");
        if (n < 1 || n > resistance_file::READER_MAX_PLANES) {
            refuse("Number of phi planes " + std::to_string(n) + " refused: it must be 1 to " +
                   std::to_string(resistance_file::READER_MAX_PLANES) + " (the array programs' table)");
            continue;
        }
        if (static_cast<long>(n) * nspc > resistance_file::READER_MAX_VALUES) {
            refuse("Number of phi planes " + std::to_string(n) + " refused: " + std::to_string(n) + " planes of " +
                   std::to_string(nspc) + " spacings exceed the " +
                   std::to_string(resistance_file::READER_MAX_VALUES) + " values the array programs hold");
            continue;
        }
        return n;
    }
}

float plane_angle(int p, int nphi) { return resistance_file::plane_angle(p, nphi); }

void open_resistance_file(float gain, const Sweep& sweep, int nphi, const std::string& title, int width) {
    for (;;) {
        console(title);
        io::write_prompt(io::CONSOLE, " Enter File Name ");
        const std::string name = io::read_answer_text(INPUTL.INUNIT, width);
        // The previous pass's file is let go first, so that naming it again
        // rewrites it in place; any other open file is refused.
        io::close(resistance_file::WRITE_CHANNEL);
        if (trimmed(name).empty()) {
            refuse("Normalized mutual resistance file name is blank");
            continue;
        }
        if (io::names_open_file(name)) {
            refuse("Normalized mutual resistance file " + trimmed(name) +
                   " refused: the program has that file open already");
            continue;
        }
        resistance_file::open_for_writing(resistance_file::WRITE_CHANNEL, name);
        resistance_file::Header header;
        header.EGAINL = gain;
        header.NSPC = static_cast<std::int16_t>(sweep.count);
        header.NCUT = static_cast<std::int16_t>(nphi);
        header.SPC0 = sweep.first;
        header.DSPC = sweep.step;
        resistance_file::write_header(resistance_file::WRITE_CHANNEL, header);
        return;
    }
}

// ---------------------------------------------------------------------------

namespace {

void scaled_field(float theta, float phi, num::complex& eth, num::complex& eph) {
    engine::active_field_source().far_field(theta, phi, eth, eph);
    eth = store(num::D(eth) * D(FIELD_TO_GAIN));
    eph = store(num::D(eph) * D(FIELD_TO_GAIN));
}

float squared(num::complex w) { return store(std::norm(num::D(w))); }

}  // namespace

float boresight_gain() {
    num::complex eth, eph;
    scaled_field(0.0f, 0.0f, eth, eph);
    float g0 = 0.0f;
    for (int code = 3; code <= 5; ++code) {
        num::complex w;
        OUTCC(code, eth, eph, w);
        const float g = squared(w);
        if (code == 3 || g > g0) g0 = g;
    }
    return g0;
}

float horizon_gain(float phi) {
    num::complex eth, eph, w;
    scaled_field(store(D(constants::PI) / 2.0), phi, eth, eph);
    OUTCC(9, eth, eph, w);
    return squared(w);
}

Directivity directivity(float* X) {
    Directivity dir;
    X[2] = 0.0f;
    QROMBC8(ZELDF, X, 2, 0.0, 2.0 * constants::DPI, dir.T);
    dir.PMAX = X[2];
    dir.D = 4.0 * constants::DPI * D(dir.PMAX) / dir.T;
    dir.usable = engine::usable_pattern_integral(dir.T) && dir.PMAX > 0.0f && std::isfinite(dir.D);
    return dir;
}

Beamwidths beamwidths(int code) {
    Beamwidths bw;
    float peak = 0.0f, angpk = 0.0f;
    PATBW(0.0f, -88.0f, 88.0f, 1.0f, 2, code, LEVEL_3DB, peak, angpk, bw.e, 0.0f, 0.0f);
    bw.e_ok = engine::patbw_state.width_available;
    PATBW(90.0f, -88.0f, 88.0f, 1.0f, 2, code, LEVEL_3DB, peak, angpk, bw.h, 0.0f, 0.0f);
    bw.h_ok = engine::patbw_state.width_available;
    PATBW(45.0f, -88.0f, 88.0f, 1.0f, 2, code, LEVEL_3DB, peak, angpk, bw.d, 0.0f, 0.0f);
    bw.d_ok = engine::patbw_state.width_available;
    return bw;
}

std::string width_field(float width, bool ok) {
    return ok && std::isfinite(width) ? io::F(width, 8, 2) : std::string("     n/a");
}

// ---------------------------------------------------------------------------

num::complex far_mutual(float g, float s) {
    const float x = store(2.0 * D(constants::PI) * D(s));
    return store(num::dcomplex(D(g) * std::sin(D(x)) / D(x), D(g) * std::cos(D(x)) / D(x)));
}

num::complex coupling_amplitude(num::complex z) {
    const num::dcomplex zz = num::D(z);
    return store(zz / (1.0 + std::sqrt(1.0 + zz * zz)));
}

namespace {

bool carries_current(const num::complex* m) {
    return m[0] != num::complex(0.0f, 0.0f) || m[1] != num::complex(0.0f, 0.0f) || m[2] != num::complex(0.0f, 0.0f);
}

// Source elements of the set that carry a current of the kinds the fields use.
std::array<int, engine::MAX_ELEMENTS> active_sources{};

}  // namespace

bool receiving_on_source(int channel, const float* off) {
    int na = 0;
    for (int i = 0; i < CURRENP.NP && i < engine::MAX_ELEMENTS; ++i) {
        const bool j = CURRENP.ITYPE < 2 && carries_current(CURRENJ.CJ[i].data());
        const bool m = CURRENP.ITYPE != 1 && carries_current(CURRENM.CM[i].data());
        if (j || m) active_sources[static_cast<std::size_t>(na++)] = i;
    }
    const double tiny = engine::COINCIDENT_KR / D(CURRENP.AK);
    std::array<unsigned char, engine::CURRENT_RECORD_BYTES> rec{};
    if (!io::read_direct(channel, 1, rec.data())) return false;
    const long n = io::get_i32(rec.data());
    for (long r = 1; r <= n; ++r) {
        if (!io::read_direct(channel, r + 1, rec.data())) return false;
        num::complex J[3], M[3];
        float p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = store(D(io::get_f32(rec.data() + 4 * (engine::WORD_POSITION + k))) + D(off[k]));
            J[k] = num::complex(io::get_f32(rec.data() + 4 * (engine::WORD_ELECTRIC + 2 * k)),
                                io::get_f32(rec.data() + 4 * (engine::WORD_ELECTRIC + 2 * k + 1)));
            M[k] = num::complex(io::get_f32(rec.data() + 4 * (engine::WORD_MAGNETIC + 2 * k)),
                                io::get_f32(rec.data() + 4 * (engine::WORD_MAGNETIC + 2 * k + 1)));
        }
        if (!carries_current(J) && !carries_current(M)) continue;
        for (int a = 0; a < na; ++a) {
            const auto& q = CURRENP.RP[static_cast<std::size_t>(active_sources[static_cast<std::size_t>(a)])];
            const double dx = D(p[0]) - D(q[0]), dy = D(p[1]) - D(q[1]), dz = D(p[2]) - D(q[2]);
            if (dx * dx + dy * dy + dz * dz < tiny * tiny) return true;
        }
    }
    return false;
}

num::complex reaction_q(float d, float phi, bool& coincident) {
    const float off[3] = {store(D(d) * std::cos(D(phi))), store(D(d) * std::sin(D(phi))), 0.0f};
    const float rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float org[3] = {0.0f, 0.0f, 0.0f};
    engine::reset_near_field_guard();
    const num::complex s = POWCOL(COPY_FILE, off, rot, org);
    const num::complex q = store(num::D(s) / 2.0);
    // Coincident elements without current are harmless (the engine leaves
    // every coincident pair out); a pair that both carry current makes the
    // reaction at this spacing meaningless.
    coincident = !std::isfinite(q.real()) || !std::isfinite(q.imag()) ||
                 (engine::near_field_guard.coincident > 0 && receiving_on_source(COPY_FILE, off));
    return q;
}

float pattern_resistance(float* X, float s, float phi, const Directivity& dir, bool& usable) {
    X[4] = store(D(constants::PI) * D(s));
    X[5] = phi;
    X[6] = 0.0f;
    double S2 = 0.0;
    QROMBC8(ZELTF, X, 2, 0.0, 2.0 * constants::DPI, S2);
    const double R = dir.D * S2 / (2.0 * constants::DPI * D(dir.PMAX)) - 1.0;
    usable = dir.usable && engine::usable_pattern_integral(S2) && std::isfinite(R);
    return usable ? store(R) : 0.0f;
}

// ---------------------------------------------------------------------------

void run_planes(const PlaneLoop& loop) {
    const int ns = loop.sweep.count;
    const bool reaction = loop.form == TableForm::Reaction;
    const std::string column_header = reaction
        ? std::string(" Spacing (wavel.)  Resistance   Reactance  Resist. dB Spacing") + "  " + " Coupling"
        : std::string(" Spacing (wavel.)  Resistance    Resist. dB");
    for (int p = 1; p <= loop.nphi; ++p) {
        const float phi_deg = plane_angle(p, loop.nphi);
        const float phi = store(D(phi_deg) * D(constants::DEGREE));
        const float g90 = loop.begin_plane(p, phi_deg, phi);
        const std::string header[4] = {
            "",
            " Direction of array: " + io::F(phi_deg, 7, 2),
            " Gain (@90) dB: " + io::F(power_db(g90), 7, 2),
            column_header,
        };
        for (const auto& line : header) console(line);
        for (const auto& line : header) listing(line);

        for (int i = 1; i <= ns; ++i) {
            const float s = loop.sweep.spacing(i);
            const float d = store(D(s) * D(loop.wavelength));
            MutualTerm term = s <= loop.switch_spacing ? loop.near_term(s, d, phi) : loop.far_term(s, d, phi);
            // No infinity or NaN reaches the listing, the graphs or the file.
            if (term.valid && !(std::isfinite(term.z.real()) && std::isfinite(term.z.imag()) &&
                                std::isfinite(term.coupling))) {
                term.valid = false;
                term.reason = "no finite value at this spacing";
            }
            const std::size_t k = static_cast<std::size_t>(i - 1);
            tables.S[k] = s;
            std::string row = reaction ? io::F(s, 15, 4) : io::F(s, 15, 3);
            if (term.valid) {
                tables.R[k] = term.z.real();
                tables.X[k] = term.z.imag();
                tables.RDB[k] = power_db(std::fabs(D(tables.R[k])));
                tables.CPL[k] = term.coupling;
                if (reaction) {
                    row += io::PE(tables.R[k], 13, 4) + io::PE(tables.X[k], 13, 4) + io::F(tables.RDB[k], 10, 2) +
                           io::F(store(D(d) / D(loop.unit_factor)), 10, 3) + io::F(tables.CPL[k], 10, 2);
                } else {
                    row += io::PE(tables.R[k], 15, 4) + io::F(tables.RDB[k], 10, 2);
                }
            } else {
                tables.R[k] = 0.0f;
                tables.X[k] = 0.0f;
                tables.RDB[k] = power_db(0.0);
                tables.CPL[k] = amplitude_db(0.0);
                row += "  " + term.reason;
            }
            listing(row);
            console(row);
        }

        if (loop.plots) {
            for (const auto& question : loop.plot_questions) {
                if (question.blank_line_before) console("");
                if (!ask_yes(question.prompt)) continue;
                const float* y = tables.R.data();
                switch (question.column) {
                    case Column::Resistance: y = tables.R.data(); break;
                    case Column::Reactance: y = tables.X.data(); break;
                    case Column::ResistanceDb: y = tables.RDB.data(); break;
                    case Column::Coupling: y = tables.CPL.data(); break;
                }
                RCPLT(tables.S.data(), y, ns, INPUTL.INUNIT);
            }
        }
        resistance_file::write_plane(resistance_file::WRITE_CHANNEL, p, ns, tables.R.data());
    }
}

}  // namespace coupling
