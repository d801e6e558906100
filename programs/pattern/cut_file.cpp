// TICRA cut file reader and cut record file.
#include "cut_file.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "constants.h"
#include "dialogue.h"
#include "io.h"
#include "pattern_file.h"
#include "splines.h"

using num::D;
using num::store;

namespace pattern {

// Turns a cut file into a direct-access record file and hands that to FRNPAF for gridding. CUTPAF
// reads the text file in two stages: first the first cut's header alone, because its point count
// fixes the record length and its polar range decides which azimuths are acceptable, then every
// cut from the start. Each point goes through convert_components, and each cut leaves one E-theta
// and one E-phi record. CutReader supplies the values and ends the run, naming the cut, on bad
// input. The record buffers are static and hold one cut at a time, so calls of CUTPAF must not
// overlap.
const char* const CUT_RECORD_NAME = "YELSOR.001";
const char* const PATTERN_FILE_NAME = "YELSOR001.PAF";

void convert_components(int polkind, float pc, num::complex e1, num::complex e2, num::complex& eth,
                        num::complex& eph) {
    num::dcomplex a = num::D(e1), b = num::D(e2);
    // E1 and E2 are combined as a circular pair. E1 = 1 with E2 = 0 gives E-theta 0.707 and E-phi
    // -0.707j, so the total power is kept.
    if (polkind == 2) {
        const double r2 = D(1.4142135f);
        eth = num::store((a + b) / r2);
        eph = num::store(num::dcomplex(0.0, -1.0) * ((a - b) / r2));
    } else if (polkind == 3) {
        // A rotation by the cut's azimuth: at pc = pi/2, E-theta becomes E2 and E-phi becomes -E1.
        double c = std::cos(D(pc)), s = std::sin(D(pc));
        eth = num::store(c * a + s * b);
        eph = num::store(-s * a + c * b);
    } else {
        // Every other POLKIND takes E1 and E2 as E-theta and E-phi already.
        eth = e1;
        eph = e2;
    }
}

}  // namespace pattern

namespace {

using pattern::MAX_CUT_POINTS;

// Two leading words, then angle, real and imaginary part for each point: 108005 words at the
// limit. CUTPAF has to check the point count before it fills a record.
constexpr int MAX_WORDS = 3 * MAX_CUT_POINTS + 2;
// Record buffers of one cut: E-theta and E-phi.
std::array<unsigned char, 4 * MAX_WORDS> theta_record;
std::array<unsigned char, 4 * MAX_WORDS> phi_record;

// Reading one cut file, with the place reached for messages.
struct CutReader {
    std::string name;  // as typed, trailing blanks removed
    int cut = 0;       // cut being read (1-based)
    long line = 0;     // records read since the file was opened
    std::vector<std::string> tokens;
    std::size_t next = 0;
    std::string record;

