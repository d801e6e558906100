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

bool get_real(int channel, long record, float& value) {
    Record bytes{};
    if (!io::read_direct(channel, record, bytes.data())) return false;
    value = io::get_f32(bytes.data());
    return true;
}

void put_i16(unsigned char* at, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    at[0] = static_cast<unsigned char>(u & 0xffu);
    at[1] = static_cast<unsigned char>((u >> 8) & 0xffu);
}

std::int16_t get_i16(const unsigned char* at) {
    const auto u = static_cast<std::uint16_t>(at[0] | (at[1] << 8));
    return static_cast<std::int16_t>(u);
}

std::string trimmed(const std::string& name) {
    const auto end = name.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

}  // namespace

float plane_angle(int p, int ncut) {
    if (p <= 1) return 0.0f;
    return num::store(static_cast<double>(p - 1) * 90.0 / static_cast<double>(ncut - 1));
}

long value_record(int p, int i, int nspc) {
    return HEADER_RECORDS + static_cast<long>(p - 1) * nspc + i;
}

void open_for_writing(int channel, const std::string& name) {
    io::open_direct(channel, name, RECORD_BYTES);
}

void write_header(int channel, const Header& header) {
    put_real(channel, 1, header.EGAINL);
    Record counts{};
    put_i16(counts.data(), header.NSPC);
    put_i16(counts.data() + 2, header.NCUT);
    io::write_direct(channel, 2, counts.data());
    put_real(channel, 3, header.SPC0);
    put_real(channel, 4, header.DSPC);
}

void write_plane(int channel, int p, int nspc, const float* rnorm) {
    for (int i = 1; i <= nspc; ++i) put_real(channel, value_record(p, i, nspc), rnorm[i - 1]);
}

bool read_header(int channel, Header& header) {
    Record counts{};
    if (!get_real(channel, 1, header.EGAINL)) return false;
    if (!io::read_direct(channel, 2, counts.data())) return false;
    header.NSPC = get_i16(counts.data());
    header.NCUT = get_i16(counts.data() + 2);
    return get_real(channel, 3, header.SPC0) && get_real(channel, 4, header.DSPC);
}

bool read_plane(int channel, int p, int nspc, float* rnorm) {
    for (int i = 1; i <= nspc; ++i) {
        if (!get_real(channel, value_record(p, i, nspc), rnorm[i - 1])) return false;
    }
    return true;
}

void open_for_reading(int channel, const std::string& name) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(trimmed(name), ec)) {
        io::fatal("normalized mutual resistance file not found: " + trimmed(name));
    }
    io::open_direct(channel, name, RECORD_BYTES);
}

}  // namespace resistance_file
