#include "util/BaseC.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Random.h"
#include "tests/support/LogCapture.h"
#include "util/Logger.h"

using testsupport::LogCapture;

TEST(BaseCTest, SingleDigits) {
    LogCapture log;
    EXPECT_EQ(BaseC::DecToSixtyTwoDigit(0), '0');
    EXPECT_EQ(BaseC::DecToSixtyTwoDigit(35), 'Z');
    EXPECT_EQ(BaseC::DecToSixtyTwoDigit(61), 'z');
    EXPECT_EQ(BaseC::DecToSixtyTwoDigit(62), '*');
    EXPECT_EQ(BaseC::DecToSixtyTwoDigit(-1), '*');
    EXPECT_EQ(BaseC::SixtyTwoDigitToDec('z'), 61);
    EXPECT_EQ(BaseC::SixtyTwoDigitToDec('A'), 10);
    EXPECT_EQ(BaseC::SixtyTwoDigitToDec(123), -1);
    EXPECT_EQ(BaseC::SixtyTwoDigitToDec(-1), -1);
    EXPECT_EQ(BaseC::HexDigitToDec('F'), 15);
    EXPECT_EQ(BaseC::HexDigitToDec('f'), 15);
    EXPECT_EQ(BaseC::HexDigitToDec('z'), -1);
    EXPECT_EQ(log.text(),
              "DecDigitToSixtyTwo error:62\r\n"
              "DecDigitToSixtyTwo error:-1\r\n"
              "Unexpected digit in SixtyTwoDigitToDec:123\r\n"
              "Unexpected digit in SixtyTwoDigitToDec:-1\r\n"
              "Unexpected digit in HexDigitToDec:122\r\n");
}

TEST(BaseCTest, Strings) {
    struct Case {
        const char* hex;
        const char* base62;
    } cases[] = {
        {"0", "0"},
        {"00f", "00F"},
        {"", ""},
        {"3e", "10"},
        {"3d", "z"},
        {"4fabc123", "1SSTKN"},
        {"7fffffffffffffff", "AzL8n0Y58m7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BaseC::HexStringToSixtyTwoString(c.hex), c.base62) << c.hex;
    }
    EXPECT_EQ(BaseC::DecToSixtyTwoString(62), "10");
    EXPECT_EQ(BaseC::DecToSixtyTwoString(61), "z");
    EXPECT_EQ(BaseC::DecToSixtyTwoString(0), "");
    EXPECT_EQ(BaseC::DecToSixtyTwoString(-5), "");

    EXPECT_EQ(BaseC::SixtyTwoStringToHexString("F"), "f");
    EXPECT_EQ(BaseC::SixtyTwoStringToHexString("00F"), "00f");
    EXPECT_EQ(BaseC::SixtyTwoStringToHexString("0"), "00");
    EXPECT_EQ(BaseC::SixtyTwoStringToHexString(""), "0");
    for (const char* hex : {"4fabc123", "3d", "1", "7fffffffffffffff", "abcdef0123"}) {
        EXPECT_EQ(BaseC::SixtyTwoStringToHexString(BaseC::HexStringToSixtyTwoString(hex)), hex);
    }
}

TEST(BaseCTest, BadDigitsAndOverflowAreLogged) {
    LogCapture log;
    logger.level = 0;  // the digit lines go through log(), the summaries through write()
    EXPECT_EQ(BaseC::HexStringToSixtyTwoString("ffffffffffffffff"), "");
    EXPECT_EQ(BaseC::HexStringToSixtyTwoString("1" + std::string(16, '0')), "");
    EXPECT_EQ(BaseC::HexStringToSixtyTwoString("12g"), "");
    EXPECT_EQ(BaseC::HexStringToSixtyTwoString("0000000000000000000001"),
              "000000000000000000000"
              "1");
    EXPECT_EQ(BaseC::SixtyTwoStringToHexString("AzL8n0Y58m8"), "");  // 2^63
    EXPECT_EQ(BaseC::SixtyTwoStringToHexString("a-b"), "");
    logger.level = 1;
    EXPECT_EQ(log.text(),
              "overflow HexStringToSixtyTwoString ffffffffffffffff\r\n"
              "overflow HexStringToSixtyTwoString 10000000000000000\r\n"
              "unexpected h in hTo62:12g\r\n"
              "overflow SixtyTwoStringToHexString AzL8n0Y58m8\r\n"
              "unexpected digit in SixtyTwoStringToHexString: 45\r\n");
}

TEST(RandomTest, RandomIntStaysInRange) {
    platform::jv_srand(99);
    for (int i = 0; i < 200000; ++i) {
        ASSERT_EQ(RandomInt(1), 0);
        const int r = RandomInt(1 << 30);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 1 << 30);
    }
    // The largest generator value still maps below n.
    EXPECT_LT(static_cast<int>(32767.0 * static_cast<double>(1.0f / 32767.0f) * (1 << 30)),
              1 << 30);
}
