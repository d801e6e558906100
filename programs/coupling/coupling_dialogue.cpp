// The dialogue pieces of the coupling programs.
#include "coupling_dialogue.h"

#include <cmath>

#include "constants.h"
#include "current.h"
#include "dialogue.h"
#include "io.h"
#include "plot_driver.h"
#include "resistance_file.h"

using num::D;
using num::store;

namespace coupling {

// ---------------------------------------------------------------------------

void start_program(const std::string& title, PlotForm form, const std::vector<std::string>& outputs) {
    // The keyboard is the answer source until an answer file is opened below; the choice itself is
    // read from the keyboard.
    INPUTL.INUNIT = io::KEYBOARD;
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    set_plot_form(form);
    io::write_record(io::CONSOLE, title);
    // The program's own files, in either input mode: no name of the run may
    // lead to them.
    dialogue::reserve_outputs(outputs);
    io::write_prompt(io::CONSOLE, " Enter input: 1 keyboard, 2 file ");
    int choice = 1;
    io::read_list(io::KEYBOARD, {&choice});
    // An answer other than 2 leaves the keyboard as the source.
    if (choice == 2) dialogue::open_answer_file(40, outputs);
}

void start_keyboard_program(const std::string& title, PlotForm form) {
    INPUTL.INUNIT = io::KEYBOARD;
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    set_plot_form(form);
    io::write_record(io::CONSOLE, title);
}

float power_db(double p) {
    // Written as a negated comparison so that NaN also takes the floor. 1e-24 is exactly -240 dB,
    // so the curve has no jump at the limit.
    if (!(p > 1.0e-24)) return -240.0f;
    return store(10.0 * std::log10(p));
}

float amplitude_db(double a) {
    // The same form for amplitudes: NaN takes the floor, and 1e-12 is -240 dB by the factor 20.
    if (!(a > 1.0e-12)) return -240.0f;
    return store(20.0 * std::log10(a));
}

bool elements_fit(long count, const std::string& answer) {
    // The caller must not build the elements when this returns false; the count is checked, not
    // clipped.
    if (count >= 1 && count <= engine::MAX_ELEMENTS) return true;
    refuse(answer + " gives " + std::to_string(count) + " current elements; the set holds 1 to " +
           std::to_string(engine::MAX_ELEMENTS));
    return false;
}

// ---------------------------------------------------------------------------

float Sweep::spacing(int i) const { return store(D(first) + (i - 1) * D(step)); }

int spacing_count(float first, float last, float step) {
    // One is for the first spacing and 0.4 absorbs rounding in the division. From 0.5 to 2.0 by
    // 0.5 gives 4.4, so 4 spacings; a stop of 2.4 gives 5.2, so 5, and the last one, 2.5, lies
    // past the stop. A step of the wrong sign, -0.5, gives -1.6 and so a count below 1.
    return num::trunc_int((D(last) - D(first)) / D(step) + 1.4);
}

Sweep read_sweep(int channel, const std::string& prompt, int table) {
    Sweep sweep;
    for (;;) {
        io::write_prompt(io::CONSOLE, prompt);
        io::read_answer(channel, {&sweep.first, &sweep.last, &sweep.step});
        // Must come before the count, which divides by the step.
        if (sweep.step == 0.0f) io::stop(0);
        sweep.count = spacing_count(sweep.first, sweep.last, sweep.step);
        // Non-finite input ends the run even at the keyboard, unlike a step of the wrong sign,
        // which may be typed again.
        if (!std::isfinite(sweep.first) || !std::isfinite(sweep.last) || !std::isfinite(sweep.step)) {
            console(" Spacing sweep" + io::free_format({sweep.first, sweep.last, sweep.step}) +
                    " refused: start, stop and step must be finite");
            io::stop(REFUSED_STATUS);
        }
        if (sweep.count >= 1) break;
        console(" No spacing from" + io::free_format({sweep.first}) + " to" + io::free_format({sweep.last}) +
                " in steps of" + io::free_format({sweep.step}) +
                ": the step points away from the last spacing");
        // Typed at the keyboard (also when the other answers come from the
        // answer file): asked again.  From the answer file: the end.
        if (channel != io::KEYBOARD) io::stop(REFUSED_STATUS);
    }
    // Too many spacings end the run from either source, so a returned sweep has a count from 1 to
    // table.
    if (sweep.count > table) {
        console(" " + std::to_string(sweep.count) + " spacings: more than the " + std::to_string(table) +
                " that the table holds");
        io::stop(REFUSED_STATUS);
    }
    return sweep;
}

float unit_spacing(float s, float wavelength, float unit_factor) {
    // The product is rounded to float before the division, so it can overflow even where the final
    // quotient would fit.
    const float d = store(D(s) * D(wavelength));
    return store(D(d) / D(unit_factor));
}

Sweep read_sweep_in_unit(int channel, const std::string& prompt, int table, float wavelength, float unit_factor) {
    for (;;) {
        // The exits of read_sweep still apply here; only a sweep it has accepted reaches the
        // length test.
        const Sweep sweep = read_sweep(channel, prompt, table);
        // The spacings grow (or fall) steadily between the two ends.
        const float ends[2] = {sweep.spacing(1), sweep.spacing(sweep.count)};
        bool finite = true;
        // The end tested is the last computed spacing, not the typed stop, because the count's
        // rounding can place it beyond the stop.
        for (float s : ends) finite = finite && std::isfinite(unit_spacing(s, wavelength, unit_factor));
        if (finite) return sweep;
        console(" Spacing sweep" + io::free_format({sweep.first, sweep.last, sweep.step}) +
                " refused: its spacings are no finite length in the listing's unit at this frequency");
        if (channel != io::KEYBOARD) io::stop(REFUSED_STATUS);
    }
}

int ask_plane_count(float gain_db, int nspc) { return ask_plane_count(" Gain = " + io::F(gain_db, 8, 3), nspc); }

int ask_plane_count(const std::string& gain_line, int nspc) {
    console(gain_line);
    for (;;) {
        const int n = ask_int(" Enter # Phi plane directions (0 - 90) of array ");
        if (n < 1 || n > resistance_file::READER_MAX_PLANES) {
            refuse("Number of phi planes " + std::to_string(n) + " refused: it must be 1 to " +
                   std::to_string(resistance_file::READER_MAX_PLANES) + " (the array programs' table)");
            continue;
        }
        // Each number may be acceptable alone while the table is too large: the reader's limit is
        // on planes times spacings.
        if (static_cast<long>(n) * nspc > resistance_file::READER_MAX_VALUES) {
            refuse("Number of phi planes " + std::to_string(n) + " refused: " + std::to_string(n) + " planes of " +
                   std::to_string(nspc) + " spacings exceed the " +
                   std::to_string(resistance_file::READER_MAX_VALUES) + " values the array programs hold");
            continue;
        }
        return n;
    }
}

// Shares the resistance file's own formula so that angles used by the programs agree with it. Ten
// planes lie 10 degrees apart, plane 4 at 30 degrees.
float plane_angle(int p, int nphi) { return resistance_file::plane_angle(p, nphi); }

void open_resistance_file(float gain, const Sweep& sweep, int ncut, const ResistanceFileRules& rules) {
    // Reserved before the question is asked, so that the check of the typed name already knows
    // these files.
    dialogue::reserve_outputs(rules.reserved);
    dialogue::OutputQuestion q;
    if (rules.title_on_prompt_line) {
        q.prompt = rules.title + " Enter File Name ";
    } else {
        q.heading = rules.title;
        q.prompt = " Enter File Name ";
    }
    q.what = "Normalized mutual resistance";
    q.role = "normalized mutual resistance file";
    q.width = rules.width;
    // The previous pass's file may be named again: the new table rewrites it.
    q.own_channel = resistance_file::WRITE_CHANNEL;
    q.must_not_exist = rules.must_not_exist;
    const std::string name = dialogue::ask_output_name(q);
    // The previous file is closed only after a new name is accepted, and before opening, since
    // both may be the same file.
    io::close(resistance_file::WRITE_CHANNEL);
    resistance_file::open_for_writing(resistance_file::WRITE_CHANNEL, name);
    resistance_file::Header header;
    header.EGAINL = gain;
    // The header holds 16-bit counts, so the sweep's count and ncut must not exceed 32767;
    // MAX_SPACINGS is well below that.
    header.NSPC = static_cast<std::int16_t>(sweep.count);
    header.NCUT = static_cast<std::int16_t>(ncut);
    // The stop value is not stored; first spacing, step and count describe the sweep.
    header.SPC0 = sweep.first;
    header.DSPC = sweep.step;
    resistance_file::write_header(resistance_file::WRITE_CHANNEL, header);
}

}  // namespace coupling
