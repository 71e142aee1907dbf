#include "util/AutoBuffer.h"

#include <gtest/gtest.h>

TEST(AutoBufferTest, ZeroFilledAndReplaceable) {
    AutoBuffer empty;
    EXPECT_EQ(empty.p, nullptr);
    AutoBuffer buffer(16);
    ASSERT_NE(buffer.p, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(buffer.p[i], 0);
    buffer.p[0] = 'x';
    buffer.alloc(4);  // the old block is freed, the new one is zero
    ASSERT_NE(buffer.p, nullptr);
    EXPECT_EQ(buffer.p[0], 0);
    empty.alloc(0);
    EXPECT_EQ(empty.p, nullptr);
}
