// The fresh temporary folder of each test, made the working folder while the
// test runs and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "built_program.h"
#include "scratch_folder.h"

namespace pattern_test {

class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        dir_ = test_scratch::folder();
        std::filesystem::current_path(dir_);
    }
    // The folder itself goes when the test ends.
    void TearDown() override { std::filesystem::current_path(old_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_, old_;
};

using test_program::read_file;
using test_program::write_file;

inline std::vector<unsigned char> read_bytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Little-endian word at byte `at`, assembled by shifts.
inline std::uint32_t word(const std::vector<unsigned char>& b, std::size_t at) {
    return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 | std::uint32_t(b.at(at + 2)) << 16 |
           std::uint32_t(b.at(at + 3)) << 24;
}
inline float fword(const std::vector<unsigned char>& b, std::size_t at) {
    std::uint32_t u = word(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline std::int32_t iword(const std::vector<unsigned char>& b, std::size_t at) {
    return static_cast<std::int32_t>(word(b, at));
}

}  // namespace pattern_test
