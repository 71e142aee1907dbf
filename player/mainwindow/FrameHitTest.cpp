/*
 * Sorts a press into grip, column gap or caption, and holds a frame drag to the smallest window
 * size. The tests in hitTest run in order of priority, so the grip wins where it overlaps a gap,
 * and the caption is what remains.
 */
#include "player/mainwindow/FrameHitTest.h"

#include <algorithm>

namespace FrameHitTest {

namespace {

bool inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

Hit hitTest(int clientWidth, int clientHeight, POINT point, const RECT (&gaps)[3]) {
    const RECT client{0, 0, clientWidth, clientHeight};
    if (!inside(client, point))
        return Hit::Outside;
    const RECT grip{clientWidth - kGripSize, clientHeight - kGripSize, clientWidth, clientHeight};
    if (inside(grip, point))
        return Hit::ResizeGrip;
    for (const RECT& gap : gaps) {
        if (inside(gap, point))
            return Hit::ColumnGap;
    }
    return Hit::Caption;
}

void clampSizing(int edge, RECT& rect) {
    // The edge opposite the dragged one is the anchor: with right at 900, a left edge dragged to
    // 600 is put back to 400.
    if (edge == Left || edge == TopLeft || edge == BottomLeft)
        rect.left = std::min(rect.left, rect.right - kMinWidth);
    if (edge == Top || edge == TopLeft || edge == TopRight)
        rect.top = std::min(rect.top, rect.bottom - kMinHeight);
    if (edge == Right || edge == TopRight || edge == BottomRight)
        rect.right = std::max(rect.right, rect.left + kMinWidth);
    if (edge == Bottom || edge == BottomLeft || edge == BottomRight)
        rect.bottom = std::max(rect.bottom, rect.top + kMinHeight);
}

}  // namespace FrameHitTest
