// The normalized mutual resistance file: exact bytes of a small table,
// rewriting in place, reading back, plane angles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "io.h"
#include "resistance_file.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// A file in the running test's own fresh folder (removed when the test ends).
fs::path scratch(const std::string& name) { return test_scratch::file(name); }

std::vector<unsigned char> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_table(const fs::path& p, const resistance_file::Header& h, const std::vector<std::vector<float>>& planes) {
    resistance_file::open_for_writing(resistance_file::WRITE_CHANNEL, p.string());
    resistance_file::write_header(resistance_file::WRITE_CHANNEL, h);
    for (std::size_t k = 0; k < planes.size(); ++k)
        resistance_file::write_plane(resistance_file::WRITE_CHANNEL, static_cast<int>(k + 1), h.NSPC, planes[k].data());
    io::close(resistance_file::WRITE_CHANNEL);
}

// Sweep 0.5 to 2.0 step 0.5 (4 spacings), two planes: 12 records, 48 bytes.
// Expected bytes written out by hand from the IEEE single-precision bit
// patterns: 2.0 = 0x40000000, 0.5 = 0x3F000000, 1.0 = 0x3F800000,
// -0.25 = 0xBE800000, 0.125 = 0x3E000000, -1.5 = 0xBFC00000, 0.75 = 0x3F400000.
TEST(ResistanceFile, SmallTableIsByteExact) {
    const fs::path p = scratch("small.nmr");
    resistance_file::Header h;
    h.EGAINL = 2.0f;
    h.NSPC = 4;
    h.NCUT = 2;
    h.SPC0 = 0.5f;
    h.DSPC = 0.5f;
    write_table(p, h, {{1.0f, -0.25f, 0.125f, 0.0f}, {0.5f, -1.5f, 2.0f, 0.75f}});
    const std::vector<unsigned char> expected = {
        0x00, 0x00, 0x00, 0x40,  // EGAINL 2.0
        0x04, 0x00, 0x02, 0x00,  // NSPC 4, NCUT 2
        0x00, 0x00, 0x00, 0x3F,  // SPC0 0.5
        0x00, 0x00, 0x00, 0x3F,  // DSPC 0.5
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0xBE, 0x00, 0x00, 0x00, 0x3E, 0x00, 0x00, 0x00, 0x00,  // plane 1
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0xC0, 0xBF, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x3F,  // plane 2
    };
    EXPECT_EQ(bytes_of(p), expected);
}

// A shorter table written over a longer one under the same name: the new
// header and values at the front, the old tail behind the new last record.
TEST(ResistanceFile, RewriteInPlaceKeepsTheOldTail) {
    const fs::path p = scratch("rewrite.nmr");
    resistance_file::Header longer;
    longer.EGAINL = 4.0f;
    longer.NSPC = 6;
    longer.NCUT = 2;
    longer.SPC0 = 0.25f;
    longer.DSPC = 0.25f;
    write_table(p, longer, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    const auto before = bytes_of(p);
    ASSERT_EQ(before.size(), 64u);

    resistance_file::Header shorter = longer;
    shorter.EGAINL = 2.0f;
    shorter.NSPC = 4;
    shorter.DSPC = 0.5f;
    write_table(p, shorter, {{-1, -2, -3, -4}, {-5, -6, -7, -8}});
    const auto after = bytes_of(p);
    ASSERT_EQ(after.size(), 64u);
    // records 13 to 16 (bytes 48-63) are those of the longer table
    EXPECT_TRUE(std::equal(after.begin() + 48, after.end(), before.begin() + 48));

    resistance_file::open_for_reading(56, p.string());
    resistance_file::Header back;
    ASSERT_TRUE(resistance_file::read_header(56, back));
    EXPECT_EQ(back.NSPC, 4);
    EXPECT_EQ(back.NCUT, 2);
    EXPECT_EQ(back.EGAINL, 2.0f);
    EXPECT_EQ(back.SPC0, 0.25f);
    EXPECT_EQ(back.DSPC, 0.5f);
    std::array<float, 4> plane{};
    ASSERT_TRUE(resistance_file::read_plane(56, 2, back.NSPC, plane.data()));
    EXPECT_EQ(plane, (std::array<float, 4>{-5, -6, -7, -8}));
    // the old tail beyond the header's table: records 13 to 16 of the longer table
    std::array<float, 4> stale{};
    ASSERT_TRUE(resistance_file::read_plane(56, 3, 4, stale.data()));
    EXPECT_EQ(stale, (std::array<float, 4>{9, 10, 11, 12}));
    // a plane that lies beyond the end of the file
    EXPECT_FALSE(resistance_file::read_plane(56, 4, 4, plane.data()));
    io::close(56);
}

TEST(ResistanceFile, PlaneAnglesDivideTheQuadrant) {
    EXPECT_EQ(resistance_file::plane_angle(1, 1), 0.0f);
    const std::array<float, 3> three = {resistance_file::plane_angle(1, 3), resistance_file::plane_angle(2, 3),
                                        resistance_file::plane_angle(3, 3)};
    EXPECT_EQ(three, (std::array<float, 3>{0.0f, 45.0f, 90.0f}));
    double worst = 0.0;
    for (int p = 1; p <= 91; ++p) worst = std::max(worst, std::fabs(resistance_file::plane_angle(p, 91) - (p - 1.0)));
    EXPECT_EQ(worst, 0.0) << "91 planes are one degree apart";
    EXPECT_EQ(resistance_file::value_record(1, 1, 4), 5);
    EXPECT_EQ(resistance_file::value_record(2, 4, 4), 12);
}

}  // namespace
