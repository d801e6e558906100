// Current file layout (byte for byte) and the set operations CURCOM, CURSAV,
// CURSUM and SCACOM.  Expected bytes are built by shifts from the layout of
// the file, independently of the I/O layer.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>

#include "current.h"
#include "io.h"
#include "test_support.h"

using engine_test::Element;

namespace {

// One channel number serves all the tests in the fixture, so each test has to give it up before
// the next one opens its own file.
constexpr int CH = 19;

// Elements are given as position, electric moments, magnetic moments. Keep each moment nonzero:
// the scaling test divides its error by the expected moment, and a zero would turn that ratio into
// NaN or infinity.
std::vector<Element> two_elements() {
    return {
        {{1.5f, -2.25f, 0.125f}, {{1.0f, 2.0f}, {3.0f, -4.0f}, {0.5f, 0.25f}}, {{-1.0f, 0.0f}, {0.0f, 7.0f}, {8.0f, 9.0f}}},
        {{-0.75f, 3.0f, 1e-3f}, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}}, {{6.0f, 5.0f}, {4.0f, 3.0f}, {2.0f, 1.0f}}},
    };
}

class CurrentFile : public ::testing::Test {
protected:
    // The current set is global, so a test would otherwise start with the elements of the one
    // before. The load test relies on this reset when it expects position zero in a slot that was
    // not loaded.
    void SetUp() override { engine::reset_current_set(); }
    // Closes the channel for tests that end with it open, as the zero-power sum does; after the
    // others it repeats a close already made.
    void TearDown() override { io::close(CH); }
};

TEST_F(CurrentFile, SaveWritesHeaderAndElementRecordsByteForByte) {
    auto e = two_elements();
    engine_test::set_elements(e, 1, 209.5845f);
    std::string name = engine_test::scratch("save.cur");
    io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
    CURSAV(CH);
    // The channel is closed before the bytes are read back, so the comparison sees the finished
    // file.
    io::close(CH);
    auto got = engine_test::file_bytes(name);
    auto want = engine_test::current_file(2, 1, 209.5845f, e);
    // One header record and two element records: 3 * 76 = 228 bytes.
    ASSERT_EQ(got.size(), 3u * 76u);
    EXPECT_EQ(got, want);
}

TEST_F(CurrentFile, SaveReusesALongerFileWithoutTruncating) {
    std::string name = engine_test::scratch("reuse.cur");
    // Six records, 456 bytes, of a filler value. Saving two elements rewrites records 1 to 3, so
    // bytes 228 to 455 must still hold 0xAB.
    std::vector<unsigned char> old(6 * 76, 0xAB);
    engine_test::write_bytes(name, old);
    auto e = two_elements();
    engine_test::set_elements(e, 0, 31.4159f);
    io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
    CURSAV(CH);
    io::close(CH);
    auto got = engine_test::file_bytes(name);
    ASSERT_EQ(got.size(), 6u * 76u);
    auto want = engine_test::current_file(2, 0, 31.4159f, e);
    // Compares the leading 228 bytes alone; the size assertion above guarantees that the read-back
    // is at least that long.
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    for (std::size_t i = want.size(); i < got.size(); ++i) ASSERT_EQ(got[i], 0xAB) << "byte " << i;
}

TEST_F(CurrentFile, LoadReadsPositionsAndMomentsAndIgnoresAreaAndReservedWords) {
    auto e = two_elements();
    std::string name = engine_test::scratch("load.cur");
    // A third element record beyond NP must not be read.
    auto extra = e;
    extra.push_back({{99.0f, 99.0f, 99.0f}, {}, {}});
    // The header says NP = 2 although three element records follow. The last two arguments fill
    // the area with 0.75 and the reserved words with -3, so that a later save shows whether they
    // were carried along.
    auto bytes = engine_test::current_file(2, 2, 12.5f, extra, 0.75f, -3.0f);
    engine_test::write_bytes(name, bytes);
    io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
    CURCOM(CH);
    EXPECT_EQ(CURRENP.NP(), 2);
    EXPECT_EQ(CURRENP.ITYPE(), 2);
    EXPECT_EQ(CURRENP.AK(), 12.5f);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(CURRENP.RP(i)[k], e[i].p[k]);
            // The file is of kind 2, yet the electric moments must arrive too: loading does not
            // drop a moment array because of ITYPE.
            EXPECT_EQ(CURRENJ.CJ(i)[k], e[i].j[k]);
            EXPECT_EQ(CURRENM.CM(i)[k], e[i].m[k]);
        }
    // Slot 2 keeps the zero from the reset; 99 here would mean that the load ran past NP.
    EXPECT_EQ(CURRENP.RP(2)[0], 0.0f);
    // Saving what was loaded reproduces the file except the area and the
    // reserved words, which come out zero (the third record stays).
    CURSAV(CH);
    io::close(CH);
    auto got = engine_test::file_bytes(name);
    auto want = engine_test::current_file(2, 2, 12.5f, e);
    ASSERT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), got.begin()));
    // The third element record starts at byte 3 * 76 = 228, after the header and two elements, and
    // must keep even its area and reserved words.
    EXPECT_TRUE(std::equal(bytes.begin() + 3 * 76, bytes.end(), got.begin() + 3 * 76));
}

