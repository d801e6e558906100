// Fuzz target of the current-file reader: the input is a current file
// (76-byte records), loaded into the current-element set and then added to
// it with a weight, as the element builders and the reaction do.
#include <cstddef>
#include <cstdint>

#include "current.h"
#include "fuzz_support.h"
#include "io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run([&] {
        constexpr int CHANNEL = 19;
        fuzz::write_file("current.dat", data, size);
        io::open_direct(CHANNEL, "current.dat", engine::CURRENT_RECORD_BYTES);
        CURCOM(CHANNEL);
        CURSUM(0.5f, 30.0f, CHANNEL);
        SCACOM(2.0f, -45.0f);
    });
    return 0;
}
