// Answers, refusals and output lines of the planar-array programs.
#include "array_dialogue.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "dialogue.h"
#include "io.h"

namespace array_dialogue {


// Text prompts go to the console while the answers come from the channel in INPUTL.INUNIT, and the
// other helpers end a refused run, print non-finite values as text and compare file names.
std::string ask_text(const std::string& prompt, int width) {
    io::write_prompt(io::CONSOLE, prompt);
    return io::read_answer_text(INPUTL.INUNIT, width);
}

int ask_unit() { return dialogue::ask_length_unit(" Enter units: 1 in, 2 ft, 3 mm, 4 cm, 5 m "); }

void fail(const std::string& message) {
    io::write_record(io::CONSOLE, " " + message);
    io::stop(REFUSED_STATUS);
}

std::string F_or_marker(float value, int w, int d) {
    if (std::isfinite(value)) return io::F(value, w, d);
    return io::A("n/a", w);
}

bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    const std::string pa = io::trimmed(a), pb = io::trimmed(b);
    if (pa.empty() || pb.empty()) return false;
    if (pa == pb) return true;
    std::error_code ec;
    // Existing files are compared by identity on disk, so a link matches its target; a name not
    // yet created can only be compared by its resolved path.
    if (fs::exists(pa, ec) && fs::exists(pb, ec)) return fs::equivalent(pa, pb, ec);
    return fs::weakly_canonical(pa, ec) == fs::weakly_canonical(pb, ec);
}

}  // namespace array_dialogue
