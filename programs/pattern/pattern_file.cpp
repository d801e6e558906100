// Pattern file: regridding of the cut record file and point queries.
#include "pattern_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "constants.h"
#include "io.h"
#include "splines.h"

using num::D;
using num::store;

namespace pattern {

// Turns cut records into a gridded pattern file and reads fields back from it at arbitrary angles.
// FRNPAF decides the grid's shape from the cut angles, writes the header and a zero grid, then
// places each cut point through GridWriter. PATINF must first be called with MODE below 2, which
// loads the header and scales into patinf_state; later calls turn the angles into a grid cell and
// blend its four corner records. That state is shared by all channels, so the header call has to
// be for the file being queried. The encode and decode pairs fix the byte layout and must change
// together.
void encode_header(const PatternHeader& h, unsigned char rec1[16], unsigned char rec2[16]) {
    io::put_i32(rec1, h.kind);
    io::put_i32(rec1 + 4, h.nrow);
    io::put_i32(rec1 + 8, h.ncol);
    io::put_f32(rec1 + 12, h.freq);
    io::put_f32(rec2, h.row0);
    io::put_f32(rec2 + 4, h.drow);
    io::put_f32(rec2 + 8, h.col0);
    io::put_f32(rec2 + 12, h.dcol);
}

// Takes the bytes as they are: neither the kind nor the sizes and steps are checked here.
PatternHeader decode_header(const unsigned char rec1[16], const unsigned char rec2[16]) {
    PatternHeader h;
    h.kind = io::get_i32(rec1);
    h.nrow = io::get_i32(rec1 + 4);
    h.ncol = io::get_i32(rec1 + 8);
    h.freq = io::get_f32(rec1 + 12);
    h.row0 = io::get_f32(rec2);
    h.drow = io::get_f32(rec2 + 4);
    h.col0 = io::get_f32(rec2 + 8);
    h.dcol = io::get_f32(rec2 + 12);
    return h;
}

void encode_point(num::complex eth, num::complex eph, unsigned char rec[16]) {
    io::put_f32(rec, eth.real());
    io::put_f32(rec + 4, eth.imag());
    io::put_f32(rec + 8, eph.real());
    io::put_f32(rec + 12, eph.imag());
}

void decode_point(const unsigned char rec[16], num::complex& eth, num::complex& eph) {
    eth = num::complex(io::get_f32(rec), io::get_f32(rec + 4));
    eph = num::complex(io::get_f32(rec + 8), io::get_f32(rec + 12));
}

namespace {
PatinfState patinf;
}  // namespace

const PatinfState& patinf_state() { return patinf; }
void reset_patinf() { patinf = PatinfState{}; }

namespace {

const double DEG = D(constants::DEGREE);

// |sin theta| < 0.001 for a polar angle theta in 0..pi: the pole, where the
// azimuth is the one asked.  Between 0.01 and 3.13 radians the sine is above
// 0.0099, so it is taken only near the two ends.
bool at_pole(float theta) {
    if (theta >= 0.01f && theta <= 3.13f) return false;
    return std::fabs(std::sin(D(theta))) < 0.001;
}

// RETSP with the polar angle arccos(z / r) taken by `arccos`(z, r) (z and r
// as stored), so that a caller may keep the values it has met.
template <class Arccos>
void to_spherical(const float* X, float* S, Arccos&& arccos) {
    double r = std::sqrt(D(X[0]) * D(X[0]) + D(X[1]) * D(X[1]) + D(X[2]) * D(X[2]));
    S[0] = store(r);
    S[1] = 0.0f;
    S[2] = 0.0f;
    if (S[0] == 0.0f) return;
    S[1] = arccos(X[2], S[0]);
    if (S[1] == 0.0f || S[1] == constants::PI) return;
    S[2] = store(std::atan2(D(X[1]), D(X[0])));
}

float plain_arccos(float z, float r) { return store(std::acos(D(z) / D(r))); }

// The direction of polar angle t and azimuth p (radians, as stored), given
// the sines and cosines of the two, as polar angle 0..180 and azimuth
// -180..180 degrees: its radial unit vector (as ARADS forms it) taken back
// by RETSP.  Negative or large polar angles move to the opposite azimuth.
template <class Arccos>
void canonical_direction(float p, double sin_t, double cos_t, double sin_p, double cos_p, Arccos&& arccos,
                         float& th, float& ph) {
    const float r[3] = {store(sin_t * cos_p), store(sin_t * sin_p), store(cos_t)};
    float s[3];
    to_spherical(r, s, arccos);
    if (at_pole(s[1])) s[2] = p;
    th = store(D(s[1]) / DEG);
    ph = store(D(s[2]) / DEG);
}

std::uint32_t bits_of(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The trigonometry of the stages of polar angles a thread has met.  A
// pattern integral asks for the same stages of polar angles (those of the
// inner integral) at every azimuth of the outer one: the sine and cosine of
// each angle, and the arccosine that takes its unit vector back (the radius
// is 1 give or take a rounding, so it takes few values; the last one met
// is kept), are kept by stage, found again by the stage's angles.
class StageTrig {
public:
    struct Stage {
        std::vector<float> theta;  // the angles as asked (radians)
        std::vector<double> sin_t, cos_t;
        std::vector<std::uint32_t> r_bits;  // radius of the kept arccosine
        std::vector<float> acos;
        std::vector<unsigned char> has_acos;
        unsigned long used = 0;
    };
    // The stage of these angles (t: each as stored for the query), or
    // nullptr when it would not fit in what is kept.
    Stage* of(const float* theta, const float* t, int count) {
        const std::size_t n = static_cast<std::size_t>(count);
        ++clock_;
        for (auto& s : stages_)
            if (s->theta.size() == n && std::memcmp(s->theta.data(), theta, n * sizeof(float)) == 0) {
                s->used = clock_;
                return s.get();
            }
        if (n > MAX_POINTS) return nullptr;
        while (points_ + n > MAX_POINTS || stages_.size() >= MAX_STAGES) {
            auto oldest = std::min_element(stages_.begin(), stages_.end(),
                                           [](const auto& x, const auto& y) { return x->used < y->used; });
            points_ -= (*oldest)->theta.size();
            stages_.erase(oldest);
        }
        auto s = std::make_unique<Stage>();
        s->theta.assign(theta, theta + n);
        s->sin_t.resize(n);
        s->cos_t.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            s->sin_t[i] = std::sin(D(t[i]));
            s->cos_t[i] = std::cos(D(t[i]));
        }
        s->r_bits.assign(n, 0);
        s->acos.assign(n, 0.0f);
        s->has_acos.assign(n, 0);
        s->used = clock_;
        points_ += n;
        stages_.push_back(std::move(s));
        return stages_.back().get();
    }
    // arccos(z / r) as RETSP takes it at point i of the stage (z is the
    // stored cosine of its angle).
    static float arccos(Stage& s, std::size_t i, float z, float r) {
        const std::uint32_t rb = bits_of(r);
        if (!s.has_acos[i] || s.r_bits[i] != rb) {
            s.acos[i] = plain_arccos(z, r);
            s.r_bits[i] = rb;
            s.has_acos[i] = 1;
        }
        return s.acos[i];
    }

private:
    static constexpr std::size_t MAX_STAGES = 64;
    static constexpr std::size_t MAX_POINTS = std::size_t(1) << 16;  // 2 MB
    std::vector<std::unique_ptr<Stage>> stages_;
    std::size_t points_ = 0;
    unsigned long clock_ = 0;
};
thread_local StageTrig stage_trig;
// The polar angles of a stage as the queries store them.
thread_local std::vector<float> stored_theta;

// Polar angle of the lower neighbour at index I along the polar-angle axis
// of the grid (columns, or rows for kind 1), and whether its sine is negative.
bool lower_sine_negative(const PatternHeader& h, int I) {
    const double thv = (h.kind == 1) ? D(h.row0) + D(I - 1) * D(h.drow) : D(h.col0) + D(I - 1) * D(h.dcol);
    return std::sin(thv * DEG) < 0.0;
}

// 1-based grid index of an offset of x steps from the first row or column.
// An offset beyond a billion steps (a step far finer than the angle asked)
// lies outside every grid: it is held there, so that the index and its
// neighbours stay within an int.
int grid_index(double x) { return std::clamp(num::trunc_int(x), -1000000000, 1000000000) + 1; }

// AMOD(x, y) for y > 0: std::fmod, which returns x itself when |x| < y.
double amod(double x, double y) { return std::fabs(x) < y ? x : std::fmod(x, y); }

// The field at polar angle th (0..180) and azimuth ph (-180..180 degrees):
// bilinear between the four grid points around it.
void interpolate(const PatinfState& st, float th, float ph, num::complex& ETH, num::complex& EPH) {
    const auto& h = st.header;
    float rowc, colc;
    if (h.kind == 1) {
        rowc = th;
        colc = ph;
    } else {
        rowc = ph;
        colc = th;
        if (h.kind == -2 && ph < 0.0f) {
            colc = store(360.0 - D(th));
            rowc = store(D(ph) + 180.0);
        }
    }

    // Column.
    const int NC = st.NC;
    float d = store(D(colc) - D(h.col0));
    if (h.kind != 2) {
        d = store(amod(D(d), 360.0));
    } else if (!(std::fabs(D(d) - 180.0) <= 0.02)) {
        d = store(amod(D(d), 180.0));
    }
    d = store(D(d) / D(h.dcol));
    if (D(d) < -0.02 * D(h.dcol)) d = store(D(d) + NC);
    int I1 = grid_index(D(d));
    float F1 = store(D(d) - num::trunc_int(D(d)));
    if (I1 == NC) {
        I1 = NC - 1;
        F1 = store(D(F1) + 1.0);
    }
    // Row.
    const int NR = st.NR;
    float e = store(D(rowc) - D(h.row0));
    if (h.kind == 2) {
        e = store(amod(D(e), 360.0));
    } else if (!(std::fabs(D(e) - 180.0) <= 0.02)) {
        e = store(amod(D(e), 180.0));
    }
    e = store(D(e) / D(h.drow));
    if (e < 0.0f) e = store(D(e) + NR);
    int I2 = grid_index(D(e));
    float F2 = store(D(e) - num::trunc_int(D(e)));

    const int I = (h.kind == 1) ? I2 : I1;
    const bool negative = I >= 1 && I <= static_cast<int>(st.sign_below.size())
                              ? st.sign_below[static_cast<std::size_t>(I - 1)] != 0
                              : lower_sine_negative(h, I);
    const double sgn = negative ? -1.0 : 1.0;

    // Neighbours outside the grid, or beyond the records the file held,
    // contribute zero.
    auto point = [&](int col, int row, num::dcomplex& et, num::dcomplex& ep) {
        et = ep = num::dcomplex(0.0, 0.0);
        if (col < 1 || row < 1 || col > h.ncol || row > h.nrow) return;
        const std::size_t at = 4 * static_cast<std::size_t>(long(row - 1) * h.ncol + (col - 1));
        if (at >= st.grid.size()) return;
        const float* v = st.grid.data() + at;
        et = num::dcomplex(D(v[0]), D(v[1]));
        ep = num::dcomplex(D(v[2]), D(v[3]));
    };
    num::dcomplex t1, p1, t2, p2, t3, p3, t4, p4;
    point(I1, I2, t1, p1);
    point(I1 + 1, I2, t2, p2);
    point(I1 + 1, I2 + 1, t3, p3);
    point(I1, I2 + 1, t4, p4);
    const double f1 = D(F1), f2 = D(F2);
    const double w1 = (1 - f1) * (1 - f2), w2 = f1 * (1 - f2), w3 = f1 * f2, w4 = (1 - f1) * f2;
    ETH = num::store(sgn * D(st.S1) * (w1 * t1 + w2 * t2 + w3 * t3 + w4 * t4));
    EPH = num::store(sgn * D(st.S2) * (w1 * p1 + w2 * p2 + w3 * p3 + w4 * p4));
}

// A PATINF query at polar angle A1 and azimuth A2 degrees.
void query(const PatinfState& st, float A1, float A2, num::complex& ETH, num::complex& EPH) {
    ETH = EPH = num::complex(0.0f, 0.0f);
    if (!st.ready) return;
    const float t = store(D(A1) * DEG);
    const float p = store(D(A2) * DEG);
    float th, ph;
    canonical_direction(p, std::sin(D(t)), std::cos(D(t)), std::sin(D(p)), std::cos(D(p)), plain_arccos, th,
                        ph);
    interpolate(st, th, ph, ETH, EPH);
}

// Indices along the polar-angle axis with a kept sign at most.
constexpr long MAX_SIGN_INDICES = 1L << 20;

}  // namespace

// The engine's angles are in radians while PATINF wants degrees, hence the division by radians per
// degree.
void PatternFileSource::far_field(float theta, float phi, num::complex& eth, num::complex& eph) {
    PATINF(channel_, 2, store(D(theta) / D(constants::DEGREE)), store(D(phi) / D(constants::DEGREE)), eth, eph);
}

void PatternFileSource::far_field_degrees(float theta_deg, float phi_deg, num::complex& eth, num::complex& eph) {
    PATINF(channel_, 2, theta_deg, phi_deg, eth, eph);
}

void PatternFileSource::far_fields(const float* theta, const float* phi, int count, num::complex* eth,
                                   num::complex* eph) {
    const PatinfState& st = patinf;
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    for (std::size_t i = 0; i < n; ++i) eth[i] = eph[i] = num::complex(0.0f, 0.0f);
    if (!st.ready || n == 0) return;
    // As far_field(): radians to degrees, then PATINF back to radians.
    std::vector<float>& t = stored_theta;
    t.resize(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = store(D(store(D(theta[i]) / D(constants::DEGREE))) * DEG);
    StageTrig::Stage* stage = stage_trig.of(theta, t.data(), count);
    // The stored azimuth p whose sine and cosine are at hand.
    bool have_p = false;
    std::uint32_t p_bits = 0;
    double sin_p = 0.0, cos_p = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const float p = store(D(store(D(phi[i]) / D(constants::DEGREE))) * DEG);
        const std::uint32_t bits = bits_of(p);
        if (!have_p || bits != p_bits) {
            sin_p = std::sin(D(p));
            cos_p = std::cos(D(p));
            p_bits = bits;
            have_p = true;
        }
        float th, ph;
        if (stage) {
            auto arccos = [stage, i](float z, float r) { return StageTrig::arccos(*stage, i, z, r); };
            canonical_direction(p, stage->sin_t[i], stage->cos_t[i], sin_p, cos_p, arccos, th, ph);
        } else {
            canonical_direction(p, std::sin(D(t[i])), std::cos(D(t[i])), sin_p, cos_p, plain_arccos, th, ph);
        }
        interpolate(st, th, ph, eth[i], eph[i]);
    }
}

}  // namespace pattern

