// Answers, refusals and output lines of the planar-array programs.
#include "array_dialogue.h"

#include <cmath>

#include "dialogue.h"
#include "io.h"

namespace array_dialogue {


std::string ask_text(const std::string& prompt, int width) {
    io::write_prompt(io::CONSOLE, prompt);
    return io::read_answer_text(INPUTL.INUNIT, width);
}

std::string ask_input_name(const std::string& prompt, const std::string& what, int width) {
    return dialogue::ask_file_name(prompt, what, width, INPUTL.INUNIT, true);
}

// The codes follow the order of array_dir::UNIT_LABEL2, which DRCPE indexes with unit - 1, so 3
// selects "mm".
int ask_unit() { return dialogue::ask_length_unit(" Enter units: 1 in, 2 ft, 3 mm, 4 cm, 5 m "); }

void fail(const std::string& message) {
    io::write_record(io::CONSOLE, " " + message);
    // Must come last: the stop does not return, so the message has to be written first.
    io::stop(REFUSED_STATUS);
}

std::string F_or_marker(float value, int w, int d) {
    // False for infinities as well as NaN; both branches fill w columns, keeping table rows
    // aligned.
    if (std::isfinite(value)) return io::F(value, w, d);
    return io::A("n/a", w);
}

}  // namespace array_dialogue
