// The array file of the array-definition program KOLVE: binary, fixed
// 68-byte records addressed from record 1, little-endian, reals in IEEE
// single precision.
//   record 1, the header:
//     bytes 0-1   NELEM  element count N, 16-bit signed
//     bytes 4-7   FREQ0  design frequency, GHz
//     (bytes 2-3 and 8-67 are not read; copies carry them unchanged)
//   record i+1, element i (1 to N):
//     bytes 0-11  KX, KY, KZ   position as electrical length 2 pi x / lambda0
//                              (radians, lambda0 the wavelength at FREQ0)
//     bytes 12-19 EXRE, EXIM   complex excitation (linear amplitude)
//     bytes 20-31 ANGA, ANGB, ANGC  orientation angles, radians
//     bytes 32-67 ROTM         3 x 3 orientation matrix by columns (carried
//                              along, never interpreted)
// Records after record N+1 are never read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace array_file {

constexpr std::size_t RECORD_BYTES = 68;
using Record = std::array<unsigned char, RECORD_BYTES>;

// Channel of the array file in every planar-array program.
constexpr int CHANNEL = 55;

// Byte offsets of the fields.
constexpr std::size_t AT_NELEM = 0, AT_FREQ0 = 4;
constexpr std::size_t AT_KX = 0, AT_KY = 4, AT_KZ = 8, AT_EXRE = 12, AT_EXIM = 16;
constexpr std::size_t AT_ANGA = 20, AT_ANGB = 24, AT_ANGC = 28, AT_ROTM = 32;

struct Header {
    int NELEM = 0;       // sign-extended from 16 bits
    float FREQ0 = 0.0f;  // GHz
};

struct Element {
    float KX = 0, KY = 0, KZ = 0;   // radians at FREQ0
    float EXRE = 0, EXIM = 0;       // excitation
    float ANGA = 0, ANGB = 0, ANGC = 0;  // radians
};

Header header_of(const Record& record);
Element element_of(const Record& record);

// The record with its excitation replaced by (re, im); every other byte kept.
void set_excitation(Record& record, float re, float im);

// Read record n of the file on `channel`; false when it lies beyond the end.
bool read(int channel, long n, Record& record);
void write(int channel, long n, const Record& record);

// Element `i` (1-based; record i + 1) of the array file on `channel`.
Element read_element(int channel, long i);

// Open the array file `name` on `channel` for reading and check it: it must
// exist, hold a header whose count is 1 to `max_elements`, a positive finite
// design frequency, and the N element records the header announces, with
// finite values and positions that have a finite value in every length unit.
// Returns "" when the file is usable (it is then open, with `header` filled),
// otherwise the reason it is refused (the channel is then closed).
std::string open_checked(int channel, const std::string& name, int max_elements, Header& header);

}  // namespace array_file
