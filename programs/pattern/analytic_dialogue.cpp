// Dialogue pieces of the analytic-beam coupling programs.
#include "analytic_dialogue.h"

#include "io.h"
#include "resistance_file.h"

namespace pattern {

void Printer::ask(const std::string& stem) {
    on = coupling::ask_yes(" Line Printer Output? ");
    if (on) io::open_text(coupling::LISTING, stem + ".out", io::TextOpen::Rewrite);
}

void Printer::block(const std::vector<std::string>& lines) const {
    for (const auto& l : lines) coupling::console(l);
    if (on)
        for (const auto& l : lines) coupling::listing(l);
}

void Printer::listing_only(const std::vector<std::string>& lines) const {
    if (on)
        for (const auto& l : lines) coupling::listing(l);
}

coupling::Sweep ask_sweep(int limit) {
    for (;;) {
        coupling::Sweep s = coupling::read_sweep(io::KEYBOARD, " Enter Spacing (wavelengths)  Start,Stop,Step ", limit);
        if (s.first >= 0.0f && s.spacing(s.count) >= 0.0f) return s;
        coupling::refuse("Spacing sweep refused: spacings must not be negative");
    }
}

void disc_file_output(float gain, const coupling::Sweep& sweep, const std::vector<float>& R, int width,
                      bool must_not_exist) {
    if (!coupling::ask_yes(" Disc File Output? ")) return;
    coupling::ResistanceFileRules rules;
    rules.title = "";
    rules.width = width;
    rules.must_not_exist = must_not_exist;
    coupling::open_resistance_file(gain, sweep, 0, rules);
    resistance_file::write_plane(resistance_file::WRITE_CHANNEL, 1, sweep.count, R.data());
    io::close(resistance_file::WRITE_CHANNEL);
}

coupling::PlaneLoop beam_plane_loop(const coupling::TableLayout& table, const coupling::Sweep& sweep, int limit,
                                    const Printer& printer) {
    coupling::PlaneLoop loop;
    loop.table = table;
    loop.sweep = sweep;
    loop.table_size = limit;
    loop.nphi = 1;
    loop.wavelength = 1.0f;
    loop.listing = printer.on;
    loop.horizon = [](float) { return 0.0f; };
    return loop;
}

}  // namespace pattern
