// The geometry of a skinned slider along its axis: where the knob sits for a position, and
// which position a point stands for. Plain values, no window; the slider keeps one and tests
// drive it directly. Rectangles are Windows-style: right and bottom lie just outside.
#pragma once

#include "platform/WinTypes.h"

struct SliderTrack {
    bool horizontal = false;
    int start = 0;       // left (horizontal) or top (vertical) of the client rectangle
    int end = 0;         // right or bottom of the client rectangle
    int length = 0;      // end - start
    int knobLength = 0;  // the knob's size along the axis
    RECT knob;           // the knob's rectangle in client coordinates

    // The knob's rest rectangle for a channel and knob of these sizes: across the axis it is
    // centred on the channel (or spans it when the knob is the larger); along the axis it is
    // the knob's own length, or a quarter of the channel when the channel is at most 4 pixels
    // longer than the knob.
    static RECT knobRest(bool horizontal, SIZE channel, SIZE knob);
    // The track of a client rectangle with the knob at its rest rectangle.
    static SliderTrack layout(bool horizontal, const RECT& client, SIZE channel, SIZE knob);

    // Where the knob starts along the axis for a position already clamped into a range of
    // `range` (maximum - minimum). Positions count from the left (horizontal) or from the
    // bottom (vertical). A knob within 3 pixels of the start is drawn flush with it, and it
    // never runs past the end. With no range the knob rests where position 0 is drawn.
    int knobStart(int position, int range) const;
    // The position a client point stands for, between 0 and range for a point on the track
    // (the minimum is not added). 0 on a track of no size.
    int positionAt(POINT point, int range) const;
    // Moves the knob rectangle along the axis so that it starts at `startAt`.
    void placeKnob(int startAt);
};
