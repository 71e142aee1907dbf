#include "util/Misc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/LogCapture.h"
#include "util/Logger.h"

namespace {

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool sameFont(const LOGFONT& a, const LOGFONT& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline &&
           a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::strcmp(a.lfFaceName, b.lfFaceName) == 0;
}

LOGFONT arial() {
    LOGFONT font;
    font.lfHeight = -12;
    font.lfWeight = 400;
    font.lfPitchAndFamily = 1;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

}  // namespace

TEST(MiscTest, Win32ErrorTextIsTheSystemTextOrEmpty) {
    const CString notFound = Win32ErrorText(ENOENT);
    EXPECT_FALSE(notFound.IsEmpty());
    EXPECT_EQ(notFound.Find('\r'), -1);
    EXPECT_EQ(notFound.Find('\n'), -1);
    EXPECT_EQ(Win32ErrorText(99999), "");
    EXPECT_EQ(Win32ErrorText(0xFFFFFFFF), "");
}

TEST(MiscTest, RectangleOperations) {
    RECT rect{10, 10, 30, 40};
    EXPECT_TRUE(sameRect(RectMoveTo(rect, 0, 5), RECT{0, 5, 20, 35}));
    EXPECT_TRUE(sameRect(RectSetWidth(rect, 7), RECT{0, 5, 7, 35}));
    EXPECT_TRUE(sameRect(RectSetHeight(rect, -5), RECT{0, 5, 7, 0}));
    RectMoveTo(rect, -10, -20);
    EXPECT_TRUE(sameRect(rect, RECT{-10, -20, -3, -25}));
    const POINT topRight = RectTopRight(RECT{1, 2, 3, 4});
    const POINT bottomLeft = RectBottomLeft(RECT{1, 2, 3, 4});
    EXPECT_EQ(topRight.x, 3);
    EXPECT_EQ(topRight.y, 2);
    EXPECT_EQ(bottomLeft.x, 1);
    EXPECT_EQ(bottomLeft.y, 4);
}

TEST(MiscTest, FontTextRoundTrip) {
    const CString text = LogFontToFontString(arial());
    EXPECT_EQ(text, "FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Arial");
    EXPECT_TRUE(IsValidFontString(text));
    LOGFONT back;
    FontStringToLogFont(text, back);
    EXPECT_TRUE(sameFont(back, arial()));

    LOGFONT full;
    full.lfHeight = INT32_MIN;
    full.lfWidth = INT32_MAX;
    full.lfEscapement = -1;
    full.lfOrientation = 0x0ABCDEF0;
    full.lfWeight = 700;
    full.lfItalic = 0xFF;
    full.lfUnderline = 0x80;
    full.lfStrikeOut = 1;
    full.lfCharSet = 0xEE;
    full.lfOutPrecision = 2;
    full.lfClipPrecision = 3;
    full.lfQuality = 4;
    full.lfPitchAndFamily = 0x7F;
    std::strcpy(full.lfFaceName, "Times New Roman");
    const CString fullText = LogFontToFontString(full);
    EXPECT_EQ(fullText,
              "80000000 7FFFFFFF FFFFFFFF 0ABCDEF0 000002BC FF 80 01 EE 02 03 04 7F "
              "Times New Roman");
    FontStringToLogFont(fullText, back);
    EXPECT_TRUE(sameFont(back, full));
    // Lower-case digits read the same.
    FontStringToLogFont(CString(fullText).MakeLower(), back);
    EXPECT_EQ(back.lfWidth, INT32_MAX);
    EXPECT_EQ(back.lfCharSet, 0xEE);
}

TEST(MiscTest, FontFaceNameLimits) {
    const std::string numbers =
        "FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 ";
    LOGFONT font;
    FontStringToLogFont((numbers + std::string(40, 'F')).c_str(), font);
    EXPECT_EQ(std::string(font.lfFaceName), std::string(31, 'F'));

    // A face array filled to its end without a zero is still written only up to its size.
    LOGFONT unterminated = arial();
    std::memset(unterminated.lfFaceName, 'G', sizeof unterminated.lfFaceName);
    EXPECT_EQ(LogFontToFontString(unterminated).str(), numbers + std::string(32, 'G'));

    // Short and garbled texts: no face, numbers that cannot be read are 0.
    const char* const texts[] = {"", "0", "FFFFFFF4", "zz", numbers.c_str()};
    for (const char* text : texts) {
        std::strcpy(font.lfFaceName, "Old");
        FontStringToLogFont(text, font);
        EXPECT_STREQ(font.lfFaceName, "") << text;
    }
    FontStringToLogFont("FFFFFFF4 junk", font);
    EXPECT_EQ(font.lfHeight, -12);
    EXPECT_EQ(font.lfWidth, 0);
    FontStringToLogFont(nullptr, font);
    EXPECT_EQ(font.lfHeight, 0);
}

TEST(MiscTest, ColourTexts) {
    EXPECT_EQ(RgbToString(RGB(255, 0, 0)), "255,0,0");
    EXPECT_EQ(RgbToString(RGB(10, 20, 30)), "10,20,30");

    struct Case {
        const char* text;
        BOOL result;
        COLORREF colour;  // kept at the start value 0x00ABCDEF when the result is FALSE
    };
    const Case cases[] = {
        {"10,20,30", TRUE, 1971210},
        {"10, 20, 30", TRUE, RGB(10, 20, 30)},
        {"10 20 30", TRUE, RGB(10, 20, 30)},
        {" 1 , 1 , 1 ", TRUE, RGB(1, 1, 1)},
        {" 1  1  1  1 ", TRUE, RGB(1, 1, 1)},
        {"256,300,-1", TRUE, RGB(0, 44, 255)},
        {"red,green,blue", TRUE, RGB(0, 0, 0)},
        {"12abc,7,8", TRUE, RGB(12, 7, 8)},
        {"99999999999999999999,1,1", TRUE, RGB(255, 1, 1)},
        {"10,20", FALSE, 0x00ABCDEF},
        {"", FALSE, 0x00ABCDEF},
        {",", FALSE, 0x00ABCDEF},
        {"0,0,", FALSE, 0x00ABCDEF},
        {" , ,, ", FALSE, 0x00ABCDEF},
    };
    for (const Case& c : cases) {
        COLORREF colour = 0x00ABCDEF;
        EXPECT_EQ(StringToRgb(c.text, colour), c.result) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
    COLORREF colour = 5;
    EXPECT_FALSE(StringToRgb(nullptr, colour));
    EXPECT_EQ(colour, 5u);
}

TEST(MiscTest, FormatHMS) {
    struct Case {
        int seconds;
        const char* text;
        int hours, minutes, secs;
    };
    const Case cases[] = {
        {0, "00:00:00", 0, 0, 0},
        {3725, "01:02:05", 1, 2, 5},
        {360000, "100:00:00", 100, 0, 0},
        {-1, "00:00:-1", 0, 0, -1},
        {INT_MAX, "596523:14:07", 596523, 14, 7},
        {INT_MIN, "-596523:-14:-8", -596523, -14, -8},
    };
    for (const Case& c : cases) {
        char buffer[kFormatHMSMaxBytes + 4];
        std::memset(buffer, '#', sizeof buffer);
        int h = 0, m = 0, s = 0;
        EXPECT_EQ(FormatHMS(c.seconds, h, m, s, buffer), static_cast<int>(std::strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(buffer[kFormatHMSMaxBytes], '#');
        EXPECT_EQ(h, c.hours);
        EXPECT_EQ(m, c.minutes);
        EXPECT_EQ(s, c.secs);
    }
    // The sized form cuts the text to the buffer.
    char small[9];
    int h = 0, m = 0, s = 0;
    EXPECT_EQ(FormatHMS(360000, h, m, s, small, sizeof small), 8);
    EXPECT_STREQ(small, "100:00:0");
    EXPECT_EQ(FormatHMS(3725, h, m, s, small, 1), 0);
    EXPECT_STREQ(small, "");
}

TEST(MiscTest, LogHexDumpWritesOneLogLine) {
    testsupport::LogCapture log;
    ASSERT_TRUE(log.opened());
    const char bytes[] = {0x00, 0x7F, static_cast<char>(0x80), static_cast<char>(0xFF)};
    LogHexDump(bytes, 4);
    LogHexDump(bytes, 0);
    logger.level = 0;
    LogHexDump(bytes, 4);
    EXPECT_EQ(log.text(), "00 7f 80 ff \r\n\r\n");
}