    [[noreturn]] void fail(const std::string& what) const {
        io::fatal(" Cut file " + name + ", cut " + std::to_string(cut) + ": " + what);
    }
    // A refusal of the record last read, named by its line.
    [[noreturn]] void fail_line(const std::string& what) const {
        io::fatal(" Cut file " + name + ", cut " + std::to_string(cut) + ", line " + std::to_string(line) + ": " +
                  what);
    }
    // Read from the file's first record again.
    void restart(const std::string& file) {
        io::close(pattern::CUT_FILE_CHANNEL);
        io::open_text(pattern::CUT_FILE_CHANNEL, file, io::TextOpen::Existing);
        end_record();
        line = 0;
    }
    // The next record, whole.
    std::string text_record() {
        std::string text;
        if (!io::read_record(pattern::CUT_FILE_CHANNEL, text)) fail("the file ends before the cut's text record");
        ++line;
        return text;
    }
    // Split records into values, reading further records as needed.
    const std::string& token(const char* what) {
        while (next >= tokens.size()) {
            if (!io::read_record(pattern::CUT_FILE_CHANNEL, record))
                fail(std::string("the file ends before the ") + what);
            ++line;
            tokens.clear();
            next = 0;
            std::string cur;
            for (char ch : record) {
                if (ch == ' ' || ch == ',' || ch == '\t' || ch == '\r') {
                    if (!cur.empty()) tokens.push_back(cur);
                    cur.clear();
                } else {
                    cur.push_back(ch);
                }
            }
            if (!cur.empty()) tokens.push_back(cur);
        }
        return tokens[next++];
    }
    // Start a new record: values left on the current one are skipped.
    void end_record() {
        tokens.clear();
        next = 0;
    }
    float real(const char* what) {
        std::string t = token(what);
        for (char& ch : t)
            if (ch == 'D' || ch == 'd') ch = 'E';
        const char* s = t.c_str();
        char* end = nullptr;
        errno = 0;
        double v = std::strtod(s, &end);
        if (end == s || *end != '\0') fail_line(std::string("not a number in the ") + what + ": \"" + record + "\"");
        // NaN, an infinity or a value beyond the single range (1e39) would
        // reach the cut record file and the pattern file.
        const float f = store(v);
        if (!std::isfinite(f))
            fail_line(std::string("not a finite number in the ") + what + ": \"" + record + "\"");
        return f;
    }
    // A field component's real or imaginary part, at most MAX_FIELD_VALUE
    // in magnitude.
    float field(const char* what) {
        const float f = real(what);
        if (std::fabs(f) > pattern::MAX_FIELD_VALUE)
            fail_line(std::string("field value ") + io::free_format({f}).substr(1) + " in the " + what +
                      " beyond " + io::free_format({pattern::MAX_FIELD_VALUE}).substr(1) + ": \"" + record + "\"");
        return f;
    }
    int integer(const char* what) {
        const std::string& t = token(what);
        const char* s = t.c_str();
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(s, &end, 10);
        if (end == s || *end != '\0' || errno == ERANGE || v > 2147483647L || v < -2147483647L - 1)
            fail_line(std::string("not an integer in the ") + what + ": \"" + record + "\"");
        return static_cast<int>(v);
    }
};

// Refuse a dialogue answer: ask again at the keyboard, end the run when the
// answer came from the answer file.
bool refused(int iu, const std::string& message) {
    io::write_record(io::CONSOLE, " " + message);
    if (iu == io::ANSWER_FILE) io::stop(1);
    return true;
}

// Words count from 1, as in the record layout: word 3 starts at byte 8.
void put_word(unsigned char* rec, int word, float v) { io::put_f32(rec + 4 * (word - 1), v); }

// One cut as read and converted, kept until the whole file has been checked.
struct Cut {
    float phi = 0.0f;                    // CUTPHI, degrees
    float th0 = 0.0f, dth = 0.0f;        // its polar-angle start and step
    std::vector<num::complex> eth, eph;  // converted components of its points
};


}  // namespace

