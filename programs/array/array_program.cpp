// The array directivity programs' dialogue and frequency pass.
#include "array_program.h"

#include <array>
#include <cmath>
#include <string>

#include "array_dialogue.h"
#include "array_file.h"
#include "constants.h"
#include "curves.h"
#include "dialogue.h"
#include "graph.h"
#include "io.h"
#include "plot_driver.h"
#include "resistance_lookup.h"

using num::D;
using num::store;
using array_dir::Variant;
using namespace array_dialogue;

namespace array_program {

namespace {

// Runs the question-and-answer session of the three directivity programs and prints or plots the
// results. run drives it: each pass opens an array file and a coupling file, loads the array
// through KOLVIG mode 1, asks for a sweep and calls KOLVIG mode 2 once per frequency. The load
// must come first because it returns the design frequency that the sweep values are divided by.
// The results collect in the shared sweep table, which plot reads afterwards. The open and ask
// helpers repeat their question after a refused answer, so run receives only checked values.
struct Sweep {
    std::array<float, MAX_FREQUENCIES> frequency{}, directivity{}, efficiency{};
    int count = 0;
};
// Reused for each array without clearing: entries from count upward may belong to an earlier
// sweep, so readers must stop at count.
Sweep sweep;

// Copies of a sweep in increasing frequency for the graph.
std::array<float, MAX_FREQUENCIES> plot_x{}, plot_y{};

bool by_angle(Variant v) { return v != Variant::Tulvan; }
bool element_table(Variant v) { return v != Variant::Zenbor; }

// Reads from the keyboard itself because the answer source is not chosen yet. Any number other
// than 1 leaves the source that run has set, the keyboard.
void choose_answer_source(const std::string& listing_name) {
    io::write_prompt(io::CONSOLE, " Enter input: 0 keyboard, 1 file ");
    int choice = 0;
    io::read_list(io::KEYBOARD, {&choice});
    if (choice == 1) dialogue::open_answer_file(72, {listing_name});
}

std::string open_array(array_file::Header& header) {
    for (;;) {
        const std::string name = ask_input_name(" Enter Array Data Name from KOLVE ", "Array", 41);
        const std::string reason = array_file::open_checked(array_file::CHANNEL, name, array_dir::MAX_ELEMENTS, header);
        if (reason.empty()) return name;
        refuse(reason);
    }
}

// The table form follows the variant, because the pair lookup uses spacing and angle for Morvind
// and Zenbor but spacing alone for Tulvan.
std::string open_coupling(Variant v) {
    const rrro::Form form = by_angle(v) ? rrro::Form::SpacingAndAngle : rrro::Form::SpacingOnly;
    for (;;) {
        const std::string name = ask_input_name(" Enter File Name with Mutual Coupling Data ", "Normalized mutual resistance", 41);
        const std::string reason = rrro::open_and_load(name, form);
        if (reason.empty()) return name;
        refuse(reason);
    }
}

float ask_rotation() {
    for (;;) {
        const float rot = ask_real(" Enter rotation of beam ellipse about Z-axis ");
        if (std::isfinite(rot)) return rot;
        refuse("Rotation " + text_of(rot) + " refused: it must be a finite number of degrees");
    }
}

// The sweep answer: start, stop, step and the point count (0 only for a
// sweep of no frequency from the answer file).
void ask_sweep(float& start, float& stop, float& step, int& count) {
    for (;;) {
        ask_reals(" Enter Frequency (GHz) Start,Stop,Step ", start, stop, step);
        // Comes before the count, which divides these values and converts the quotient to an
        // integer; NaN or infinity has no integer value.
        if (!std::isfinite(start) || !std::isfinite(stop) || !std::isfinite(step)) {
            refuse("Frequency sweep" + io::free_format({start, stop, step}) +
                   " refused: start, stop and step must be finite");
            continue;
        }
        count = frequency_count(start, stop, step);
        if (count < 1) {
            // No frequency to evaluate: said, and asked again at the
            // keyboard; from the answer file the dialogue goes on without
            // one.
            console(" Frequency sweep" + io::free_format({start, stop, step}) + " evaluates no frequency: " +
                    (step == 0.0f ? std::string("the step is 0") : std::string("the step points away from the stop")));
            // count can be negative here, not just 0: 10 to 5 by 1 gives -5 + 1.4, cut to -3. The
            // frequency loop in run and the test in plot treat anything below 1 as empty.
            if (from_answer_file()) return;
            continue;
        }
        // run writes the sweep arrays at 0 to count - 1, so a larger count must not reach it.
        if (count > MAX_FREQUENCIES) {
            fail(std::to_string(count) + " frequencies: more than the " + std::to_string(MAX_FREQUENCIES) +
                 " that the table holds");
        }
        // The last point is worked out from the count because it can pass the stop. From 1 to 0.1
        // by -0.5 gives three points, the last at 0, which is refused although the stop is
        // positive. The points lie on a straight line, so testing both ends covers those between.
        const float last = store(D(start) + (count - 1) * D(step));
        if (!(start > 0.0f) || !(last > 0.0f)) {
            refuse("Frequency sweep" + io::free_format({start, stop, step}) +
                   " refused: every frequency must be above 0 GHz");
            continue;
        }
        return;
    }
}

// The graph of one result over the sweep, in increasing frequency.
void plot(const float* y, const std::string& what) {
    const int n = sweep.count;
    if (n < 1) {
        console(" No frequency was evaluated: no graph of " + what);
        return;
    }
    // One value that is not finite suppresses the whole graph, before anything is copied or drawn.
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(y[i])) {
            console(" The " + what + " has no value at some frequencies: no graph");
            return;
        }
    }
    // The step is constant, so the two ends settle the direction. A sweep of 12, 11, 10 is copied
    // as 10, 11, 12, with each result moved along with its frequency.
    const bool descending = n > 1 && sweep.frequency[n - 1] < sweep.frequency[0];
    for (int i = 0; i < n; ++i) {
        const int k = descending ? n - 1 - i : i;
        plot_x[i] = sweep.frequency[k];
        plot_y[i] = y[k];
    }
    RCPLT(plot_x.data(), plot_y.data(), n, INPUTL.INUNIT);
}

}  // namespace