namespace {

constexpr int CUT_RECORD_CHANNEL = 60;
constexpr int MAX_CUT_WORDS = 3 * 36001 + 2;

// Read buffers of one E-theta and one E-phi cut record.
std::array<unsigned char, 4 * MAX_CUT_WORDS> theta_bytes;
// Sized for the largest point count FRNPAF accepts, 36001, which gives 108005 words or 432020
// bytes.
std::array<unsigned char, 4 * MAX_CUT_WORDS> phi_bytes;

[[noreturn]] void grid_refusal(const std::string& file, int cut, const std::string& what) {
    io::fatal(" Cut file " + file + ", cut " + std::to_string(cut) + ": " + what);
}

// Writes of one regridding, each checked against the grid's rows and
// columns.  The grid records are formed in memory, zero to begin with, and
// written to the file once each when the grid is done, or as they stand
// when the regridding ends the run.
struct GridWriter {
    int channel, nrow, ncol;
    std::string file;
    std::vector<unsigned char> records;  // 16 bytes for each of records 3 .. nrow ncol + 2

    GridWriter(int channel_, int nrow_, int ncol_, std::string file_)
        : channel(channel_), nrow(nrow_), ncol(ncol_), file(std::move(file_)),
          records(16 * static_cast<std::size_t>(std::max(0L, long(nrow_) * ncol_)), 0) {}
    void put(int row, int col, num::complex eth, num::complex eph, int cut) {
        if (row < 1 || row > nrow || col < 1 || col > ncol) {
            write();
            grid_refusal(file, cut, "polar angle outside the pattern grid (row " + std::to_string(row) +
                                        ", column " + std::to_string(col) + ")");
        }
        pattern::encode_point(eth, eph, records.data() + 16 * static_cast<std::size_t>(long(row - 1) * ncol + col - 1));
    }
    void write() const {
        const long n = static_cast<long>(records.size() / 16);
        for (long k = 0; k < n; ++k) io::write_direct(channel, k + 3, records.data() + 16 * k);
    }
};

// Fold a polar angle of a two-sided cut onto 0..180.
float fold(float th) {
    // Holds for angles from -180 to 540: 270 gives 90, -30 gives 30, and 180 stays.
    float t = th;
    if (t > 180.0f) t = store(360.0 - D(t));
    if (t < 0.0f) t = -t;
    return t;
}

}  // namespace

