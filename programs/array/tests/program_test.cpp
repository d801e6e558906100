// Whole runs of the built morvind, tulvan and zenbor, driven through
// standard input in a fresh folder per test: answer-file and keyboard
// dialogues, listings against physics computed here, the efficiency-weighted
// copy byte by byte, resistance files written by sotrel and kalfern in the
// test itself, the graphs of a descending sweep, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "array_fixtures.h"

using namespace array_test;

namespace {

const std::string MORVIND = MORVIND_EXE;
const std::string TULVAN = TULVAN_EXE;
const std::string ZENBOR = ZENBOR_EXE;
const std::string SOTREL = SOTREL_EXE;
const std::string KALFERN = KALFERN_EXE;
const std::string JANDRO_EXE_PATH = JANDRO_EXE;

using ProgramRun = test_program::Run;

class Programs : public ScratchTest {
protected:
    ProgramRun run(const std::string& exe, const std::string& keyboard, const std::map<std::string, std::string>& files = {}) {
        return test_program::run_in(dir, exe, keyboard, files);
    }
    std::string file(const std::string& name) const { return read_file(dir / name); }
};

std::string isotropic_nmr() {
    return nmr_bytes(1.0f, 0.01f, 0.01f, table(1, 2400, 0.01, 0.01, [](double s, double) { return r_isotropic(s); }));
}
// Two planes, 0 and 90 degrees, of short dipoles along x.
std::string dipole_nmr() { return nmr_bytes(1.5f, 0.01f, 0.01f, table(2, 1200, 0.01, 0.01, r_dipole)); }

// The " Directivity: " values of a morvind or tulvan listing, or the second
// column of zenbor's table.
std::vector<double> directivities(const std::string& text, bool zenbor) {
    std::vector<double> out;
    for (const std::string& line : lines_of(text)) {
        if (!zenbor && line.rfind("      Directivity: ", 0) == 0) out.push_back(std::stod(line.substr(19, 8)));
        if (zenbor && line.size() == 33 && line[4] == '.') out.push_back(std::stod(line.substr(10, 11)));
    }
    return out;
}

std::vector<El> grid(int nx, int ny, double dx, double dy) {
    std::vector<El> els;
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
            const float amp = static_cast<float>(1.0 - 0.1 * ix + 0.05 * iy);
            els.push_back({dx * ix, dy * iy, 0.01 * ix, amp, 0.1f * amp, 0.1f * ix, 0.2f, 0.3f});
        }
    return els;
}

}  // namespace

