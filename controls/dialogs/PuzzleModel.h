// The sliding-block puzzle of the About box: ten blocks on a board of 4 columns and 5 rows,
// and the black 2 x 2 block (index 1) must reach the exit in the middle of the bottom edge.
//
// Cells are 40 pixels with 5-pixel gaps: cell (column, row) starts at (column * 45 + 5,
// row * 45 + 5); a block two cells wide (high) also covers the gap between them. Every test of
// where a block may go works on the rectangles made from the blocks' cells, so the model
// answers the same whatever was last painted. No window code: the board widget and the
// dialog draw and drive it.
#pragma once

#include <array>
#include <cstddef>

#include "platform/WinTypes.h"

struct PuzzleBlock {
    int height = 1;  // in cells
    int width = 1;
    int column = 0;
    int row = 0;
};

class PuzzleModel {
public:
    static constexpr int kBlocks = 10;
    static constexpr int kBlack = 1;
    static constexpr int kColumns = 4;
    static constexpr int kRows = 5;
    static constexpr int kCell = 40;
    static constexpr int kGap = 5;
    static constexpr int kPitch = kCell + kGap;
    static constexpr RECT kBounds{0, 0, 190, 235};
    // The opening in the bottom edge, exactly under columns 1 and 2.
    static constexpr RECT kExit{50, 232, 135, 235};
    // The cell the black block's top-left corner stands on when it covers the exit.
    static constexpr int kExitColumn = 1;
    static constexpr int kExitRow = 3;

    PuzzleModel() { resetLayout(); }

    void resetLayout();
    // Puts every block where the layout says (a position to play from).
    void setLayout(const std::array<PuzzleBlock, kBlocks>& blocks) { blocks_ = blocks; }

    const PuzzleBlock& block(int index) const { return blocks_[static_cast<std::size_t>(index)]; }
    BOOL freeMoves() const { return freeMoves_; }
    void setFreeMoves(BOOL on) { freeMoves_ = on; }

    // The pixel rectangle of a block at its cells (right and bottom just outside).
    RECT blockRect(int index) const;
    static RECT cellsRect(const PuzzleBlock& block);
    // The first block whose rectangle holds the point; -1 when none does.
    int blockAt(POINT point) const;

    // TRUE when the block shifted by (dx, dy) pixels lies wholly inside the board and overlaps
    // no other block; FALSE for a zero shift or an index out of range.
    BOOL canMove(int index, int dx, int dy) const;
    // Moves the block one cell in the direction of the signs of dx and dy when the way is
    // free (a shift of one cell plus the gap across each moving axis, of the gap across a
    // still one), or unchecked once freeMoves is set.
    void moveBlock(int index, int dx, int dy);
    // TRUE when the black block covers the exit.
    bool blackAtExit() const;

    // The step a press at point on block index makes at once: TRUE with step set when exactly
    // one direction is free, or two and the press's place decides between them (the block is
    // pushed away from where it was pressed); FALSE when none, three or four are free, and the
    // next motion of the pointer decides.
    BOOL pressStep(int index, POINT point, POINT& step) const;

    // Euclidean distance truncated to whole pixels.
    static int pointDistance(POINT a, POINT b);

private:
    std::array<PuzzleBlock, kBlocks> blocks_;
    BOOL freeMoves_ = FALSE;
};
