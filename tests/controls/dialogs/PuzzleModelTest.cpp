#include "controls/dialogs/PuzzleModel.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/controls/PuzzleBoards.h"

namespace {

TEST(PuzzleModelTest, TheStartLayoutStandsOnItsCells) {
    PuzzleModel model;
    const auto drawn = boardFrom(kStartBoard);
    for (int i = 0; i < PuzzleModel::kBlocks; ++i) {
        const PuzzleBlock& b = model.block(i);
        const PuzzleBlock& d = drawn[static_cast<size_t>(i)];
        EXPECT_EQ(std::tie(b.height, b.width, b.column, b.row),
                  std::tie(d.height, d.width, d.column, d.row))
            << "block " << i;
    }
    EXPECT_EQ(model.block(PuzzleModel::kBlack).width, 2);
    EXPECT_EQ(model.block(PuzzleModel::kBlack).height, 2);
    const RECT black = model.blockRect(PuzzleModel::kBlack);
    EXPECT_EQ(black.left, 50);
    EXPECT_EQ(black.top, 5);
    EXPECT_EQ(black.right, 135);  // two cells and the gap between them
    EXPECT_EQ(black.bottom, 90);
    const RECT corner = model.blockRect(9);
    EXPECT_EQ(corner.left, 140);
    EXPECT_EQ(corner.top, 185);
    EXPECT_EQ(corner.right, 180);
    EXPECT_EQ(corner.bottom, 225);
    // The two empty cells, a gap and a point off the board hold no block.
    for (POINT p : {POINT{60, 200}, POINT{110, 200}, POINT{47, 20}, POINT{300, 10}})
        EXPECT_EQ(model.blockAt(p), -1) << p.x << "," << p.y;
    EXPECT_EQ(model.blockAt(POINT{60, 150}), 6);
    EXPECT_FALSE(model.blackAtExit());
}

TEST(PuzzleModelTest, CanMoveKeepsBlocksOnTheBoardAndApart) {
    const PuzzleModel model;
    struct Case {
        int block, dx, dy;
        BOOL expected;
    } cases[] = {
        {6, 0, 40, TRUE},    // into the empty cell below
        {6, 40, 0, FALSE},   // onto block 7
        {8, 40, 0, TRUE},    // into the empty cell on its right
        {8, 0, 40, FALSE},   // off the bottom
        {0, -40, 0, FALSE},  // off the left
        {9, 40, 0, FALSE},   // off the right
        {6, 0, 0, FALSE},    // no shift at all
        {7, 3, 0, TRUE},     // a few pixels into the gap towards block 5
        {7, 6, 0, FALSE},    // past the gap onto block 5
        {10, 0, 40, FALSE},  // no such block
    };
    for (const Case& c : cases)
        EXPECT_EQ(model.canMove(c.block, c.dx, c.dy), c.expected)
            << c.block << " by " << c.dx << "," << c.dy;
}

TEST(PuzzleModelTest, MoveBlockStepsOneCellOnlyWhenTheCellIsFree) {
    PuzzleModel model;
    model.moveBlock(6, 0, 17);  // any downward motion asks for the cell below
    EXPECT_EQ(model.block(6).row, 4);
    model.moveBlock(7, 5, 0);  // block 5 is there: nothing moves
    EXPECT_EQ(model.block(7).column, 2);
    model.moveBlock(7, -1, 0);  // the cell block 6 left is free now
    EXPECT_EQ(model.block(7).column, 1);

    // Once the black block is out, moves are no longer checked.
    model.setFreeMoves(TRUE);
    model.moveBlock(PuzzleModel::kBlack, 0, 40);
    EXPECT_EQ(model.block(PuzzleModel::kBlack).row, 1);
}

TEST(PuzzleModelTest, APressPushesTheBlockAwayFromWhereItWasPressed) {
    struct Case {
        const char* name;
        std::vector<std::string> board;
        POINT press;
        BOOL decided;
        POINT step;
    };
    // Block 6 is 40 x 40 in every board: at (1, 3) its rectangle is (50, 140)-(90, 180), at
    // (1, 4) (50, 185)-(90, 225) and at (2, 3) (95, 140)-(135, 180).
    const std::vector<std::string> leftRight = {"0112", "0112", "3445", "3785", ".6.9"};
    const std::vector<std::string> downUp = {"0112", "0112", "3.45", "3645", "7.89"};
    const std::vector<std::string> rightDown = {"0112", "0112", "3445", "36.5", "7.89"};
    const std::vector<std::string> leftDown = {"0112", "0112", "3445", "3.65", "78.9"};
    const std::vector<std::string> rightUp = {"0112", "0112", "3.45", "36.5", "7889"};
    const std::vector<std::string> leftUp = {"0112", "0112", "34.5", "3.65", "7889"};
    const Case cases[] = {
        {"only down free", kStartBoard, {60, 150}, TRUE, {0, 40}},
        {"nothing free", kStartBoard, {60, 20}, FALSE, {}},
        {"left half goes right", leftRight, {60, 200}, TRUE, {40, 0}},
        {"middle goes right", leftRight, {70, 200}, TRUE, {40, 0}},
        {"right half goes left", leftRight, {80, 200}, TRUE, {-40, 0}},
        {"upper half goes down", downUp, {70, 150}, TRUE, {0, 40}},
        {"lower half goes up", downUp, {70, 170}, TRUE, {0, -40}},
        {"near top-right goes down", rightDown, {85, 145}, TRUE, {0, 40}},
        {"near bottom-left goes right", rightDown, {55, 175}, TRUE, {40, 0}},
        {"tie goes right", rightDown, {70, 160}, TRUE, {40, 0}},
        {"near top-left goes down", leftDown, {100, 145}, TRUE, {0, 40}},
        {"near bottom-right goes left", leftDown, {130, 175}, TRUE, {-40, 0}},
        {"near top-left goes right", rightUp, {55, 145}, TRUE, {40, 0}},
        {"near bottom-right goes up", rightUp, {85, 175}, TRUE, {0, -40}},
        {"near top-right goes left", leftUp, {130, 145}, TRUE, {-40, 0}},
        {"near bottom-left goes up", leftUp, {100, 175}, TRUE, {0, -40}},
    };
    for (const Case& c : cases) {
        PuzzleModel model;
        model.setLayout(boardFrom(c.board));
        const int block = model.blockAt(c.press);
        ASSERT_GE(block, 0) << c.name;
        POINT step{99, 99};
        EXPECT_EQ(model.pressStep(block, c.press, step), c.decided) << c.name;
        if (c.decided) {
            EXPECT_EQ(step.x, c.step.x) << c.name;
            EXPECT_EQ(step.y, c.step.y) << c.name;
        }
    }
}

}  // namespace