TEST_F(CurrentFile, HeaderWithNoElementsLoadsAnEmptySet) {
    for (int np : {0, -5}) {
        // Two elements and a wavenumber of 3 are put in first, so a load that left the old header
        // values in place would fail the checks below.
        engine_test::set_elements(two_elements(), 1, 3.0f);
        std::string name = engine_test::scratch("empty.cur");
        engine_test::write_bytes(name, engine_test::current_file(np, 1, 6.0f, {}));
        io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
        CURCOM(CH);
        io::close(CH);
        // A negative count is kept as it stands in the file, not raised to zero, so code that
        // reads NP after a load must cope with values below zero.
        EXPECT_EQ(CURRENP.NP(), np);
        EXPECT_EQ(CURRENP.AK(), 6.0f);
    }
}

TEST_F(CurrentFile, FileWithMoreElementsThanTheSetHoldsIsRefused) {
    std::string name = engine_test::scratch("big.cur");
    // The count is one above the limit and the file holds the header alone. The refusal must
    // therefore come from the header, before an element record is asked for; otherwise the message
    // would be about a missing record.
    engine_test::write_bytes(name, engine_test::current_file(30001, 1, 6.0f, {}));
    // The block runs in a child process, so its open channel and its exit do not touch this
    // process, and the next block can open the same channel again.
    EXPECT_EXIT(
        {
            io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
            CURCOM(CH);
        },
        ::testing::ExitedWithCode(2), "30001 current elements, more than the 30000");
    EXPECT_EXIT(
        {
            io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
            CURSUM(1.0f, 0.0f, CH);
        },
        ::testing::ExitedWithCode(2), "more than the 30000");
    // The capacity check is called directly here; the message begins with the name the caller
    // passes in.
    EXPECT_EXIT(engine::require_element_capacity(30400, "Vee dipole builder"), ::testing::ExitedWithCode(2),
                "Vee dipole builder: 30400 current elements");
}

TEST_F(CurrentFile, FileShorterThanItsHeaderEndsTheProgramWithAMessage) {
    std::string name = engine_test::scratch("short.cur");
    auto e = two_elements();
    // With one element left the file has two records, while NP = 2 needs a third for the second
    // element: hence "record 3" in the message.
    e.pop_back();
    engine_test::write_bytes(name, engine_test::current_file(2, 1, 6.0f, e));
    EXPECT_EXIT(
        {
            io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
            CURCOM(CH);
        },
        ::testing::ExitedWithCode(2), "ends before record 3");
}