// morvind from an answer file: listing head and blocks, directivities
// against the direct double sum (isotropic element), and the copy written
// at the first frequency: every byte of the input file but the excitations,
// which are scaled by the element efficiency computed here.
TEST_F(Programs, MorvindAnswerFileRunWithItsEfficiencyWeightedCopy) {
    const std::vector<El> els = grid(3, 2, 0.7, 0.8);
    const std::string input = array_bytes(10.0f, els);
    const std::string answers = "a.kol\n4\niso.nmr\n30\ny\n9 11 1\n1\nw.kol\n0\n0\nn\n";
    const ProgramRun r = run(MORVIND, "1\nm.ans\n", {{"a.kol", input}, {"iso.nmr", isotropic_nmr()}, {"m.ans", answers}});
    ASSERT_EQ(r.status, 0) << r.console << r.errors;
    EXPECT_NE(r.console.find(" Enter units: 1 in, 2 ft, 3 mm, 4 cm, 5 m  4\n"), std::string::npos);
    EXPECT_NE(r.console.find(" Enter rotation of beam ellipse about Z-axis  30.\n"), std::string::npos);
    EXPECT_NE(r.console.find(" Enter file w.kol" + std::string(46, ' ') + "\n"), std::string::npos);
    const std::string listing = file("morvind.out");
    EXPECT_EQ(listing.rfind("\n Directivity of Planar Array\n\n KOLVE file name: a.kol" + std::string(36, ' ') +
                                "\n Mutual Impedance File: iso.nmr" + std::string(34, ' ') +
                                "\n Rotation of beam ellipse:   30.00\n Element Directivity =    0.00\n\n"
                                "  No.  Element Location cm      Gain dB  Eff (dB)\n",
                            0),
              0u)
        << listing;
    // Element 2 at x = 0.7 wavelength at 10 GHz: 0.7 * 2.997925 cm.
    EXPECT_NE(listing.find("\n    2  2.09855E+00  0.00000E+00"), std::string::npos) << listing;
    EXPECT_EQ(count_of(listing, " Frequency (GHz): "), 3);
    EXPECT_NE(listing.find(" Frequency (GHz):   10.00000\n      Directivity: "), std::string::npos);
    EXPECT_NE(listing.find(" Effficiency: "), std::string::npos);
    const auto ds = directivities(listing, false);
    ASSERT_EQ(ds.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const double ratio = (9.0 + k) / 10.0;
        EXPECT_NEAR(ds[k], direct_db(els, ratio, 1.0, [](double dx, double dy) { return r_isotropic(std::hypot(dx, dy)); }),
                    0.0051)
            << k;
    }
    // listing blocks come first, then the same lines on the console
    EXPECT_NE(r.console.find(" Frequency (GHz):    9.00000\n      Directivity: "), std::string::npos);

    const std::string copy = file("w.kol");
    ASSERT_EQ(copy.size(), input.size());
    EXPECT_EQ(copy.substr(0, 68), input.substr(0, 68));
    for (std::size_t i = 0; i < els.size(); ++i) {
        const std::size_t at = 68 * (i + 1);
        EXPECT_EQ(copy.substr(at, 12), input.substr(at, 12)) << i;
        EXPECT_EQ(copy.substr(at + 20, 48), input.substr(at + 20, 48)) << i;
        double t = 0;
        for (const El& b : els) t += r_isotropic(0.9 * std::hypot(els[i].x - b.x, els[i].y - b.y));
        const double scale = std::pow(10.0, -10.0 * std::log10(t) / 20.0);
        EXPECT_NEAR(get_f32(copy, at + 12), els[i].re * scale, 2e-6 * std::fabs(els[i].re * scale) + 1e-7) << i;
        EXPECT_NEAR(get_f32(copy, at + 16), els[i].im * scale, 2e-6 * std::fabs(els[i].im * scale) + 1e-7) << i;
    }
}

