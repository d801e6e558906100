// Answers, refusals and output lines of the planar-array programs, on the
// suite's dialogue layer: every answer comes from the answer channel of
// INPUTL and is echoed when that is the answer file.
#pragma once

#include <string>

#include "dialogue.h"

namespace array_dialogue {

// Channel of the listing file.
constexpr int LISTING = channels::LISTING;

// Exit status of a run ended because an answer from the answer file, or a
// file it names, was refused, or because a sweep cannot be evaluated.
constexpr int REFUSED_STATUS = dialogue::REFUSED_STATUS;

// The suite's own answer readers, refusal and line writers.
using dialogue::ask_int;
using dialogue::ask_real;
using dialogue::ask_yes;  // true only for yes
using dialogue::console;
using dialogue::from_answer_file;
using dialogue::listing;
using dialogue::refuse;
using dialogue::ask_reals;
using dialogue::text_of;

// A fixed-width text answer, echoed in its width.
std::string ask_text(const std::string& prompt, int width);

// The name of a file the program reads, as a `width`-column field: refused
// when longer than `width` or when it is one of the program's own outputs
// (dialogue::ask_file_name).  `what` names it in the messages ("Array").
std::string ask_input_name(const std::string& prompt, const std::string& what, int width);

// The length unit of the element table and the exported positions: 1 in,
// 2 ft, 3 mm, 4 cm, 5 m; any other code refused.
int ask_unit();

// End the run with a message on the console and REFUSED_STATUS.
[[noreturn]] void fail(const std::string& message);

// Fw.d of a value, or "n/a" right-aligned in the field when it has none
// (the logarithm of a power that is zero or negative).
std::string F_or_marker(float value, int w, int d);

}  // namespace array_dialogue