TEST_F(CurrentFile, SumAddsWeightedMomentsKeepsPositionsAndMergesKinds) {
    struct Case {
        // The set keeps its own kind except in two situations: a file of kind 0 gives 0, and kinds
        // 1 and 2 meeting in either order give 0. Thus 2 onto 1 gives 0, but 3 onto 1 stays 1 and
        // 1 onto 5 stays 5.
        int file_kind, before, after;
    } cases[] = {{0, 1, 0}, {0, 2, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}, {2, 1, 0},
                 {1, 1, 1}, {2, 2, 2}, {3, 1, 1}, {1, 5, 5}, {7, 0, 0}, {0, 7, 0}};
    auto file = two_elements();
    std::string name = engine_test::scratch("sum.cur");
    engine_test::write_bytes(name, engine_test::current_file(2, 0, 77.0f, file));
    for (const Case& c : cases) {
        engine_test::write_bytes(name, engine_test::current_file(2, c.file_kind, 77.0f, file));
        // The set has one element and the file two, so NP must grow to 2, while the position of
        // the added element stays zero instead of taking the file's -0.75.
        std::vector<Element> set = {{{5, 6, 7}, {{1, 0}, {0, 1}, {1, 1}}, {{2, 0}, {0, 2}, {2, 2}}}};
        engine_test::set_elements(set, c.before, 1.0f);
        io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
        // The arguments are a power and a phase in degrees: the weight is sqrt(4) = 2 turned by 90
        // degrees.
        CURSUM(4.0f, 90.0f, CH);
        io::close(CH);
        EXPECT_EQ(CURRENP.ITYPE(), c.after) << "file kind " << c.file_kind << " onto " << c.before;
        EXPECT_EQ(CURRENP.NP(), 2);
        EXPECT_EQ(CURRENP.AK(), 77.0f);
        EXPECT_EQ(CURRENP.RP(0)[0], 5.0f);  // positions are the set's own
        EXPECT_EQ(CURRENP.RP(1)[0], 0.0f);
        // Weight 2j: element 1 gets 2j times the file's moments.
        const std::complex<double> w(0.0, 2.0);
        double worst = 0.0;
        for (int k = 0; k < 3; ++k) {
            // For k = 0 this is 1 + 2j (1 + 2j) = -3 + 2j. The sum is formed in double precision
            // so that the reference adds no single-precision rounding of its own.
            std::complex<double> wj = num::D(set[0].j[k]) + w * num::D(file[0].j[k]);
            std::complex<double> wm = num::D(set[0].m[k]) + w * num::D(file[0].m[k]);
            worst = std::max(worst, std::abs(num::D(CURRENJ.CJ(0)[k]) - wj) / std::abs(wj));
            worst = std::max(worst, std::abs(num::D(CURRENM.CM(0)[k]) - wm) / std::abs(wm));
        }
        EXPECT_LT(worst, 1e-6) << "worst relative error " << worst;
    }
}

TEST_F(CurrentFile, SumWithZeroPowerTakesHeaderButLeavesMoments) {
    auto file = two_elements();
    std::string name = engine_test::scratch("sum0.cur");
    engine_test::write_bytes(name, engine_test::current_file(2, 2, 50.0f, file));
    std::vector<Element> set = {{{5, 6, 7}, {{1, 0}, {0, 1}, {1, 1}}, {{2, 0}, {0, 2}, {2, 2}}}};
    engine_test::set_elements(set, 1, 1.0f);
    io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
    // A zero power makes the weight zero. The header is still merged: NP and AK come from the
    // file, and kind 2 onto kind 1 gives 0.
    CURSUM(0.0f, 33.0f, CH);
    EXPECT_EQ(CURRENP.NP(), 2);
    EXPECT_EQ(CURRENP.AK(), 50.0f);
    EXPECT_EQ(CURRENP.ITYPE(), 0);
    for (int k = 0; k < 3; ++k) {
        // Exact equality is meant: adding nothing must not change a single moment by a rounding.
        EXPECT_EQ(CURRENJ.CJ(0)[k], set[0].j[k]);
        EXPECT_EQ(CURRENM.CM(0)[k], set[0].m[k]);
    }
}

TEST_F(CurrentFile, ScaleMultipliesEveryMomentByTheWeight) {
    auto e = two_elements();
    engine_test::set_elements(e, 0, 9.0f);
    // Power 1 at phase 0 is a weight of exactly 1, so the moments must come back unchanged, with
    // no tolerance.
    SCACOM(1.0f, 0.0f);
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(CURRENJ.CJ(i)[k], e[i].j[k]);
            EXPECT_EQ(CURRENM.CM(i)[k], e[i].m[k]);
        }
    // Scaling works in place and accumulates over calls. The first call changed nothing, so the
    // expected values below can still start from the original moments.
    SCACOM(4.0f, 90.0f);
    double worst = 0.0;
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k) {
            std::complex<double> wj = std::complex<double>(0, 2) * num::D(e[i].j[k]);
            std::complex<double> wm = std::complex<double>(0, 2) * num::D(e[i].m[k]);
            worst = std::max(worst, std::abs(num::D(CURRENJ.CJ(i)[k]) - wj) / std::abs(wj));
            worst = std::max(worst, std::abs(num::D(CURRENM.CM(i)[k]) - wm) / std::abs(wm));
        }
    EXPECT_LT(worst, 1e-6) << "worst relative error " << worst;
    // Scaling touches the moments alone; count, kind, wavenumber and positions stay as set.
    EXPECT_EQ(CURRENP.NP(), 2);
    EXPECT_EQ(CURRENP.ITYPE(), 0);
    EXPECT_EQ(CURRENP.AK(), 9.0f);
    EXPECT_EQ(CURRENP.RP(1)[1], 3.0f);
}

}  // namespace

