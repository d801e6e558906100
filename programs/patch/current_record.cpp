/*
 * Packs and unpacks the current file's records as 4-byte words; both writers fill a zeroed record
 * in memory, then write it whole at its record number.
 */
#include "current_record.h"

#include "io.h"

namespace patch {

// The index counts words from zero, so word 3 starts at byte 12; the caller must keep it inside
// the record.
float word(const CurrentRecord& r, int w) { return io::get_f32(r.data() + 4 * w); }
void set_word(CurrentRecord& r, int w, float v) { io::put_f32(r.data() + 4 * w, v); }

void write_header(int IU, int count, int kind, float ak) {
    CurrentRecord rec{};
    io::put_i32(rec.data(), count);
    io::put_i32(rec.data() + 4, kind);
    io::put_f32(rec.data() + 8, ak);
    io::write_direct(IU, 1, rec.data());
}

void get_moment(const CurrentRecord& r, int first_word, num::complex* m) {
    for (int k = 0; k < 3; ++k) m[k] = num::complex(word(r, first_word + 2 * k), word(r, first_word + 2 * k + 1));
}

// Real and imaginary parts alternate: with first_word 4, the third component fills words 8 and 9.
void put_moment(CurrentRecord& r, int first_word, const num::complex* m) {
    for (int k = 0; k < 3; ++k) {
        set_word(r, first_word + 2 * k, m[k].real());
        set_word(r, first_word + 2 * k + 1, m[k].imag());
    }
}

void write_magnetic_element(int IU, long record, const float* pos, const num::complex* M) {
    CurrentRecord rec{};
    for (int k = 0; k < 3; ++k) set_word(rec, engine::WORD_POSITION + k, pos[k]);
    put_moment(rec, engine::WORD_MAGNETIC, M);
    io::write_direct(IU, record, rec.data());
}

}  // namespace patch
