/*
 * Computes where a slider's knob lies and which position a point means, along one axis chosen by
 * the horizontal flag. layout() measures the client rectangle and the knob; knobStart() then turns
 * a position into a coordinate, which placeKnob() applies to the knob rectangle. Sums run in 64
 * bits or floating point and are clamped back to int at the end.
 */
#include "controls/widgets/SliderTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Truncates toward zero like a C cast, without the undefined result of a value out of range.
int64_t truncateClamped(double value) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
    // std::clamp would let a NaN through to the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -kLimit, kLimit));
}

int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

}  // namespace

RECT SliderTrack::knobRest(bool horizontal, SIZE channel, SIZE knob) {
    const LONG dw = channel.cx - knob.cx;
    const LONG dh = channel.cy - knob.cy;
    RECT r;
    if (horizontal) {
        r.left = 0;
        r.top = dh < 0 ? 0 : dh / 2;
        r.right = dw > 4 ? knob.cx : channel.cx / 4;
        r.bottom = dh < 0 ? channel.cy : knob.cy + dh / 2;
    } else {
        r.left = dw < 0 ? 0 : dw / 2;
        r.top = 0;
        r.right = dw < 0 ? channel.cx : knob.cx + dw / 2;
        r.bottom = dh > 4 ? knob.cy : channel.cy / 4;
    }
    return r;
}

SliderTrack SliderTrack::layout(bool horizontal, const RECT& client, SIZE channel, SIZE knob) {
    SliderTrack track;
    track.horizontal = horizontal;
    // The rest rectangle starts at 0 along the axis, not at the client's start; placeKnob() moves
    // it into place.
    track.knob = knobRest(horizontal, channel, knob);
    track.start = horizontal ? client.left : client.top;
    track.end = horizontal ? client.right : client.bottom;
    track.length = track.end - track.start;
    track.knobLength =
        horizontal ? track.knob.right - track.knob.left : track.knob.bottom - track.knob.top;
    return track;
}

int SliderTrack::knobStart(int position, int range) const {
    double fraction;
    if (range == 0)
        fraction = horizontal ? 0.0 : 1.0;
    else if (horizontal)
        fraction = (static_cast<double>(position) + 1) / range;
    else
        fraction = (static_cast<double>(range) - position + 1) / range;
    // On a horizontal track from 0 to 200 with a knob of 20, position 50 of 100 gives 102 - 10 =
    // 92.
    int64_t s = truncateClamped(fraction * length) - knobLength / 2 + start;
    if (end - s < knobLength)
        s = int64_t{end} - knobLength;
    // Tested after the end, so a knob longer than its track starts at the track's start.
    if (s < int64_t{start} + 3)
        s = start;
    return clampToInt(s);
}

int SliderTrack::positionAt(POINT point, int range) const {
    if (end == 0)
        return 0;
    const LONG c = horizontal ? point.x : point.y;
    const double fraction = (static_cast<double>(c) - start + 1) / end;
    // Points off the track are not clamped here, so the result can fall outside 0 to range.
    const int64_t along = truncateClamped(fraction * range);
    return clampToInt(horizontal ? along : int64_t{range} - along);
}

void SliderTrack::placeKnob(int startAt) {
    if (horizontal) {
        knob.left = startAt;
        knob.right = clampToInt(int64_t{startAt} + knobLength);
    } else {
        knob.top = startAt;
        knob.bottom = clampToInt(int64_t{startAt} + knobLength);
    }
}
