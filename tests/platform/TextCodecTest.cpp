#include "platform/TextCodec.h"

#include <gtest/gtest.h>

TEST(TextCodecTest, Conversions) {
    using namespace platform;
    EXPECT_EQ(latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
    EXPECT_EQ(utf16leToUtf8(std::string("A\0\xE9\0", 4)), "A\xC3\xA9");
    EXPECT_EQ(utf16beToUtf8(std::string("\0A", 2)), "A");
    // A surrogate pair (U+1F3B5) and a lone surrogate.
    EXPECT_EQ(utf16leToUtf8(std::string("\x3C\xD8\xB5\xDF", 4)), "\xF0\x9F\x8E\xB5");
    EXPECT_EQ(utf16leToUtf8(std::string("\x3C\xD8", 2)), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16leToUtf8(std::string("A", 1)), "\xEF\xBF\xBD");  // odd byte count
    EXPECT_EQ(utf8ToUtf16le("\xF0\x9F\x8E\xB5"), std::string("\x3C\xD8\xB5\xDF", 4));
    EXPECT_EQ(utf8ToUtf16le("\xFF"), std::string("\xFD\xFF", 2));
    EXPECT_TRUE(isValidUtf8("plain \xC3\xA9"));
    EXPECT_FALSE(isValidUtf8("\xC3"));
    EXPECT_FALSE(isValidUtf8("\xC0\xAF"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xED\xA0\x80"));  // encoded surrogate
}