// The three programs at the keyboard (no echo), on the short-dipole file
// with two planes: a line along x uses the collinear plane at rotation 0
// (morvind) and the side-by-side plane at rotation 90 (zenbor); tulvan
// reads the first plane only.  Then a second array in the same run.
TEST_F(Programs, KeyboardRunsOnTheShortDipoleFile) {
    std::vector<El> line;
    for (int i = 0; i < 6; ++i) line.push_back({0.6 * i, 0.0, 0.0});
    const std::map<std::string, std::string> files = {{"line.kol", array_bytes(10.0f, line)}, {"dip.nmr", dipole_nmr()}};
    const auto collinear = [](double dx, double dy) { return r_dipole(std::hypot(dx, dy), 0.0); };
    const auto side = [](double dx, double dy) { return r_dipole(std::hypot(dx, dy), PI / 2); };
    struct Case {
        const char* what;
        const std::string& exe;
        std::string keyboard;
        bool zenbor;
        bool side_by_side;
        const char* listing;
    } cases[] = {
        {"morvind", MORVIND, "0\nline.kol\n1\ndip.nmr\n0\ny\n8 12 2\n0\n0\n0\ny\nline.kol\n1\ndip.nmr\n90\nn\n10 10 1\n0\nn\n", false, false, "morvind.out"},
        {"tulvan", TULVAN, "0\nline.kol\n3\ndip.nmr\ny\n8 12 2\n0\n0\n0\nn\n", false, false, "tulvan.out"},
        {"zenbor", ZENBOR, "0\nline.kol\ndip.nmr\n90\ny\n8 12 2\nn\nn\nn\n", true, true, "zenbor.out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun r = run(c.exe, c.keyboard, files);
        ASSERT_EQ(r.status, 0) << r.console << r.errors;
        EXPECT_NE(r.console.find(" Element Directivity =    1.76\n"), std::string::npos);
        EXPECT_NE(r.console.find(" KOLVE file frequency (GHz): 10.00000\n Enter Frequency (GHz) Start,Stop,Step "),
                  std::string::npos);
        const auto ds = directivities(file(c.listing), c.zenbor);
        ASSERT_EQ(ds.size(), 3u) << file(c.listing);
        for (int k = 0; k < 3; ++k) {
            const double ratio = (8.0 + 2 * k) / 10.0;
            const double truth = c.side_by_side ? direct_db(line, ratio, 1.5, side) : direct_db(line, ratio, 1.5, collinear);
            EXPECT_NEAR(ds[k], truth, 0.0051) << k;
        }
        if (std::string(c.what) == "morvind") {
            // The second array, at rotation 90: the side-by-side plane.
            const auto all = directivities(r.console, false);
            ASSERT_EQ(all.size(), 4u);
            EXPECT_NEAR(all[3], direct_db(line, 1.0, 1.5, side), 0.0051);
            EXPECT_EQ(count_of(r.console, " Directivity of Planar Array unequal BW\n"), 2);
        }
        if (c.zenbor) {
            EXPECT_NE(file(c.listing).find("\n Frequency  Directivity  Efficiency\n    GHz          dB           dB\n   8.00000"),
                      std::string::npos);
            EXPECT_NE(r.console.find("\n\n Plot?  Plot efficiency?  Another Array? "), std::string::npos) << r.console;
        }
    }
}

// Resistance files written by sotrel and kalfern in this test (half-wave
// dipoles over ground, planes 0 and 90, spacings 0.5 to 3 in steps of 0.5):
// an array whose spacings are the file's knots gets the directivity of the
// direct double sum over the stored resistances.
TEST_F(Programs, ArraysOnFilesWrittenBySotrelAndKalfern) {
    const std::string element = "n\n5\n0.5 0.01\n";
    const std::string pass = "0.2997925\n0.25\n0\n200 10\n1\n";
    struct Writer {
        const char* what;
        const std::string& exe;
        std::string answers;
    } writers[] = {
        {"sotrel", SOTREL, element + "0\n" + pass + "2\nr.nmr\nn\nn\n"},
        {"kalfern", KALFERN, element + "0 0\n-200 0\n" + pass + "7\n2\nr.nmr\nn\nn\n"},
    };
    std::vector<El> line;
    for (int i = 0; i < 4; ++i) line.push_back({0.5 * i, 0.0, 0.0, 1.0f, 0.0f});
    std::vector<El> column;
    for (int i = 0; i < 3; ++i) column.push_back({0.0, 1.0 * i, 0.0, 1.0f, 0.0f});
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const ProgramRun made = run(w.exe, "2\nw.ans\n0.5 3 0.5\n", {{"w.ans", w.answers}});
        ASSERT_EQ(made.status, 0) << made.console << made.errors;
        const std::string nmr = file("r.nmr");
        ASSERT_EQ(nmr.size(), 4u * (4 + 12));
        const double gain = get_f32(nmr, 0);
        const auto stored = [&](int plane, double s) {
            const int i = static_cast<int>(std::lround(s / 0.5)) - 1;
            return s < 1e-9 ? 1.0 : double(get_f32(nmr, 16 + 4 * (6 * plane + i)));
        };
        struct Case {
            const std::string& exe;
            std::string answers;
            const std::vector<El>& els;
            int plane;
            bool zenbor;
        } cases[] = {
            {MORVIND, "a.kol\n5\nr.nmr\n0\nn\n10 10 1\n0\nn\n", line, 0, false},
            {MORVIND, "a.kol\n5\nr.nmr\n90\nn\n10 10 1\n0\nn\n", line, 1, false},
            {TULVAN, "a.kol\n5\nr.nmr\nn\n10 10 1\n0\nn\n", line, 0, false},
            {ZENBOR, "c.kol\nr.nmr\n0\nn\n10 10 1\nn\nn\nn\n", column, 1, true},
        };
        for (const Case& c : cases) {
            const ProgramRun r = run(c.exe, "1\nm.ans\n",
                              {{"a.kol", array_bytes(10.0f, line)}, {"c.kol", array_bytes(10.0f, column)}, {"m.ans", c.answers}});
            ASSERT_EQ(r.status, 0) << r.console << r.errors;
            const auto ds = directivities(r.console, c.zenbor);
            ASSERT_EQ(ds.size(), 1u) << r.console;
            const double truth = direct_db(c.els, 1.0, gain, [&](double dx, double dy) { return stored(c.plane, std::hypot(dx, dy)); });
            EXPECT_NEAR(ds[0], truth, 0.0051) << c.answers;
        }
    }
}

