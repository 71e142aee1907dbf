#include "platform/CArchive.h"

#include <gtest/gtest.h>

#include <string>

namespace {

CStringArray arrayOf(std::initializer_list<const char*> items) {
    CStringArray a;
    for (const char* s : items) a.Add(s);
    return a;
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

}  // namespace

TEST(CArchiveTest, EncodesCountsAndLengthsInTheirThreeSizes) {
    EXPECT_EQ(CArchive::Encode(arrayOf({"a", "bc"})), bytes({2, 0, 1, 'a', 2, 'b', 'c'}));
    EXPECT_EQ(CArchive::Encode(CStringArray()), bytes({0, 0}));

    CStringArray one;
    one.Add(CString('x', 300));
    const std::string encoded = CArchive::Encode(one);
    EXPECT_EQ(encoded.substr(0, 5), bytes({1, 0, 0xFF, 0x2C, 0x01}));
    EXPECT_EQ(encoded.size(), 5u + 300);

    one[0] = CString('y', 254);  // the largest one-byte length
    EXPECT_EQ(CArchive::Encode(one).substr(2, 1), bytes({254}));
    one[0] = CString('y', 255);
    EXPECT_EQ(CArchive::Encode(one).substr(2, 3), bytes({0xFF, 0xFF, 0x00}));
    one[0] = CString('z', 0xFFFE);  // the first length that needs 32 bits
    EXPECT_EQ(CArchive::Encode(one).substr(2, 7), bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0}));
}

TEST(CArchiveTest, LargeArraysRoundTrip) {
    CStringArray big;
    for (int i = 0; i < 70000; ++i) big.Add(CString(std::to_string(i)));
    big.Add(CString('w', 70000));
    const std::string encoded = CArchive::Encode(big);
    EXPECT_EQ(encoded.substr(0, 6), bytes({0xFF, 0xFF, 0x71, 0x11, 0x01, 0x00}));  // 70001

    CStringArray back;
    CString error;
    ASSERT_TRUE(CArchive::Decode(encoded, back, error)) << error.str();
    ASSERT_EQ(back.GetSize(), big.GetSize());
    EXPECT_EQ(back[69999], "69999");
    EXPECT_EQ(back[70000].GetLength(), 70000);
}

TEST(CArchiveTest, ReadsUtf16Elements) {
    // "é" stored as UTF-16: FF FE FF, length 1, then E9 00.
    const std::string encoded = bytes({1, 0, 0xFF, 0xFE, 0xFF, 1, 0xE9, 0x00});
    CStringArray back;
    CString error;
    ASSERT_TRUE(CArchive::Decode(encoded, back, error));
    EXPECT_EQ(back[0], "\xC3\xA9");
}

TEST(CArchiveTest, ShortOrGarbledArchivesLeaveTheArrayAlone) {
    const std::string good = CArchive::Encode(arrayOf({"alpha", "beta", "gamma"}));
    const std::string broken[] = {
        "",
        bytes({3}),
        good.substr(0, good.size() - 1),
        good.substr(0, 9),
        bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),              // four thousand million elements
        bytes({1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),  // a 2 GB element
        bytes({1, 0, 0xFF, 0xFE, 0xFF, 0xFF, 0xFE}),              // UTF-16 marker twice
    };
    for (const std::string& b : broken) {
        CStringArray kept = arrayOf({"old"});
        CString error;
        EXPECT_FALSE(CArchive::Decode(b, kept, error)) << b.size();
        EXPECT_FALSE(error.IsEmpty());
        ASSERT_EQ(kept.GetSize(), 1);
        EXPECT_EQ(kept[0], "old");
    }
}