void FRNPAF(int N, const std::string& CRNAME, const std::string& PAFNAME, int KIND, int IC1, int IC2,
            int ISIGN, int LAYOUT, float PHI1, float PHI2, float DPHI, float TH1, float TH2, float DTH,
            const std::string& source_name) {
    const std::string file = source_name.empty() ? CRNAME : source_name;
    // Record 1 of the cut record file gives the words per record.
    io::open_direct(CUT_RECORD_CHANNEL, CRNAME, 16);
    unsigned char head[16];
    if (!io::read_direct(CUT_RECORD_CHANNEL, 1, head)) io::fatal(" Cut record file " + CRNAME + " is empty");
    io::close(CUT_RECORD_CHANNEL);
    const int NP = num::trunc_int(D(io::get_f32(head + 12)) + 0.1);
    if (NP < 1 || NP > 36001) io::fatal(" Cut record file " + CRNAME + " holds no usable point count");
    const int NW = 3 * NP + 2;
    io::open_direct(CUT_RECORD_CHANNEL, CRNAME, static_cast<std::size_t>(4 * NW));

    if (!(DTH != 0.0f) || !std::isfinite(DTH)) grid_refusal(file, 1, "polar-angle step is zero");
    if (!(DPHI != 0.0f)) grid_refusal(file, 1, "azimuth step is zero");
    const int NUMCUT = num::trunc_int((D(PHI2) - D(PHI1)) / D(DPHI) + 1.4);
    const int NTH = num::trunc_int((D(TH2) - D(TH1)) / D(DTH) + 1.4);
    if (NUMCUT < 1) grid_refusal(file, 1, "no cut between the first and the last azimuth");
    if (NTH < 1 || NTH > NP)
        grid_refusal(file, 1, "polar-angle grid of " + std::to_string(NTH) + " points, records hold " +
                                  std::to_string(NP));

    int IWTH = std::fabs(D(RELA(store(D(NTH) * D(DTH)), 0.0f))) < std::fabs(0.2 * D(DTH)) ? 1 : 0;
    int IWPH = 0;
    float THMAX = 0.0f;
    if (KIND == 2) {
        for (int j = 1; j <= NTH; ++j) {
            float th = store(D(TH1) + D(j - 1) * D(DTH));
            float tn = th;
            if (tn > 180.0f) tn = store(D(tn) - 360.0);
            if (tn < -180.0f) tn = store(D(tn) + 360.0);
            if (std::fabs(tn) > THMAX) THMAX = std::fabs(tn);
            if (std::sin(D(th) * D(constants::DEGREE)) < -0.4) KIND = -2;
        }
        if (KIND == 2)
            IWPH = std::fabs(D(RELA(store(D(NUMCUT) * D(DPHI)), 0.0f))) < std::fabs(0.2 * D(DPHI)) ? 1 : 0;
    }

    // Cuts given in descending azimuth go to the rows in ascending order
    // (the last cut to row 1), so that the grid is the one of the same cuts
    // given ascending: a negative row step would leave every azimuth past
    // the first cut outside the grid.
    const bool descending = NUMCUT > 1 && DPHI < 0.0f;
    auto row_of = [&](int cut) { return descending ? NUMCUT - cut + 1 : cut; };
    pattern::PatternHeader h;
    h.freq = io::get_f32(head);
    h.row0 = descending ? store(D(PHI1) + D(NUMCUT - 1) * D(DPHI)) : PHI1;
    h.drow = descending ? -DPHI : DPHI;
    // One cut serves every azimuth: its step is infinite.  The file gets the
    // largest single instead, with which every query falls on row 1 (the
    // fraction of a row step it moves is below 2^-120) as with the infinite
    // one.
    if (!std::isfinite(h.drow)) h.drow = std::numeric_limits<float>::max();
    h.dcol = DTH;
    if (KIND == -2) {
        IWTH = 0;
        IWPH = std::fabs(D(RELA(store(2.0 * D(NUMCUT) * D(DPHI)), 0.0f))) < std::fabs(0.2 * D(DPHI)) ? 1 : 0;
        h.kind = 2;
        h.nrow = 2 * NUMCUT + IWPH;
        h.ncol = num::trunc_int(D(THMAX) / D(DTH) + 1.4);
        h.col0 = 0.0f;
    } else {
        h.kind = KIND;
        h.nrow = NUMCUT + IWPH;
        h.ncol = NTH + IWTH;
        h.col0 = TH1;
    }
    if (long(h.nrow) * h.ncol > 4L * 36001)
        grid_refusal(file, 1, "pattern grid of " + std::to_string(long(h.nrow) * h.ncol) + " points");

    io::open_direct(N, PAFNAME, pattern::PATTERN_RECORD);
    unsigned char r1[16], r2[16];
    pattern::encode_header(h, r1, r2);
    io::write_direct(N, 1, r1);
    io::write_direct(N, 2, r2);
    GridWriter grid(N, h.nrow, h.ncol, file);
    for (int i = 1; i <= NUMCUT; ++i) {
        const int row = row_of(i);  // the row of cut i (record numbers stay the cut's)
        long rt, rp;
        if (LAYOUT == 2) {
            rt = 2L * i + IC1 - 1;
            rp = 2L * i + IC2 - 1;
        } else {
            rt = long(IC1 - 1) * NUMCUT + i + 1;
            rp = long(IC2 - 1) * NUMCUT + i + 1;
        }
        if (!io::read_direct(CUT_RECORD_CHANNEL, rt, theta_bytes.data()) ||
            !io::read_direct(CUT_RECORD_CHANNEL, rp, phi_bytes.data())) {
            grid.write();
            io::fatal(" Cut record file " + CRNAME + " ends before cut " + std::to_string(i));
        }
        for (int j = 1; j <= NTH; ++j) {
            // Words 3j + 1 and 3j + 2 (from 1) hold the real and imaginary part.
            const unsigned char* wt = theta_bytes.data() + 4 * (3 * j);
            const unsigned char* wp = phi_bytes.data() + 4 * (3 * j);
            num::complex et(io::get_f32(wt), io::get_f32(wt + 4));
            num::complex ep(io::get_f32(wp), io::get_f32(wp + 4));
            if (ISIGN != 1) ep = -ep;
            float th = store(D(TH1) + D(j - 1) * D(DTH));
            if (KIND != -2) {
                grid.put(row, j, et, ep, i);
                if (IWPH == 1 && row == 1)
                    grid.put(h.nrow, j, et, ep, i);
                else if (IWTH == 1 && j == 1)
                    grid.put(row, h.ncol, et, ep, i);
                continue;
            }
            float t = fold(th);
            int k = num::trunc_int(D(t) / D(DTH) + 0.05);
            if (th >= 0.0f && th <= 180.0f) {
                grid.put(row, k + 1, et, ep, i);
                if (IWPH == 1 && row == 1) grid.put(h.nrow, k + 1, et, ep, i);
                if (k == 0) grid.put(NUMCUT + row, 1, -et, -ep, i);
            } else {
                grid.put(NUMCUT + row, k + 1, -et, -ep, i);
                if (k == 0) grid.put(row, 1, et, ep, i);
            }
            if (j == 1 && IWPH == 1) {
                float t1 = fold(store(D(TH1) + 360.0));
                int k1 = num::trunc_int(D(t1) / D(DTH) + 0.05);
                grid.put(row, k1 + 1, et, ep, i);
            }
        }
    }
    grid.write();
    io::close(CUT_RECORD_CHANNEL);
}