// zenbor's graphs of a descending sweep are those of the same frequencies
// ascending; a sweep of no frequency draws no graph and says so.
TEST_F(Programs, ZenborGraphsOfDescendingAndEmptySweeps) {
    std::vector<El> line;
    for (int i = 0; i < 5; ++i) line.push_back({0.5 * i, 0.0, 0.0});
    const std::string graph = "8 12 1\n10 16 2\ng.plt\nFrequency (GHz)\nDirectivity (dB)\nn\nn\n1 1\n1\nn\n";
    const std::map<std::string, std::string> files = {{"a.kol", array_bytes(10.0f, line)}, {"iso.nmr", isotropic_nmr()}};
    write_file(dir / "a.kol", files.at("a.kol"));
    write_file(dir / "iso.nmr", files.at("iso.nmr"));
    const ProgramRun up = run(ZENBOR, "1\nz.ans\n", {{"z.ans", "a.kol\niso.nmr\n0\nn\n8 12 0.5\ny\n" + graph + "n\nn\n"}});
    ASSERT_EQ(up.status, 0) << up.console << up.errors;
    const std::string ascending = file("g.plt");
    ASSERT_GT(count_of(ascending, "PD;PA"), 20);
    const ProgramRun down = run(ZENBOR, "1\nz.ans\n", {{"z.ans", "a.kol\niso.nmr\n0\nn\n12 8 -0.5\ny\n" + graph + "n\nn\n"}});
    ASSERT_EQ(down.status, 0) << down.console << down.errors;
    EXPECT_EQ(file("g.plt"), ascending);
    EXPECT_NE(down.console.find("  12.00000"), std::string::npos);
    EXPECT_LT(down.console.find("  12.00000"), down.console.find("   8.00000"));

    const ProgramRun none = run(ZENBOR, "1\nz.ans\n", {{"z.ans", "a.kol\niso.nmr\n0\nn\n8 12 0\ny\ny\nn\n"}});
    ASSERT_EQ(none.status, 0) << none.console << none.errors;
    EXPECT_NE(none.console.find(" Plot? y" + std::string(19, ' ') + "\n No frequency was evaluated: no graph of directivity\n"),
              std::string::npos)
        << none.console;
    EXPECT_NE(none.console.find(" No frequency was evaluated: no graph of efficiency\n"), std::string::npos);
}

