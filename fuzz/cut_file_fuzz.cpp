// Fuzz target of the TICRA cut-file reader.  The input's first line is the
// answer to "start, stop, number" of the cut azimuths; the rest is the cut
// file.  The reader runs from an answer file, writes the cut record file and
// the pattern file, and the pattern is then read at a few directions.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cut_file.h"
#include "fuzz_support.h"
#include "io.h"
#include "numerics.h"
#include "pattern_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run([&] {
        std::size_t line_end = 0;
        while (line_end < size && data[line_end] != '\n') ++line_end;
        const std::string azimuths(reinterpret_cast<const char*>(data), line_end);
        const std::size_t rest = line_end < size ? line_end + 1 : size;
        fuzz::write_file("pattern.cut", data + rest, size - rest);
        const std::string answers = "pattern.cut\n10.0\n" + azimuths + "\n";
        fuzz::write_file("cut.ans", reinterpret_cast<const std::uint8_t*>(answers.data()), answers.size());
        io::open_answer_file("cut.ans");
        constexpr int PATTERN_CHANNEL = 19;
        float freq = 0.0f;
        CUTPAF(io::ANSWER_FILE, PATTERN_CHANNEL, freq);
        num::complex eth, eph;
        PATINF(PATTERN_CHANNEL, 1, 0.0f, 0.0f, eth, eph);
        for (float theta : {0.0f, 37.0f, 90.0f, 179.0f})
            for (float phi : {0.0f, 100.0f, 300.0f}) PATINF(PATTERN_CHANNEL, 2, theta, phi, eth, eph);
    });
    return 0;
}
