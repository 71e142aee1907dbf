// The geometry of the skinned list box's own vertical scroll bar: where its parts lie, where
// the thumb sits for a list position, which part a point hits and which list position a
// dragged thumb stands for. Plain values and pure functions, so the formulas can be checked
// without a window.
#pragma once

#include <QPoint>
#include <QRect>

// Scroll-bar codes. The list box also uses the first four as the ids of its repeat timers.
constexpr int SB_LINEUP = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_ENDSCROLL = 8;
// No part of the bar is pressed.
constexpr int kNoScrollPart = 0x401;

struct SkinScrollStrip {
    QRect bar;
    QRect upArrow;
    QRect downArrow;
    QRect track;
    QRect thumb;
    QRect pageUp;
    QRect pageDown;
    int travel = 0;  // how far the thumb's top can move: track height - part height (may be < 0)

    // The strip scrollWidth wide at the right edge of `inner`, full height: arrows partHeight
    // high at both ends, the track between them (never of negative height), the thumb at the
    // track's top.
    static SkinScrollStrip layout(const QRect& inner, int scrollWidth, int partHeight);

    // Where the thumb's top sits for a list showing row topIndex first, of rowCount rows with
    // visibleRows fitting: topIndex / (rowCount - visibleRows) of the travel, truncated, kept
    // on the track. A list that cannot scroll puts it at the track's top.
    static int thumbTopForList(const QRect& track, int travel, int topIndex, int rowCount,
                               int visibleRows);
    // The thumb top kept on the track: from the track's top to travel below it.
    static int clampThumbTop(const QRect& track, int travel, int top);
    // The first row shown for a thumb whose top is at thumbTop: its distance from the track's
    // top as a share of the travel, times the rows beyond the last page, truncated. 0 when the
    // thumb cannot travel or the list cannot scroll.
    static int topIndexForThumb(const QRect& track, int travel, int thumbTop, int rowCount,
                                int visibleRows);

    // Moves the thumb to top (clamped) and makes the page areas the track above and below it.
    void placeThumb(int top);
    // The part under point, tested in the order up arrow, down arrow, page-up area, thumb,
    // page-down area; kNoScrollPart when it hits none.
    int hitTest(const QPoint& point) const;
};
