// The current-element set and its current files.
#include "current.h"

#include <atomic>
#include <cmath>
#include <string>
#include <utility>

#include "constants.h"
#include "io.h"

// Keeps the one set of current elements that the legacy-style routines at the end share, and moves
// such sets to and from direct-access files. In a file, record 1 is the header and the elements
// follow from record 2; encoders and decoders map each record to fixed byte positions, and the
// set-level readers and writers loop over them. Files are summed or scaled through a complex
// weight made from a power and a phase. Changes to a set go through touch(), because the far-field
// kernel keeps a copy and must notice when it is out of date.
engine::CurrentSet CURRENP;
// Both names are references to CURRENP, so electric and magnetic users see one object: clearing or
// resizing through one name does so for all three.
engine::CurrentSet& CURRENJ = CURRENP;
engine::CurrentSet& CURRENM = CURRENP;

using num::D;
using num::store;

namespace engine {

// A count equal to MAX_ELEMENTS still passes. io::fatal does not return, so callers may go on to
// index the arrays.
void require_element_capacity(long count, const char* what) {
    if (count > MAX_ELEMENTS)
        io::fatal(std::string(what) + ": " + std::to_string(count) + " current elements, more than the " +
                  std::to_string(MAX_ELEMENTS) + " that the current-element set holds");
}

void reset_current_set() { CURRENP.clear(); }

std::uint64_t CurrentSet::next_stamp() {
    // One counter serves every set, so two sets never share a stamp, even when built on different
    // threads. The first stamp given out is 1.
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// The arrays get their full length here, so changing the element count later never reallocates
// them.
CurrentSet::CurrentSet()
    : rp_(MAX_ELEMENTS), area_(MAX_ELEMENTS), cj_(MAX_ELEMENTS), cm_(MAX_ELEMENTS), stamp_(next_stamp()) {}

// A copy is a set of its own: it takes a stamp of its own, so that a kernel's
// copy of one is never taken for the other's after either changes.
CurrentSet::CurrentSet(const CurrentSet& o)
    : np_(o.np_), itype_(o.itype_), ak_(o.ak_), rp_(o.rp_), area_(o.area_), cj_(o.cj_), cm_(o.cm_),
      stamp_(next_stamp()) {}

// The stamp of o is deliberately not copied. Self-assignment changes nothing and therefore does
// not count as a change.
CurrentSet& CurrentSet::operator=(const CurrentSet& o) {
    if (this != &o) {
        np_ = o.np_, itype_ = o.itype_, ak_ = o.ak_;
        rp_ = o.rp_, area_ = o.area_, cj_ = o.cj_, cm_ = o.cm_;
        touch();
    }
    return *this;
}

CurrentSet::CurrentSet(CurrentSet&& o) noexcept
    : np_(o.np_), itype_(o.itype_), ak_(o.ak_), rp_(std::move(o.rp_)), area_(std::move(o.area_)),
      cj_(std::move(o.cj_)), cm_(std::move(o.cm_)), stamp_(next_stamp()) {
    // Moving takes the arrays away from o; clear() gives it full-length zeroed ones again, so the
    // accessors still work on it.
    o.clear();
}

CurrentSet& CurrentSet::operator=(CurrentSet&& o) noexcept {
    if (this != &o) {
        np_ = o.np_, itype_ = o.itype_, ak_ = o.ak_;
        rp_ = std::move(o.rp_), area_ = std::move(o.area_), cj_ = std::move(o.cj_), cm_ = std::move(o.cm_);
        touch();
        o.clear();
    }
    return *this;
}

// Only the count changes: elements are neither zeroed nor moved, and those past a smaller count
// keep their old values.
void CurrentSet::set_NP(std::int32_t n) {
    np_ = n;
    touch();
}

void CurrentSet::set_ITYPE(std::int32_t kind) {
    itype_ = kind;
    touch();
}

void CurrentSet::set_AK(float k) {
    ak_ = k;
    touch();
}

// The set is marked as changed when the reference is handed out, not when it is written. Fetch a
// new reference for later writes, since one held across a kernel call would change the set
// unnoticed. Indices start at 0.
Vec3& CurrentSet::RP(int i) {
    touch();
    return rp_[static_cast<std::size_t>(i)];
}
float& CurrentSet::EAREA(int i) {
    touch();
    return area_[static_cast<std::size_t>(i)];
}
Moment& CurrentSet::CJ(int i) {
    touch();
    return cj_[static_cast<std::size_t>(i)];
}
Moment& CurrentSet::CM(int i) {
    touch();
    return cm_[static_cast<std::size_t>(i)];
}

// assign() restores the length as well as the zeros, which the moved-from case relies on.
void CurrentSet::clear() {
    np_ = 0, itype_ = 0, ak_ = 0.0f;
    rp_.assign(MAX_ELEMENTS, Vec3{});
    area_.assign(MAX_ELEMENTS, 0.0f);
    cj_.assign(MAX_ELEMENTS, Moment{});
    cm_.assign(MAX_ELEMENTS, Moment{});
    touch();
}

}  // namespace engine

namespace engine {

// NP sits at byte 0, ITYPE at 4 and AK at 8; the rest of the record stays zero.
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
// Words are counted from 0 and are four bytes long, with real and imaginary parts alternating.
// Component k = 2 goes to words first_word + 4 and first_word + 5. get_moments must keep the same
// layout.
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
    // The normal travels in the words called reserved, and decode_element reads it back from
    // there.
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

// AK is the only floating-point field of the header, so it alone can be infinite or NaN.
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

// On false, h keeps its former value.
bool read_current_header(int channel, CurrentHeader& h) {
    CurrentRecordBytes r{};
    if (!io::read_direct(channel, 1, r.data())) return false;
    h = decode_header(r.data());
    return true;
}

// Here i counts from 1, and the header takes record 1, so element 1 lands in record 2.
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
    // The count is checked before any element is read, since read_current_set uses it as the bound
    // for its array writes.
    engine::require_element_capacity(h.NP, ("Current file " + io::channel_name(channel)).c_str());
    return h;
}

engine::CurrentElement element_of(int channel, long i) {
    engine::CurrentElement e;
    if (!engine::read_current_element(channel, i, e)) ends_before(channel, i + 1);
    return e;
}

num::complex times(num::complex w, num::complex z) { return store(D(w) * D(z)); }

// Area and normal are not taken from the set, so a saved file does not carry the values of EAREA.
engine::CurrentElement saved_element(const engine::CurrentSet& set, int i) {
    engine::CurrentElement e;
    e.position = set.RP(i);
    e.J = set.CJ(i);
    e.M = set.CM(i);
    return e;
}

}  // namespace

