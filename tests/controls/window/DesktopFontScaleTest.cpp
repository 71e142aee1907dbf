// The desktop's text drawn larger for the main window's TV size: the application's font and
// the dialog units grow together and come back exactly; a dialog that then asks for more than
// its screen draws its text smaller until it fits, and at its next showing starts again from
// the application's font.
#include "controls/window/DesktopFontScale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QStyle>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>

#include "controls/window/DialogFit.h"
#include "controls/window/WinMapping.h"

namespace {

// Puts the desktop's own size back whatever a test left.
class DesktopFontScaleTest : public ::testing::Test {
protected:
    void TearDown() override { DesktopFontScale::apply(1); }
};

TEST_F(DesktopFontScaleTest, FontAndDialogUnitsGrowTogetherAndComeBackExactly) {
    const QFont own = QApplication::font();
    const int ownPixels = QFontInfo(own).pixelSize();
    const int ownDlu[2] = {dluX(100), dluY(100)};
    for (const double factor : {2.38, 1.5, 0.5}) {
        DesktopFontScale::apply(factor);
        EXPECT_EQ(DesktopFontScale::factor(), factor);
        // Whole pixels, from the desktop's own size each time (not from the last one).
        EXPECT_EQ(QApplication::font().pixelSize(), static_cast<int>(ownPixels * factor + 0.5))
            << factor;
        EXPECT_EQ(DesktopFontScale::desktopFont(), own);
        EXPECT_NEAR(dluX(100), ownDlu[0] * factor, 1) << factor;
        EXPECT_NEAR(dluY(100), ownDlu[1] * factor, 1) << factor;
        // What holds the skin's fonts at their own size does not grow.
        EXPECT_EQ(ownDluX(100), ownDlu[0]);
    }
    DesktopFontScale::apply(1);
    EXPECT_EQ(QApplication::font(), own);
    EXPECT_EQ(dluX(100), ownDlu[0]);
    EXPECT_EQ(dluY(100), ownDlu[1]);
}

// The marks beside the text grow with it: a tick box's and a radio dot's indicator, their
// spacing and the scroll bars; at the desktop's own size they are the style's own again.
TEST_F(DesktopFontScaleTest, MarksGrowWithTheTextAndComeBack) {
    const QStyle::PixelMetric marks[] = {QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
                                         QStyle::PM_ExclusiveIndicatorWidth,
                                         QStyle::PM_ExclusiveIndicatorHeight,
                                         QStyle::PM_ScrollBarExtent};
    std::vector<int> own;
    for (QStyle::PixelMetric metric : marks)
        own.push_back(QApplication::style()->pixelMetric(metric));
    DesktopFontScale::apply(2.38);
    QCheckBox box("Hide Genre");
    for (size_t i = 0; i < std::size(marks); ++i) {
        EXPECT_NEAR(QApplication::style()->pixelMetric(marks[i]), own[i] * 2.38, 1) << i;
        EXPECT_NEAR(box.style()->pixelMetric(marks[i]), own[i] * 2.38, 1) << i;
    }
    DesktopFontScale::apply(1);
    for (size_t i = 0; i < std::size(marks); ++i)
        EXPECT_EQ(QApplication::style()->pixelMetric(marks[i]), own[i]) << i;
}

// A dialog of rows of labels in the application's font, shown on the test screen.
struct Rows {
    QDialog dialog;
    explicit Rows(int rows) {
        auto* grid = new QGridLayout(&dialog);
        for (int i = 0; i < rows; ++i)
            grid->addWidget(new QLabel("A row of text wide enough to matter here", &dialog), i, 0);
    }
};

TEST_F(DesktopFontScaleTest, ADialogLargerThanItsScreenDrawsItsTextSmallerUntilItFits) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int ownPixels = QFontInfo(QApplication::font()).pixelSize();
    // At three times the desktop's size twenty rows do not fit the test screen.
    DesktopFontScale::apply(3);
    Rows big(20);
    ASSERT_GT(big.dialog.layout()->minimumSize().height(), area.height());
    big.dialog.show();
    EXPECT_TRUE(area.contains(big.dialog.frameGeometry())) << big.dialog.frameGeometry().x();
    EXPECT_LE(big.dialog.layout()->minimumSize().height(), area.height());
    const int fitted = QFontInfo(big.dialog.font()).pixelSize();
    EXPECT_LT(fitted, ownPixels * 3);
    EXPECT_GE(fitted, ownPixels);
    big.dialog.hide();

    // A dialog that fits keeps the application's font.
    Rows small(2);
    small.dialog.show();
    EXPECT_EQ(QFontInfo(small.dialog.font()).pixelSize(), ownPixels * 3);

    // Back at the desktop's size the fitted dialog takes the application's font again.
    DesktopFontScale::apply(1);
    big.dialog.show();
    EXPECT_EQ(QFontInfo(big.dialog.font()).pixelSize(), ownPixels);
}

}  // namespace
