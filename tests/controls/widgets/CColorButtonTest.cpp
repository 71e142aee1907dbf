/*
 * Checks the colour palette shared by all colour buttons, the placement of its pop-up and the way
 * a choice reaches the button and the settings. The palette is static: 20 colours and, for each,
 * an age from 1 for the latest used to 20 for the oldest. Choosing a colour renews the age of its
 * cell or, for a new colour, replaces the oldest cell, so the ages must remain a permutation of 1
 * to 20. Tests edit this state directly and compare it with the bytes in the settings.
 */
#include "controls/widgets/CColorButton.h"

#include <gtest/gtest.h>

#include <QTest>
#include <array>

#include "controls/widgets/ColorPalette.h"
#include "controls/window/WinMapping.h"
#include "tests/config/ConfigFixture.h"
#include "tests/controls/ModalDriver.h"

namespace {

class ColorTest : public ConfigFixture {
protected:
    // The palette outlives each test, so it is reset on both sides to keep one test's colours from
    // reaching the next.
    ColorTest() { ColorPalette::reset(); }
    ~ColorTest() override { ColorPalette::reset(); }

    static std::string binary(const char* name, int size) {
        std::string bytes(size, '\0');
        // Default bytes that differ from zero, so that a missing value cannot pass for stored
        // zeros.
        std::string none(size, '\x7f');
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.readBinary(name, bytes.data(), size, none.data());
        return bytes;
    }
    static void setBinary(const char* name, const void* data, int size) {
        RegistryKey key(HKEY_LOCAL_MACHINE, kSettingsKey, FALSE);
        key.writeBinary(name, data, size);
    }
};

TEST_F(ColorTest, AgesMoveOnlyTheCellsMoreRecentThanTheOneChosen) {
    EXPECT_EQ(ColorPalette::colors[10], RGB(255, 251, 240));
    EXPECT_EQ(ColorPalette::ages[10], 20) << "the oldest cell of a fresh palette";
    // Cell 4 drops from 9 to 1, the cells aged 1 to 8 each grow by one, and those aged 10 to 20
    // stay as they are.
    ColorPalette::touch(4);  // age 9
    const std::array<BYTE, 20> expected = {2,  4,  6,  8,  1,  11, 13, 15, 17, 19,
                                           20, 18, 16, 14, 12, 10, 9,  7,  5,  3};
    EXPECT_EQ(ColorPalette::ages, expected);
    EXPECT_TRUE(ColorPalette::isPermutation(ColorPalette::ages));
}

TEST_F(ColorTest, ANewColourTakesTheOldestCellAndAKnownOneItsOwn) {
    const int first = ColorPalette::choose(RGB(1, 2, 3));
    EXPECT_EQ(first, 10);
    EXPECT_EQ(ColorPalette::colors[10], RGB(1, 2, 3));
    EXPECT_EQ(ColorPalette::ages[10], 1);
    // The first choice took cell 10 from age 20 to 1 and raised all others, so cell 9 went from 19
    // to 20.
    EXPECT_EQ(ColorPalette::choose(RGB(4, 5, 6)), 9) << "cell 9 has become the oldest";
    const auto before = ColorPalette::colors;
    // Red is already in cell 13, so only the ages change and no colour is overwritten.
    EXPECT_EQ(ColorPalette::choose(RGB(255, 0, 0)), 13);
    EXPECT_EQ(ColorPalette::colors, before);
}

TEST_F(ColorTest, ThePaletteGoesToTheSettingsAsLittleEndianBytes) {
    ColorPalette::colors[0] = RGB(0x11, 0x22, 0x33);
    ColorPalette::save();
    // 20 cells of 4 bytes; offset 76 below is the last cell, 19 times 4.
    const std::string table = binary("ColorPickerTable", 80);
    // The length is given because the fourth byte is zero and would otherwise end the string
    // early.
    EXPECT_EQ(table.substr(0, 4), std::string("\x11\x22\x33\x00", 4));
    EXPECT_EQ(table.substr(76, 4), std::string("\xff\xff\xff\x00", 4));
    const std::string ages = binary("ColorPickerMRU", 20);
    EXPECT_EQ(ages[0], 1);
    EXPECT_EQ(ages[10], 20);

    // Clears the colour in memory, so the check can pass only if load() read it back.
    ColorPalette::reset();
    ColorPalette::load();
    EXPECT_EQ(ColorPalette::colors[0], RGB(0x11, 0x22, 0x33));
}

TEST_F(ColorTest, BadStoredValuesLeaveThePaletteUsable) {
    ColorPalette::colors[3] = RGB(9, 9, 9);
    const BYTE shortTable[10] = {};
    setBinary("ColorPickerTable", shortTable, sizeof shortTable);
    std::array<BYTE, 20> ages = ColorPalette::builtInAges();
    // With no cell of age 20 there would be no oldest cell to replace, so load() falls back to the
    // built-in ages.
    ages[10] = 19;  // two cells of age 19, none of 20
    setBinary("ColorPickerMRU", ages.data(), 20);
    ColorPalette::load();
    EXPECT_EQ(ColorPalette::colors[3], RGB(9, 9, 9)) << "a wrongly sized table is not read";
    EXPECT_EQ(ColorPalette::ages, ColorPalette::builtInAges());
    EXPECT_EQ(ColorPalette::choose(RGB(7, 7, 7)), 10);

    ages.fill(0);
    setBinary("ColorPickerMRU", ages.data(), 20);
    ColorPalette::load();
    EXPECT_TRUE(ColorPalette::isPermutation(ColorPalette::ages));
}

TEST_F(ColorTest, ThePopUpOpensBelowOrAboveTheButtonAndStaysOnScreen) {
    const QRect screen(0, 0, 1000, 800);
    const QSize popup(80, 120);
    // Below the second button the pop-up would end at 700 + 20 + 120 = 840, past 800, so it goes
    // to 700 - 120 = 580. The third would reach 950 + 80 = 1030, so it moves left by 30 to 920.
    struct Case {
        QRect button;
        QPoint expected;
    } cases[] = {
        {QRect(100, 100, 40, 20), QPoint(100, 120)},  // below
        {QRect(100, 700, 40, 20), QPoint(100, 580)},  // would cross the bottom: above
        {QRect(950, 100, 40, 20), QPoint(920, 120)},  // moved left by the excess
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColorPopup::placement(c.button, popup, screen), c.expected) << c.button.y();
}

TEST_F(ColorTest, AChosenCellBecomesTheButtonsColourAndIsSaved) {
    QWidget parent;
    CColorButton button(&parent);
    int chosen = 0;
    QObject::connect(&button, &CColorButton::colorChosen, [&chosen] { ++chosen; });
    button.setColor(RGB(255, 0, 0));
    // Has to precede click(), which blocks while the pop-up is open.
    whenModal<CColorPopup>([](CColorPopup& popup) {
        EXPECT_EQ(popup.markedCell(), 13) << "the current colour is framed";
        QTest::mouseClick(popup.cell(16), Qt::LeftButton);
    });
    button.click();
    EXPECT_EQ(button.color, RGB(0, 0, 255));
    // One and not two: the earlier setColor call does not emit colorChosen.
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(binary("ColorPickerMRU", 20)[16], 1);

    button.pickOther = [](const QColor&, QWidget*) { return QColor(1, 2, 3); };
    button.finishPopup(CColorPopup::kOtherCode);
    EXPECT_EQ(button.color, RGB(1, 2, 3));
    // An invalid colour stands for a cancelled picker; like a rejected pop-up, it changes neither
    // the colour nor the count.
    button.pickOther = [](const QColor&, QWidget*) { return QColor(); };
    button.finishPopup(CColorPopup::kOtherCode);
    button.finishPopup(QDialog::Rejected);
    EXPECT_EQ(button.color, RGB(1, 2, 3));
    EXPECT_EQ(chosen, 2);
}

}  // namespace