// The 1 counts the starting point and the 0.4 absorbs rounding in the quotient. From 10 to 11 by
// 0.25 gives 5.4, so 5 points; by 0.35 it gives 4.26, so 4 points, the last at 11.05, slightly
// past the stop.
int frequency_count(float start, float stop, float step) {
    if (step == 0.0f) return 0;
    return num::trunc_int((D(stop) - D(start)) / D(step) + 1.4);
}

void run(Variant v) {
    INPUTL.INUNIT = io::KEYBOARD;
    PLOTIF.CHWID = 0.114f;
    PLOTIF.CHHGT = 0.15f;
    set_plot_form(PlotForm::Older);
    const std::string listing_name = array_dir::listing_file(v);
    choose_answer_source(listing_name);
    // The listing opens only at the first listing output: a graph's plot
    // file named like it before then would be rewritten.
    reserve_plot_file_names({listing_name});

    const std::string title = by_angle(v) ? " Directivity of Planar Array unequal BW" : " Directivity of Planar Array";
    // Lives outside the array loop because the listing is opened with Rewrite: opening it again
    // for a second array would erase the first one's results.
    bool listing_open = false;

    for (;;) {
        console(title);
        array_file::Header header;
        const std::string array_name = open_array(header);
        // Stays 1 for Zenbor, which is not asked for a unit and whose KOLVIG calls do not read it.
        int unit = 1;
        if (element_table(v)) {
            unit = ask_unit();
            const float k0 = store(D(constants::WAVENUMBER_INCH) * D(header.FREQ0));
            const double factor = D(constants::UNIT_FROM_INCH[unit - 1]);
            for (int i = 0; i < header.NELEM; ++i) {
                const array_file::Element e = array_file::read_element(array_file::CHANNEL, i + 1);
                // KX is the wavenumber times the position, so dividing by k0 (per inch) gives
                // inches and factor converts them to the chosen unit. The product is formed in
                // double and narrowed once.
                array_dir::ELEMENTS.XPOS[i] = store(D(e.KX) * factor / D(k0));
                array_dir::ELEMENTS.YPOS[i] = store(D(e.KY) * factor / D(k0));
            }
        }
        const std::string coupling_name = open_coupling(v);
        // Must follow open_coupling, which loads the table for this pass.
        const float element_directivity = rrro::rrro_state().EGAINL;
        float rotation = 0.0f;
        if (by_angle(v)) rotation = ask_rotation();

        const bool to_listing = ask_yes(" Line Printer Output? ");
        if (to_listing) {
            if (!listing_open) io::open_text(LISTING, listing_name, io::TextOpen::Rewrite);
            listing_open = true;
            listing("");
            listing(" Directivity of Planar Array");
            listing("");
            listing(" KOLVE file name: " + io::A(array_name, 41));
            listing(" Mutual Impedance File: " + io::A(coupling_name, 41));
            if (by_angle(v)) listing(" Rotation of beam ellipse: " + io::F(rotation, 7, 2));
        }
        const auto both = [&](const std::string& line) {
            console(line);
            if (to_listing) listing(line);
        };
        // The directivity is held as a linear ratio and converted only for display: 1.5 prints as
        // 1.76.
        both(" Element Directivity = " + io::F(store(10.0 * std::log10(D(element_directivity))), 7, 2));

        float f0 = 0.0f, d = 0.0f, e = 0.0f;
        // Mode 1 loads the array and fills f0; d and e only satisfy the reference parameters.
        array_dir::KOLVIG(v, 1, 0.0f, 0.0f, rotation, element_directivity, f0, d, e, to_listing ? 1 : 0, unit);
        console(" KOLVE file frequency (GHz): " + io::F(f0, 8, 5));
        float start = 0.0f, stop = 0.0f, step = 0.0f;
        ask_sweep(start, stop, step, sweep.count);

        if (v == Variant::Zenbor) {
            both("");
            both(" Frequency  Directivity  Efficiency");
            both("    GHz          dB           dB");
        }
        for (int i = 0; i < sweep.count; ++i) {
            // Computed from the start each time instead of by repeated addition, so rounding does
            // not build up along the sweep.
            sweep.frequency[i] = store(D(start) + i * D(step));
            // A named variable is needed because KOLVIG takes the frequency by non-const
            // reference. At 11 GHz with a 10 GHz design the ratio is 1.1.
            float ratio = store(D(sweep.frequency[i]) / D(f0));
            // For Morvind and Tulvan this call also runs the element table dialogue, so that
            // output appears before the result lines below.
            array_dir::KOLVIG(v, 2, 0.0f, 0.0f, rotation, element_directivity, ratio, sweep.directivity[i],
                              sweep.efficiency[i], to_listing ? 1 : 0, unit);
            const auto result = [&](const std::string& line) {
                if (to_listing) listing(line);
                console(line);
            };
            if (v == Variant::Zenbor) {
                result(io::F(sweep.frequency[i], 10, 5) + F_or_marker(sweep.directivity[i], 11, 2) +
                       F_or_marker(sweep.efficiency[i], 12, 2));
            } else {
                result("");
                result(" Frequency (GHz): " + io::F(sweep.frequency[i], 10, 5));
                result("     " " Directivity: " + F_or_marker(sweep.directivity[i], 8, 2) +
                       " Effficiency: " + F_or_marker(sweep.efficiency[i], 7, 2));
            }
        }

        if (v == Variant::Zenbor) {
            console("");
            if (ask_yes(" Plot? ")) plot(sweep.directivity.data(), "directivity");
            if (ask_yes(" Plot efficiency? ")) plot(sweep.efficiency.data(), "efficiency");
        }
        if (!ask_yes(" Another Array? ")) break;
        // Frees both channels for the next pass, which opens its files on the same numbers. The
        // listing is left open so that the next array continues it.
        io::close(array_file::CHANNEL);
        io::close(rrro::CHANNEL);
    }
    io::stop(0);
}

}  // namespace array_program
