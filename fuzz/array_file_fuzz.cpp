// Fuzz target of the array-file reader: the input is an array file (68-byte
// records), checked as the planar-array programs check it and, when taken,
// read element by element.
#include <cstddef>
#include <cstdint>

#include "array_directivity.h"
#include "array_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::run([&] {
        fuzz::write_file("array.kol", data, size);
        array_file::Header header;
        const std::string reason =
            array_file::open_checked(array_file::CHANNEL, "array.kol", array_dir::MAX_ELEMENTS, header);
        if (!reason.empty()) return;
        for (int i = 1; i <= header.NELEM; ++i) array_file::read_element(array_file::CHANNEL, i);
    });
    return 0;
}
