#include "controls/dialogs/CBlackOutDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "controls/dialogs/CBlackOutBoard.h"
#include "controls/window/ManualClock.h"
#include "controls/window/WinMapping.h"
#include "tests/controls/PuzzleBoards.h"
#include "tests/controls/Screenshot.h"
#include "util/ScriptedPrompter.h"

namespace {

// One press below the black block's cells finishes this board: the black block stands right
// above the exit and the two cells under it are empty.
const std::vector<std::string> kOneMoveToGo = {"0234", "0564", "7119", "8119", "8..9"};

COLORREF at(const QImage& image, int x, int y) {
    return toColorRef(QColor(image.pixel(x, y)));
}

// None of these tests shows the dialog before pressing: where a block may go comes from its
// cells, never from what was last painted.
class CBlackOutDlgTest : public ::testing::Test {
protected:
    ScriptedPrompter prompter;
    ScopedPrompter prompterScope{prompter};
};

TEST_F(CBlackOutDlgTest, APressMovesABlockWithOneWayOutAtOnce) {
    struct Case {
        int block;
        POINT press;
        int column, row;
    } cases[] = {
        {6, {60, 150}, 1, 4},  // only down is free
        {8, {20, 200}, 1, 4},  // only right is free
        {9, {160, 200}, 2, 4},
    };
    for (const Case& c : cases) {
        CBlackOutDlg dialog;
        dialog.onPress(c.press);
        EXPECT_EQ(dialog.model().block(c.block).column, c.column) << c.block;
        EXPECT_EQ(dialog.model().block(c.block).row, c.row) << c.block;
        EXPECT_EQ(dialog.moveCount(), 1) << c.block;
        EXPECT_FALSE(dialog.dragging()) << c.block;
    }
}

TEST_F(CBlackOutDlgTest, PressesOffTheBlocksDoNothing) {
    CBlackOutDlg dialog;
    for (POINT p : {POINT{70, 200}, POINT{47, 100}, POINT{1, 1}, POINT{100, 300}}) {
        dialog.onPress(p);
        dialog.onDrag(POINT{p.x + 40, p.y});
        dialog.onRelease();
    }
    EXPECT_EQ(dialog.moveCount(), 0);
    for (int i = 0; i < PuzzleModel::kBlocks; ++i) {
        const RECT r = dialog.model().blockRect(i);
        const RECT start = PuzzleModel().blockRect(i);
        EXPECT_EQ(r.left, start.left) << i;
        EXPECT_EQ(r.top, start.top) << i;
    }
}

TEST_F(CBlackOutDlgTest, ABlockedBlockWaitsForTheMotionAndOneMotionIsOneMove) {
    CBlackOutDlg dialog;
    // Block 4 has no free side: the press only picks it up.
    dialog.onPress(POINT{100, 110});
    EXPECT_TRUE(dialog.dragging());
    EXPECT_EQ(dialog.moveCount(), 0);
    // A small motion into the gap towards blocks 6 and 7 counts as a move, though the cells
    // beyond are taken and the block stays.
    dialog.onDrag(POINT{100, 113});
    EXPECT_EQ(dialog.moveCount(), 1);
    EXPECT_EQ(dialog.model().block(4).row, 2);
    EXPECT_FALSE(dialog.dragging());
    // Further motion without a new press does nothing.
    dialog.onDrag(POINT{100, 150});
    EXPECT_EQ(dialog.moveCount(), 1);

    // After block 6 went down, a motion to the left carries block 7 into its cell.
    dialog.onPress(POINT{60, 150});
    dialog.onPress(POINT{110, 150});  // left and down free: a press near the top-left goes down
    EXPECT_EQ(dialog.model().block(7).row, 4);
    EXPECT_EQ(dialog.moveCount(), 3);
}

TEST_F(CBlackOutDlgTest, TheBlackBlockSlidesOutOnTheTimerAndTheBoxIsPostedAfterwards) {
    ManualClock clock;
    CBlackOutDlg dialog;
    dialog.model().setLayout(boardFrom(kOneMoveToGo));
    dialog.onPress(POINT{60, 150});  // only down is free for the black block
    ASSERT_TRUE(dialog.model().blackAtExit());
    EXPECT_EQ(dialog.moveCount(), 1);
    EXPECT_TRUE(dialog.hasTimer(CBlackOutDlg::kEscapeTimer));
    EXPECT_TRUE(dialog.model().freeMoves());

    // The black block's top is at 140 on row 3; one pixel a 100 ms tick until 238.
    clock.advance(100);
    EXPECT_TRUE(dialog.escaping());
    EXPECT_EQ(dialog.escapeY(), 141);
    EXPECT_EQ(dialog.drawRect(PuzzleModel::kBlack).top, 141);
    clock.advance(96 * 100);
    EXPECT_EQ(dialog.escapeY(), 237);
    EXPECT_FALSE(dialog.finished());
    clock.advance(100);
    EXPECT_TRUE(dialog.finished());
    EXPECT_FALSE(dialog.escaping());
    EXPECT_FALSE(dialog.hasTimer(CBlackOutDlg::kEscapeTimer));
    EXPECT_EQ(dialog.drawRect(PuzzleModel::kBlack).top, CBlackOutDlg::kOutTop);
    // The tick itself showed nothing; the box comes with the posted message.
    EXPECT_EQ(prompter.count(), 0u);
    QApplication::processEvents();
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(prompter.last().caption, "Congratulations");
    EXPECT_EQ(prompter.last().text, "You did it in 1 moves.");

    // Later presses and ticks do nothing.
    dialog.onPress(POINT{160, 100});
    dialog.onDrag(POINT{160, 60});
    clock.advance(1000);
    QApplication::processEvents();
    EXPECT_EQ(dialog.moveCount(), 1);
    EXPECT_EQ(prompter.count(), 1u);

    // Drawn: the black block below the board, the grey exit in the black border.
    dialog.show();
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(at(picture, 70, 300), RGB(0, 0, 0));
    EXPECT_EQ(at(picture, 60, 233), RGB(170, 170, 170));
    EXPECT_EQ(at(picture, 20, 233), RGB(0, 0, 0));
    EXPECT_EQ(at(picture, 20, 20), RGB(255, 0, 0));
    saveScreenshot(dialog, "puzzle-solved");
}

TEST_F(CBlackOutDlgTest, TheBoardTakesMousePressesAndShowsTheStart) {
    CBlackOutDlg dialog;
    dialog.show();
    auto* board = dialog.findChild<CBlackOutBoard*>("521");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->geometry(), QRect(0, 0, 190, 235));
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(20, 200));  // block 8 goes right
    EXPECT_EQ(dialog.model().block(8).column, 1);
    // Now both sides are free: a press in its right half pushes it back left.
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(80, 200));
    EXPECT_EQ(dialog.model().block(8).column, 0);
    EXPECT_EQ(dialog.moveCount(), 2);
    const QImage picture = dialog.grab().toImage();
    EXPECT_EQ(at(picture, 100, 40), RGB(0, 0, 0));  // the black block
    EXPECT_EQ(at(picture, 20, 40), RGB(255, 0, 0));
    EXPECT_EQ(at(picture, 70, 200), toColorRef(dialog.palette().window().color()));
    saveScreenshot(dialog, "puzzle-start");
}

}  // namespace