namespace {

// The record codec alone: every word of an element record, area and normal
// included, against bytes built by shifts; decoding gives the fields back.
TEST(CurrentRecordCodec, EncodesEveryWordAndDecodesItBack) {
    const auto e = two_elements();
    engine::CurrentElement x;
    for (int k = 0; k < 3; ++k) {
        x.position[k] = e[0].p[k];
        x.J[k] = e[0].j[k];
        x.M[k] = e[0].m[k];
        // Nonzero area and normal are needed here because CURSAV writes those words as zero, which
        // leaves the codec as the way to check their places.
        x.normal[k] = 0.375f;
    }
    x.area = 2.5e-5f;
    const auto bytes = engine::encode_element(x);
    const auto want = engine_test::current_file(1, 2, 1.0f, {e[0]}, 2.5e-5f, 0.375f);
    ASSERT_EQ(want.size(), 2u * 76u);
    // The offset skips the header record. An element fills its 76 bytes exactly: 3 position, 1
    // area, 3 normal, 6 J and 6 M words make 19 words of 4 bytes.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), want.begin() + 76));
    const engine::CurrentElement back = engine::decode_element(bytes.data());
    // Encoding moves bits without arithmetic, so the decoded fields must be equal, not merely
    // close.
    EXPECT_EQ(back.position, x.position);
    EXPECT_EQ(back.area, x.area);
    EXPECT_EQ(back.normal, x.normal);
    EXPECT_EQ(back.J, x.J);
    EXPECT_EQ(back.M, x.M);

    engine::CurrentHeader h;
    h.NP = 1;
    h.ITYPE = 2;
    h.AK = 1.0f;
    const auto head = engine::encode_header(h);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), want.begin()));
    const engine::CurrentHeader hb = engine::decode_header(head.data());
    EXPECT_EQ(hb.NP, 1);
    EXPECT_EQ(hb.ITYPE, 2);
    EXPECT_EQ(hb.AK, 1.0f);
}

// No current file ever holds a word that is not a finite number: a set with
// one (NaN or infinite position, moment or wavenumber) ends the program with
// a message before CURSAV writes anything, and a single record written
// through the codec with one ends it before that record; the file keeps every
// byte it had.
TEST_F(CurrentFile, NonFiniteWordsNeverReachTheFile) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        // A plain function pointer accepts only lambdas without captures, which is why the bad
        // value is handed over as an argument.
        void (*spoil)(std::vector<Element>& e, float& k, float bad);
        float bad;
    };
    const Case cases[] = {
        {"NaN position", [](std::vector<Element>& e, float&, float bad) { e[1].p[2] = bad; }, nan},
        {"infinite electric moment", [](std::vector<Element>& e, float&, float bad) { e[0].j[1] = {0.0f, bad}; }, inf},
        {"infinite magnetic moment", [](std::vector<Element>& e, float&, float bad) { e[1].m[0] = {-bad, 0.0f}; }, inf},
        {"NaN wavenumber", [](std::vector<Element>&, float& k, float bad) { k = bad; }, nan},
    };
    for (const Case& c : cases) {
        const std::string name = engine_test::scratch("spoilt.cur");
        // Four records, one more than the save would write, so a header or element written before
        // the refusal would show up as a changed byte.
        const std::vector<unsigned char> old(4 * 76, 0x5A);
        engine_test::write_bytes(name, old);
        auto e = two_elements();
        float k = 31.4159f;
        c.spoil(e, k, c.bad);
        engine_test::set_elements(e, 0, k);
        // If the save wrongly succeeded, the child would leave with code 0 and fail the match on
        // code 2.
        EXPECT_EXIT(
            {
                io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
                CURSAV(CH);
                std::exit(0);
            },
            ::testing::ExitedWithCode(2), "not a finite number")
            << c.what;
        // The child's memory is gone, but the file on disk is shared, so this process can check
        // what the child left there.
        EXPECT_EQ(engine_test::file_bytes(name), old) << c.what;
    }
    // one record through the codec
    const std::string name = engine_test::scratch("record.cur");
    const std::vector<unsigned char> old(3 * 76, 0x5A);
    engine_test::write_bytes(name, old);
    engine::CurrentElement cell;
    // The area is spoilt because a save of the whole set writes zero there; a bad area can reach
    // the file only through the single-record path.
    cell.area = nan;
    // Element numbers count from 1 and the header takes record 1, so element 2 is reported as
    // record 3.
    EXPECT_EXIT(
        {
            io::open_direct(CH, name, engine::CURRENT_RECORD_BYTES);
            engine::write_current_element(CH, 2, cell);
            std::exit(0);
        },
        ::testing::ExitedWithCode(2), "record 3 would hold a value that is not a finite number");
    EXPECT_EQ(engine_test::file_bytes(name), old);
}

}  // namespace
