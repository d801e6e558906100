// Helpers of the horn tests: a reader of current files that decodes the
// 76-byte records by their byte offsets, without the suite's I/O layer, and
// the numeric rows of a plane of a listing.
#pragma once

#include <complex>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace horn_test {

inline std::vector<unsigned char> file_bytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline std::uint32_t word_bits(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

inline float word_float(const std::vector<unsigned char>& b, std::size_t at) {
    const std::uint32_t w = word_bits(b, at);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// One element record of a current file.
struct FileElement {
    float position[3];
    float area;
    std::uint32_t reserved[3];
    std::complex<double> j[3], m[3];
};

struct FileSet {
    std::int32_t count = 0, kind = -1;
    float k = 0.0f;
    std::vector<std::uint32_t> header_rest;  // words 4 to 19
    std::vector<FileElement> elements;       // the count announced
};

inline FileSet read_current_file(const std::string& name) {
    const std::vector<unsigned char> b = file_bytes(name);
    FileSet s;
    if (b.size() < 76) return s;
    s.count = std::int32_t(word_bits(b, 0));
    s.kind = std::int32_t(word_bits(b, 4));
    s.k = word_float(b, 8);
    for (int w = 3; w < 19; ++w) s.header_rest.push_back(word_bits(b, 4 * w));
    for (std::int32_t i = 0; i < s.count && 76 * std::size_t(i + 2) <= b.size(); ++i) {
        const std::size_t r = 76 * std::size_t(i + 1);
        FileElement e;
        for (int k = 0; k < 3; ++k) e.position[k] = word_float(b, r + 4 * k);
        e.area = word_float(b, r + 12);
        for (int k = 0; k < 3; ++k) e.reserved[k] = word_bits(b, r + 16 + 4 * k);
        for (int k = 0; k < 3; ++k) {
            e.j[k] = {word_float(b, r + 28 + 8 * k), word_float(b, r + 32 + 8 * k)};
            e.m[k] = {word_float(b, r + 52 + 8 * k), word_float(b, r + 56 + 8 * k)};
        }
        s.elements.push_back(e);
    }
    return s;
}

// The builders' power measure: sum of (|Mx Jy| + |My Jx|) / area.
inline double power_sum(const FileSet& s) {
    double p = 0.0;
    for (const FileElement& e : s.elements) p += (std::abs(e.m[0] * e.j[1]) + std::abs(e.m[1] * e.j[0])) / e.area;
    return p;
}


// The numeric rows of the plane whose header reads " Direction of array: "
// and the angle (7.2); a row reporting a reason instead of values is kept
// with its spacing alone.
inline std::vector<std::vector<double>> plane_rows(const std::string& text, const std::string& angle,
                                                   int occurrence = 1) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::vector<double>> rows;
    int seen = 0;
    bool in_rows = false, in_plane = false;
    while (std::getline(in, line)) {
        if (line == " Direction of array: " + angle) {
            if (++seen == occurrence) in_plane = true;
            continue;
        }
        if (!in_plane) continue;
        if (line.rfind(" Spacing (wavel.)", 0) == 0) {
            in_rows = true;
            continue;
        }
        if (!in_rows) continue;
        const std::size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos || first == 0 || line.find_first_of("0123456789-", first) != first) break;
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace horn_test