void CUTPAF(int IU, int NPAF, float& FREQ) {
    const float deg = constants::DEGREE;
    std::string file = dialogue::ask_file_name(" Enter TICRA cut file ", "TICRA cut", 40, IU, true);
    CutReader rd;
    rd.name = io::trimmed(file);
    io::open_text(pattern::CUT_FILE_CHANNEL, file, io::TextOpen::Existing);
    for (;;) {
        io::write_prompt(io::CONSOLE, " Enter frequency (GHz) of file ");
        io::read_answer(IU, {&FREQ});
        // The frequency goes to both files and gives the wavelength.
        if (!(FREQ > 0.0f) || !std::isfinite(FREQ)) {
            refused(IU, "Frequency " + io::free_format({FREQ}).substr(1) + " GHz refused: it must be positive");
            continue;
        }
        if (!std::isfinite(store(D(constants::LIGHT_SPEED) / D(FREQ)))) {
            refused(IU, "Frequency " + io::free_format({FREQ}).substr(1) +
                            " GHz refused: its wavelength is beyond the single-precision range");
            continue;
        }
        break;
    }
    float start = 0.0f, stop = 0.0f, cut_step = 0.0f;
    int NUMCUT = 0;
    float th0 = 0.0f, dth = 0.0f, cutphi = 0.0f, last0 = 0.0f;
    int npts = 0, polkind = 0;
    for (bool again = false;; again = true) {
        if (again) rd.restart(file);  // the azimuths asked again: the first cut read afresh
        for (;;) {
            io::write_prompt(io::CONSOLE, " Enter step angle range in file start,stop,number  ");
            io::read_answer(IU, {&start, &stop, &NUMCUT});
            if (NUMCUT < 1 && refused(IU, "The number of cuts must be 1 or more.")) continue;
            if (!std::isfinite(start) || !std::isfinite(stop)) {
                refused(IU, "The azimuths of the first and last cut must be numbers.");
                continue;
            }
            if (NUMCUT > 1 && start == stop) {
                refused(IU, "Cuts at one azimuth: the last azimuth must differ from the first.");
                continue;
            }
            if (NUMCUT > 1) {
                const float step = store((D(stop) - D(start)) / D(NUMCUT - 1));
                if (!std::isfinite(step) || step == 0.0f) {
                    refused(IU, "Azimuths" + io::free_format({start}) + " to" + io::free_format({stop}) + " in " +
                                    std::to_string(NUMCUT) +
                                    " cuts refused: their step is not a finite number of degrees other than 0.");
                    continue;
                }
            }
            break;
        }
        // One cut serves every azimuth: an infinite step, with the sign of
        // stop - start (plus for one azimuth typed twice, where 0/0 has none).
        if (NUMCUT == 1)
            cut_step = stop < start ? -INFINITY : INFINITY;
        else
            cut_step = store((D(stop) - D(start)) / D(NUMCUT - 1));

        // First reading: the first cut's header.
        rd.cut = 1;
        rd.text_record();
        th0 = rd.real("header");
        dth = rd.real("header");
        npts = rd.integer("header");
        cutphi = rd.real("header");
        polkind = rd.integer("header");
        rd.integer("header");  // CUTKIND: every cut is taken at constant azimuth
        rd.integer("header");  // NCOMPS
        rd.end_record();
        if (npts > MAX_CUT_POINTS) {
            io::write_record(io::CONSOLE, " Points in scan: " + io::I(npts, 7) + " Limited to 36001");
            io::stop(1);
        }
        long total = long(npts) * NUMCUT;
        if (total > pattern::MAX_TOTAL_POINTS) {
            io::write_record(io::CONSOLE, " Too many total pattern points:" + io::I(total, 9));
            io::stop(1);
        }
        if (npts < 1) rd.fail_line("no points in the cut");
        if (!(dth != 0.0f) || !std::isfinite(dth) || !std::isfinite(th0))
            rd.fail_line("polar-angle step is zero or not a number");
        last0 = store(D(th0) + D(npts - 1) * D(dth));
        if (std::min(th0, last0) < -180.0f || std::max(th0, last0) > 360.0f)
            rd.fail_line("polar angles must lie between -180 and 360 degrees");
        // Cuts through the pole are folded onto rows half a turn on: their
        // azimuths must span half a turn without repeating the first one
        // (0, 45, 90, 135), or every azimuth past them holds the wrong cut.
        bool two_sided = false;
        for (int j = 1; j <= npts && !two_sided; ++j)
            two_sided = std::sin(D(store(D(th0) + D(j - 1) * D(dth))) * D(deg)) < -0.4;
        if (two_sided && NUMCUT > 1 &&
            !(std::fabs(D(RELA(store(2.0 * D(NUMCUT) * D(cut_step)), 0.0f))) < std::fabs(0.2 * D(cut_step)))) {
            refused(IU, "Cuts through the pole at azimuths" + io::free_format({start}) + " to" +
                            io::free_format({stop}) + " in " + std::to_string(NUMCUT) +
                            " cuts refused: they must span half a turn in steps of 180 / number of cuts (for "
                            "example 0, 135, 4).");
            continue;
        }
        break;
    }
    const int N = npts, NW = 3 * N + 2;
    const float first_start = th0, first_step = dth;

    // Second reading, from the first cut's text record: every cut read and
    // checked before a file is written, so that a refused cut file leaves
    // no cut record file or pattern file of its own.
    rd.restart(file);
    std::vector<Cut> cuts(static_cast<std::size_t>(NUMCUT));
    float last = last0;
    for (int i = 1; i <= NUMCUT; ++i) {
        Cut& cut = cuts[static_cast<std::size_t>(i - 1)];
        rd.cut = i;
        rd.end_record();
        rd.text_record();
        th0 = rd.real("header");
        dth = rd.real("header");
        npts = rd.integer("header");
        cutphi = rd.real("header");
        rd.end_record();
        // Every cut must share the first cut's polar-angle grid: the
        // pattern grid is built from one start, step and count.
        if (npts != N || std::fabs(D(th0) - D(first_start)) > 1e-3 * std::fabs(D(first_step)) ||
            std::fabs(D(dth) - D(first_step)) > 1e-5 * std::fabs(D(first_step)))
            rd.fail_line("polar-angle grid (start " + io::free_format({th0}) + ", step" + io::free_format({dth}) +
                         ", points " + std::to_string(npts) + ") differs from the first cut's (start" +
                         io::free_format({first_start}) + ", step" + io::free_format({first_step}) + ", points " +
                         std::to_string(N) + ")");
        last = store(D(th0) + D(npts - 1) * D(dth));
        cut.phi = cutphi;
        cut.th0 = th0;
        cut.dth = dth;
        const float pc = store(D(cutphi) * D(deg));
        cut.eth.resize(static_cast<std::size_t>(npts));
        cut.eph.resize(static_cast<std::size_t>(npts));
        for (int j = 1; j <= npts; ++j) {
            float e1r = rd.field("point records"), e1i = rd.field("point records");
            float e2r = rd.field("point records"), e2i = rd.field("point records");
            rd.end_record();
            const std::size_t k = static_cast<std::size_t>(j - 1);
            pattern::convert_components(polkind, pc, {e1r, e1i}, {e2r, e2i}, cut.eth[k], cut.eph[k]);
        }
    }
    io::close(pattern::CUT_FILE_CHANNEL);

    io::open_direct(pattern::CUT_RECORD_FILE_CHANNEL, pattern::CUT_RECORD_NAME, static_cast<std::size_t>(4 * NW));
    theta_record.fill(0);
    put_word(theta_record.data(), 1, FREQ);
    put_word(theta_record.data(), 2, 2.0f);
    put_word(theta_record.data(), 3, static_cast<float>(NUMCUT));
    put_word(theta_record.data(), 4, static_cast<float>(N));
    io::write_direct(pattern::CUT_RECORD_FILE_CHANNEL, 1, theta_record.data());
    for (int i = 1; i <= NUMCUT; ++i) {
        const Cut& cut = cuts[static_cast<std::size_t>(i - 1)];
        put_word(theta_record.data(), 1, 0.0f);
        put_word(theta_record.data(), 2, cut.phi);
        put_word(phi_record.data(), 1, 90.0f);
        put_word(phi_record.data(), 2, cut.phi);
        for (int j = 1; j <= N; ++j) {
            const float ang = store(D(cut.th0) + D(j - 1) * D(cut.dth));
            const std::size_t k = static_cast<std::size_t>(j - 1);
            put_word(theta_record.data(), 3 * j, ang);
            put_word(theta_record.data(), 3 * j + 1, cut.eth[k].real());
            put_word(theta_record.data(), 3 * j + 2, cut.eth[k].imag());
            put_word(phi_record.data(), 3 * j, ang);
            put_word(phi_record.data(), 3 * j + 1, cut.eph[k].real());
            put_word(phi_record.data(), 3 * j + 2, cut.eph[k].imag());
        }
        io::write_direct(pattern::CUT_RECORD_FILE_CHANNEL, i + 1, theta_record.data());
        io::write_direct(pattern::CUT_RECORD_FILE_CHANNEL, NUMCUT + i + 1, phi_record.data());
    }
    io::close(pattern::CUT_RECORD_FILE_CHANNEL);
    FRNPAF(NPAF, pattern::CUT_RECORD_NAME, pattern::PATTERN_FILE_NAME, 2, 1, 2, 1, 3, start, stop, cut_step, th0,
           last, dth, rd.name);
}
