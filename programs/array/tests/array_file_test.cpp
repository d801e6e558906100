// The KOLVE array file: fields at their byte positions, and the files that
// a program refuses before it reads any element.
#include <gtest/gtest.h>

#include "array_file.h"
#include "array_fixtures.h"
#include "io.h"

using namespace array_test;

namespace {

// Gives each test a fresh scratch directory and an io session that is open for the length of the
// test. The tests build array files with array_bytes, write them there and open them through
// array_file on channel 55.
class ArrayFile : public ScratchTest {
protected:
    void SetUp() override {
        // The base class sets dir here, and path() depends on it, so this call must stay ahead of
        // any file work.
        ScratchTest::SetUp();
        io::test_begin("");
    }
    void TearDown() override {
        io::test_end();
        ScratchTest::TearDown();
    }
};

}  // namespace

TEST_F(ArrayFile, FieldsComeFromTheirBytePositions) {
    // The second element's eight values all differ, so two fields read from each other's positions
    // would fail the comparisons below.
    std::vector<El> els = {{0.25, -0.5, 0.125, 0.75f, -0.25f, 0.1f, 0.2f, 0.3f}, {1.0, 2.0, 3.0, 2.0f, 1.0f, -1.0f, -2.0f, -3.0f}};
    write_file(path("a.kol"), array_bytes(9.5f, els));
    array_file::Header h;
    // ASSERT rather than EXPECT, because the read below needs the channel that a successful open
    // leaves connected.
    ASSERT_EQ(array_file::open_checked(55, path("a.kol"), 30000, h), "");
    EXPECT_EQ(h.NELEM, 2);
    EXPECT_EQ(h.FREQ0, 9.5f);
    array_file::Record r{};
    // Record 1 is the header, so element n sits in record n + 1: record 3 starts at byte 136 and
    // holds element 2.
    ASSERT_TRUE(array_file::read(55, 3, r));
    const array_file::Element e = array_file::element_of(r);
    // Exact equality holds because array_bytes stores the position through this same double
    // product, rounded once to float.
    EXPECT_EQ(e.KX, static_cast<float>(6.2831855 * 1.0));
    EXPECT_EQ(e.KY, static_cast<float>(6.2831855 * 2.0));
    EXPECT_EQ(e.KZ, static_cast<float>(6.2831855 * 3.0));
    EXPECT_EQ(e.EXRE, 2.0f);
    EXPECT_EQ(e.EXIM, 1.0f);
    EXPECT_EQ(e.ANGA, -1.0f);
    EXPECT_EQ(e.ANGB, -2.0f);
    EXPECT_EQ(e.ANGC, -3.0f);
    // A changed excitation touches bytes 12 to 19 only.
    array_file::Record changed = r;
    array_file::set_excitation(changed, -7.0f, 0.5f);
    // Walks the whole 68-byte record, so the rotation values from byte 32 on must also survive the
    // change.
    for (std::size_t k = 0; k < 68; ++k) {
        if (k >= 12 && k < 20) continue;
        EXPECT_EQ(changed[k], r[k]) << k;
    }
    EXPECT_EQ(array_file::element_of(changed).EXRE, -7.0f);
    EXPECT_EQ(array_file::element_of(changed).EXIM, 0.5f);
    io::close(55);
}

TEST_F(ArrayFile, UnusableFilesAreRefusedWithTheirReason) {
    // Two elements make 68 * 3 = 204 bytes. A header count of 3 would need 272, which is how the
    // short-file case arises.
    const std::vector<El> two = {{0, 0, 0}, {0.5, 0, 0}};
    std::vector<El> nan_el = two;
    // The second element is spoiled, and the reason counts from 1, hence "element 2" in the
    // expected text.
    nan_el[1].re = std::nanf("");
    struct Case {
        const char* what;
        std::string bytes;
        int max;
        std::string expect;  // "" : accepted
    } cases[] = {
        {"good", array_bytes(10.0f, two), 30000, ""},
        {"count 0", array_bytes(10.0f, two, 0), 30000, "0 elements; the program holds 1 to 30000"},
        {"count negative", array_bytes(10.0f, two, -3), 30000, "-3 elements"},
        {"count above the tables", array_bytes(10.0f, two, 30001), 30000, "30001 elements; the program holds 1 to 30000"},
        {"short file", array_bytes(10.0f, two, 3), 30000, "announces 3 elements but it holds 2 element records"},
        {"zero frequency", array_bytes(0.0f, two), 30000, "design frequency 0. GHz is not positive"},
        {"element not a number", array_bytes(10.0f, nan_el), 30000, "element 2 holds a value that is not a finite number"},
        {"no header", std::string(30, '\0'), 30000, "no header record"},
        // At 1e-37 GHz half a wavelength is 5.9e37 inches, 1.5e39 mm.
        {"position beyond the millimetre", array_bytes(1e-37f, two), 30000,
         "the position of element 2 has no finite value in millimetres at its design frequency 1.E-37 GHz"},
        {"height beyond the millimetre", array_bytes(1e-37f, {{0, 0, 0}, {0, 0, 0.5}}), 30000, "element 2"},
        {"only the origin at that frequency", array_bytes(1e-37f, {{0, 0, 0}}), 30000, ""},
        {"largest count for the exporter", array_bytes(10.0f, std::vector<El>(32767)), 32767, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("a.kol"), c.bytes);
        array_file::Header h;
        const std::string reason = array_file::open_checked(55, path("a.kol"), c.max, h);
        // Acceptance needs its own branch: find("") matches at position 0 of any text, so a
        // substring check would pass on a refusal too.
        if (c.expect.empty()) {
            EXPECT_EQ(reason, "");
            EXPECT_TRUE(io::is_open(55));
        } else {
            EXPECT_NE(reason.find(path("a.kol")), std::string::npos) << reason;
            EXPECT_NE(reason.find(c.expect), std::string::npos) << reason;
            // A refusal must not leave the channel connected.
            EXPECT_FALSE(io::is_open(55));
        }
        // Runs after refused cases as well; an accepted file must be released before the next case
        // rewrites a.kol and reuses channel 55.
        io::close(55);
    }
    array_file::Header h;
    // No case writes this name, and the directory is new for the test, so the file cannot exist.
    EXPECT_NE(array_file::open_checked(55, path("missing.kol"), 10, h).find("not found"), std::string::npos);
    EXPECT_NE(array_file::open_checked(55, "   ", 10, h).find("blank"), std::string::npos);
}
