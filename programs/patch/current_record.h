// Writing and reading the current file's records for the patch routines.
#pragma once

#include <array>

#include "current.h"
#include "numerics.h"

namespace patch {

using CurrentRecord = std::array<unsigned char, engine::CURRENT_RECORD_BYTES>;

float word(const CurrentRecord& r, int w);
void set_word(CurrentRecord& r, int w, float v);

// Header record 1: count, kind, wavenumber, the other words zero.
void write_header(int IU, int count, int kind, float ak);
// Element record `record`: position and magnetic moment, other words zero.
void write_magnetic_element(int IU, long record, const float* pos, const num::complex* M);

void get_moment(const CurrentRecord& r, int first_word, num::complex* m);
void put_moment(CurrentRecord& r, int first_word, const num::complex* m);

}  // namespace patch
