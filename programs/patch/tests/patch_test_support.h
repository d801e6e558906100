// Helpers of the patch tests: a fresh scratch folder per test, current-file
// records read back by byte offsets, and independent integrals of the loaded
// set's far field.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "current.h"
#include "farfield.h"
#include "io.h"
#include "scratch_folder.h"

namespace patch_test {

namespace fs = std::filesystem;

// A folder of its own for each test, removed at its end; every channel is
// closed before and after.
class ScratchTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = test_scratch::folder();
        io::test_begin("");
        engine::reset_current_set();
    }
    void TearDown() override {
        io::test_end();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
};

inline std::vector<unsigned char> file_bytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Word w (0-based) of record r (1-based) of a 76-byte-record file, decoded by
// shifts, independent of the I/O layer.
inline std::uint32_t raw_word(const std::vector<unsigned char>& b, long r, int w) {
    const std::size_t at = static_cast<std::size_t>((r - 1) * 76 + 4 * w);
    return static_cast<std::uint32_t>(b.at(at)) | (static_cast<std::uint32_t>(b.at(at + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(at + 2)) << 16) | (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
inline std::int32_t int_word(const std::vector<unsigned char>& b, long r, int w) {
    return static_cast<std::int32_t>(raw_word(b, r, w));
}
inline float real_word(const std::vector<unsigned char>& b, long r, int w) {
    const std::uint32_t u = raw_word(b, r, w);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Magnetic moment component c (0 x, 1 y, 2 z) of record r.
inline std::complex<double> magnetic(const std::vector<unsigned char>& b, long r, int c) {
    return {real_word(b, r, 13 + 2 * c), real_word(b, r, 14 + 2 * c)};
}

// Gain of the loaded set, 0.182637^2 (|Et|^2 + |Ep|^2).
inline double gain(double theta, double phi) {
    const float off[3] = {0.0f, 0.0f, 0.0f};
    num::complex et, ep;
    FFPATR(off, static_cast<float>(theta), static_cast<float>(phi), et, ep);
    return 0.182637 * 0.182637 * (std::norm(et) + std::norm(ep));
}

// Integral of the gain over the upper half space by the midpoint rule in
// double precision (not the engine's Romberg integration).
inline double half_space_power(int ntheta = 90, int nphi = 120) {
    const double dt = 3.141592653589793 / 2 / ntheta, dp = 2 * 3.141592653589793 / nphi;
    double s = 0.0;
    for (int i = 0; i < ntheta; ++i) {
        const double th = (i + 0.5) * dt;
        for (int j = 0; j < nphi; ++j) s += gain(th, (j + 0.5) * dp) * std::sin(th);
    }
    return s * dt * dp;
}

inline void report(const std::string& what, double worst) {
    std::cout << "[   worst  ] " << what << ": " << worst << std::endl;
}

}  // namespace patch_test