namespace engine {

// Kind 0 absorbs everything: 1 with 1 gives 1, 1 with 2 gives 0, and a freshly cleared set, whose
// kind is 0, stays 0 whatever is added.
std::int32_t merged_kind(std::int32_t set_kind, std::int32_t file_kind) {
    // kind 1 onto 1 and 2 onto 2 keep the kind; any other pairing leaves it.
    if (file_kind == 0 || set_kind == 0 || (file_kind == 1 && set_kind == 2) || (file_kind == 2 && set_kind == 1))
        return 0;
    return set_kind;
}

// P is a power factor, so the amplitude is its square root; PH is in degrees. P = 4 and PH = 90
// give about (0, 2). P must not be negative, or the NaN root spreads to all moments it weights.
num::complex current_weight(float P, float PH) {
    double a = D(PH) * D(constants::DEGREE);
    double m = std::sqrt(D(P));
    return num::complex(store(m * std::cos(a)), store(m * std::sin(a)));
}

// Areas, and elements beyond the new count, keep what the set held before. A file that ends early
// is fatal, so no caller sees a half-filled set.
void read_current_set(int channel, CurrentSet& set) {
    const CurrentHeader h = header_of(channel);
    set.set_NP(h.NP);
    set.set_ITYPE(h.ITYPE);
    set.set_AK(h.AK);
    for (int i = 0; i < h.NP; ++i) {
        const CurrentElement e = element_of(channel, i + 1);
        set.RP(i) = e.position;
        set.CJ(i) = e.J;
        set.CM(i) = e.M;
    }
}

CurrentSet read_current_set(int channel) {
    CurrentSet set;
    read_current_set(channel, set);
    return set;
}

void write_current_set(int channel, const CurrentSet& set) {
    CurrentHeader h;
    h.NP = set.NP();
    h.ITYPE = set.ITYPE();
    h.AK = set.AK();
    const int n = set.elements();
    // The whole set is checked before the first record goes out, so that a
    // refused set leaves the file as it was.
    if (!is_finite(h)) refuse_non_finite(channel, 1);
    // Index 0 is element 1, stored in record 2, hence i + 2 in the message.
    for (int i = 0; i < n; ++i)
        if (!is_finite(saved_element(set, i))) refuse_non_finite(channel, i + 2);
    write_current_header(channel, h);
    for (int i = 0; i < n; ++i) write_current_element(channel, i + 1, saved_element(set, i));
}

void add_current_set(CurrentSet& to, const CurrentSet& from, num::complex w) {
    const int n = from.elements();
    // Count and AK are replaced, not combined, and positions stay those of the receiving set. Both
    // sets are thus expected to describe the same elements in the same order.
    to.set_NP(from.NP());
    to.set_AK(from.AK());
    to.set_ITYPE(merged_kind(to.ITYPE(), from.ITYPE()));
    for (int i = 0; i < n; ++i) {
        // The references are fetched outside the component loop, so the set is touched per element
        // rather than per component.
        Moment& cj = to.CJ(i);
        Moment& cm = to.CM(i);
        const Moment& fj = from.CJ(i);
        const Moment& fm = from.CM(i);
        for (int k = 0; k < 3; ++k) {
            // The product and sum are formed in double and rounded to single once.
            cj[k] = store(D(cj[k]) + D(w) * D(fj[k]));
            cm[k] = store(D(cm[k]) + D(w) * D(fm[k]));
        }
    }
}

void scale_current_set(CurrentSet& set, num::complex w) {
    const int n = set.elements();
    for (int i = 0; i < n; ++i) {
        Moment& cj = set.CJ(i);
        Moment& cm = set.CM(i);
        for (int k = 0; k < 3; ++k) {
            cj[k] = times(w, cj[k]);
            cm[k] = times(w, cm[k]);
        }
    }
}

}  // namespace engine

void CURCOM(int IU) { engine::read_current_set(IU, CURRENP); }

void CURSAV(int IU) { engine::write_current_set(IU, CURRENP); }

// The weight applies to the file's moments only; what CURRENP already holds is added unscaled.
void CURSUM(float P, float PH, int IU) {
    const num::complex w = engine::current_weight(P, PH);
    engine::add_current_set(CURRENP, engine::read_current_set(IU), w);
}

// Moments scale by the root of P, so radiated power scales by P itself.
void SCACOM(float P, float PH) { engine::scale_current_set(CURRENP, engine::current_weight(P, PH)); }
