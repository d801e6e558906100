#include <gtest/gtest.h>

#include "dialogue.h"
#include "io.h"

TEST(Nyes, Basic) {
    io::test_begin("yes\n");
    INPUTL.INUNIT = 5;
    int d = 0;
    EXPECT_EQ(NYES(d), 1);
    io::test_end();
}
