// What the captionless main window does with a press at a point of its own, and the smallest
// size a frame drag may give it. Pure functions over rectangles in client coordinates.
#pragma once

#include "platform/WinTypes.h"

namespace FrameHitTest {

enum class Hit {
    Outside,     // not in the client area: the system's own answer
    ResizeGrip,  // the 20 x 20 corner at the bottom right: resizes the window
    ColumnGap,   // a strip between two column titles: drags the column border
    Caption,     // anywhere else: moves the window
};

inline constexpr int kGripSize = 20;
inline constexpr int kMinWidth = 500;
inline constexpr int kMinHeight = 400;

// gaps are the three strips between the genre/artist, artist/album and album/song titles.
Hit hitTest(int clientWidth, int clientHeight, POINT point, const RECT (&gaps)[3]);

// The sizing edges of a frame drag, as the system numbers them.
enum Edge { Left = 1, Right, Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight };
// Keeps a dragged window rectangle at least 500 wide and 400 high, moving only the dragged
// edges.
void clampSizing(int edge, RECT& rect);

}  // namespace FrameHitTest
