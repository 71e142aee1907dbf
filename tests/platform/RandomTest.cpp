#include "platform/Random.h"

#include <gtest/gtest.h>

TEST(RandomTest, FifteenBitRangeAndRepeatableSequence) {
    platform::jv_srand(1);
    const int first[] = {41, 18467, 6334, 26500, 19169};
    for (int expected : first) EXPECT_EQ(platform::jv_rand(), expected);

    platform::jv_srand(12345);
    int seenMax = 0;
    for (int i = 0; i < 100000; ++i) {
        const int r = platform::jv_rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, platform::JV_RAND_MAX);
        seenMax = std::max(seenMax, r);
    }
    EXPECT_GT(seenMax, 32000);
}
