// Blocks for pictures and stores that are written in full at once, in huge pages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/HugePages.h"

TEST(HugePagesTest, AHugeBlockStartsOnAHugePageAndHoldsWhatWasAsked) {
    constexpr size_t kHuge = size_t{2} << 20;
    // A byte, just under and at one huge page, and the main window's picture at its default
    // size (1100 x 780 at 4 bytes a pixel), which ends part way into its second huge page.
    for (const size_t bytes : {size_t{1}, kHuge - 1, kHuge, size_t{1100} * 780 * 4}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<unsigned char*>(platform::takeHugeBlock(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % kHuge, 0U);
        std::memset(block, 0xA5, bytes);
        EXPECT_EQ(block[0], 0xA5);
        EXPECT_EQ(block[bytes - 1], 0xA5);
        platform::releaseHugeBlock(block);
    }
    // A size that rounding up to a huge page would wrap around to a small one is refused.
    EXPECT_EQ(platform::takeHugeBlock(std::numeric_limits<size_t>::max()), nullptr);
    EXPECT_EQ(platform::takeHugeBlock(std::numeric_limits<size_t>::max() - kHuge + 2), nullptr);
}
