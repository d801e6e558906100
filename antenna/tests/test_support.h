// Helpers shared by the tests of the plot and dialogue library: whole files,
// directories and scratch file names of a test, the dialogue state reset,
// the records of an HP-GL plot file and their coordinates, and a rendering
// of a plot file by hp2xx, an HP-GL reader independent of ours.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue.h"
#include "io.h"
#include "scratch_folder.h"

namespace antenna_test {

// The bytes of a file (none when it cannot be read).
inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// `text` as a field of `width` columns: cut or padded with blanks.
inline std::string padded(const std::string& text, std::size_t width) {
    std::string t = text.substr(0, std::min(width, text.size()));
    t.resize(width, ' ');
    return t;
}

// A scratch file of the running test in its own fresh folder (removed when
// the test ends): `prefix`, the test's name, `suffix`.
inline std::string test_file(const std::string& prefix, const std::string& suffix) {
    return test_scratch::file(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix);
}

// A fixture with a fresh directory of its own, `dir`, under the system's
// temporary directory: made by make_directory, removed with all it holds by
// remove_directory.
class DirectoryTest : public ::testing::Test {
protected:
    void make_directory(const std::string& stem) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr) << tmpl;
        dir = buf.data();
    }
    void remove_directory() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::filesystem::path dir;
};

// The dialogue readers' state between calls back to its start, answers from
// the keyboard.
inline void reset_dialogue() {
    reset_nyes_state();
    reset_title_editor();
    INPUTL.INUNIT = io::KEYBOARD;
}

// ---------------------------------------------------------------------------
// Records of a plot file
// ---------------------------------------------------------------------------

// The records of a plot file, split at each LF.  `crlf` is false when a
// record does not end in CR LF or holds another CR; `fault` then names the
// first such record.
struct PlotRecords {
    std::vector<std::string> records;
    bool crlf = true;
    std::string fault;
};

inline PlotRecords plot_records(const std::string& bytes) {
    PlotRecords p;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t lf = bytes.find('\n', at);
        if (lf == std::string::npos) lf = bytes.size();
        std::string rec = bytes.substr(at, lf - at);
        const bool ended = lf < bytes.size() && !rec.empty() && rec.back() == '\r';
        if (ended) rec.pop_back();
        const bool stray = rec.find('\r') != std::string::npos;
        if ((!ended || stray) && p.crlf) {
            p.crlf = false;
            p.fault = (ended ? "stray line end in record at byte " : "record without CR LF at byte ") +
                      std::to_string(at) + ": " + rec;
        }
        p.records.push_back(rec);
        at = lf + 1;
    }
    return p;
}

inline PlotRecords read_plot(const std::string& path) { return plot_records(read_file(path)); }

// The records of a plot file whose records must all end in CR LF.
inline std::vector<std::string> split_records(const std::string& bytes) {
    PlotRecords p = plot_records(bytes);
    EXPECT_TRUE(p.crlf) << p.fault;
    return p.records;
}

// The character-size record that heads every plot file opened after the
// program set its character cell of 0.114 by 0.15 in: each side times
// 2.5/1.5, in fields of 6 with 3 decimals.
inline const std::string PROGRAM_CELL_SIZE = "SI 0.190, 0.250;";

// The records after the head that must open the plot file: "IN;", then the
// character-size record `size` when the cell was set before the file was
// opened ("" when it was not).
inline std::vector<std::string> records_after_init(const std::string& bytes, const std::string& size = "") {
    std::vector<std::string> r = split_records(bytes);
    std::vector<std::string> head{"IN;"};
    if (!size.empty()) head.push_back(size);
    EXPECT_GE(r.size(), head.size());
    if (r.size() < head.size()) return r;
    EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + static_cast<long>(head.size())), head);
    r.erase(r.begin(), r.begin() + static_cast<long>(head.size()));
    return r;
}

// Move records "PU;PA     x,     y;" and "PD;PA     x,     y;".
inline bool is_up(const std::string& r) { return r.compare(0, 5, "PU;PA") == 0; }
inline bool is_down(const std::string& r) { return r.compare(0, 5, "PD;PA") == 0; }
inline bool is_move(const std::string& r) { return is_up(r) || is_down(r); }
inline int rec_x(const std::string& r) { return std::stoi(r.substr(5, 6)); }
inline int rec_y(const std::string& r) { return std::stoi(r.substr(12, 6)); }

// Plotter units of a page coordinate as the plot file defines them:
// INT(INT(x 1000) / SX), SX = 9999/10160 rounded to single precision, the
// product x 1000 formed in double.
inline int plotter_units(float inches) {
    const float sx = static_cast<float>(9999.0 / 10160.0);
    const int ix = static_cast<int>(static_cast<double>(inches) * 1000.0);
    return static_cast<int>(ix / static_cast<double>(sx));
}

inline std::string move_record(bool down, int px, int py) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s;PA%6d,%6d;", down ? "PD" : "PU", px, py);
    return buf;
}

// ---------------------------------------------------------------------------
// Rendering by hp2xx
// ---------------------------------------------------------------------------

inline bool hp2xx_installed() { return std::system("command -v hp2xx > /dev/null 2>&1") == 0; }

// True in continuous integration (CI=true), where the installer brings hp2xx.
inline bool in_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// At the head of a test that renders with hp2xx: without hp2xx the test is
// skipped on a workstation, but fails in continuous integration, where a
// missing hp2xx means the rendering was never checked.
#define REQUIRE_HP2XX()                                                                    \
    do {                                                                                   \
        if (!antenna_test::hp2xx_installed()) {                                            \
            if (antenna_test::in_ci()) FAIL() << "hp2xx is not installed; CI installs it"; \
            GTEST_SKIP() << "hp2xx is not installed";                                     \
        }                                                                                  \
    } while (false)

// A plot file drawn by hp2xx as a raw PBM image and the share of its pixels
// set.  Nothing is counted unless the image is a whole "P4" picture.
struct Picture {
    std::string command;
    int status = -1;        // of the hp2xx run (-1: it could not be started)
    std::string report;     // what hp2xx wrote on its output and error
    std::string magic;      // "P4"
    int width = 0, height = 0;
    bool complete = false;  // every row of the picture was there
    long ink = 0;           // pixels set
    double fraction() const {
        return width > 0 && height > 0 ? static_cast<double>(ink) / (static_cast<double>(width) * height) : 0.0;
    }
};

inline Picture render_with_hp2xx(const std::string& plot, const std::string& pbm, const std::string& options) {
    Picture pic;
    std::remove(pbm.c_str());
    pic.command = "hp2xx " + options + " -m pbm -f " + pbm + " " + plot + " 2>&1";
    std::FILE* pipe = popen(pic.command.c_str(), "r");
    if (pipe == nullptr) return pic;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) pic.report += buf;
    pic.status = pclose(pipe);

    std::ifstream in(pbm, std::ios::binary);
    in >> pic.magic >> pic.width >> pic.height;
    in.get();   // the one blank before the packed rows
    if (pic.magic != "P4" || pic.width <= 0 || pic.height <= 0) return pic;
    std::vector<unsigned char> bits((static_cast<std::size_t>(pic.width) + 7) / 8 *
                                    static_cast<std::size_t>(pic.height));
    in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    pic.complete = static_cast<bool>(in);
    if (!pic.complete) return pic;
    for (unsigned char b : bits) pic.ink += __builtin_popcount(b);
    return pic;
}

}  // namespace antenna_test
