#include "util/CURLEncode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    std::string in;
    std::string out;
};

}  // namespace

TEST(CURLEncodeTest, EncodesUnsafeBytesAsUpperCaseHex) {
    const Case cases[] = {
        {"", ""},
        {"AZaz09", "AZaz09"},
        {"-_.*()'", "-_.*()'"},
        {"a b", "a%20b"},
        {"\xE9", "%E9"},
        {"~", "%7E"},
        {"{|}\x7F", "%7B%7C%7D%7F"},
        {"\x01\t\r\n\xFF", "%01%09%0D%0A%FF"},
        {"\"<>%\\^[]`+$,@:;/!#?=&",
         "%22%3C%3E%25%5C%5E%5B%5D%60%2B%24%2C%40%3A%3B%2F%21%23%3F%3D%26"},
        {std::string("a\0b", 3), "a%00b"},
    };
    const CURLEncode encoder;
    for (const Case& c : cases) {
        EXPECT_EQ(encoder.Encode(CString(c.in)).str(), c.out) << c.in;
    }
}

TEST(CURLEncodeTest, OnlyLettersDigitsAndSixMarksAreSafe) {
    const CURLEncode encoder;
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || (c != 0 && std::strchr("'()*-._", c));
        EXPECT_EQ(CURLEncode::isUnsafe(c), !safe) << byte;
        const CString one(std::string(1, c));
        EXPECT_EQ(encoder.Encode(one).GetLength(), safe ? 1 : 3) << byte;
        EXPECT_EQ(encoder.Decode(encoder.Encode(one)).str(), one.str()) << byte;
    }
}

TEST(CURLEncodeTest, DecodesHexPairsAndTurnsBadOnesIntoAZeroByte) {
    using namespace std::string_literals;
    const Case cases[] = {
        {"%41%62+", "Ab+"},
        {"%e9%E9", "\xE9\xE9"},
        {"a+b%20c", "a+b c"},
        {"%4", "\0"s},
        {"%", "\0"s},
        {"100%", "100\0"s},
        {"a%zz1",
         "a\0"s
         "1"},
        {"%%41",
         "\0"s
         "1"},
        {"%4g", "\0"s},
        {"plain", "plain"},
    };
    const CURLEncode encoder;
    for (const Case& c : cases) {
        EXPECT_EQ(encoder.Decode(CString(c.in)).str(), c.out) << c.in;
    }
}

TEST(CURLEncodeTest, PunctuationAndControlTextSurvivesTheRoundTrip) {
    // Every ASCII punctuation character but the hyphen, some of them twice.
    const std::string punctuation = "!\"#$%&'()*+,./:;<=>?@[\\]^_`{|}~@%+&=#\\\"!?/:";
    ASSERT_EQ(punctuation.size(), 43u);
    const CString text(std::string("abc 123 ") + punctuation + "\r\n\t");
    ASSERT_EQ(text.GetLength(), 54);

    const CURLEncode encoder;
    const CString encoded = encoder.Encode(text);
    for (const char c : encoded.str()) {
        EXPECT_TRUE(c == '%' || !CURLEncode::isUnsafe(c)) << encoded.str();
    }
    EXPECT_EQ(encoder.Decode(encoded), text);
}
