// The normalized mutual resistance file: the one result that the coupling
// programs hand to the planar-array programs.
//
// A binary file of 4-byte records addressed from record 1, little-endian,
// reals in IEEE single precision:
//   record 1            EGAINL  boresight gain of one element (linear)
//   record 2            NSPC    spacings per plane, 16-bit signed (bytes 0-1)
//                       NCUT    phi planes, 16-bit signed (bytes 2-3)
//   record 3            SPC0    first spacing, free-space wavelengths
//   record 4            DSPC    spacing step, free-space wavelengths
//   record 4+(p-1)NSPC+i RNORM  normalized mutual resistance, plane p at
//                               spacing SPC0 + (i-1) DSPC
// Plane p lies at azimuth 0 for p = 1 and (p-1) 90/(NCUT-1) degrees
// otherwise, measured from the element's x axis: the direction of the line
// joining the two elements.
//
// The file is never truncated: writing a shorter table over a longer one
// leaves the longer one's tail behind the new last record, where no reader
// looks (readers go by the header).
//
// Writers use channel 55 by convention, readers their own channel.
#pragma once

#include <cstdint>
#include <string>

#include "channels.h"

namespace resistance_file {

constexpr int WRITE_CHANNEL = channels::RESISTANCE_FILE;
constexpr std::size_t RECORD_BYTES = 4;
constexpr int HEADER_RECORDS = 4;

// Table sizes of the array programs' reader: the most planes and the most
// values (spacings times planes) that it holds.  Writers refuse tables that
// the reader could not load.
constexpr int READER_MAX_PLANES = 181;
constexpr int READER_MAX_VALUES = 40000;

// Records 1 to 4.
struct Header {
    float EGAINL = 0.0f;    // boresight gain, linear power ratio
    std::int16_t NSPC = 0;  // spacings per plane
    std::int16_t NCUT = 0;  // phi planes
    float SPC0 = 0.0f;      // first spacing, wavelengths
    float DSPC = 0.0f;      // spacing step, wavelengths
};

// Azimuth of plane p (1-based) of ncut planes, degrees: 0 for p = 1,
// otherwise (p-1) 90/(ncut-1), in single precision.
float plane_angle(int p, int ncut);

// Record number of the resistance of plane p at spacing i (both 1-based).
long value_record(int p, int i, int nspc);

// --- writing ---------------------------------------------------------------

// Open `name` on `channel` as the resistance file (4-byte records, created
// when missing, reused without truncation when present).
void open_for_writing(int channel, const std::string& name);

// Write records 1 to 4.
void write_header(int channel, const Header& header);

// Write the nspc resistances of plane p (1-based) to records
// 4 + (p-1) nspc + 1 .. 4 + p nspc.
void write_plane(int channel, int p, int nspc, const float* rnorm);

// --- reading ---------------------------------------------------------------

// Read records 1 to 4 from `channel` (opened with open_for_reading).
// Returns false when the file holds fewer than four records.
bool read_header(int channel, Header& header);

// Read the nspc resistances of plane p into rnorm.  Returns false when a
// record lies beyond the end of the file.
bool read_plane(int channel, int p, int nspc, float* rnorm);

// Open an existing file for reading on `channel`; a missing file is fatal.
void open_for_reading(int channel, const std::string& name);

}  // namespace resistance_file
