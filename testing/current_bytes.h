// The current file read byte by byte, without the suite's codec: 76-byte
// records of 19 little-endian 4-byte words, record 1 the header (word 3 the
// wavenumber), every word of an element record a real.
#pragma once

#include <cmath>
#include <cstring>
#include <string>

namespace test_program {

// The first record (1-based) of the current file of `bytes` holding a real
// word that is not a finite number, or 0 when there is none.
inline long first_non_finite_record(const std::string& bytes) {
    for (std::size_t r = 0; r * 76 + 76 <= bytes.size(); ++r)
        for (int w = (r == 0 ? 2 : 0); w < (r == 0 ? 3 : 19); ++w) {
            float v;
            std::memcpy(&v, bytes.data() + r * 76 + 4 * w, 4);
            if (!std::isfinite(v)) return static_cast<long>(r + 1);
        }
    return 0;
}

}  // namespace test_program
