// Writer and reader of the normalized mutual resistance file.
#include "resistance_file.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "io.h"
#include "numerics.h"

namespace resistance_file {

namespace {

using Record = std::array<unsigned char, RECORD_BYTES>;

void put_real(int channel, long record, float value) {
    Record bytes{};
    io::put_f32(bytes.data(), value);
    io::write_direct(channel, record, bytes.data());
}

// On a failed read, value keeps what it held before, because decoding happens only after the whole
// record has arrived.
bool get_real(int channel, long record, float& value) {
    Record bytes{};
    if (!io::read_direct(channel, record, bytes.data())) return false;
    value = io::get_f32(bytes.data());
    return true;
}

}  // namespace

float plane_angle(int p, int ncut) {
    // Returning early for plane 1 also keeps a single-plane table (ncut = 1) away from the zero
    // divisor below. With ncut = 3, plane 2 gives 1 * 90 / 2 = 45 degrees.
    if (p <= 1) return 0.0f;
    return num::store(static_cast<double>(p - 1) * 90.0 / static_cast<double>(ncut - 1));
}

long value_record(int p, int i, int nspc) {
    // Planes lie one after another, spacing varying fastest: p = 2, i = 4, nspc = 4 gives 4 + 4 +
    // 4 = record 12. Reader and writer must pass the same nspc, or the planes shift.
    return HEADER_RECORDS + static_cast<long>(p - 1) * nspc + i;
}

void open_for_writing(int channel, const std::string& name) {
    io::open_direct(channel, name, RECORD_BYTES);
}

void write_header(int channel, const Header& header) {
    put_real(channel, 1, header.EGAINL);
    Record counts{};
    io::put_i16(counts.data(), header.NSPC);
    io::put_i16(counts.data() + 2, header.NCUT);
    io::write_direct(channel, 2, counts.data());
    put_real(channel, 3, header.SPC0);
    put_real(channel, 4, header.DSPC);
}

void write_plane(int channel, int p, int nspc, const float* rnorm) {
    for (int i = 1; i <= nspc; ++i) put_real(channel, value_record(p, i, nspc), rnorm[i - 1]);
}

// A false return can leave header partly filled, since fields are stored as their records are
// read.
bool read_header(int channel, Header& header) {
    Record counts{};
    if (!get_real(channel, 1, header.EGAINL)) return false;
    if (!io::read_direct(channel, 2, counts.data())) return false;
    header.NSPC = io::get_i16(counts.data());
    header.NCUT = io::get_i16(counts.data() + 2);
    return get_real(channel, 3, header.SPC0) && get_real(channel, 4, header.DSPC);
}

// Success only shows that the records exist: a plane past NCUT may return an older table's tail,
// so callers bound p by the header.
bool read_plane(int channel, int p, int nspc, float* rnorm) {
    for (int i = 1; i <= nspc; ++i) {
        if (!get_real(channel, value_record(p, i, nspc), rnorm[i - 1])) return false;
    }
    return true;
}

void open_for_reading(int channel, const std::string& name) {
    std::error_code ec;
    // Checked before opening, because open_direct creates a missing file. The error_code overload
    // reports a failed query as false instead of throwing.
    if (!std::filesystem::is_regular_file(io::trimmed(name), ec)) {
        io::fatal("normalized mutual resistance file not found: " + io::trimmed(name));
    }
    // A table the run reads: no output of the run may be opened on it.
    io::note_file(name, io::FileUse::Read);
    io::open_direct(channel, name, RECORD_BYTES);
}

}  // namespace resistance_file
