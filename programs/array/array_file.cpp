// Codec of the KOLVE array file.
#include "array_file.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "constants.h"
#include "io.h"
#include "numerics.h"

namespace array_file {

// Turns the raw 68-byte records of an array file into Header and Element values, and writes
// changed excitations back into the record bytes. open_checked is the way in: it opens the
// channel, decodes record 1 with header_of and passes each announced element through element_of
// before the caller may use the file. After it succeeds, read_element can fetch elements 1 to N
// one at a time from the same channel. The channel is the only state that joins these calls.
Header header_of(const Record& record) {
    Header h;
    h.NELEM = io::get_i16(record.data() + AT_NELEM);
    h.FREQ0 = io::get_f32(record.data() + AT_FREQ0);
    return h;
}

Element element_of(const Record& record) {
    const unsigned char* b = record.data();
    Element e;
    e.KX = io::get_f32(b + AT_KX);
    e.KY = io::get_f32(b + AT_KY);
    e.KZ = io::get_f32(b + AT_KZ);
    e.EXRE = io::get_f32(b + AT_EXRE);
    e.EXIM = io::get_f32(b + AT_EXIM);
    e.ANGA = io::get_f32(b + AT_ANGA);
    e.ANGB = io::get_f32(b + AT_ANGB);
    e.ANGC = io::get_f32(b + AT_ANGC);
    return e;
}

// Changes only the bytes in memory; the file gets them when the caller passes the record to write.
void set_excitation(Record& record, float re, float im) {
    io::put_f32(record.data() + AT_EXRE, re);
    io::put_f32(record.data() + AT_EXIM, im);
}

bool read(int channel, long n, Record& record) { return io::read_direct(channel, n, record.data()); }

void write(int channel, long n, const Record& record) { io::write_direct(channel, n, record.data()); }

Element read_element(int channel, long i) {
    Record record{};
    read(channel, i + 1, record);
    return element_of(record);
}

// An empty reason means "still usable": later checks run only while it is empty, and the single
// close at the end depends on it. The two returns before open_direct need no close, as the channel
// has not been opened yet. The header may already be filled when the file is refused, so test the
// returned string and not the header.
std::string open_checked(int channel, const std::string& name, int max_elements, Header& header) {
    const std::string path = io::trimmed(name);
    if (path.empty()) return "Array file name is blank";
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing, so a directory or an
    // unreachable path also ends up as "not found".
    if (!std::filesystem::is_regular_file(path, ec)) return "Array file " + path + " not found";
    // A file the run reads: no output of the run may be opened on it.
    io::note_file(path, io::FileUse::Read);
    io::open_direct(channel, path, RECORD_BYTES);
    Record record{};
    std::string reason;
    if (!read(channel, 1, record)) {
        reason = "Array file " + path + " refused: it holds no header record";
    } else {
        header = header_of(record);
        const long records = io::direct_records(channel);
        // The count is signed 16-bit, so a stored 40000 arrives as -25536 and is caught by the
        // lower bound.
        if (header.NELEM < 1 || header.NELEM > max_elements) {
            reason = "Array file " + path + " refused: " + std::to_string(header.NELEM) +
                     " elements; the program holds 1 to " + std::to_string(max_elements);
        } else if (!(header.FREQ0 > 0.0f) || !std::isfinite(header.FREQ0)) {
            // Zero, negative values and NaN all fail the "> 0" comparison, which is why it is
            // negated; infinity needs the separate test. k0 below is a divisor and relies on this.
            reason = "Array file " + path + " refused: its design frequency" + io::free_format({header.FREQ0}) +
                     " GHz is not positive";
        } else if (records < header.NELEM + 1L) {
            // The header counts as a record: 100 elements need 101 records, and a file of 100 is
            // refused as holding 99.
            reason = "Array file " + path + " refused: its header announces " + std::to_string(header.NELEM) +
                     " elements but it holds " + std::to_string(records - 1) + " element records";
        } else {
            // Positions in inches are KX / k0 at the design wavenumber; the
            // millimetre, the largest of the length units, must hold them too.
            const float k0 = num::store(num::D(constants::WAVENUMBER_INCH) * num::D(header.FREQ0));
            const double widest = num::D(constants::UNIT_FROM_INCH[2]);
            for (int i = 1; i <= header.NELEM && reason.empty(); ++i) {
                // The result needs no test here, since the record count above has shown that
                // record i + 1 exists.
                read(channel, i + 1, record);
                const Element e = element_of(record);
                for (float v : {e.KX, e.KY, e.KZ, e.EXRE, e.EXIM, e.ANGA, e.ANGB, e.ANGC}) {
                    if (!std::isfinite(v)) {
                        reason = "Array file " + path + " refused: element " + std::to_string(i) +
                                 " holds a value that is not a finite number";
                        break;
                    }
                }
                for (float v : {e.KX, e.KY, e.KZ}) {
                    // Keeps the first reason from being overwritten when a field of this element
                    // has already failed.
                    if (!reason.empty()) break;
                    const float inches = num::store(num::D(v) / num::D(k0));
                    // Tests both orders of computation, rounding to inches before scaling and
                    // scaling before the division, because near the float limit one can overflow
                    // where the other does not. The element table's positions are computed the
                    // second way.
                    if (!std::isfinite(inches) || !std::isfinite(num::store(num::D(inches) * widest)) ||
                        !std::isfinite(num::store(num::D(v) * widest / num::D(k0)))) {
                        reason = "Array file " + path + " refused: the position of element " + std::to_string(i) +
                                 " has no finite value in millimetres at its design frequency" +
                                 io::free_format({header.FREQ0}) + " GHz";
                    }
                }
            }
        }
    }
    if (!reason.empty()) io::close(channel);
    return reason;
}

}  // namespace array_file
