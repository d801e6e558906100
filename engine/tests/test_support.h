// Helpers shared by the engine tests: scratch file names, hand-built current
// files and small current-element sets.
#pragma once

#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "current.h"
#include "numerics.h"
#include "scratch_folder.h"

namespace engine_test {

// A scratch file name in the running test's own fresh folder (removed when
// the test ends).
inline std::string scratch(const std::string& stem) { return test_scratch::file(stem); }

inline std::vector<unsigned char> file_bytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian bytes of a 32-bit word, built by shifts (independent of the
// I/O layer's own packing).
inline void push_word(std::vector<unsigned char>& b, std::uint32_t w) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((w >> (8 * i)) & 0xFFu));
}
inline std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// One element of a set.
struct Element {
    float p[3];
    num::complex j[3];
    num::complex m[3];
};

// Put the elements into the shared set.
inline void set_elements(const std::vector<Element>& e, int kind, float k) {
    engine::reset_current_set();
    CURRENP.set_NP(static_cast<int>(e.size()));
    CURRENP.set_ITYPE(kind);
    CURRENP.set_AK(k);
    for (std::size_t i = 0; i < e.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            CURRENP.RP(i)[c] = e[i].p[c];
            CURRENJ.CJ(i)[c] = e[i].j[c];
            CURRENM.CM(i)[c] = e[i].m[c];
        }
    }
}

// Bytes of a current file: header (np, kind, k) and element records with the
// given area and reserved words.
inline std::vector<unsigned char> current_file(int np, int kind, float k, const std::vector<Element>& e,
                                               float area = 0.0f, float reserved = 0.0f) {
    std::vector<unsigned char> b;
    push_word(b, static_cast<std::uint32_t>(np));
    push_word(b, static_cast<std::uint32_t>(kind));
    push_word(b, bits(k));
    for (int w = 3; w < 19; ++w) push_word(b, 0);
    for (const Element& x : e) {
        for (int c = 0; c < 3; ++c) push_word(b, bits(x.p[c]));
        push_word(b, bits(area));
        for (int c = 0; c < 3; ++c) push_word(b, bits(reserved));
        for (int c = 0; c < 3; ++c) {
            push_word(b, bits(x.j[c].real()));
            push_word(b, bits(x.j[c].imag()));
        }
        for (int c = 0; c < 3; ++c) {
            push_word(b, bits(x.m[c].real()));
            push_word(b, bits(x.m[c].imag()));
        }
    }
    return b;
}

}  // namespace engine_test

#include <iostream>

namespace engine_test {
// Print a test's worst error beside its result.
inline void report(const std::string& what, double worst) {
    std::cout << "[   worst  ] " << what << ": " << worst << std::endl;
}
}  // namespace engine_test
