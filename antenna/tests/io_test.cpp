// Tests of the console and file I/O layer.
//
// The edit-descriptor formatter and the list-directed reader are compared with
// a table written by the Fortran run-time itself (fixtures/io/
// gfortran_reference.txt, made by tests/fortran/make_reference.sh); the text
// and record files are checked byte for byte on disk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

using antenna_test::read_file;
using antenna_test::write_file;

// A fresh directory per test, removed afterwards; every channel is closed
// before and after.
class IoFiles : public antenna_test::DirectoryTest {
protected:
    void SetUp() override {
        // Starts with an empty keyboard. Tests that need typed input call io::test_begin again
        // with their own text, and must do so before they open a channel, because the call closes
        // the open ones.
        io::test_begin("");
        make_directory("io_test");
    }
    void TearDown() override {
        // Channels are closed before the directory goes, so that no file in it is still open or
        // waiting to be written when it is deleted.
        io::test_end();
        remove_directory();
    }
};

std::uint64_t parse_hex(const std::string& h) { return std::strtoull(h.c_str(), nullptr, 16); }

// Rebuilds the exact number the table was made with from its bit pattern, so no decimal conversion
// can blur a comparison. Kind 8 takes all 64 bits; other kinds take the low 32 bits as a float,
// and widening that to double is exact. With kind 4, "3F800000" gives 1.0.
double value_from_bits(int kind, const std::string& hex) {
    if (kind == 8) {
        std::uint64_t u = parse_hex(hex);
        double d = 0.0;
        std::memcpy(&d, &u, 8);
        return d;
    }
    std::uint32_t u = static_cast<std::uint32_t>(parse_hex(hex));
    float f = 0.0f;
    std::memcpy(&f, &u, 4);
    return static_cast<double>(f);
}

// The text between the brackets of "[...]" starting at or after `from`.
std::string bracketed(const std::string& line, std::size_t& from) {
    // For the line "TXT A5 [abc] [  abc]" the first call finds '[' at 7 and "] [" at 11, returns
    // "abc" and sets from to 13, the second '['. The next call starts there, finds no further "]
    // [" and returns "  abc".
    std::size_t open = line.find('[', from);
    // Searching from the right keeps a ']' that belongs to the text from ending the field early.
    std::size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) return std::string();
    // A TXT line holds two bracketed fields: "[text] [field]".
    std::size_t mid = line.find("] [", open);
    if (mid != std::string::npos && mid < close) {
        from = mid + 2;
        return line.substr(open + 1, mid - open - 1);
    }
    from = close + 1;
    return line.substr(open + 1, close - open - 1);
}

// One real edit descriptor of the table: [1P]{F,E,G}w.d[Ee].
std::string format_real(const std::string& desc, double v) {
    // Walks the descriptor from left to right. In "1PE13.4E3" the prefix moves i to 2, the kind is
    // 'E', atoi reads w = 13 and stops at the point, d is 4 and e is 3. The descriptor must hold a
    // point, since both d and the search for the exponent part start from it.
    std::size_t i = 0;
    bool scaled = desc.compare(0, 2, "1P") == 0;
    if (scaled) i = 2;
    char kind = desc[i++];
    int w = std::atoi(desc.c_str() + i);
    std::size_t dot = desc.find('.', i);
    int d = std::atoi(desc.c_str() + dot + 1);
    // The search starts at the point, so the 'E' that names the kind is not mistaken for the
    // exponent width. Without an Ee part e stays 0.
    std::size_t e_at = desc.find('E', dot);
    int e = e_at == std::string::npos ? 0 : std::atoi(desc.c_str() + e_at + 1);
    if (kind == 'F') return io::F(v, w, d);
    if (kind == 'G') return io::G(v, w, d);
    return scaled ? io::PE(v, w, d, e) : io::E(v, w, d, e);
}

// Takes Iw or Iw.m: "I5.3" gives a width of 5 and at least 3 digits. Without a point the
// two-argument form is called, because an m of 0 has its own meaning: it prints zero as blanks.
std::string format_int(const std::string& desc, long long v) {
    int w = std::atoi(desc.c_str() + 1);
    std::size_t dot = desc.find('.');
    if (dot == std::string::npos) return io::I(v, w);
    return io::I(v, w, std::atoi(desc.c_str() + dot + 1));
}

// One list read of the table. types holds one letter per item, 'i' for int, 'r' for float and 'd'
// for double; records are the input lines exactly as they stand in the table.
struct ListCase {
    std::string types;
    std::vector<std::string> records;
    std::string expected;  // "=> ..." line
};

// Format lines are kept whole and taken apart in the test, so that a mismatch can be reported with
// the table's own line. List cases span several lines and are therefore parsed on loading.
struct Reference {
    std::vector<std::string> format_lines;
    std::vector<ListCase> list_cases;
};

const Reference& reference() {
    // The table is read once, on first use, and shared by the tests after that. A file that cannot
    // be opened gives an empty table and no error here, so each test that uses it has to check
    // that it saw enough cases.
    static Reference ref = [] {
        Reference r;
        std::ifstream in(std::string(IO_FIXTURE_DIR) + "/gfortran_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("FMT ", 0) == 0 || line.rfind("INT ", 0) == 0 || line.rfind("TXT ", 0) == 0) {
                r.format_lines.push_back(line);
            } else if (line.rfind("LIST ", 0) == 0) {
                ListCase c;
                // A case looks like "LIST ir 2", then two input records, then the "=> ..." line.
                // The count is needed because records are free text: they may be blank, or begin
                // like another kind of table line.
                std::istringstream head(line.substr(5));
                int n = 0;
                head >> c.types >> n;
                for (int k = 0; k < n; ++k) {
                    std::string rec;
                    // Reads from the same stream as the outer loop, which thus resumes after the
                    // case and does not take its records for lines of the table.
                    std::getline(in, rec);
                    c.records.push_back(rec);
                }
                std::getline(in, c.expected);
                r.list_cases.push_back(c);
            }
        }
        return r;
    }();
    return ref;
}

