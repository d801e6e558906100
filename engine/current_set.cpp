// The current-element set and its current files.
#include "current.h"

#include <cmath>
#include <string>

#include "constants.h"
#include "io.h"

CurrenP CURRENP;
CurrenJ CURRENJ;
CurrenM CURRENM;

using num::D;
using num::store;

namespace engine {

void require_element_capacity(long count, const char* what) {
    if (count > MAX_ELEMENTS)
        io::fatal(std::string(what) + ": " + std::to_string(count) + " current elements, more than the " +
                  std::to_string(MAX_ELEMENTS) + " that the current-element set holds");
}

void reset_current_set() {
    // In place: the records are too large for temporaries on the stack.
    CURRENP.NP = 0;
    CURRENP.ITYPE = 0;
    CURRENP.AK = 0.0f;
    CURRENP.RP.fill({0.0f, 0.0f, 0.0f});
    CURRENP.EAREA.fill(0.0f);
    CURRENJ.CJ.fill({});
    CURRENM.CM.fill({});
}

}  // namespace engine

namespace engine {

CurrentRecordBytes encode_header(const CurrentHeader& h) {
    CurrentRecordBytes r{};
    io::put_i32(r.data(), h.NP);
    io::put_i32(r.data() + 4, h.ITYPE);
    io::put_f32(r.data() + 8, h.AK);
    return r;
}

CurrentHeader decode_header(const unsigned char* rec) {
    CurrentHeader h;
    h.NP = io::get_i32(rec);
    h.ITYPE = io::get_i32(rec + 4);
    h.AK = io::get_f32(rec + 8);
    return h;
}

namespace {
void put_moments(unsigned char* rec, int first_word, const std::array<num::complex, 3>& m) {
    for (int k = 0; k < 3; ++k) {
        io::put_f32(rec + 4 * (first_word + 2 * k), m[k].real());
        io::put_f32(rec + 4 * (first_word + 2 * k + 1), m[k].imag());
    }
}
void get_moments(const unsigned char* rec, int first_word, std::array<num::complex, 3>& m) {
    for (int k = 0; k < 3; ++k)
        m[k] = num::complex(io::get_f32(rec + 4 * (first_word + 2 * k)), io::get_f32(rec + 4 * (first_word + 2 * k + 1)));
}
}  // namespace

CurrentRecordBytes encode_element(const CurrentElement& e) {
    CurrentRecordBytes r{};
    for (int k = 0; k < 3; ++k) io::put_f32(r.data() + 4 * (WORD_POSITION + k), e.position[k]);
    io::put_f32(r.data() + 4 * WORD_AREA, e.area);
    for (int k = 0; k < 3; ++k) io::put_f32(r.data() + 4 * (WORD_RESERVED + k), e.normal[k]);
    put_moments(r.data(), WORD_ELECTRIC, e.J);
    put_moments(r.data(), WORD_MAGNETIC, e.M);
    return r;
}

CurrentElement decode_element(const unsigned char* rec) {
    CurrentElement e;
    for (int k = 0; k < 3; ++k) e.position[k] = io::get_f32(rec + 4 * (WORD_POSITION + k));
    e.area = io::get_f32(rec + 4 * WORD_AREA);
    for (int k = 0; k < 3; ++k) e.normal[k] = io::get_f32(rec + 4 * (WORD_RESERVED + k));
    get_moments(rec, WORD_ELECTRIC, e.J);
    get_moments(rec, WORD_MAGNETIC, e.M);
    return e;
}

bool is_finite(const CurrentHeader& h) { return std::isfinite(h.AK); }

namespace {
bool finite_moments(const std::array<num::complex, 3>& m) {
    for (const num::complex& z : m)
        if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return false;
    return true;
}
bool finite_words(const std::array<float, 3>& v) {
    for (float x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

[[noreturn]] void refuse_non_finite(int channel, long record) {
    io::fatal("Current file " + io::channel_name(channel) + " (channel " + std::to_string(channel) +
              "): record " + std::to_string(record) +
              " would hold a value that is not a finite number; nothing of it is written");
}
}  // namespace

bool is_finite(const CurrentElement& e) {
    return finite_words(e.position) && std::isfinite(e.area) && finite_words(e.normal) && finite_moments(e.J) &&
           finite_moments(e.M);
}

void write_current_header(int channel, const CurrentHeader& h) {
    if (!is_finite(h)) refuse_non_finite(channel, 1);
    io::write_direct(channel, 1, encode_header(h).data());
}

bool read_current_header(int channel, CurrentHeader& h) {
    CurrentRecordBytes r{};
    if (!io::read_direct(channel, 1, r.data())) return false;
    h = decode_header(r.data());
    return true;
}

void write_current_element(int channel, long i, const CurrentElement& e) {
    if (!is_finite(e)) refuse_non_finite(channel, i + 1);
    io::write_direct(channel, i + 1, encode_element(e).data());
}

bool read_current_element(int channel, long i, CurrentElement& e) {
    CurrentRecordBytes r{};
    if (!io::read_direct(channel, i + 1, r.data())) return false;
    e = decode_element(r.data());
    return true;
}

}  // namespace engine

namespace {

[[noreturn]] void ends_before(int channel, long record) {
    io::fatal("Current file " + io::channel_name(channel) + " (channel " + std::to_string(channel) +
              ") ends before record " + std::to_string(record));
}

// The header, its element count refused when it exceeds the set's capacity.
engine::CurrentHeader header_of(int channel) {
    engine::CurrentHeader h;
    if (!engine::read_current_header(channel, h)) ends_before(channel, 1);
    engine::require_element_capacity(h.NP, ("Current file " + io::channel_name(channel)).c_str());
    return h;
}

engine::CurrentElement element_of(int channel, long i) {
    engine::CurrentElement e;
    if (!engine::read_current_element(channel, i, e)) ends_before(channel, i + 1);
    return e;
}

// sqrt(P) (cos PH + j sin PH), PH in degrees.
num::complex weight(float P, float PH) {
    double a = D(PH) * D(constants::DEGREE);
    double m = std::sqrt(D(P));
    return num::complex(store(m * std::cos(a)), store(m * std::sin(a)));
}

num::complex times(num::complex w, num::complex z) { return store(D(w) * D(z)); }

}  // namespace

void CURCOM(int IU) {
    const engine::CurrentHeader h = header_of(IU);
    CURRENP.NP = h.NP;
    CURRENP.ITYPE = h.ITYPE;
    CURRENP.AK = h.AK;
    for (int i = 0; i < h.NP; ++i) {
        const engine::CurrentElement e = element_of(IU, i + 1);
        CURRENP.RP[i] = e.position;
        CURRENJ.CJ[i] = e.J;
        CURRENM.CM[i] = e.M;
    }
}

namespace {
engine::CurrentElement saved_element(int i) {
    engine::CurrentElement e;
    e.position = CURRENP.RP[i];
    e.J = CURRENJ.CJ[i];
    e.M = CURRENM.CM[i];
    return e;
}
}  // namespace

void CURSAV(int IU) {
    engine::CurrentHeader h;
    h.NP = CURRENP.NP;
    h.ITYPE = CURRENP.ITYPE;
    h.AK = CURRENP.AK;
    const int n = CURRENP.NP < engine::MAX_ELEMENTS ? CURRENP.NP : engine::MAX_ELEMENTS;
    // The whole set is checked before the first record goes out, so that a
    // refused set leaves the file as it was.
    if (!engine::is_finite(h)) engine::refuse_non_finite(IU, 1);
    for (int i = 0; i < n; ++i)
        if (!engine::is_finite(saved_element(i))) engine::refuse_non_finite(IU, i + 2);
    engine::write_current_header(IU, h);
    for (int i = 0; i < n; ++i) engine::write_current_element(IU, i + 1, saved_element(i));
}

void CURSUM(float P, float PH, int IU) {
    num::complex w = weight(P, PH);
    const engine::CurrentHeader h = header_of(IU);
    const int n = h.NP;
    const std::int32_t kind = h.ITYPE;
    CURRENP.NP = n;
    CURRENP.AK = h.AK;
    std::int32_t& t = CURRENP.ITYPE;
    if (kind == 0 || t == 0 || (kind == 1 && t == 2) || (kind == 2 && t == 1))
        t = 0;
    // kind 1 onto 1 and 2 onto 2 keep the kind; any other pairing leaves it.
    for (int i = 0; i < n; ++i) {
        const engine::CurrentElement e = element_of(IU, i + 1);
        for (int k = 0; k < 3; ++k) {
            CURRENJ.CJ[i][k] = store(D(CURRENJ.CJ[i][k]) + D(w) * D(e.J[k]));
            CURRENM.CM[i][k] = store(D(CURRENM.CM[i][k]) + D(w) * D(e.M[k]));
        }
    }
}

void SCACOM(float P, float PH) {
    num::complex w = weight(P, PH);
    int n = CURRENP.NP < engine::MAX_ELEMENTS ? CURRENP.NP : engine::MAX_ELEMENTS;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            CURRENJ.CJ[i][k] = times(w, CURRENJ.CJ[i][k]);
            CURRENM.CM[i][k] = times(w, CURRENM.CM[i][k]);
        }
}
