// The normalized mutual resistance file read byte by byte, without the
// suite's codec: a header of gain, the spacing and cut counts (two 16-bit
// integers in one record), first spacing and step, then one 4-byte real per
// record, all little-endian.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test_program {

struct ResistanceFile {
    float gain = 0, first = 0, step = 0;
    int nspc = 0, ncut = 0;
    std::vector<float> values;  // every record after the header
    std::size_t bytes = 0;
};

// The file of `bytes`; a file shorter than its header gives only its size.
inline ResistanceFile read_resistance(const std::string& bytes) {
    ResistanceFile f;
    f.bytes = bytes.size();
    auto real_at = [&](std::size_t rec) {
        float v;
        std::memcpy(&v, bytes.data() + 4 * (rec - 1), 4);
        return v;
    };
    if (bytes.size() < 16) return f;
    f.gain = real_at(1);
    std::int16_t counts[2];
    std::memcpy(counts, bytes.data() + 4, 4);
    f.nspc = counts[0];
    f.ncut = counts[1];
    f.first = real_at(3);
    f.step = real_at(4);
    for (std::size_t rec = 5; 4 * rec <= bytes.size(); ++rec) f.values.push_back(real_at(rec));
    return f;
}

}  // namespace test_program
