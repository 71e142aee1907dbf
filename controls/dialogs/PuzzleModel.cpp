/*
 * Keeps the blocks as cell positions and works out their pixel rectangles on demand, so a move
 * leaves nothing else to update. canMove judges a pixel shift against the board and the other
 * blocks; pressStep asks it about four directions and proposes a step without moving anything.
 * moveBlock takes just the signs of a shift and changes the cells. resetLayout restores the start
 * and turns free moves off.
 */
#include "controls/dialogs/PuzzleModel.h"

#include <cmath>

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// One cell is 40 pixels and two are 85, the gap between them included. Larger blocks would need
// more gaps added here.
int span(int cells) {
    return cells * PuzzleModel::kCell + (cells == 2 ? PuzzleModel::kGap : 0);
}

}  // namespace

// The order matters: the second entry is the black block that kBlack names. The layout leaves
// columns 1 and 2 of the bottom row empty, the two cells the first moves need.
void PuzzleModel::resetLayout() {
    // height, width, column, row
    blocks_ = {{{2, 1, 0, 0},
                {2, 2, 1, 0},
                {2, 1, 3, 0},
                {2, 1, 0, 2},
                {1, 2, 1, 2},
                {2, 1, 3, 2},
                {1, 1, 1, 3},
                {1, 1, 2, 3},
                {1, 1, 0, 4},
                {1, 1, 3, 4}}};
    freeMoves_ = FALSE;
}

RECT PuzzleModel::cellsRect(const PuzzleBlock& block) {
    const LONG left = block.column * kPitch + kGap;
    const LONG top = block.row * kPitch + kGap;
    return RECT{left, top, left + span(block.width), top + span(block.height)};
}

RECT PuzzleModel::blockRect(int index) const {
    return cellsRect(block(index));
}

int PuzzleModel::blockAt(POINT point) const {
    for (int i = 0; i < kBlocks; ++i) {
        const RECT r = blockRect(i);
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return -1;
}

// The end position alone is tested, not the way there, so a long shift could pass over a block
// unnoticed.
BOOL PuzzleModel::canMove(int index, int dx, int dy) const {
    if ((dx == 0 && dy == 0) || index < 0 || index >= kBlocks)
        return FALSE;
    RECT shifted = blockRect(index);
    shifted.left += dx;
    shifted.right += dx;
    shifted.top += dy;
    shifted.bottom += dy;
    if (!inside(shifted, kBounds))
        return FALSE;
    for (int i = 0; i < kBlocks; ++i) {
        if (i != index && overlap(shifted, blockRect(i)))
            return FALSE;
    }
    return TRUE;
}

void PuzzleModel::moveBlock(int index, int dx, int dy) {
    if (index < 0 || index >= kBlocks)
        return;
    const int sx = sign(dx);
    const int sy = sign(dy);
    // A step right tests a shift of 45 across and 5 down. The 5 stays within the gap: a one-cell
    // block in row 0 then ends at 50, where the block below begins, and touching edges do not
    // overlap. A step left tests -35, which still reaches into the neighbouring cell.
    if (canMove(index, sx * kCell + kGap, sy * kCell + kGap) || freeMoves_) {
        blocks_[static_cast<std::size_t>(index)].column += sx;
        blocks_[static_cast<std::size_t>(index)].row += sy;
    }
}

bool PuzzleModel::blackAtExit() const {
    return block(kBlack).column == kExitColumn && block(kBlack).row == kExitRow;
}

int PuzzleModel::pointDistance(POINT a, POINT b) {
    const double dx = static_cast<double>(a.x - b.x);
    const double dy = static_cast<double>(a.y - b.y);
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

BOOL PuzzleModel::pressStep(int index, POINT point, POINT& step) const {
    enum { kLeft, kRight, kDown, kUp };
    // The entries must follow the order of the enum above, since free and chosen index both.
    static constexpr POINT kSteps[] = {{-kCell, 0}, {kCell, 0}, {0, kCell}, {0, -kCell}};
    bool free[4];
    int count = 0;
    for (int d = 0; d < 4; ++d) {
        free[d] = canMove(index, kSteps[d].x, kSteps[d].y) != 0;
        count += free[d] ? 1 : 0;
    }
    if (count == 1) {
        for (int d = 0; d < 4; ++d) {
            if (free[d])
                step = kSteps[d];
        }
        return TRUE;
    }
    if (count != 2)
        return FALSE;

    const RECT r = blockRect(index);
    const POINT topLeft{r.left, r.top};
    const POINT topRight{r.right, r.top};
    const POINT bottomLeft{r.left, r.bottom};
    const POINT bottomRight{r.right, r.bottom};
    // Nearer the first corner than the second: the first choice; a tie takes the second.
    const auto nearer = [point](POINT a, POINT b) {
        return pointDistance(point, a) < pointDistance(point, b);
    };
    // With opposite ways free, the pressed half decides, the exact middle counting as left or
    // upper: for a block from 50 to 90, x = 70 pushes right and 71 left. With ways at a right
    // angle, two opposite corners are compared: for right and down, a press near the top right
    // pushes down and one near the bottom left pushes right.
    int chosen;
    if (free[kLeft] && free[kRight])
        chosen = point.x <= (r.left + r.right) / 2 ? kRight : kLeft;
    else if (free[kDown] && free[kUp])
        chosen = point.y <= (r.top + r.bottom) / 2 ? kDown : kUp;
    else if (free[kRight] && free[kDown])
        chosen = nearer(topRight, bottomLeft) ? kDown : kRight;
    else if (free[kLeft] && free[kDown])
        chosen = nearer(topLeft, bottomRight) ? kDown : kLeft;
    else if (free[kRight] && free[kUp])
        chosen = nearer(topLeft, bottomRight) ? kRight : kUp;
    else
        chosen = nearer(topRight, bottomLeft) ? kLeft : kUp;
    step = kSteps[chosen];
    return TRUE;
}