// ---------------------------------------------------------------------------
// Edit descriptors against the Fortran run-time
// ---------------------------------------------------------------------------

TEST(EditDescriptors, MatchFortranRunTimeTable) {
    const Reference& ref = reference();
    // Without this check an empty table would pass, as the loop would have nothing to compare.
    ASSERT_GT(ref.format_lines.size(), 9000u) << "reference table missing or short";
    int mismatches = 0;
    std::string report;
    for (const std::string& line : ref.format_lines) {
        std::istringstream s(line);
        std::string tag, desc;
        s >> tag >> desc;
        std::string got, want;
        std::size_t from = 0;
        if (tag == "FMT") {
            int kind = 0;
            std::string hex;
            s >> kind >> hex;
            want = bracketed(line, from);
            got = format_real(desc, value_from_bits(kind, hex));
        } else if (tag == "INT") {
            long long v = 0;
            s >> v;
            want = bracketed(line, from);
            got = format_int(desc, v);
        } else {
            // The order of these two calls matters: the first returns the input text and moves
            // from on to the second pair of brackets, the second returns the field Fortran made of
            // it.
            std::string text = bracketed(line, from);
            want = bracketed(line, from);
            got = io::A(text, std::atoi(desc.c_str() + 1));
        }
        if (got != want) {
            // Every mismatch is counted, but only the first 25 are written out, so one systematic
            // error does not bury the report under thousands of lines.
            if (++mismatches <= 25) report += line + "   ours [" + got + "]\n";
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << ref.format_lines.size() << " fields; first ones:\n" << report;
}

// Cases written out to make the Fortran behaviours that matter here visible.
TEST(EditDescriptors, FortranBehavioursByExample) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {io::F(-0.0001, 6, 3), "-0.000"},       // a negative value rounding to zero keeps its sign
        {io::F(0.5, 3, 1), "0.5"},              // leading zero kept when it fits
        {io::F(0.5, 2, 1), ".5"},               // and dropped when it does not
        {io::F(-0.5, 3, 1), "-.5"},
        {io::F(1.0e10, 8, 2), "********"},      // too wide: w asterisks
        {io::F(0.125, 5, 2), " 0.12"},          // exact binary ties round to even
        {io::F(0.375, 5, 2), " 0.38"},
        {io::F(2.5, 3, 0), " 2."},
        {io::E(1.0e100, 10, 3), " 0.100+101"},  // three-digit exponent drops the E
        {io::PE(1.0e100, 10, 3), " 1.000+100"},
        {io::E(1234.5, 9, 3), "0.123E+04"},
        {io::E(-1.0, 9, 3), "-.100E+01"},
        {io::PE(-1234.5, 13, 4), "  -1.2345E+03"},
        {io::E(1.0e100, 10, 3, 2), "**********"},  // Ee form: the exponent must fit e digits
        {io::I(-42, 3), "-42"},
        {io::I(-42, 2), "**"},
        {io::I(7, 5, 3), "  007"},
        {io::I(0, 3, 0), "   "},
        {io::G(0.0, 12, 5), "  0.0000    "},
        {io::G(0.05, 12, 5), " 0.50000E-01"},
        {io::G(123.456, 12, 5), "  123.46    "},
        {io::G(-123.0, 6, 3), "******"},        // the F part does not fit: w asterisks
        {io::A("abc", 5), "  abc"},
        {io::A("abcdefgh", 5), "abcde"},
        {io::A("abc"), "abc"},
        {io::X(3), "   "},
        {io::F(std::nan(""), 8, 3), "     NaN"},
        {io::F(HUGE_VAL, 8, 3), "Infinity"},
        {io::F(-HUGE_VAL, 8, 3), "    -Inf"},
        {io::F(HUGE_VAL, 2, 1), "**"},
        {io::F(1.0e300, 8, 150), "********"},  // 450 digits formed, then refused
        // F0.1 of -1e300: the sign, 301 integer digits, the point, one decimal.
        {std::to_string(io::F(-1.0e300, 0, 1).size()) + io::F(-1.0e300, 0, 1).substr(0, 2) +
             io::F(-1.0e300, 0, 1).substr(301),
         "304-1" + std::string("0.0")},
    };
    // The last case joins three pieces of one long field: its length 304, its first two characters
    // "-1", and everything from position 301, which is the last integer digit, the point and the
    // decimal, "0.0".
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// ---------------------------------------------------------------------------
// List-directed input against the Fortran run-time
// ---------------------------------------------------------------------------

// The outcome of one list read of the case's items, in the table's notation.
std::string run_list_case(const ListCase& c, const std::string& file) {
    std::string bytes;
    for (const std::string& r : c.records) bytes += r + "\n";
    write_file(file, bytes);
    io::open_text(21, file, io::TextOpen::Existing);
    // The arrays are indexed by the item's position, whatever its type, so types "ird" uses iv[0],
    // rv[1] and dv[2]. A case may therefore have no more than six letters, and the switch below
    // takes at most five.
    int iv[6];
    float rv[6];
    double dv[6];
    for (int k = 0; k < 6; ++k) {
        // List input leaves a variable alone where the record has an empty value. The preset -999
        // makes such an item visible in the result, as -999 for an int and as C479C000 for a
        // float.
        iv[k] = -999;
        rv[k] = -999.0f;
        dv[k] = -999.0;
    }
    std::vector<io::ListItem> items;
    for (std::size_t k = 0; k < c.types.size(); ++k) {
        if (c.types[k] == 'i') items.emplace_back(&iv[k]);
        if (c.types[k] == 'r') items.emplace_back(&rv[k]);
        if (c.types[k] == 'd') items.emplace_back(&dv[k]);
    }
    // The items are passed as a braced list, whose length is fixed when the code is compiled, so
    // each count needs a call of its own. No items, or more than five, gives "unsupported" before
    // anything is read.
    switch (items.size()) {
        case 1: io::read_list(21, {items[0]}); break;
        case 2: io::read_list(21, {items[0], items[1]}); break;
        case 3: io::read_list(21, {items[0], items[1], items[2]}); break;
        case 4: io::read_list(21, {items[0], items[1], items[2], items[3]}); break;
        case 5: io::read_list(21, {items[0], items[1], items[2], items[3], items[4]}); break;
        default: return "unsupported";
    }
    std::string out = "=>";
    char word[40];
    for (std::size_t k = 0; k < c.types.size(); ++k) {
        if (c.types[k] == 'i') {
            std::snprintf(word, sizeof word, " %d", iv[k]);
        } else if (c.types[k] == 'r') {
            // Reals are written as bit patterns, which compares them exactly, down to the last bit
            // and the sign of a zero: 1.5 as a float comes out as 3FC00000.
            std::uint32_t u = 0;
            std::memcpy(&u, &rv[k], 4);
            std::snprintf(word, sizeof word, " %08X", u);
        } else {
            std::uint64_t u = 0;
            std::memcpy(&u, &dv[k], 8);
            std::snprintf(word, sizeof word, " %016llX", static_cast<unsigned long long>(u));
        }
        out += word;
    }
    // The record that follows shows where the read stopped. A read that took one record too many,
    // or left the rest of its last one behind, gives a different NEXT even when the values agree.
    // Trailing blanks are dropped before the comparison.
    std::string next;
    if (io::read_record(21, next)) {
        while (!next.empty() && next.back() == ' ') next.pop_back();
        out += " | NEXT [" + next + "]";
    } else {
        out += " | NEXT EOF";
    }
    io::close(21);
    return out;
}

class ListInput : public IoFiles {};

TEST_F(ListInput, ValuesMatchFortranRunTimeTable) {
    const Reference& ref = reference();
    ASSERT_GT(ref.list_cases.size(), 80u);
    int compared = 0;
    int mismatches = 0;
    std::string report;
    for (const ListCase& c : ref.list_cases) {
        // These reads end the program, so running them here would end the test run too.
        // RefusedReadsEndTheProgramLikeFortran takes exactly the cases left out here.
        if (c.expected == "=> ERR" || c.expected == "=> EOF") continue;
        ++compared;
        std::string got = run_list_case(c, path("case.txt"));
        if (got != c.expected) {
            ++mismatches;
            std::string recs;
            for (const std::string& r : c.records) recs += "[" + r + "]";
            report += c.types + " " + recs + "\n   want " + c.expected + "\n   ours " + got + "\n";
        }
    }
    // Guards against a table in which nearly every case is a refused one, which would leave little
    // compared and still pass.
    EXPECT_GT(compared, 50);
    EXPECT_EQ(mismatches, 0) << "of " << compared << " reads:\n" << report;
}

// Every read that the Fortran run-time refuses (a value that does not
// convert, or the end of the file before the last item) ends the program
// with status 2 and a message naming the channel.
TEST_F(ListInput, RefusedReadsEndTheProgramLikeFortran) {
    const Reference& ref = reference();
    int refused = 0;
    for (const ListCase& c : ref.list_cases) {
        if (c.expected != "=> ERR" && c.expected != "=> EOF") continue;
        ++refused;
        std::string recs;
        for (const std::string& r : c.records) recs += "[" + r + "]";
        // The table only says that Fortran refused the value, not why, so any of the three
        // conversion messages will do for ERR. An early end of file has just one message.
        const char* pattern = c.expected == "=> ERR" ? "(Bad .* value|Bad repeat count|Repeated value).*channel 21"
                                                     : "End of file in list input from channel 21";
        // EXPECT_EXIT runs the read in a child process, so the exit does not stop this loop and
        // channel 21 stays closed here. A read that wrongly succeeds returns from run_list_case,
        // and the check then fails.
        EXPECT_EXIT(run_list_case(c, path("case.txt")), ::testing::ExitedWithCode(2), pattern)
            << c.types << " " << recs;
    }
    EXPECT_GT(refused, 20);
}

TEST_F(ListInput, MessageNamesTheTextAndTheItem) {
    // A blank and a comma both separate values, so the items are "1.5", "2" and "5x". The first
    // two convert, an integer being a valid real, and the message has to name the third.
    write_file(path("a.txt"), "1.5 2,5x\n");
    auto read_three = [&] {
        io::open_text(50, path("a.txt"), io::TextOpen::Existing);
        float a = 0;
        float b = 0;
        float c = 0;
        io::read_list(50, {&a, &b, &c});
    };
    EXPECT_EXIT(read_three(), ::testing::ExitedWithCode(2), "Bad real value \"5x\" for item 3 in list input from channel 50 \\(file .*a.txt\\)");
}

TEST_F(ListInput, EachReadStartsAtANewRecord) {
    // The first read takes 1 and drops "2 3", the second takes 4 and drops "5". Were the rest of a
    // record kept for the next read, b would be 2 and c would be 3.
    write_file(path("a.txt"), "1 2 3\n4 5\n\n6\n");
    io::open_text(21, path("a.txt"), io::TextOpen::Existing);
    int a = 0, b = 0, c = 0;
    io::read_list(21, {&a});
    io::read_list(21, {&b});
    io::read_list(21, {&c});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(c, 6);  // the blank record is skipped
    std::string rest;
    EXPECT_FALSE(io::read_record(21, rest));
}

TEST_F(ListInput, ReadWithoutItemsSkipsOneRecord) {
    write_file(path("a.txt"), "skip me\n7\n");
    io::open_text(21, path("a.txt"), io::TextOpen::Existing);
    int a = 0;
    // The record is passed over without being converted; "skip me" would otherwise be refused as
    // an integer.
    io::read_list(21, {});
    io::read_list(21, {&a});
    EXPECT_EQ(a, 7);
}

// ---------------------------------------------------------------------------
// Free-format output
// ---------------------------------------------------------------------------

TEST(FreeFormat, OneFormForEveryValue) {
    // The cases fix these rules: one blank before each value, at most 7 significant digits, and a
    // point in every finite real. Plain notation covers 0.0001 up to 9999999., while 9.9999e-5 and
    // 1.0e7 already take an exponent. Text is copied without quotes, and an empty list gives an
    // empty string without the blank.
    struct Case {
        std::string got, want;
    } cases[] = {
        {io::free_format({1}), " 1"},
        {io::free_format({-17, 0, 2147483647}), " -17 0 2147483647"},
        {io::free_format({1.0f}), " 1."},
        {io::free_format({0.25f}), " 0.25"},
        {io::free_format({-3.5e-5f}), " -3.5E-05"},
        {io::free_format({1.2345678e10f}), " 1.234568E+10"},
        {io::free_format({0.1f}), " 0.1"},
        {io::free_format({0.1}), " 0.1"},              // a double goes through single precision
        {io::free_format({1.0 / 3.0}), " 0.3333333"},
        {io::free_format({2.0f / 3.0f}), " 0.6666667"},
        {io::free_format({3.14159274f}), " 3.141593"},
        {io::free_format({100.0f}), " 100."},
        {io::free_format({1234567.0f}), " 1234567."},
        {io::free_format({9999999.0f}), " 9999999."},
        {io::free_format({1.0e7f}), " 1.E+07"},
        {io::free_format({12345678.0f}), " 1.234568E+07"},
        {io::free_format({0.0001f}), " 0.0001"},
        {io::free_format({0.00012345f}), " 0.00012345"},
        {io::free_format({9.9999e-5f}), " 9.9999E-05"},
        {io::free_format({1.0e-38f}), " 1.E-38"},
        {io::free_format({1.0e38f}), " 1.E+38"},
        {io::free_format({-2.5f}), " -2.5"},
        {io::free_format({0.0f}), " 0."},
        {io::free_format({-0.0f}), " -0."},
        {io::free_format({1.0e300}), " 1.E+300"},      // beyond single precision: its own digits
        {io::free_format({std::nanf("")}), " NaN"},
        {io::free_format({HUGE_VALF, -HUGE_VALF}), " Infinity -Infinity"},
        {io::free_format({std::string("DI0.,1.")}), " DI0.,1."},
        {io::free_format({std::string("\x03")}), " \x03"},
        {io::free_format({}), ""},
        {io::free_format({2, 1.5f, std::string("ab"), 0.5}), " 2 1.5 ab 0.5"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Every float printed by the free format reads back to the same float
// (whenever 7 digits are enough) and never carries more than 7 digits.
TEST(FreeFormat, ShortestFormReadsBack) {
    // A xorshift generator with a fixed start gives the same floats on every run, so a failure can
    // be repeated. The start must not be zero, because zero would stay zero through all three
    // shifts.
    std::uint32_t seed = 2463534242u;
    int checked = 0;
    int not_round_trip = 0;
    for (int k = 0; k < 200000; ++k) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        float f = 0.0f;
        // The random bits are used as the float itself, which spreads the samples over all
        // exponents and both signs, very small numbers included. It also yields some infinities
        // and NaNs, which are skipped.
        std::memcpy(&f, &seed, 4);
        if (!std::isfinite(f)) continue;
        ++checked;
        std::string s = io::free_format({f}).substr(1);
        ASSERT_NE(s.find('.'), std::string::npos) << s;
        // Counts significant digits only: zeros before the first nonzero digit are left out, so
        // "0.00012345" counts 5, and the scan stops at 'E' so that exponent digits are not
        // counted. Without an 'E' end is npos and the string's size is the limit.
        int digits = 0;
        bool leading = true;
        std::size_t end = s.find('E');
        for (std::size_t i = 0; i < std::min(end, s.size()); ++i) {
            if (s[i] >= '1' && s[i] <= '9') leading = false;
            if (!leading && s[i] >= '0' && s[i] <= '9') ++digits;
        }
        ASSERT_LE(digits, 7) << s;
        float back = std::strtof(s.c_str(), nullptr);
        char seven[32];
        // %.6e writes one digit before the point and six after it, the same 7 significant digits,
        // and serves as an independent rounding to compare with.
        std::snprintf(seven, sizeof seven, "%.6e", static_cast<double>(f));
        if (back != f) {
            ++not_round_trip;
            // Only floats that need 8 or 9 digits may differ, and then by the
            // 7-digit rounding.
            ASSERT_EQ(back, std::strtof(seven, nullptr)) << s;
        }
    }
    // About one bit pattern in 256 is an infinity or a NaN, so some 199200 of the 200000 should
    // get this far. A much lower count means the generator or the filter has gone wrong.
    EXPECT_GT(checked, 190000);
    std::printf("free format: %d of %d random floats need more than 7 digits\n", not_round_trip, checked);
}

// ---------------------------------------------------------------------------
// Text files
// ---------------------------------------------------------------------------

class TextFiles : public IoFiles {};

TEST_F(TextFiles, RecordsEndInLfOrCrLf) {
    io::open_text(66, path("list.out"), io::TextOpen::Rewrite);
    io::write_record(66, " Frequency (GHz):         2.000");
    io::write_record(66, "");
    io::open_text(13, path("plot.plt"), io::TextOpen::Rewrite, io::LineEnd::CRLF);
    // The two channels are written in turn while both are open, so each has to keep its own file
    // and its own line end. An empty record still writes its line end.
    io::write_record(13, "IN;");
    io::write_record(13, "PU;PA  1524,  1219;");
    io::close(66);
    io::close(13);
    EXPECT_EQ(read_file(path("list.out")), " Frequency (GHz):         2.000\n\n");
    EXPECT_EQ(read_file(path("plot.plt")), "IN;\r\nPU;PA  1524,  1219;\r\n");
}

// Held records reach the file at release, in order and with the channel's
// line ends, and never after discard or when the channel closes first.
TEST_F(TextFiles, HeldRecordsAreWrittenOnlyWhenReleased) {
    io::open_text(66, path("held.out"), io::TextOpen::Rewrite, io::LineEnd::CRLF);
    io::write_record(66, "one");
    io::hold(66);
    io::write_record(66, "refused");
    // Discarding drops "refused" and also ends the hold, so the next record goes to the file in
    // the ordinary way and a new hold is needed before "three".
    io::discard(66);
    io::write_record(66, "two");
    io::hold(66);
    io::write_record(66, "three");
    io::write_record(66, "four");
    EXPECT_EQ(read_file(path("held.out")).find("three"), std::string::npos) << "held back";
    io::release(66);
    io::release(66);   // nothing held: nothing more
    // Nothing is held any more, and the discard must not take back the records already released.
    io::discard(66);
    io::hold(66);
    io::write_record(66, "never");
    io::close(66);
    EXPECT_EQ(read_file(path("held.out")), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST_F(TextFiles, RewriteCutsAnOldFile) {
    // The old text is longer than the five bytes written below, so any part of it that was not cut
    // would show behind them.
    write_file(path("p.plt"), "old old old old\r\nmore\r\n");
    io::open_text(13, path("p.plt"), io::TextOpen::Rewrite, io::LineEnd::CRLF);
    io::write_record(13, "IN;");
    io::close(13);
    EXPECT_EQ(read_file(path("p.plt")), "IN;\r\n");
}

TEST_F(TextFiles, ReadOrCreateMakesAnEmptyFileAndWritingEndsItThere) {
    io::open_text(66, path("new.out"), io::TextOpen::ReadOrCreate);
    EXPECT_TRUE(fs::exists(path("new.out")));
    std::string line;
    // For read_record the end of the file is an ordinary result, unlike for read_text, which ends
    // the program there.
    EXPECT_FALSE(io::read_record(66, line));
    io::close(66);
    EXPECT_EQ(read_file(path("new.out")), "");

    // An existing listing opened again is written from its start, and the
    // file ends after the last record written.
    write_file(path("old.out"), "a long first line\nsecond\nthird\n");
    io::open_text(66, path("old.out"), io::TextOpen::ReadOrCreate);
    // The five bytes of " new" and its line end replace the start of a 31-byte file, and the other
    // 26 bytes have to go.
    io::write_record(66, " new");
    io::close(66);
    EXPECT_EQ(read_file(path("old.out")), " new\n");

    // Reading some records first, then writing, keeps what was read.
    write_file(path("mix.txt"), "one\ntwo\nthree\n");
    io::open_text(30, path("mix.txt"), io::TextOpen::ReadOrCreate);
    ASSERT_TRUE(io::read_record(30, line));
    EXPECT_EQ(line, "one");
    // The write goes where the read stopped, four bytes into the file: "one" stays, "TWO" takes
    // the place of "two", and "three" is cut off.
    io::write_record(30, "TWO");
    io::close(30);
    EXPECT_EQ(read_file(path("mix.txt")), "one\nTWO\n");
}

TEST_F(TextFiles, ReadingDropsCrAndTakesALastLineWithoutLineEnd) {
    // Three records: one ended by CR LF, an empty one, and one ended by the file itself. The empty
    // record must come back as a successful read, so that callers can tell it from the end of the
    // file.
    write_file(path("in.txt"), "first\r\n\nlast");
    io::open_text(50, path("in.txt"), io::TextOpen::Existing);
    std::string line;
    ASSERT_TRUE(io::read_record(50, line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(io::read_record(50, line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(io::read_record(50, line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(io::read_record(50, line));
}

TEST_F(TextFiles, FixedWidthTextIsPaddedOrCut) {
    write_file(path("in.txt"), "short\n" + std::string(50, 'x') + "\n\n");
    io::open_text(50, path("in.txt"), io::TextOpen::Existing);
    EXPECT_EQ(io::read_text(50, 10), "short     ");
    // Each call uses up a whole record. The ten characters beyond the width are dropped, so the
    // next call gets the empty record and returns three blanks.
    EXPECT_EQ(io::read_text(50, 40), std::string(40, 'x'));
    EXPECT_EQ(io::read_text(50, 3), "   ");
    EXPECT_EXIT(io::read_text(50, 3), ::testing::ExitedWithCode(2), "End of file.*channel 50");
}

TEST_F(TextFiles, ChannelBookkeeping) {
    io::open_text(66, path("a.out") + "     ", io::TextOpen::Rewrite);  // trailing blanks of the field
    EXPECT_TRUE(io::is_open(66));
    EXPECT_EQ(io::channel_name(66), path("a.out"));
    EXPECT_TRUE(fs::exists(path("a.out")));
    EXPECT_TRUE(io::names_open_file(path("a.out") + "   "));
    EXPECT_TRUE(io::names_open_file((dir / "." / "a.out").string()));  // the same file by another path
    EXPECT_FALSE(io::names_open_file(path("b.out")));
    // Channels 5 and 6 are the keyboard and the screen and have no file, so their name is empty.
    EXPECT_EQ(io::channel_name(5), "");
    EXPECT_EQ(io::channel_name(6), "");
    // Reopening a channel closes the first file, which stays complete.
    io::write_record(66, "first file");
    io::open_text(66, path("b.out"), io::TextOpen::Rewrite);
    EXPECT_EQ(read_file(path("a.out")), "first file\n");
    io::close(66);
    EXPECT_FALSE(io::is_open(66));
    io::close(66);  // closing a closed channel does nothing
}

TEST_F(TextFiles, FailuresEndTheProgram) {
    EXPECT_EXIT(io::open_text(50, path("missing.txt"), io::TextOpen::Existing), ::testing::ExitedWithCode(2),
                "File not found: .*missing.txt");
    // Only the file itself would be created, not the directories on the way to it.
    EXPECT_EXIT(io::open_text(66, path("no/such/dir/x.out"), io::TextOpen::Rewrite), ::testing::ExitedWithCode(2),
                "Cannot open file .*x.out on channel 66");
    EXPECT_EXIT(io::open_text(66, "    ", io::TextOpen::Rewrite), ::testing::ExitedWithCode(2), "No file name");
    EXPECT_EXIT(io::write_record(77, "x"), ::testing::ExitedWithCode(2), "channel 77, which is not open");
    EXPECT_EXIT(
        {
            std::string s;
            io::read_record(77, s);
        },
        ::testing::ExitedWithCode(2), "channel 77, which is not open");
    // Channel 6 belongs to the console and cannot be given to a file.
    EXPECT_EXIT(io::open_text(6, path("x"), io::TextOpen::Rewrite), ::testing::ExitedWithCode(2), "console");
}

// A fatal end, and a normal one, leave every file complete on disk.
TEST_F(TextFiles, EveryExitLeavesFilesComplete) {
    const std::string out = path("listing.out");
    const std::string rec = path("records.bin");
    // The child process writes and ends, and the parent then reads the files it left. The pattern
    // is tied to both ends, so the message must be all that reaches the error output.
    EXPECT_EXIT(
        {
            io::open_text(66, out, io::TextOpen::Rewrite);
            for (int k = 0; k < 1000; ++k) io::write_record(66, " row " + std::to_string(k));
            io::open_direct(55, rec, 4);
            unsigned char b[4];
            io::put_f32(b, 1.5f);
            io::write_direct(55, 2, b);
            io::fatal(" something went wrong");
        },
        ::testing::ExitedWithCode(2), "^ something went wrong\n$");
    std::string rows;
    for (int k = 0; k < 1000; ++k) rows += " row " + std::to_string(k) + "\n";
    EXPECT_EQ(read_file(out), rows);
    // Only record 2 was written, so record 1 is four zero bytes. 1.5 is 3FC00000, stored lowest
    // byte first. The length is given because the literal contains zero bytes.
    EXPECT_EQ(read_file(rec), std::string("\0\0\0\0\0\0\xC0\x3F", 8));

    const std::string out2 = path("normal.out");
    EXPECT_EXIT(
        {
            io::open_text(66, out2, io::TextOpen::Rewrite);
            io::write_record(66, " last line");
            std::exit(0);  // no close: the exit handler flushes
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(out2), " last line\n");

    const std::string out3 = path("stopped.out");
    EXPECT_EXIT(
        {
            io::open_text(66, out3, io::TextOpen::Rewrite);
            io::write_record(66, " stopped");
            io::stop(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read_file(out3), " stopped\n");
}

// ---------------------------------------------------------------------------
// The answer file and the answer echo
// ---------------------------------------------------------------------------

class Answers : public IoFiles {};

TEST_F(Answers, NumbersEchoAsOneFreeFormatRecordOnlyFromTheAnswerFile) {
    write_file(path("answers.txt"), "2.0, 3\n1.5 ,, 7\nmy_file.dat\n");
    // Gives the keyboard different answers from those in the file, so a value read from the wrong
    // source shows. It has to come before open_answer_file, since it closes the channels.
    io::test_begin("4.5 9\nkeyboard.dat\n");
    io::open_answer_file(path("answers.txt"));
    float f = 0.0f;
    int n = 0;
    double g = -1.0;
    io::write_prompt(6, " Enter Frequency (GHz) ");
    // The echo " 2. 3" brings its own leading blank, which together with the blank ending the
    // prompt makes the two seen in the expected console text.
    io::read_answer(50, {&f, &n});
    io::write_prompt(6, " Enter three ");
    io::read_answer(50, {&f, &g, &n});
    io::write_prompt(6, " Enter File Name ");
    // A text answer is padded to the width asked for and echoed with its padding: 11 characters
    // and 29 blanks. Unlike the numbers, it gets no blank in front.
    std::string name = io::read_answer_text(50, 40);
    EXPECT_EQ(name, "my_file.dat" + std::string(29, ' '));
    io::write_prompt(6, " Keyboard ");
    // Answers from channel 5 are not echoed, so the expected console text ends with the bare
    // prompt.
    io::read_answer(5, {&f, &n});
    std::string kname = io::read_answer_text(5, 12);
    EXPECT_EQ(kname, "keyboard.dat");
    EXPECT_EQ(io::test_console(),
              " Enter Frequency (GHz)  2. 3\n"
              " Enter three  1.5 -1. 7\n"  // the empty value leaves g as it was, and the echo shows it
              " Enter File Name my_file.dat                             \n"
              " Keyboard ");
    EXPECT_EQ(f, 4.5f);
    EXPECT_EQ(n, 9);
}

// Mended: a missing answer file is reported and ends the run, instead of
// being created empty and failing at the first read.
TEST_F(Answers, MissingAnswerFileIsNamedAndEndsTheRun) {
    EXPECT_EXIT(io::open_answer_file(path("nothere.txt") + "        "), ::testing::ExitedWithCode(2),
                "^ Answer file not found: .*nothere.txt\n$");
    EXPECT_FALSE(fs::exists(path("nothere.txt")));
    // A name of blanks alone counts as a missing answer file here, whereas open_text reports it as
    // "No file name".
    EXPECT_EXIT(io::open_answer_file(std::string(40, ' ')), ::testing::ExitedWithCode(2), "Answer file not found");
}

// A directory named as the answer file, or opened as a text file, is said to
// be a directory, not read as an empty file ("End of file reading a text").
TEST_F(Answers, DirectoryNamedAsATextFileIsSaidToBeOne) {
    fs::create_directory(path("answers.d"));
    EXPECT_EXIT(io::open_answer_file(path("answers.d")), ::testing::ExitedWithCode(2),
                "^ Answer file .*answers.d is a directory, not a file of answers\n$");
    for (io::TextOpen how : {io::TextOpen::Existing, io::TextOpen::ReadOrCreate, io::TextOpen::Rewrite})
        EXPECT_EXIT(io::open_text(31, path("answers.d"), how), ::testing::ExitedWithCode(2),
                    "^Cannot open file .*answers.d on channel 31: it is a directory\n$");
}

TEST_F(Answers, PauseReadsTheKeyboardEvenWithAnAnswerFile) {
    write_file(path("answers.txt"), "1\n2\n");
    // The first keyboard line is empty and meant for the pause; the second is for the read from
    // channel 5. Had the pause used the answer file, a would be 2.
    io::test_begin("\n3\n");
    io::open_answer_file(path("answers.txt"));
    io::pause_line(" bad argument n in bessj");
    int a = 0, b = 0;
    io::read_answer(50, {&a});
    io::read_list(5, {&b});
    EXPECT_EQ(a, 1);  // the answer file was not touched by the pause
    EXPECT_EQ(b, 3);  // the pause took the keyboard's empty line
    io::pause_line(" bad xa input in splint");  // end of input counts as Enter
    // The 1 in the middle is the echo of the answer-file read. The list read from channel 5 adds
    // nothing to the console.
    EXPECT_EQ(io::test_console(), " bad argument n in bessj\n 1\n bad xa input in splint\n");
}

TEST_F(Answers, KeyboardEndOfInputIsFatal) {
    io::test_begin("");
    int a = 0;
    EXPECT_EXIT(io::read_list(5, {&a}), ::testing::ExitedWithCode(2), "End of file in list input from channel 5");
}

TEST_F(Answers, TestConsoleStartsEmptyAndChannelsAreClosed) {
    io::open_text(66, path("x.out"), io::TextOpen::Rewrite);
    io::write_prompt(6, "abc");
    io::test_begin("");
    EXPECT_FALSE(io::is_open(66));
    EXPECT_EQ(io::test_console(), "");
}

// ---------------------------------------------------------------------------
// Record files
// ---------------------------------------------------------------------------

class RecordFiles : public IoFiles {};

TEST_F(RecordFiles, LittleEndianWords) {
    unsigned char b[4];
    io::put_i32(b, 0x01020304);
    // Lowest byte first, whatever the machine's own order. Where the expected bytes include a
    // zero, as for 1.0 below, the string needs an explicit length of 4, or it would end at that
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "\x04\x03\x02\x01");
    io::put_i32(b, -2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(io::get_i32(b), -2);
    io::put_f32(b, 1.0f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), std::string("\x00\x00\x80\x3F", 4));
    io::put_f32(b, -0.1f);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "\xCD\xCC\xCC\xBD");
    EXPECT_EQ(io::get_f32(b), -0.1f);
    io::put_i16(b, 4);
    io::put_i16(b + 2, -3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), std::string("\x04\x00\xFD\xFF", 4));
    EXPECT_EQ(io::get_i16(b), 4);
    EXPECT_EQ(io::get_i16(b + 2), -3);
}

// The normalized mutual resistance file of a sweep 0.5 to 2.0 step 0.5 in two
// planes: 12 records of 4 bytes.
TEST_F(RecordFiles, ByteExactFile) {
    io::open_direct(55, path("rnorm.dat"), 4);
    unsigned char b[4];
    io::put_f32(b, 3.25f);
    io::write_direct(55, 1, b);
    // Record 2 holds two 16-bit integers in its four bytes, the first in the lower two.
    io::put_i16(b, 4);
    io::put_i16(b + 2, 2);
    io::write_direct(55, 2, b);
    io::put_f32(b, 0.5f);
    io::write_direct(55, 3, b);
    io::write_direct(55, 4, b);
    // Records 5 to 12 hold 0.125 to 1.0, four frequencies for each of two planes. With the four
    // records before them that makes 12 records, or 48 bytes. Multiples of 0.125 are exact as
    // floats.
    for (int i = 1; i <= 8; ++i) {
        io::put_f32(b, 0.125f * i);
        io::write_direct(55, 4 + i, b);
    }
    EXPECT_EQ(io::direct_records(55), 12);
    io::close(55);
    std::string bytes = read_file(path("rnorm.dat"));
    ASSERT_EQ(bytes.size(), 48u);
    std::string want;
    auto word = [&](float v) {
        unsigned char w[4];
        io::put_f32(w, v);
        want.append(reinterpret_cast<char*>(w), 4);
    };
    word(3.25f);
    want += std::string("\x04\x00\x02\x00", 4);
    word(0.5f);
    word(0.5f);
    for (int i = 1; i <= 8; ++i) word(0.125f * i);
    EXPECT_EQ(bytes, want);
    // The expected bytes above come from put_f32 as well, so an error in it would cancel out. This
    // compares the first word, 3.25 or 40500000, with bytes written by hand.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\x50\x40", 4));
}

TEST_F(RecordFiles, ReusedWithoutTruncation) {
    // An old file of 5 records of 8 bytes.
    std::string old;
    for (int r = 0; r < 5; ++r) old += std::string(8, static_cast<char>('A' + r));
    write_file(path("cur.dat"), old);
    io::open_direct(19, path("cur.dat"), 8);
    EXPECT_EQ(io::direct_records(19), 5);
    unsigned char rec[8];
    ASSERT_TRUE(io::read_direct(19, 3, rec));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 8), "CCCCCCCC");
    std::memcpy(rec, "xxxxxxxx", 8);
    io::write_direct(19, 2, rec);
    ASSERT_TRUE(io::read_direct(19, 2, rec));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 8), "xxxxxxxx");
    // Reading outside the file, beyond the last record or at number 0, returns false. Writing to
    // record 0 ends the program instead, as the Failures test shows.
    EXPECT_FALSE(io::read_direct(19, 6, rec));
    EXPECT_FALSE(io::read_direct(19, 0, rec));
    // The file on disk follows each write at once.
    EXPECT_EQ(read_file(path("cur.dat")), "AAAAAAAAxxxxxxxxCCCCCCCCDDDDDDDDEEEEEEEE");
    // A record past the end extends the file; the gap reads as zeros.
    std::memcpy(rec, "zzzzzzzz", 8);
    // Record 8 starts at byte 56, while the file ends at byte 40. Records 6 and 7 are therefore
    // filled with 16 zero bytes and the file grows to 64.
    io::write_direct(19, 8, rec);
    EXPECT_EQ(io::direct_records(19), 8);
    ASSERT_TRUE(io::read_direct(19, 7, rec));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 8), std::string(8, '\0'));
    io::close(19);
    EXPECT_EQ(read_file(path("cur.dat")),
              "AAAAAAAAxxxxxxxxCCCCCCCCDDDDDDDDEEEEEEEE" + std::string(16, '\0') + "zzzzzzzz");
    // Opened again: the same contents, nothing cut.
    io::open_direct(20, path("cur.dat"), 8);
    EXPECT_EQ(io::direct_records(20), 8);
    ASSERT_TRUE(io::read_direct(20, 8, rec));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), 8), "zzzzzzzz");
}

// Two channels on one file see each other's writes, as the file shows them.
TEST_F(RecordFiles, TwoChannelsOnOneFileAgree) {
    io::open_direct(19, path("same.dat"), 4);
    // The second path is spelled differently on purpose: the channels must be matched by the file
    // they refer to, not by the text of the name.
    io::open_direct(20, (dir / "." / "same.dat").string(), 4);
    unsigned char b[4];
    io::put_i32(b, 77);
    io::write_direct(19, 3, b);
    EXPECT_EQ(io::direct_records(20), 3);
    ASSERT_TRUE(io::read_direct(20, 3, b));
    EXPECT_EQ(io::get_i32(b), 77);
    // Closing one channel must leave the other usable, and channel 19 must see what was written in
    // between when it is opened again.
    io::close(19);
    io::put_i32(b, 78);
    io::write_direct(20, 1, b);
    io::open_direct(19, path("same.dat"), 4);
    ASSERT_TRUE(io::read_direct(19, 1, b));
    EXPECT_EQ(io::get_i32(b), 78);
}

// A file whose length is not a whole number of records: the partial record
// at its end does not count and does not read.
TEST_F(RecordFiles, PartialLastRecord) {
    write_file(path("odd.dat"), "0123456789");
    io::open_direct(55, path("odd.dat"), 4);
    EXPECT_EQ(io::direct_records(55), 2);
    unsigned char b[4];
    ASSERT_TRUE(io::read_direct(55, 2, b));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 4), "4567");
    EXPECT_FALSE(io::read_direct(55, 3, b));
    std::memcpy(b, "abcd", 4);
    // Ten bytes make two whole records and leave "89". Record 3 starts at byte 8, so the write
    // covers those two bytes and extends the file to 12.
    io::write_direct(55, 3, b);
    io::close(55);
    EXPECT_EQ(read_file(path("odd.dat")), "01234567abcd");
}

