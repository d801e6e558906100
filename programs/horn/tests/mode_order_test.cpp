// Whole runs of the circular-horn programs with Bessel orders that have no
// cut-off root the scan can find: the order 2^31 - 1 (whose Bessel values
// once ran a recurrence of 2^31 steps each, and whose J_N' formed the order
// 2^31), orders 19 and 20 (whose J_N underflowed to 0 at the scan's first
// points and counted as a root at KC a = 0.05) and TE18 (first root at
// 20.1).  From the answer file each ends the run with status 1 and a
// message naming the mode; each run is stopped after 60 s, which counts as
// a failure.
#include <gtest/gtest.h>

#include <string>

#include "built_program.h"

namespace {

TEST(ModeOrders, WithoutACutoffRootBelowTheScanAreRefused) {
    struct Case {
        const char* exe;
        std::string type_and_order;  // mode type, then order and zero
        std::string message;
    };
    const Case cases[] = {
        {DERNOL_EXE, "2\n2147483647 1\n", "TE mode of Bessel order 2147483647, zero 1 refused"},
        {DERNOL_EXE, "3\n2147483647 1\n", "TM mode of Bessel order 2147483647, zero 1 refused"},
        {LORVAK_EXE, "2\n2147483647 3\n", "TE mode of Bessel order 2147483647, zero 3 refused"},
        {DERNOL_EXE, "2\n19 1\n", "TE mode of Bessel order 19, zero 1 refused"},
        {DERNOL_EXE, "3\n20 1\n", "TM mode of Bessel order 20, zero 1 refused"},
        {LORVAK_EXE, "2\n18 1\n", "TE mode of Bessel order 18, zero 1 refused"},
    };
    for (const Case& c : cases) {
        const std::string answers = "n\n20\n3\n200\n1\n" + c.type_and_order + "0 0\n-200 0\n0\n12\n0\n1\nr.nmr\nn\nn\n";
        const test_program::Run run =
            test_program::run_fresh(c.exe, "2\na.ans\n2 3 1\n", {{"a.ans", answers}}, "timeout 60");
        EXPECT_EQ(run.status, 1) << c.type_and_order << "\n" << run.console << run.errors;
        EXPECT_NE(run.console.find(c.message + ": no such cut-off root below KC a = 20"), std::string::npos)
            << c.type_and_order << "\n" << run.console;
        EXPECT_EQ(run.console.find("bad argument n in bessj"), std::string::npos) << c.type_and_order;
        EXPECT_EQ(run.file("a.ans"), answers);
        for (const char* listing : {"dernol.out", "lorvak.out"}) {
            EXPECT_EQ(run.file(listing).find("NaN"), std::string::npos) << listing;
            EXPECT_EQ(run.file(listing).find("Inf"), std::string::npos) << listing;
        }
    }
}

}  // namespace
