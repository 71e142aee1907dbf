/*
 * Checks the conversions between Windows drawing values and Qt's: colours, dialog units, fonts and
 * text. Each test feeds literal values through the mapping functions, and where a reverse function
 * exists, fonts, colours and text are sent back through it to show what survives. The tests share
 * only the logFont builder and depend on no order.
 */
#include "controls/window/WinMapping.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cstring>

namespace {

LOGFONT logFont(LONG height, LONG weight, const char* face, BYTE pitch = 0) {
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfPitchAndFamily = pitch;
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

TEST(WinMappingTest, ColoursStayBgrInDataAndTurnIntoRgbToPaint) {
    const COLORREF orange = RGB(255, 128, 0);
    // COLORREF keeps red in the lowest byte, so 255, 128, 0 reads 0x0080FF; QRgb has red above
    // green and blue, under an opaque alpha byte.
    EXPECT_EQ(orange, 0x000080FFu);
    const QColor colour = toQColor(orange);
    EXPECT_EQ(colour.red(), 255);
    EXPECT_EQ(colour.green(), 128);
    EXPECT_EQ(colour.blue(), 0);
    EXPECT_EQ(toColorRef(colour), orange);
    EXPECT_EQ(toQRgb(orange), 0xFFFF8000u);
}

TEST(WinMappingTest, DialogUnitsUseFixedBaseUnits) {
    // The expected values follow from base units of 6 by 13 with fractions dropped: 343 * 6 / 4 =
    // 514.5 gives 514, and 14 * 13 / 8 = 22.75 gives 22.
    EXPECT_EQ(dluRect(8, 64, 343, 14), QRect(12, 104, 514, 22));
    EXPECT_EQ(dluX(375), 562);
    EXPECT_EQ(dluY(87), 141);
}

TEST(WinMappingTest, NegativeHeightIsPixelsAndTheWindowsSansFacesMapToTheDesktops) {
    const QFont font = fontFromLogFont(logFont(-12, 700, "Arial"));
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.family(), desktopSansFamily());
    EXPECT_EQ(fontFromLogFont(logFont(-20, 400, "MS Sans Serif")).family(), desktopSansFamily());

    const LOGFONT back = logFontFromFont(font);
    EXPECT_EQ(back.lfHeight, -12);
    EXPECT_EQ(back.lfWeight, 700);
}

TEST(WinMappingTest, PositiveHeightIsTheCellHeight) {
    const QFont font = fontFromLogFont(logFont(20, 400, ""));
    // A cell holds ascent and descent, so the pixel size must come out below 20; 21 leaves one
    // pixel for rounding.
    EXPECT_LE(QFontMetrics(font).height(), 21);
    EXPECT_LT(font.pixelSize(), 20);
}

TEST(WinMappingTest, FixedPitchWithoutAFaceTakesTheDesktopsFixedFont) {
    LOGFONT builtIn = logFont(16, 300, "", 1);
    const QFont font = fontFromLogFont(builtIn);
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(font.family(), desktopFixedFamily());
    EXPECT_EQ(logFontFromFont(font).lfPitchAndFamily, 1);
}

TEST(WinMappingTest, StylesAndTextsRoundTrip) {
    LOGFONT styled = logFont(-14, 400, "DejaVu Serif");
    styled.lfItalic = styled.lfUnderline = styled.lfStrikeOut = 1;
    const QFont font = fontFromLogFont(styled);
    EXPECT_TRUE(font.italic() && font.underline() && font.strikeOut());
    EXPECT_STREQ(logFontFromFont(font).lfFaceName, "DejaVu Serif");

    // These characters take several bytes each in UTF-8, so a conversion byte by byte would not
    // compare equal.
    const CString text = "Grüße 日本";
    EXPECT_EQ(fromQString(toQString(text)), text);
}

}  // namespace
