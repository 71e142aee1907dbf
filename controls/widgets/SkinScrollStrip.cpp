/*
 * Lays out a vertical scroll bar and converts both ways between list positions and thumb
 * positions. layout() fixes the bar, arrows, track and travel, and placeThumb() then moves the
 * thumb and recomputes the two page areas, so it needs a strip that layout() has filled. The
 * static conversions work on plain numbers, and their result reaches the strip through
 * placeThumb().
 */
#include "controls/widgets/SkinScrollStrip.h"

#include <algorithm>
#include <cstdint>

SkinScrollStrip SkinScrollStrip::layout(const QRect& inner, int scrollWidth, int partHeight) {
    SkinScrollStrip strip;
    const int top = inner.top();
    const int bottom = top + inner.height();
    strip.bar = QRect(inner.left() + inner.width() - scrollWidth, top, scrollWidth, inner.height());
    const int left = strip.bar.left();
    strip.upArrow = QRect(left, top, scrollWidth, partHeight);
    strip.downArrow = QRect(left, bottom - partHeight, scrollWidth, partHeight);
    const int trackTop = top + partHeight;
    strip.track = QRect(left, trackTop, scrollWidth, std::max(0, bottom - partHeight - trackTop));
    strip.travel = strip.track.height() - partHeight;
    // The thumb gets its size before placeThumb() runs, which reads the thumb's height to find
    // where the page-down area starts.
    strip.thumb = QRect(left, trackTop, scrollWidth, partHeight);
    strip.placeThumb(trackTop);
    return strip;
}

int SkinScrollStrip::thumbTopForList(const QRect& track, int travel, int topIndex, int rowCount,
                                     int visibleRows) {
    const int64_t range = int64_t{rowCount} - visibleRows;
    int64_t offset = 0;
    // With 100 rows, 20 visible, travel 120 and topIndex 40 the offset is 40 * 120 / 80 = 60. The
    // product is 64-bit so that long lists do not overflow.
    if (topIndex > 0 && range > 0 && travel > 0)
        offset = int64_t{topIndex} * travel / range;
    return clampThumbTop(track, travel,
                         static_cast<int>(std::min<int64_t>(track.top() + offset, INT32_MAX)));
}

int SkinScrollStrip::clampThumbTop(const QRect& track, int travel, int top) {
    return std::clamp(top, track.top(), track.top() + std::max(0, travel));
}

int SkinScrollStrip::topIndexForThumb(const QRect& track, int travel, int thumbTop, int rowCount,
                                      int visibleRows) {
    const int64_t range = int64_t{rowCount} - visibleRows;
    if (travel <= 0 || range <= 0)
        return 0;
    // Offset 60 of travel 120 over 80 hidden rows gives back row 40.
    const int64_t offset = clampThumbTop(track, travel, thumbTop) - track.top();
    return static_cast<int>(offset * range / travel);
}

void SkinScrollStrip::placeThumb(int top) {
    const int thumbTop = clampThumbTop(track, travel, top);
    thumb.moveTop(thumbTop);
    const int left = bar.left();
    const int width = bar.width();
    pageUp = QRect(left, track.top(), width, std::max(0, thumbTop - track.top()));
    const int thumbBottom = thumbTop + thumb.height();
    const int trackBottom = track.top() + track.height();
    pageDown = QRect(left, thumbBottom, width, std::max(0, trackBottom - thumbBottom));
}

int SkinScrollStrip::hitTest(const QPoint& point) const {
    const std::pair<const QRect*, int> order[] = {{&upArrow, SB_LINEUP},
                                                  {&downArrow, SB_LINEDOWN},
                                                  {&pageUp, SB_PAGEUP},
                                                  {&thumb, SB_THUMBTRACK},
                                                  {&pageDown, SB_PAGEDOWN}};
    // The first match wins, so where a short bar makes parts overlap, the arrows come before the
    // thumb.
    for (const auto& [rect, part] : order)
        if (rect->contains(point))
            return part;
    return kNoScrollPart;
}
