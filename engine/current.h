// The current-element set and the current file.
//
// An antenna element is described by point current elements: a position and
// an electric and a magnetic current moment each, held in a CurrentSet.
// Element builders return their set (and write it to the element's current
// file); the coupling programs hand it on to the field routines, which take
// it by const reference, and keep a copy in a second current file.  The
// system's own set, under the record names CURRENP, CURRENJ and CURRENM, is
// what CURCOM, CURSAV, CURSUM and SCACOM load, save and change, and what
// NFPATR, FFPATR and POWCOL take their field from.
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
// Channels by convention: 19 the element's own file, 20 its copy (the
// receiving element of POWCOL).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

namespace engine {

// A real 3-vector (positions, offsets, field points: m) and a real 3 x 3
// matrix stored by columns, as they pass between routines.
using Vec3 = std::array<float, 3>;
using Mat3 = std::array<float, 9>;
// A complex 3-vector: an electric (A m) or magnetic (V m) current moment.
using Moment = std::array<num::complex, 3>;

// A current-element set: element count NP, kind ITYPE (KIND_*), wavenumber
// AK (rad/m), and per element (0-based index i) the position RP, the area
// EAREA (m^2, kept by the circular horns only; no field routine reads it),
// the electric moment CJ and the magnetic moment CM.
//
// Room for MAX_ELEMENTS elements is always there (indices 0 ..
// MAX_ELEMENTS-1, zero at the start).  Elements 0 .. NP-1 are the set;
// entries beyond NP keep what an earlier, longer content left there and are
// never read by the field routines.
//
// Every state of every set carries a stamp of its own, taken from one
// process-wide counter: a kernel that keeps a copy of a set (its arrays by
// components) keeps the stamp with it and makes the copy again only when
// the stamp differs.  Every change goes through the members below, and each
// non-const accessor takes a new stamp when it hands out write access, so
// a write through a reference must come before the next field computation
// on the set (take the reference again afterwards).
class CurrentSet {
public:
    CurrentSet();
    CurrentSet(const CurrentSet& o);
    CurrentSet& operator=(const CurrentSet& o);
    CurrentSet(CurrentSet&& o) noexcept;
    CurrentSet& operator=(CurrentSet&& o) noexcept;
    ~CurrentSet() = default;

    std::int32_t NP() const { return np_; }
    std::int32_t ITYPE() const { return itype_; }
    float AK() const { return ak_; }
    // NP within 0 .. MAX_ELEMENTS: the elements the field routines use.
    int elements() const { return np_ < 0 ? 0 : (np_ < MAX_ELEMENTS ? np_ : MAX_ELEMENTS); }
    bool electric() const { return itype_ < 2; }  // CJ is used
    bool magnetic() const { return itype_ != 1; }  // CM is used

    // Entries beyond the old count keep what they held.
    void set_NP(std::int32_t n);
    void set_ITYPE(std::int32_t kind);
    void set_AK(float k);

    const Vec3& RP(int i) const { return rp_[static_cast<std::size_t>(i)]; }
    float EAREA(int i) const { return area_[static_cast<std::size_t>(i)]; }
    const Moment& CJ(int i) const { return cj_[static_cast<std::size_t>(i)]; }
    const Moment& CM(int i) const { return cm_[static_cast<std::size_t>(i)]; }
    Vec3& RP(int i);
    float& EAREA(int i);
    Moment& CJ(int i);
    Moment& CM(int i);

    // Every field zero, as a set that was never filled.
    void clear();
    // The stamp of the set's present state.
    std::uint64_t stamp() const { return stamp_; }

private:
    static std::uint64_t next_stamp();
    void touch() { stamp_ = next_stamp(); }

    std::int32_t np_ = 0;
    std::int32_t itype_ = 0;
    float ak_ = 0.0f;
    std::vector<Vec3> rp_;
    std::vector<float> area_;
    std::vector<Moment> cj_, cm_;
    std::uint64_t stamp_;
};

// The merged kind of a set of kind `set_kind` to which moments of kind
// `file_kind` are added: 0 when either is 0 or they differ as 1 and 2,
// otherwise the set's kind.
std::int32_t merged_kind(std::int32_t set_kind, std::int32_t file_kind);

// sqrt(P) (cos PH + j sin PH), PH in degrees: the weight of CURSUM and SCACOM.
num::complex current_weight(float P, float PH);

// The set in the current file on `channel` (header count, kind and
// wavenumber, positions and moments of elements 1 .. NP; area and reserved
// words are not read).  A count above MAX_ELEMENTS is refused and a file
// shorter than its header ends the program, each with a message.
CurrentSet read_current_set(int channel);
// The same into `set`, replacing its count, kind and wavenumber and its
// first NP elements (entries beyond stay).
void read_current_set(int channel, CurrentSet& set);
// Write `set` to the current file on `channel`: header, then NP element
// records with zero area and reserved words (the file is not truncated).  A
// set holding a non-finite word ends the program with a message before any
// record is written.
void write_current_set(int channel, const CurrentSet& set);
// Add the moments of `from` weighted by w to those of `to` (elements
// 0 .. from.NP-1); `to` takes the count and wavenumber of `from`, merges the
// kind and keeps its own positions.
void add_current_set(CurrentSet& to, const CurrentSet& from, num::complex w);
// Multiply every moment of the set's NP elements by w.
void scale_current_set(CurrentSet& set, num::complex w);

}  // namespace engine

// The system's current-element set: the records CURRENP (count, kind,
// wavenumber, positions, areas), CURRENJ (electric moments) and CURRENM
// (magnetic moments) are the one set, under each of the three names.
extern engine::CurrentSet CURRENP;
extern engine::CurrentSet& CURRENJ;
extern engine::CurrentSet& CURRENM;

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
