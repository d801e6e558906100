// A small dialogue on the real standard input and output for the tests of
// file names and keyboard slips: the input mode (and the answer file), a
// data file the run reads, a frequency, and a plot file the run writes
// when the last answer is yes.
// Its listing, driver.out, is open for the whole run.
#include <string>

#include "dialogue.h"
#include "io.h"

int main() {
    constexpr int LISTING = 66, DATA = 21, PLOT = 22;
    INPUTL.INUNIT = io::KEYBOARD;
    io::write_prompt(io::CONSOLE, " Enter input: 1 keyboard, 2 file ");
    int mode = 1;
    io::read_list(io::KEYBOARD, {&mode});
    if (mode == 2) dialogue::open_answer_file(40, {"driver.out"});
    dialogue::reserve_outputs({"driver.out"});
    io::open_text(LISTING, "driver.out", io::TextOpen::Rewrite);

    const std::string data = dialogue::ask_file_name(" Enter data file ", "Data", 40, INPUTL.INUNIT, true);
    io::open_text(DATA, data, io::TextOpen::Existing);
    std::string first;
    io::read_record(DATA, first);
    io::close(DATA);

    const float freq = dialogue::ask_real(" Enter Frequency (GHz) ");

    dialogue::OutputQuestion q;
    q.prompt = " Enter Plot File Name ";
    q.what = "Plot";
    q.role = "plot file";
    const std::string plot = dialogue::ask_output_name(q);
    if (dialogue::ask_yes(" Write the plot? ")) {
        io::open_text(PLOT, plot, io::TextOpen::Rewrite);
        io::write_record(PLOT, "IN;");
        io::close(PLOT);
    }
    io::write_record(LISTING, " data: " + first);
    io::write_record(io::CONSOLE, " freq:" + io::F(freq, 8, 3) + " plot: " + plot);
    io::stop(0);
}
