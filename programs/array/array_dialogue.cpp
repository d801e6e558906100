// Answers, refusals and output lines of the planar-array programs.
#include "array_dialogue.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "dialogue.h"
#include "io.h"

namespace array_dialogue {

bool from_answer_file() { return INPUTL.INUNIT == io::ANSWER_FILE; }

int ask_int(const std::string& prompt) {
    int v = 0;
    io::write_prompt(io::CONSOLE, prompt);
    io::read_answer(INPUTL.INUNIT, {&v});
    return v;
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

std::string ask_text(const std::string& prompt, int width) {
    io::write_prompt(io::CONSOLE, prompt);
    return io::read_answer_text(INPUTL.INUNIT, width);
}

void refuse(const std::string& message) {
    io::write_record(io::CONSOLE, " " + message);
    if (from_answer_file()) io::stop(REFUSED_STATUS);
}

void fail(const std::string& message) {
    io::write_record(io::CONSOLE, " " + message);
    io::stop(REFUSED_STATUS);
}

void console(const std::string& line) { io::write_record(io::CONSOLE, line); }
void listing(const std::string& line) { io::write_record(LISTING, line); }

std::string F_or_marker(float value, int w, int d) {
    if (std::isfinite(value)) return io::F(value, w, d);
    return io::A("n/a", w);
}

std::string text_of(float value) { return io::free_format({value}).substr(1); }

bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    const auto trim = [](const std::string& s) {
        const auto end = s.find_last_not_of(' ');
        return end == std::string::npos ? std::string() : s.substr(0, end + 1);
    };
    const std::string pa = trim(a), pb = trim(b);
    if (pa.empty() || pb.empty()) return false;
    if (pa == pb) return true;
    std::error_code ec;
    if (fs::exists(pa, ec) && fs::exists(pb, ec)) return fs::equivalent(pa, pb, ec);
    return fs::weakly_canonical(pa, ec) == fs::weakly_canonical(pb, ec);
}

}  // namespace array_dialogue
