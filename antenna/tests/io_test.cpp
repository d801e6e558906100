#include <gtest/gtest.h>

#include "io.h"

TEST(FreeFormat, Basic) {
    EXPECT_EQ(io::free_format({1, 0.25f, std::string("x")}), " 1 0.25 x");
}
