// Dialogue pieces shared by the analytic-beam coupling programs (quelbar,
// akrell, iskadi, ovindo, ulmeth), which take every answer at the keyboard
// and keep a listing file only on request.
#pragma once

#include <string>
#include <vector>

#include "coupling_skeleton.h"

namespace pattern {

// The program's printer flag: the listing file "<stem>.out" on channel 66,
// opened on the answer yes to " Line Printer Output? ".
struct Printer {
    bool on = false;
    void ask(const std::string& stem);
    // Lines to the console, then (printer on) to the listing.
    void block(const std::vector<std::string>& lines) const;
    // Lines to the listing only (printer on).
    void listing_only(const std::vector<std::string>& lines) const;
};

// " Enter Spacing (wavelengths)  Start,Stop,Step " from the keyboard with the
// skeleton's rules (a zero step ends the run; no spacing or more than
// `limit` ends it with a message); a sweep that reaches a negative spacing
// is refused and asked again.
coupling::Sweep ask_sweep(int limit);

// A real answer that must satisfy `ok`, asked again with `refusal` otherwise.
template <class Ok>
float ask_real_until(const std::string& prompt, const std::string& refusal, Ok ok) {
    for (;;) {
        float v = coupling::ask_real(prompt);
        if (ok(v)) return v;
        coupling::refuse(refusal);
    }
}

// One plane's resistances written to a new resistance file named after
// " Disc File Output? " (title-less " Enter File Name "), then closed.
void disc_file_output(float gain, const coupling::Sweep& sweep, const std::vector<float>& R, int width,
                      bool must_not_exist);

// The spacing table as the plane loop sees it for these programs.
coupling::PlaneLoop beam_plane_loop(const coupling::TableLayout& table, const coupling::Sweep& sweep, int limit,
                                    const Printer& printer);

}  // namespace pattern