TEST_F(RecordFiles, MissingFileIsCreatedEmpty) {
    io::open_direct(55, path("new.dat"), 4);
    EXPECT_TRUE(fs::exists(path("new.dat")));
    EXPECT_EQ(io::direct_records(55), 0);
    // Filled with nonzero values so that a failed read which cleared or changed the buffer would
    // be noticed.
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_FALSE(io::read_direct(55, 1, b));
    EXPECT_EQ(b[0], 1);  // untouched
}

TEST_F(RecordFiles, Failures) {
    io::open_direct(55, path("r.dat"), 4);
    unsigned char b[4] = {};
    // Channels 55 and 66 are opened in the test itself and inherited by the child processes, so
    // each failing call starts from the same state and none affects the next.
    EXPECT_EXIT(io::write_direct(55, 0, b), ::testing::ExitedWithCode(2), "Record number 0");
    EXPECT_EXIT(io::write_direct(56, 1, b), ::testing::ExitedWithCode(2), "channel 56, which is not open");
    io::open_text(66, path("t.out"), io::TextOpen::Rewrite);
    EXPECT_EXIT(io::read_direct(66, 1, b), ::testing::ExitedWithCode(2), "text file, not a record file");
    EXPECT_EXIT(io::write_record(55, "x"), ::testing::ExitedWithCode(2), "record file, not a text file");
    EXPECT_EXIT(io::open_direct(55, path("no/dir/r.dat"), 4), ::testing::ExitedWithCode(2), "Cannot open file");
}

// The engine reads a 30000-record current file once per spacing: reads come
// from memory.
TEST_F(RecordFiles, ReadsAreServedFromMemory) {
    io::open_direct(19, path("big.cur"), 76);
    std::vector<unsigned char> rec(76);
    for (long r = 1; r <= 30000; ++r) {
        // Each record carries its own number in its first four bytes, so the sum below shows that
        // every read returned the right record.
        io::put_i32(rec.data(), static_cast<std::int32_t>(r));
        io::write_direct(19, r, rec.data());
    }
    // Removing the file's name does not matter to reads from the image.
    fs::remove(path("big.cur"));
    // The total is 20 times 450015000, or 9000300000, which does not fit in 32 bits.
    long long sum = 0;
    for (int pass = 0; pass < 20; ++pass)
        for (long r = 1; r <= 30000; ++r) {
            ASSERT_TRUE(io::read_direct(19, r, rec.data()));
            sum += io::get_i32(rec.data());
        }
    EXPECT_EQ(sum, 20LL * 30000LL * 30001LL / 2LL);
}

}  // namespace
