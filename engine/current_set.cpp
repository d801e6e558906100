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

namespace {

using Record = unsigned char[engine::CURRENT_RECORD_BYTES];

void read_record(int channel, long record, Record& r) {
    if (!io::read_direct(channel, record, r))
        io::fatal("Current file " + io::channel_name(channel) + " (channel " + std::to_string(channel) +
                  ") ends before record " + std::to_string(record));
}

float word(const Record& r, int w) { return io::get_f32(r + 4 * w); }

// Element count of the header, refused when it exceeds the set's capacity.
int header_count(int channel, const Record& r) {
    std::int32_t n = io::get_i32(r);
    engine::require_element_capacity(n, ("Current file " + io::channel_name(channel)).c_str());
    return n;
}

void read_moments(const Record& r, int first_word, num::complex* m) {
    for (int k = 0; k < 3; ++k) m[k] = num::complex(word(r, first_word + 2 * k), word(r, first_word + 2 * k + 1));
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
    Record r;
    read_record(IU, 1, r);
    int n = header_count(IU, r);
    CURRENP.NP = n;
    CURRENP.ITYPE = io::get_i32(r + 4);
    CURRENP.AK = io::get_f32(r + 8);
    for (int i = 0; i < n; ++i) {
        read_record(IU, i + 2, r);
        for (int k = 0; k < 3; ++k) CURRENP.RP[i][k] = word(r, engine::WORD_POSITION + k);
        read_moments(r, engine::WORD_ELECTRIC, CURRENJ.CJ[i].data());
        read_moments(r, engine::WORD_MAGNETIC, CURRENM.CM[i].data());
    }
}

void CURSAV(int IU) {
    Record r{};
    io::put_i32(r, CURRENP.NP);
    io::put_i32(r + 4, CURRENP.ITYPE);
    io::put_f32(r + 8, CURRENP.AK);
    io::write_direct(IU, 1, r);
    int n = CURRENP.NP < engine::MAX_ELEMENTS ? CURRENP.NP : engine::MAX_ELEMENTS;
    for (int i = 0; i < n; ++i) {
        unsigned char e[engine::CURRENT_RECORD_BYTES] = {};
        for (int k = 0; k < 3; ++k) {
            io::put_f32(e + 4 * (engine::WORD_POSITION + k), CURRENP.RP[i][k]);
            io::put_f32(e + 4 * (engine::WORD_ELECTRIC + 2 * k), CURRENJ.CJ[i][k].real());
            io::put_f32(e + 4 * (engine::WORD_ELECTRIC + 2 * k + 1), CURRENJ.CJ[i][k].imag());
            io::put_f32(e + 4 * (engine::WORD_MAGNETIC + 2 * k), CURRENM.CM[i][k].real());
            io::put_f32(e + 4 * (engine::WORD_MAGNETIC + 2 * k + 1), CURRENM.CM[i][k].imag());
        }
        io::write_direct(IU, i + 2, e);
    }
}

void CURSUM(float P, float PH, int IU) {
    num::complex w = weight(P, PH);
    Record r;
    read_record(IU, 1, r);
    int n = header_count(IU, r);
    std::int32_t kind = io::get_i32(r + 4);
    CURRENP.NP = n;
    CURRENP.AK = io::get_f32(r + 8);
    std::int32_t& t = CURRENP.ITYPE;
    if (kind == 0 || t == 0 || (kind == 1 && t == 2) || (kind == 2 && t == 1))
        t = 0;
    // kind 1 onto 1 and 2 onto 2 keep the kind; any other pairing leaves it.
    for (int i = 0; i < n; ++i) {
        read_record(IU, i + 2, r);
        num::complex j[3], m[3];
        read_moments(r, engine::WORD_ELECTRIC, j);
        read_moments(r, engine::WORD_MAGNETIC, m);
        for (int k = 0; k < 3; ++k) {
            CURRENJ.CJ[i][k] = store(D(CURRENJ.CJ[i][k]) + D(w) * D(j[k]));
            CURRENM.CM[i][k] = store(D(CURRENM.CM[i][k]) + D(w) * D(m[k]));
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
