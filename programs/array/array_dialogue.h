// Answers, refusals and output lines of the planar-array programs, on the
// suite's dialogue layer: every answer comes from the answer channel of
// INPUTL and is echoed when that is the answer file.
#pragma once

#include <string>

namespace array_dialogue {

// Channel of the listing file.
constexpr int LISTING = 66;

// Exit status of a run ended because an answer from the answer file, or a
// file it names, was refused, or because a sweep cannot be evaluated.
constexpr int REFUSED_STATUS = 1;

bool from_answer_file();

int ask_int(const std::string& prompt);
float ask_real(const std::string& prompt);
void ask_reals(const std::string& prompt, float& a, float& b);
void ask_reals(const std::string& prompt, float& a, float& b, float& c);
// Yes/no question: true only for yes.
bool ask_yes(const std::string& prompt);
// A fixed-width text answer (a file name), echoed in its width.
std::string ask_text(const std::string& prompt, int width);

// Refuse an answer: " <message>" on the console; at the keyboard the caller
// asks again, from the answer file the run ends with REFUSED_STATUS.
void refuse(const std::string& message);

// End the run with a message on the console and REFUSED_STATUS.
[[noreturn]] void fail(const std::string& message);

void console(const std::string& line);
void listing(const std::string& line);

// Fw.d of a value, or "n/a" right-aligned in the field when it has none
// (the logarithm of a power that is zero or negative).
std::string F_or_marker(float value, int w, int d);

// A real in the free format, without its leading blank.
std::string text_of(float value);

// True when two names denote the same file (the same path, or the same file
// on disk).
bool same_file(const std::string& a, const std::string& b);

}  // namespace array_dialogue