// Refusals: from the answer file the run ends with status 1 and the reason;
// at the keyboard the question is asked again and the run goes on.
TEST_F(Programs, RefusedFilesAndAnswers) {
    std::vector<El> two = {{0, 0, 0}, {0.5, 0, 0}};
    const std::string good = array_bytes(10.0f, two);
    struct Case {
        const char* what;
        std::string array;
        std::string answers;    // from the answer file
        std::string expect;
        std::string keyboard;   // the same at the keyboard, then a good answer ("" : not asked again)
    } cases[] = {
        {"more elements than the tables", array_bytes(10.0f, std::vector<El>(30001)), "a.kol\n",
         "Array file a.kol refused: 30001 elements; the program holds 1 to 30000", ""},
        {"file shorter than its header", array_bytes(10.0f, two, 5), "a.kol\n",
         "Array file a.kol refused: its header announces 5 elements but it holds 2 element records", ""},
        {"positions beyond a value in every unit", array_bytes(1e-37f, two), "a.kol\n",
         "Array file a.kol refused: the position of element 2 has no finite value in millimetres", ""},
        {"unit code outside 1 to 5", good, "a.kol\n6\n", "Length unit 6 refused: it must be 1 to 5",
         "0\na.kol\n6\n0\n1\niso.nmr\n0\nn\n10 10 1\n0\nn\n"},
        {"copy onto the array file", good, "a.kol\n1\niso.nmr\n0\nn\n10 10 1\n1\na.kol\n",
         "KOLVE file a.kol refused: the program has that file open",
         "0\na.kol\n1\niso.nmr\n0\nn\n10 10 1\n1\na.kol\niso.nmr\nw.kol\nn\n"},
        {"copy onto the listing", good, "a.kol\n1\niso.nmr\n0\ny\n10 10 1\n1\nmorvind.out\n",
         "KOLVE file morvind.out refused", ""},
        {"more frequencies than the table", good, "a.kol\n1\niso.nmr\n0\nn\n1 3000 1\n",
         "3000 frequencies: more than the 2048 that the table holds", ""},
        {"frequencies not above zero", good, "a.kol\n1\niso.nmr\n0\nn\n-1 1 1\n",
         "every frequency must be above 0 GHz", "0\na.kol\n1\niso.nmr\n0\nn\n-1 1 1\n10 10 1\n0\nn\n"},
        {"missing coupling file", good, "a.kol\n1\nnone.nmr\n", "Normalized mutual resistance file none.nmr not found",
         "0\na.kol\n1\nnone.nmr\niso.nmr\n0\nn\n10 10 1\n0\nn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> files = {{"a.kol", c.array}, {"iso.nmr", isotropic_nmr()}, {"m.ans", c.answers}};
        const ProgramRun r = run(MORVIND, "1\nm.ans\n", files);
        EXPECT_EQ(r.status, 1) << r.console << r.errors;
        EXPECT_NE(r.console.find(" " + c.expect), std::string::npos) << r.console;
        EXPECT_EQ(read_file(dir / "a.kol"), c.array);
        if (!c.keyboard.empty()) {
            const ProgramRun k = run(MORVIND, c.keyboard, files);
            EXPECT_EQ(k.status, 0) << k.console << k.errors;
            EXPECT_NE(k.console.find(" " + c.expect), std::string::npos) << k.console;
            EXPECT_NE(k.console.find(" Frequency (GHz):   10.00000"), std::string::npos) << k.console;
            EXPECT_EQ(read_file(dir / "a.kol"), c.array);
        }
        fs::remove(dir / "w.kol");
        fs::remove(dir / "morvind.out");
    }
}

// An efficiency-weighted copy may not take the listing file's name while
// the listing is not yet open: a later array with listing output would
// rewrite it.  From the answer file the run ends before any copy is made; at
// the keyboard the name is asked again, and the listing opened for the next
// array leaves the copy under its second name intact.
TEST_F(Programs, CopyNamedLikeTheListingIsRefusedBeforeTheListingOpens) {
    std::vector<El> two = {{0, 0, 0}, {0.5, 0, 0}};
    const std::string input = array_bytes(10.0f, two);
    struct Case {
        const std::string& exe;
        const char* listing;
        const char* before_copy;   // answers up to the copy question, listing output no
        const char* second_array;  // answers of a second array, listing output yes
    } cases[] = {
        {MORVIND, "morvind.out", "a.kol\n1\niso.nmr\n0\nn\n10 10 1\n1\n", "a.kol\n1\niso.nmr\n0\ny\n10 10 1\n0\nn\n"},
        {TULVAN, "tulvan.out", "a.kol\n1\niso.nmr\nn\n10 10 1\n1\n", "a.kol\n1\niso.nmr\ny\n10 10 1\n0\nn\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        const std::string expect = std::string(" KOLVE file ") + c.listing + " refused";
        const std::map<std::string, std::string> files = {{"a.kol", input}, {"iso.nmr", isotropic_nmr()}};
        const ProgramRun r =
            run(c.exe, "1\nm.ans\n", {{"a.kol", input}, {"iso.nmr", isotropic_nmr()},
                                        {"m.ans", std::string(c.before_copy) + c.listing + "\ny\n" + c.second_array}});
        EXPECT_EQ(r.status, 1) << r.console << r.errors;
        EXPECT_NE(r.console.find(expect), std::string::npos) << r.console;
        EXPECT_FALSE(fs::exists(dir / c.listing));

        const ProgramRun k = run(c.exe, std::string("0\n") + c.before_copy + c.listing + "\nw.kol\ny\n" + c.second_array, files);
        ASSERT_EQ(k.status, 0) << k.console << k.errors;
        EXPECT_NE(k.console.find(expect), std::string::npos) << k.console;
        const std::string copy = file("w.kol");
        ASSERT_EQ(copy.size(), input.size());
        EXPECT_EQ(copy.substr(0, 68), input.substr(0, 68));
        EXPECT_EQ(file(c.listing).rfind("\n Directivity of Planar Array\n\n KOLVE file name: a.kol", 0), 0u);
        fs::remove(dir / "w.kol");
        fs::remove(dir / c.listing);
    }
}

// A plot file named like zenbor's listing while the listing is not yet open
// would be rewritten when a later array opens it.  From the answer file the
// run ends at that name; at the keyboard it is asked again (also for the
// same file by another path), and the plot under its second name survives
// the listing opened for the next array.
TEST_F(Programs, PlotFileNamedLikeTheListingIsRefusedBeforeTheListingOpens) {
    std::vector<El> line;
    for (int i = 0; i < 3; ++i) line.push_back({0.5 * i, 0.0, 0.0});
    const std::map<std::string, std::string> files = {{"a.kol", array_bytes(10.0f, line)}, {"iso.nmr", isotropic_nmr()}};
    const std::string up_to_plot = "a.kol\niso.nmr\n0\nn\n8 12 1\ny\n8 12 1\n10 16 2\n";
    const std::string refused = " Plot file zenbor.out refused: the program writes that file itself";

    const ProgramRun r = run(ZENBOR, "1\nz.ans\n", {{"a.kol", files.at("a.kol")}, {"iso.nmr", files.at("iso.nmr")},
                                                   {"z.ans", up_to_plot + "zenbor.out\n"}});
    EXPECT_EQ(r.status, 1) << r.console << r.errors;
    EXPECT_NE(r.console.find(refused), std::string::npos) << r.console;
    EXPECT_FALSE(fs::exists(dir / "zenbor.out"));

    const std::string graph = "Frequency (GHz)\nDirectivity (dB)\nn\nn\n1 1\n1\nn\n";
    const ProgramRun k = run(ZENBOR, "0\n" + up_to_plot + "zenbor.out\n./zenbor.out\ng.plt\n" + graph +
                                         "n\ny\na.kol\niso.nmr\n0\ny\n8 12 1\nn\nn\nn\n",
                             files);
    ASSERT_EQ(k.status, 0) << k.console << k.errors;
    EXPECT_NE(k.console.find(refused), std::string::npos) << k.console;
    EXPECT_NE(k.console.find(" Plot file ./zenbor.out refused: the program writes that file itself"), std::string::npos)
        << k.console;
    EXPECT_GT(count_of(file("g.plt"), "PD;PA"), 10);
    EXPECT_EQ(file("zenbor.out").rfind("\n Directivity of Planar Array\n\n KOLVE file name: a.kol", 0), 0u);
}

// The element table's positions come from the wavenumber
// k0 = 0.5323447 FREQ0 stored in single precision: at 10 GHz, 13.5
// wavelengths in inches and 6 wavelengths in feet fall on the last digit's
// halfway points, where the stored k0 decides.  Fields worked out in an IEEE
// single-precision simulation (a k0 kept in double gives 1.59339E+01 and
// 5.90143E-01).
// An answer file named as the program's listing is refused and asked again
// at the keyboard before the listing is opened: the file keeps its answers.
// (Here the keyboard ends after the refusal.)
TEST_F(Programs, AnswerFileNamedAsTheListingIsAskedAgainAndKept) {
    struct Case { const std::string exe; const char* listing; };
    const Case cases[] = {{MORVIND, "morvind.out"}, {JANDRO_EXE_PATH, "jandro.out"}};
    for (const Case& c : cases) {
        const std::string answers = "answers of the user\n";
        const ProgramRun r = run(c.exe, std::string("1\n") + c.listing + "\n", {{c.listing, answers}});
        EXPECT_NE(r.console.find(std::string(" Enter file  Answer file ") + c.listing +
                                 " refused: the program writes that file\n Enter file "),
                  std::string::npos)
            << c.listing << r.console;
        EXPECT_NE(r.status, 0) << c.listing;
        EXPECT_EQ(file(c.listing), answers) << c.listing;
    }
}

TEST_F(Programs, ElementTablePositionsFromTheStoredWavenumber) {
    const std::vector<El> els = {{0, 0, 0}, {6.0, 13.5, 0}};
    struct Case {
        const std::string& exe;
        const char* answers;
        const char* line;
    } cases[] = {
        {MORVIND, "a.kol\n1\niso.nmr\n0\nn\n10 10 1\n0\nn\n", "    2  7.08171E+00  1.59338E+01"},
        {TULVAN, "a.kol\n2\niso.nmr\nn\n10 10 1\n0\nn\n", "    2  5.90142E-01  1.32782E+00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        const ProgramRun r =
            run(c.exe, "1\nm.ans\n", {{"a.kol", array_bytes(10.0f, els)}, {"iso.nmr", isotropic_nmr()}, {"m.ans", c.answers}});
        ASSERT_EQ(r.status, 0) << r.console << r.errors;
        EXPECT_NE(r.console.find(std::string("\n") + c.line + "  "), std::string::npos) << r.console;
    }
}

// The samples: each program runs its sample answer file to the end.
TEST_F(Programs, SamplesRunToTheEnd) {
    const fs::path samples = ARRAY_SAMPLES;
    for (const auto& entry : fs::directory_iterator(samples)) fs::copy_file(entry.path(), dir / entry.path().filename());
    struct Case {
        const std::string& exe;
        const char* stem;
        const char* made;
    } cases[] = {{MORVIND, "morvind", "square16w.kol"}, {TULVAN, "tulvan", "tulvan.out"},
                 {ZENBOR, "zenbor", "zenbor.plt"}, {JANDRO_EXE_PATH, "jandro", "beam2.exi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stem);
        const ProgramRun r = run(c.exe, read_file(samples / (std::string(c.stem) + ".keys")));
        EXPECT_EQ(r.status, 0) << r.console << r.errors;
        EXPECT_EQ(r.errors, "");
        EXPECT_TRUE(fs::exists(dir / c.made));
        const std::string listing = file(std::string(c.stem) + ".out");
        EXPECT_GT(listing.size(), 200u);
        EXPECT_EQ(listing.find("NaN"), std::string::npos);
        EXPECT_EQ(listing.find("n/a"), std::string::npos);
    }
}

// A frequency sweep of no frequency (a step of 0, or a step pointing away
// from the stop) is said; at the keyboard it is asked again and the good
// sweep that follows is evaluated; from the answer file the dialogue goes on
// to its next question without a frequency.
TEST_F(Programs, SweepOfNoFrequencyIsSaidAndAskedAgainAtTheKeyboard) {
    std::vector<El> two = {{0, 0, 0}, {0.5, 0, 0}};
    const std::map<std::string, std::string> files = {{"a.kol", array_bytes(10.0f, two)}, {"iso.nmr", isotropic_nmr()}};
    const std::string prompt = " Enter Frequency (GHz) Start,Stop,Step ";
    struct Program {
        const char* what;
        const std::string& exe;
        const char* before;  // the answers before the sweep
        const char* after;   // the answers after one evaluated frequency
        const char* after_none;  // the answers after a sweep of no frequency
        const char* result;  // the result of the frequency 10 GHz
    } programs[] = {
        {"morvind", MORVIND, "a.kol\n1\niso.nmr\n0\nn\n", "0\nn\n", "n\n", " Frequency (GHz):   10.00000\n"},
        {"tulvan", TULVAN, "a.kol\n1\niso.nmr\nn\n", "0\nn\n", "n\n", " Frequency (GHz):   10.00000\n"},
        {"zenbor", ZENBOR, "a.kol\niso.nmr\n0\nn\n", "n\nn\nn\n", "n\nn\nn\n", "\n  10.00000"},
    };
    struct Sweep {
        const char* typed;
        const char* said;
    } sweeps[] = {
        {"9 11 0", " Frequency sweep 9. 11. 0. evaluates no frequency: the step is 0\n"},
        {"11 9 1", " Frequency sweep 11. 9. 1. evaluates no frequency: the step points away from the stop\n"},
        {"9 11 -0.5", " Frequency sweep 9. 11. -0.5 evaluates no frequency: the step points away from the stop\n"},
    };
    for (const Program& p : programs) {
        for (const Sweep& s : sweeps) {
            SCOPED_TRACE(std::string(p.what) + " " + s.typed);
            const ProgramRun k = run(p.exe, std::string("0\n") + p.before + s.typed + "\n10 10 1\n" + p.after, files);
            EXPECT_EQ(k.status, 0) << k.console << k.errors;
            EXPECT_EQ(count_of(k.console, s.said), 1) << k.console;
            EXPECT_NE(k.console.find(prompt + s.said + prompt), std::string::npos) << k.console;
            EXPECT_EQ(count_of(k.console, p.result), 1) << k.console;

            std::map<std::string, std::string> with_answers = files;
            with_answers["m.ans"] = std::string(p.before) + s.typed + "\n" + p.after_none;
            const ProgramRun a = run(p.exe, "1\nm.ans\n", with_answers);
            EXPECT_EQ(a.status, 0) << a.console << a.errors;
            EXPECT_EQ(count_of(a.console, s.said), 1) << a.console;
            EXPECT_EQ(count_of(a.console, prompt), 1) << a.console;
            EXPECT_EQ(count_of(a.console, p.result), 0) << a.console;
            EXPECT_NE(a.console.find(" Another Array? n"), std::string::npos) << a.console;
        }
    }
}
