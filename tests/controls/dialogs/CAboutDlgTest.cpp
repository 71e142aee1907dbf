/*
 * Checks the about box from its text to its hidden extra. The version lines are tested through a
 * plain static function; then a shown dialog is searched for its widgets and grabbed as an image,
 * to compare pixels before and after the pointer enters the hidden button. Last, a click on that
 * button opens the puzzle as a modal child, which a callback armed beforehand inspects and closes.
 */
#include "controls/dialogs/CAboutDlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "controls/dialogs/CBlackOutDlg.h"
#include "controls/widgets/CLinkLabel.h"
#include "controls/widgets/CSkinButton.h"
#include "controls/window/WinMapping.h"
#include "platform/CTime.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/Screenshot.h"

namespace {

TEST(CAboutDlgTest, TheVersionLinesSplitTheBuildTextAtItsFirstBlank) {
    EXPECT_EQ(CAboutDlg::versionText(CAboutDlg::kBuildText),
              "Jukovant version 2.0.2\r\n build 2007-01-16 22:50:18");
    // With no blank the whole text is the version and nothing follows "build "; in the next case
    // the blank is at index 0, so the version is empty and x is the build.
    EXPECT_EQ(CAboutDlg::versionText("3.1"), "Jukovant version 3.1\r\n build ");
    EXPECT_EQ(CAboutDlg::versionText(" x"), "Jukovant version \r\n build x");
}

TEST(CAboutDlgTest, TheBoxShowsItsTextsLinkAndAHiddenButton) {
    CAboutDlg dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.windowTitle(), "About jukovant");

    auto* version = dialog.findChild<QTextEdit*>("317");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->isReadOnly());
    // versionText puts \r\n between the two lines, but the text document holds them as separate
    // blocks, which toPlainText joins with a single \n.
    EXPECT_EQ(version->toPlainText(), "Jukovant version 2.0.2\n build 2007-01-16 22:50:18");
    EXPECT_EQ(version->document()->firstBlock().blockFormat().alignment() & Qt::AlignHCenter,
              Qt::AlignHCenter);

    EXPECT_EQ(dialog.webLink()->getTarget(), CAboutDlg::kWebAddress);
    EXPECT_TRUE(dialog.webLink()->attached());
    const QString year = QString::number(CTime::GetCurrentTime().GetYear());
    EXPECT_TRUE(dialog.findChild<QLabel*>("581")->text().contains(year));

    // The hidden button sits at (5, 5) and looks like the dialog's face until hovered.
    CSkinButton* hidden = dialog.hiddenButton();
    EXPECT_EQ(hidden->pos(), QPoint(5, 5));
    EXPECT_TRUE(hidden->text().isEmpty());
    const QImage face = dialog.grab().toImage();
    const QColor background = dialog.palette().window().color();
    for (QPoint p : {QPoint(5, 5), QPoint(6, 6), hidden->geometry().center()})
        EXPECT_EQ(QColor(face.pixel(p)), background) << p.x() << "," << p.y();
    saveScreenshot(dialog, "about-box");

    // With the pointer over it, it shows a frame and nothing else.
    QTest::mouseMove(hidden, hidden->rect().center());
    QApplication::processEvents();
    ASSERT_TRUE(hidden->isHovered());
    const QImage hovered = dialog.grab().toImage();
    EXPECT_NE(QColor(hovered.pixel(5, 5)), background);
    EXPECT_EQ(QColor(hovered.pixel(hidden->geometry().center())), background);
}

TEST(CAboutDlgTest, TheHiddenButtonOpensThePuzzleFromItsStart) {
    CAboutDlg dialog;
    dialog.show();
    for (int showing = 0; showing < 2; ++showing) {
        // The counter starts at -1, so a callback that never ran fails the check for 0 below.
        int moves = -1;
        bool parentIsAbout = false;
        whenModal<CBlackOutDlg>([&](CBlackOutDlg& puzzle) {
            moves = puzzle.moveCount();
            parentIsAbout = puzzle.parentWidget() == &dialog;
            // This press moves a block, so the first game is left with a move made; the second
            // showing must still begin at 0.
            puzzle.onPress(POINT{60, 150});
            puzzle.reject();
        });
        QTest::mouseClick(dialog.hiddenButton(), Qt::LeftButton);
        EXPECT_EQ(moves, 0) << "a closed game is discarded";
        EXPECT_TRUE(parentIsAbout);
    }
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
