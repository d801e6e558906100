// The pattern file's field as its queries and integrals give it from the
// grid held in memory, against the same field read record by record from the
// file's bytes: bit for bit, for every kind of grid the file can hold, for
// point and stage queries, and for the directivity and two-element pattern
// integrals on one thread and on several.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "constants.h"
#include "cut_file.h"
#include "field_source.h"
#include "io.h"
#include "pattern_file.h"
#include "pattern_integrands.h"
#include "romberg.h"
#include "scratch_dir.h"
#include "threads.h"

namespace {

using pattern_test::fword;
using pattern_test::iword;
using pattern_test::read_bytes;
using pattern_test::write_file;

const double PI = 3.14159265358979323846;
const double DEG = 0.01745329f;  // the suite's degree as stored, in double

std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
std::uint64_t bits(double f) {
    std::uint64_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
// Equal to the bit (a negative zero is not a zero).
bool same(num::complex a, num::complex b) {
    return bits(a.real()) == bits(b.real()) && bits(a.imag()) == bits(b.imag());
}

// The field of a pattern file read from its bytes on disk, every query
// reading the four records around the direction: bilinear interpolation on
// the grid of 16-byte records (kind, rows, columns, frequency; row-1 angle,
// row step, column-1 angle, column step; then E-theta and E-phi of each
// point), directions brought to polar angle 0..180 and azimuth -180..180 by
// the radial unit vector and its arccosine and arctangent, the lower
// neighbour's polar angle giving the sign.  No offsets (both scales
// 1/0.1826374).  It runs on one thread and keeps nothing.
class FileRecordField : public engine::FieldSource {
public:
    explicit FileRecordField(const std::string& name) : bytes_(read_bytes(name)) {
        kind_ = iword(bytes_, 0);
        nrow_ = iword(bytes_, 4);
        ncol_ = iword(bytes_, 8);
        row0_ = fword(bytes_, 16);
        drow_ = fword(bytes_, 20);
        col0_ = fword(bytes_, 24);
        dcol_ = fword(bytes_, 28);
        scale_ = static_cast<float>(1.0 / 0.1826374);
    }
    void far_field(float theta, float phi, num::complex& eth, num::complex& eph) override {
        far_field_degrees(static_cast<float>(double(theta) / DEG), static_cast<float>(double(phi) / DEG), eth,
                          eph);
    }
    void far_field_degrees(float a1, float a2, num::complex& eth, num::complex& eph) override {
        const float t = static_cast<float>(double(a1) * DEG), p = static_cast<float>(double(a2) * DEG);
        const float x = static_cast<float>(std::sin(double(t)) * std::cos(double(p)));
        const float y = static_cast<float>(std::sin(double(t)) * std::sin(double(p)));
        const float z = static_cast<float>(std::cos(double(t)));
        const float r = static_cast<float>(
            std::sqrt(double(x) * double(x) + double(y) * double(y) + double(z) * double(z)));
        float th = 0.0f, ph = 0.0f;
        if (r != 0.0f) {
            th = static_cast<float>(std::acos(double(z) / double(r)));
            if (th != 0.0f && th != 3.1415927f) ph = static_cast<float>(std::atan2(double(y), double(x)));
        }
        if (std::fabs(std::sin(double(th))) < 0.001) ph = p;
        th = static_cast<float>(double(th) / DEG);
        ph = static_cast<float>(double(ph) / DEG);
        interpolate(th, ph, eth, eph);
    }

private:
    std::vector<unsigned char> bytes_;
    int kind_, nrow_, ncol_;
    float row0_, drow_, col0_, dcol_, scale_;

    static int trunc(double v) { return static_cast<int>(v); }

    void interpolate(float th, float ph, num::complex& eth, num::complex& eph) const {
        float rowc = ph, colc = th;
        if (kind_ == 1) {
            rowc = th;
            colc = ph;
        } else if (kind_ == -2 && ph < 0.0f) {
            colc = static_cast<float>(360.0 - double(th));
            rowc = static_cast<float>(double(ph) + 180.0);
        }
        const int nc = trunc((kind_ == 2 ? 180.0 : 360.0) / double(dcol_) + 0.1);
        float d = static_cast<float>(double(colc) - double(col0_));
        if (kind_ != 2)
            d = static_cast<float>(std::fmod(double(d), 360.0));
        else if (!(std::fabs(double(d) - 180.0) <= 0.02))
            d = static_cast<float>(std::fmod(double(d), 180.0));
        d = static_cast<float>(double(d) / double(dcol_));
        if (double(d) < -0.02 * double(dcol_)) d = static_cast<float>(double(d) + nc);
        int i1 = trunc(double(d)) + 1;
        float f1 = static_cast<float>(double(d) - trunc(double(d)));
        if (i1 == nc) {
            i1 = nc - 1;
            f1 = static_cast<float>(double(f1) + 1.0);
        }
        const int nr = trunc((kind_ == 2 ? 360.0 : 180.0) / double(drow_) + 0.1);
        float e = static_cast<float>(double(rowc) - double(row0_));
        if (kind_ == 2)
            e = static_cast<float>(std::fmod(double(e), 360.0));
        else if (!(std::fabs(double(e) - 180.0) <= 0.02))
            e = static_cast<float>(std::fmod(double(e), 180.0));
        e = static_cast<float>(double(e) / double(drow_));
        if (e < 0.0f) e = static_cast<float>(double(e) + nr);
        const int i2 = trunc(double(e)) + 1;
        const float f2 = static_cast<float>(double(e) - trunc(double(e)));
        const double thv = kind_ == 1 ? double(row0_) + double(float(i2 - 1)) * double(drow_)
                                      : double(col0_) + double(float(i1 - 1)) * double(dcol_);
        const double sgn = std::sin(thv * DEG) < 0.0 ? -1.0 : 1.0;
        num::dcomplex t[4], p[4];
        const int cols[4] = {i1, i1 + 1, i1 + 1, i1}, rows[4] = {i2, i2, i2 + 1, i2 + 1};
        for (int k = 0; k < 4; ++k) {
            t[k] = p[k] = 0.0;
            if (cols[k] < 1 || rows[k] < 1 || cols[k] > ncol_ || rows[k] > nrow_) continue;
            const std::size_t at = 16 * static_cast<std::size_t>(long(rows[k] - 1) * ncol_ + cols[k] + 1);
            if (at + 16 > bytes_.size()) continue;
            t[k] = num::dcomplex(fword(bytes_, at), fword(bytes_, at + 4));
            p[k] = num::dcomplex(fword(bytes_, at + 8), fword(bytes_, at + 12));
        }
        const double a = double(f1), b = double(f2);
        const double w[4] = {(1 - a) * (1 - b), a * (1 - b), a * b, (1 - a) * b};
        eth = num::store(sgn * double(scale_) * (w[0] * t[0] + w[1] * t[1] + w[2] * t[2] + w[3] * t[3]));
        eph = num::store(sgn * double(scale_) * (w[0] * p[0] + w[1] * p[1] + w[2] * p[2] + w[3] * p[3]));
    }
};

constexpr int CHANNEL = 19;

// Cuts at the given azimuths, polar angles th0, th0 + dth, ... (n points),
// of the field f(theta, phi) -> (E1, E2), POLKIND 1.
std::string cut_file(const std::vector<double>& phis, double th0, double dth, int n,
                     const std::function<void(double, double, num::dcomplex&, num::dcomplex&)>& f) {
    std::string s;
    char buf[160];
    for (double phi : phis) {
        s += "cut\n";
        std::snprintf(buf, sizeof buf, "%.4f %.6f %d %.4f 1 1 2\n", th0, dth, n, phi);
        s += buf;
        for (int j = 0; j < n; ++j) {
            num::dcomplex a, b;
            f(th0 + j * dth, phi, a, b);
            std::snprintf(buf, sizeof buf, " %.7E %.7E %.7E %.7E\n", a.real(), a.imag(), b.real(), b.imag());
            s += buf;
        }
    }
    return s;
}

// A field that differs at every point, with a main beam and a phase.
void beam(double th, double ph, num::dcomplex& a, num::dcomplex& b) {
    const double t = std::fabs(th) * PI / 180, c = std::cos(ph * PI / 180), s = std::sin(ph * PI / 180);
    const num::dcomplex f = std::polar(2.0 * std::pow(std::cos(t / 2), 6) + 0.03, 0.7 * std::sin(t));
    a = f * (c + 0.1 * s);
    b = -f * s + num::dcomplex(0.0, 0.02 * std::cos(3 * t));
}
// Another one, to tell two grids apart.
void lobe(double th, double ph, num::dcomplex& a, num::dcomplex& b) {
    const double t = std::fabs(th) * PI / 180;
    a = num::dcomplex(std::cos(t) * std::cos(t) + 0.2 * std::sin(2 * t + ph * PI / 180), 0.1 * std::sin(t));
    b = num::dcomplex(0.05 * std::cos(ph * PI / 90), -0.3 * std::sin(t));
}

class PatternMemory : public pattern_test::ScratchDir {
protected:
    void TearDown() override {
        io::test_end();
        engine::detail::set_thread_count(threads_);
        ScratchDir::TearDown();
    }
    // CUTPAF from the keyboard, then the header call.
    void regrid(const std::string& cut, const std::string& azimuths) {
        write_file("p.cut", cut);
        io::test_begin("p.cut\n10\n" + azimuths + "\n");
        pattern::reset_patinf();
        float freq = 0.0f;
        CUTPAF(io::KEYBOARD, CHANNEL, freq);
        header_call();
    }
    void header_call() {
        num::complex a, b;
        PATINF(CHANNEL, 1, 0.0f, 0.0f, a, b);
    }
    const int threads_ = engine::detail::thread_count();
};

// Every way of asking the field of the grid in memory against the file's
// records: PATINF in degrees, the source in degrees and radians, and stages
// of one azimuth (the pattern integrals' stages, asked again at a second
// azimuth so that the polar angles recur) and of mixed directions.
void expect_same_field(const std::string& file, const std::string& what) {
    FileRecordField reference(file);
    pattern::PatternFileSource memory(CHANNEL);
    std::vector<float> th_deg, ph_deg;
    for (double th = -200.0; th <= 400.0; th += 7.3) th_deg.push_back(float(th));
    // Near the poles, on either side of the polar angle whose sine is 0.001
    // (0.0573 degrees), where the azimuth asked is kept.
    for (float th : {0.0f, 0.0005f, 1e-6f, -0.0005f, 0.03f, -0.03f, 0.057f, -0.058f, 0.5f, -0.6f, 90.0f, 179.5f,
                     179.97f, 179.99f, 180.0f, 180.03f, -180.0f, -179.95f, 360.0f, 180.01f})
        th_deg.push_back(th);
    for (double ph = -400.0; ph <= 400.0; ph += 11.1) ph_deg.push_back(float(ph));
    for (float ph : {0.0f, 45.0f, 90.0f, 180.0f, -180.0f, 337.5f, 359.99f, 360.0f}) ph_deg.push_back(ph);
    int mismatches = 0;
    for (float ph : ph_deg)
        for (float th : th_deg) {
            num::complex et0, ep0, et1, ep1, et2, ep2, et3, ep3, et4, ep4;
            reference.far_field_degrees(th, ph, et0, ep0);
            PATINF(CHANNEL, 2, th, ph, et1, ep1);
            memory.far_field_degrees(th, ph, et2, ep2);
            const float t = float(double(th) * DEG), p = float(double(ph) * DEG);
            reference.far_field(t, p, et3, ep3);
            memory.far_field(t, p, et4, ep4);
            const bool ok = same(et0, et1) && same(ep0, ep1) && same(et0, et2) && same(ep0, ep2) &&
                            same(et3, et4) && same(ep3, ep4);
            if (!ok && ++mismatches <= 5)
                ADD_FAILURE() << what << ": field at (" << th << ", " << ph << ") degrees differs from the file's";
        }
    // Stages: every polar angle at one azimuth, then the same at another;
    // and directions that change in both angles from one to the next.
    std::vector<float> stage_th, stage_ph, mixed_th, mixed_ph;
    for (float th : th_deg) stage_th.push_back(float(double(th) * DEG));
    for (std::size_t i = 0; i < th_deg.size(); ++i) {
        mixed_th.push_back(stage_th[i]);
        mixed_ph.push_back(float(double(ph_deg[i % ph_deg.size()]) * DEG));
    }
    const int n = static_cast<int>(stage_th.size());
    std::vector<num::complex> et(stage_th.size()), ep(stage_th.size());
    for (float ph : {0.3f, 2.1f, 0.3f, -1.7f}) {
        stage_ph.assign(stage_th.size(), ph);
        memory.far_fields(stage_th.data(), stage_ph.data(), n, et.data(), ep.data());
        for (int i = 0; i < n; ++i) {
            num::complex a, b;
            reference.far_field(stage_th[i], ph, a, b);
            if ((!same(a, et[i]) || !same(b, ep[i])) && ++mismatches <= 10)
                ADD_FAILURE() << what << ": stage at azimuth " << ph << " rad, point " << i << " differs";
        }
    }
    memory.far_fields(mixed_th.data(), mixed_ph.data(), n, et.data(), ep.data());
    for (int i = 0; i < n; ++i) {
        num::complex a, b;
        reference.far_field(mixed_th[i], mixed_ph[i], a, b);
        if ((!same(a, et[i]) || !same(b, ep[i])) && ++mismatches <= 15)
            ADD_FAILURE() << what << ": mixed stage point " << i << " differs";
    }
    // A stage longer than the stages whose trigonometry is kept.
    const int long_stage = 70001;
    std::vector<float> long_th(long_stage), long_ph(long_stage, 1.1f);
    for (int i = 0; i < long_stage; ++i) long_th[static_cast<std::size_t>(i)] = float(-3.0 + 10.0 * i / long_stage);
    et.resize(long_th.size());
    ep.resize(long_th.size());
    memory.far_fields(long_th.data(), long_ph.data(), long_stage, et.data(), ep.data());
    for (int i = 0; i < long_stage; i += 7) {
        num::complex a, b;
        reference.far_field(long_th[static_cast<std::size_t>(i)], 1.1f, a, b);
        if ((!same(a, et[static_cast<std::size_t>(i)]) || !same(b, ep[static_cast<std::size_t>(i)])) &&
            ++mismatches <= 20)
            ADD_FAILURE() << what << ": long stage point " << i << " differs";
    }
    EXPECT_EQ(mismatches, 0) << what;
}

TEST_F(PatternMemory, FieldOfEveryKindOfGridIsTheFileRecords) {
    // Two-sided cuts folded onto rows (wrap row, the 180-degree column).
    regrid(cut_file({0, 45, 90, 135}, -180, 3, 121, beam), "0,135,4");
    expect_same_field(pattern::PATTERN_FILE_NAME, "two-sided cuts");
    // One-sided cuts closing the turn (wrap row) over a quarter sphere.
    regrid(cut_file({0, 45, 90, 135, 180, 225, 270, 315}, 0, 2, 46, lobe), "0,315,8");
    expect_same_field(pattern::PATTERN_FILE_NAME, "one-sided cuts");
    // A cut from -20 degrees stays one-sided; two cuts that do not close.
    regrid(cut_file({10, 70}, -20, 5, 23, beam), "10,70,2");
    expect_same_field(pattern::PATTERN_FILE_NAME, "cuts from -20 degrees");
    // One cut serves every azimuth.
    regrid(cut_file({30}, 0, 1.5, 61, lobe), "30,40,1");
    expect_same_field(pattern::PATTERN_FILE_NAME, "single cut");
}

TEST_F(PatternMemory, HandWrittenFilesOfOtherKindsAndShortFilesAreTheFileRecords) {
    // Rows as polar angles (kind 1), and a kind-2 file that stops before
    // the end of its grid: the missing records read as zero.
    struct Case {
        int kind, nrow, ncol;
        float row0, drow, col0, dcol;
        int written;  // grid records written
        const char* what;
        const char* file;
    };
    const Case cases[] = {
        {1, 31, 13, 0.0f, 6.0f, 0.0f, 30.0f, 31 * 13, "kind 1", "one.paf"},
        {-2, 7, 25, 0.0f, 30.0f, 0.0f, 15.0f, 7 * 25, "kind -2", "minus2.paf"},
        {2, 9, 46, 0.0f, 45.0f, 0.0f, 2.0f, 200, "short kind 2", "short.paf"},
    };
    for (const Case& c : cases) {
        io::close(CHANNEL);
        io::open_direct(CHANNEL, c.file, pattern::PATTERN_RECORD);
        pattern::PatternHeader h;
        h.kind = c.kind;
        h.nrow = c.nrow;
        h.ncol = c.ncol;
        h.freq = 3.0f;
        h.row0 = c.row0;
        h.drow = c.drow;
        h.col0 = c.col0;
        h.dcol = c.dcol;
        unsigned char r1[16], r2[16];
        pattern::encode_header(h, r1, r2);
        io::write_direct(CHANNEL, 1, r1);
        io::write_direct(CHANNEL, 2, r2);
        for (int k = 0; k < c.written; ++k) {
            unsigned char rec[16];
            pattern::encode_point(num::complex(float(std::cos(0.1 * k)), float(0.01 * k)),
                                  num::complex(float(std::sin(0.07 * k)), -0.5f), rec);
            io::write_direct(CHANNEL, k + 3, rec);
        }
        pattern::reset_patinf();
        header_call();
        expect_same_field(c.file, c.what);
    }
}

// The figures of a yelsor pass on the field of `source`: the directivity
// integral and its peak, then the two-element integral at each spacing in
// each plane, with the running maximum it leaves.
std::vector<double> pass_figures(engine::FieldSource& source) {
    engine::PatternSetup setup;
    setup.source = &source;
    setup.theta_limit = engine::HALF_SPACE;
    setup.peak = engine::PeakRule::Component;
    setup.peak_code = 7;
    engine::reset_romberg();
    ZELDF directivity{};
    directivity.setup = setup;
    double T = 0.0;
    QROMBC8(directivity, 0.0, 2.0 * constants::DPI, T);
    std::vector<double> figures = {T, double(directivity.peak)};
    float peak = 0.0f;
    for (float plane : {0.0f, 45.0f})
        for (float s : {0.0f, 0.8f, 2.1f}) {
            ZELTF pattern{};
            pattern.pi_s = static_cast<float>(constants::DPI * double(s));
            pattern.phi0 = static_cast<float>(double(plane) * DEG);
            pattern.psi = 0.0f;
            pattern.peak = peak;
            pattern.setup = setup;
            double S2 = 0.0;
            QROMBC8(pattern, 0.0, 2.0 * constants::DPI, S2);
            peak = pattern.peak;
            figures.push_back(S2);
            figures.push_back(double(peak));
        }
    return figures;
}

void expect_same_figures(const std::vector<double>& reference, const std::vector<double>& got,
                         const std::string& what) {
    ASSERT_EQ(reference.size(), got.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(bits(reference[i]), bits(got[i]))
            << what << ": figure " << i << " is " << got[i] << ", from the file records " << reference[i];
}

TEST_F(PatternMemory, PatternIntegralsAreTheFileRecordsOnOneAndSeveralThreads) {
    pattern::PatternFileSource memory(CHANNEL);
    regrid(cut_file({0, 45, 90, 135}, -180, 3, 121, lobe), "0,135,4");
    FileRecordField lobe_file(pattern::PATTERN_FILE_NAME);
    regrid(cut_file({0, 45, 90, 135}, -180, 3, 121, beam), "0,135,4");
    engine::detail::set_thread_count(1);
    FileRecordField beam_file(pattern::PATTERN_FILE_NAME);
    const std::vector<double> beam_figures = pass_figures(beam_file);
    ASSERT_TRUE(engine::usable_pattern_integral(beam_figures[0]));
    for (int threads : {1, 4}) {
        engine::detail::set_thread_count(threads);
        expect_same_figures(beam_figures, pass_figures(memory), std::to_string(threads) + " threads");
    }
    // A new pattern file and header call right after: nothing of the first
    // grid's field may stay with the integrals.
    regrid(cut_file({0, 45, 90, 135}, -180, 3, 121, lobe), "0,135,4");
    engine::detail::set_thread_count(4);
    const std::vector<double> lobe_memory = pass_figures(memory);
    engine::detail::set_thread_count(1);
    const std::vector<double> lobe_figures = pass_figures(lobe_file);
    expect_same_figures(lobe_figures, lobe_memory, "second grid, 4 threads");
    EXPECT_NE(bits(lobe_figures[0]), bits(beam_figures[0]));
}

}  // namespace
