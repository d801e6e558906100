// Fuzz target of the normalized mutual resistance file readers: the input is
// a resistance file, loaded as the array programs load it (by spacing and
// angle, and by spacing only) and looked up across and beyond its spacings.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "resistance_file.h"
#include "resistance_lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run([&] {
        fuzz::write_file("table.nmr", data, size);
        // The coupling programs' own reader of the header and the planes.
        io::open_direct(70, "table.nmr", resistance_file::RECORD_BYTES);
        resistance_file::Header h;
        if (resistance_file::read_header(70, h) && h.NSPC > 0 && h.NSPC <= rrro::MAX_SPACINGS) {
            static float plane[rrro::MAX_SPACINGS];
            for (int p = 1; p <= h.NCUT && p <= rrro::MAX_PLANES; ++p)
                if (!resistance_file::read_plane(70, p, h.NSPC, plane)) break;
        }
        io::close(70);
        for (rrro::Form form : {rrro::Form::SpacingAndAngle, rrro::Form::SpacingOnly}) {
            if (!rrro::open_and_load("table.nmr", form).empty()) continue;
            const rrro::RrroState& st = rrro::rrro_state();
            const float first = st.knots[0], last = st.last_spacing;
            for (int k = 0; k <= 8; ++k) {
                const float s = first + (last - first) * static_cast<float>(k) / 8.0f;
                if (!(s > 0.0f)) continue;
                if (form == rrro::Form::SpacingOnly) {
                    rrro::RRRO(s);
                    rrro::RRRO(s * 1.5f);
                } else {
                    for (float angle : {0.0f, 30.0f, 90.0f}) rrro::RRRO(s, angle);
                }
            }
        }
    });
    return 0;
}