void RETSP(const float* X, float* S) { pattern::to_spherical(X, S, pattern::plain_arccos); }

void PATINF(int N, int MODE, float A1, float A2, num::complex& ETH, num::complex& EPH) {
    auto& st = pattern::patinf;
    if (MODE >= 2) return pattern::query(st, A1, A2, ETH, EPH);
    unsigned char r1[16], r2[16];
    if (!io::read_direct(N, 1, r1) || !io::read_direct(N, 2, r2)) io::fatal(" Pattern file holds no header");
    st.header = pattern::decode_header(r1, r2);
    st.S1 = store(std::pow(10.0, D(A1) / 20.0) / 0.1826374);
    st.S2 = store(std::pow(10.0, D(A2) / 20.0) / 0.1826374);
    // The grid records, as many of them as the file holds.
    const auto& h = st.header;
    const long points = h.nrow > 0 && h.ncol > 0 ? long(h.nrow) * h.ncol : 0;
    const long held = std::max(0L, std::min(points, io::direct_records(N) - 2));
    st.grid.assign(4 * static_cast<std::size_t>(held), 0.0f);
    for (long k = 0; k < held; ++k) {
        unsigned char rec[16];
        io::read_direct(N, k + 3, rec);
        num::complex et, ep;
        pattern::decode_point(rec, et, ep);
        float* v = st.grid.data() + 4 * k;
        v[0] = et.real();
        v[1] = et.imag();
        v[2] = ep.real();
        v[3] = ep.imag();
    }
    // Columns of a half turn (kind 2) or a full one, rows of a full turn
    // (kind 2) or a half one.
    st.NC = num::trunc_int((h.kind == 2 ? 180.0 : 360.0) / D(h.dcol) + 0.1);
    st.NR = num::trunc_int((h.kind == 2 ? 360.0 : 180.0) / D(h.drow) + 0.1);
    // Signs of the lower neighbours' polar angles along the axis the
    // queries index (the indices of a half or a full turn, and the grid's).
    const bool by_row = h.kind == 1;
    const double step = D(by_row ? h.drow : h.dcol);
    const double turn = (by_row || h.kind == 2) ? 180.0 : 360.0;
    const long along = std::max<long>(num::trunc_int(turn / step + 0.1), by_row ? h.nrow : h.ncol) + 1;
    const long kept = std::max(0L, std::min(along, pattern::MAX_SIGN_INDICES));
    st.sign_below.resize(static_cast<std::size_t>(kept));
    for (long I = 1; I <= kept; ++I)
        st.sign_below[static_cast<std::size_t>(I - 1)] = pattern::lower_sine_negative(h, static_cast<int>(I)) ? 1 : 0;
    // Tags of pattern grids are counted from 2^62 so that they never meet
    // the tags of other field sources.
    static unsigned long tags = 1UL << 62;
    st.tag = ++tags;
    st.ready = true;
}
