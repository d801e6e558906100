// Fixtures of the planar-array tests: a fresh scratch directory per test,
// array files and normalized mutual resistance files written byte by byte
// (independently of the programs' codecs), and the closed-form mutual
// resistances of an isotropic element and of a short (Hertzian) dipole.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "built_program.h"

namespace array_test {

namespace fs = std::filesystem;

constexpr double PI = 3.14159265358979323846;

using test_program::count_of;
using test_program::lines_of;
using test_program::read_file;
using test_program::write_file;

// The test's fresh directory, removed with all it holds when the test ends.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override { dir = test_scratch::folder(); }
    void TearDown() override {}
    std::string path(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

inline void put_f32(std::string& b, std::size_t at, float v) { std::memcpy(&b[at], &v, 4); }
inline void put_i16(std::string& b, std::size_t at, std::int16_t v) { std::memcpy(&b[at], &v, 2); }
inline float get_f32(const std::string& b, std::size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// One element of an array file: position in wavelengths at FREQ0,
// excitation, orientation angles in radians; ROTM gets 9 marker values.
struct El {
    double x = 0, y = 0, z = 0;
    float re = 1, im = 0;
    float a = 0, b = 0, c = 0;
};

// The bytes of a KOLVE array file: header (count, 2 filler bytes 0x5a5a,
// FREQ0, 60 bytes 0x11..) and one record per element.  `records` overrides
// the count written in the header (to make a file shorter than its header).
inline std::string array_bytes(float freq0, const std::vector<El>& els, int header_count = -99999) {
    const int n = header_count == -99999 ? static_cast<int>(els.size()) : header_count;
    std::string b(68 * (1 + els.size()), '\0');
    put_i16(b, 0, static_cast<std::int16_t>(n));
    b[2] = 0x5a;
    b[3] = 0x5a;
    put_f32(b, 4, freq0);
    for (int k = 8; k < 68; ++k) b[k] = static_cast<char>(0x11 + k);
    for (std::size_t i = 0; i < els.size(); ++i) {
        const std::size_t r = 68 * (i + 1);
        const El& e = els[i];
        put_f32(b, r + 0, static_cast<float>(6.2831855 * e.x));
        put_f32(b, r + 4, static_cast<float>(6.2831855 * e.y));
        put_f32(b, r + 8, static_cast<float>(6.2831855 * e.z));
        put_f32(b, r + 12, e.re);
        put_f32(b, r + 16, e.im);
        put_f32(b, r + 20, e.a);
        put_f32(b, r + 24, e.b);
        put_f32(b, r + 28, e.c);
        for (int k = 0; k < 9; ++k) put_f32(b, r + 32 + 4 * k, 0.125f * static_cast<float>(k + 1 + i));
    }
    return b;
}

// The bytes of a normalized mutual resistance file with planes[p][i] the
// value of plane p at spacing first + i step; `ncut` is the count written
// (by default the number of planes given).
inline std::string nmr_bytes(float gain, float first, float step, const std::vector<std::vector<float>>& planes,
                             int ncut = -99999) {
    const std::size_t nspc = planes.empty() ? 0 : planes[0].size();
    std::string b(16 + 4 * nspc * planes.size(), '\0');
    put_f32(b, 0, gain);
    put_i16(b, 4, static_cast<std::int16_t>(nspc));
    put_i16(b, 6, static_cast<std::int16_t>(ncut == -99999 ? static_cast<int>(planes.size()) : ncut));
    put_f32(b, 8, first);
    put_f32(b, 12, step);
    std::size_t at = 16;
    for (const auto& plane : planes)
        for (float v : plane) {
            put_f32(b, at, v);
            at += 4;
        }
    return b;
}

// Closed forms, x = 2 pi s.
inline double sinc(double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; }
inline double sph_j2(double x) { return (3.0 / (x * x * x) - 1.0 / x) * std::sin(x) - 3.0 * std::cos(x) / (x * x); }
// Isotropic element.
inline double r_isotropic(double s) { return sinc(2.0 * PI * s); }
// Two parallel short dipoles whose axis makes the angle `a` (radians) with
// the line joining them: j0(x) + P2(cos a) j2(x).
inline double r_dipole(double s, double a) {
    if (s == 0.0) return 1.0;
    const double x = 2.0 * PI * s, c = std::cos(a);
    return sinc(x) + 0.5 * (3.0 * c * c - 1.0) * sph_j2(x);
}

// Planes of a resistance table: `ncut` planes evenly over 0 to 90 degrees,
// nspc spacings from first in steps of step, value f(s, angle in radians).
template <class F>
std::vector<std::vector<float>> table(int ncut, int nspc, double first, double step, F f) {
    std::vector<std::vector<float>> planes(static_cast<std::size_t>(ncut));
    for (int p = 0; p < ncut; ++p) {
        const double a = ncut == 1 ? 0.0 : p * (PI / 2.0) / (ncut - 1);
        for (int i = 0; i < nspc; ++i) planes[p].push_back(static_cast<float>(f(first + i * step, a)));
    }
    return planes;
}

// Direct double sum over the elements: 10 log10 of eldir |sum a|^2 /
// sum sum a_i conj(a_j) R(d_ij) at broadside, with R from the closed form.
template <class R>
inline double direct_db(const std::vector<El>& els, double ratio, double eldir, R r) {
    std::complex<double> s = 0;
    double w = 0;
    for (const El& a : els) s += std::complex<double>(a.re, a.im);
    for (const El& a : els)
        for (const El& b : els) {
            const double dx = (a.x - b.x) * ratio, dy = (a.y - b.y) * ratio;
            w += std::real(std::complex<double>(a.re, a.im) * std::conj(std::complex<double>(b.re, b.im))) * r(dx, dy);
        }
    return 10.0 * std::log10(eldir * std::norm(s) / w);
}

}  // namespace array_test
