// The current-element set and the current file.
//
// An antenna element is described by point current elements: a position and
// an electric and a magnetic current moment each.  The set lives in the three
// process-wide records CURRENP, CURRENJ and CURRENM; element builders write a
// current file and the set is loaded from it.  A second copy of the set in a
// second current file serves the reaction (POWCOL) as the receiving element.
//
// Current file: direct-access binary file of 76-byte records, 19
// little-endian 4-byte words each, record 1 the header:
//   header   word 1 NP (int32), word 2 ITYPE (int32), word 3 AK (float bits),
//            words 4-19 zero
//   element  record i+1 for element i: words 1-3 position x, y, z (m),
//            word 4 area (m^2, horn apertures; zero from other writers),
//            words 5-7 reserved (zero; a surface cell's unit normal),
//            words 8-13 electric moment x, y, z as (re, im) pairs (A m),
//            words 14-19 magnetic moment x, y, z as (re, im) pairs (V m).
// Channels by convention: 19 the element's own file, 20 the copy for POWCOL.
#pragma once

#include <array>
#include <cstdint>

#include "numerics.h"

namespace engine {

// Capacity of the current-element set.
constexpr int MAX_ELEMENTS = 30000;

// Current file record layout.
constexpr int CURRENT_RECORD_WORDS = 19;
constexpr int CURRENT_RECORD_BYTES = 4 * CURRENT_RECORD_WORDS;  // 76
// 0-based word positions inside an element record.
constexpr int WORD_POSITION = 0;   // 3 words
constexpr int WORD_AREA = 3;
constexpr int WORD_RESERVED = 4;   // 3 words
constexpr int WORD_ELECTRIC = 7;   // 6 words
constexpr int WORD_MAGNETIC = 13;  // 6 words

// Current kinds (ITYPE).
constexpr int KIND_BOTH = 0;
constexpr int KIND_ELECTRIC = 1;
constexpr int KIND_MAGNETIC = 2;

// One record of the current file, decoded.  Every reader and writer of
// current files goes through this codec.
struct CurrentHeader {
    std::int32_t NP = 0;     // number of elements
    std::int32_t ITYPE = 0;  // kind of currents (KIND_*)
    float AK = 0.0f;         // wavenumber, rad/m
};
struct CurrentElement {
    std::array<float, 3> position{};      // m
    float area = 0.0f;                    // m^2 (horn apertures; zero elsewhere)
    std::array<float, 3> normal{};        // reserved words (a surface cell's unit normal)
    std::array<num::complex, 3> J{};      // electric moment, A m
    std::array<num::complex, 3> M{};      // magnetic moment, V m
};
using CurrentRecordBytes = std::array<unsigned char, CURRENT_RECORD_BYTES>;

// The bytes of a header (words 4-19 zero) or an element record, and back.
CurrentRecordBytes encode_header(const CurrentHeader& h);
CurrentHeader decode_header(const unsigned char* rec);
CurrentRecordBytes encode_element(const CurrentElement& e);
CurrentElement decode_element(const unsigned char* rec);

// True when every real word of the record is a finite number.
bool is_finite(const CurrentHeader& h);
bool is_finite(const CurrentElement& e);

// Record 1 (the header) and record i + 1 (element i, 1-based) of the current
// file on `channel`.  The readers return false when the record lies beyond
// the end of the file.  The writers never put a non-finite word into a file:
// such a record ends the program with a message (io::fatal) and the file is
// left as it was; builders check their values before they write.
void write_current_header(int channel, const CurrentHeader& h);
bool read_current_header(int channel, CurrentHeader& h);
void write_current_element(int channel, long i, const CurrentElement& e);
bool read_current_element(int channel, long i, CurrentElement& e);

// Refuse (io::fatal with a clear message) an element count above
// MAX_ELEMENTS.  `what` names the file or builder in the message.  Builders
// call it before they write, so that an oversized element never reaches the
// tables.
void require_element_capacity(long count, const char* what);

}  // namespace engine

// Element count, kind, wavenumber and positions of the set.
struct CurrenP {
    std::int32_t NP = 0;     // number of elements
    std::int32_t ITYPE = 0;  // 0 electric and magnetic, 1 electric only, 2 magnetic only
    float AK = 0.0f;         // free-space wavenumber, rad/m
    std::array<std::array<float, 3>, engine::MAX_ELEMENTS> RP{};  // RP[i][k]: element i, x/y/z in m
    // Area per element (m^2), used only by the circular-horn programs; no
    // routine of the engine reads or writes it.
    std::array<float, engine::MAX_ELEMENTS> EAREA{};
};
extern CurrenP CURRENP;

// Electric current moments, A m.
struct CurrenJ {
    std::array<std::array<num::complex, 3>, engine::MAX_ELEMENTS> CJ{};  // CJ[i][k]
};
extern CurrenJ CURRENJ;

// Magnetic current moments, V m.
struct CurrenM {
    std::array<std::array<num::complex, 3>, engine::MAX_ELEMENTS> CM{};  // CM[i][k]
};
extern CurrenM CURRENM;

// Load the set from the current file open on channel IU (replacing it).
// A file announcing more than 30000 elements is refused with a message; a
// file shorter than its header announces ends the program with a message.
void CURCOM(int IU);

// Save the set to the current file on channel IU (not truncated: records
// beyond NP+1 keep their old bytes).  Area and reserved words are zero.  A
// set holding a non-finite word ends the program with a message before any
// record of the file is written.
void CURSAV(int IU);

// Add the moments of the current file on channel IU, weighted by
// sqrt(P) exp(j PH degrees).  NP and AK are taken from the file, the kind is
// merged, positions stay the set's own.
void CURSUM(float P, float PH, int IU);

// Multiply every moment of the set by sqrt(P) exp(j PH degrees).
void SCACOM(float P, float PH);

namespace engine {
// Empty the set (every field zero), as at process start.  For tests.
void reset_current_set();
}  // namespace engine
