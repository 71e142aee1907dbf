// How large the main window draws its skin: the factor its fonts, the skin's pictures and the
// skin's lengths are multiplied by. By default (Automatic) a normal window shows the skin at
// its own size, and a maximized or full-screen window, which a person watches from across the
// room, at the TV size: the factor grows with the window's height, 1.7 on a 1080-line screen.
// A size the user picked on the Display page holds whatever the window does.
#pragma once

#include "controls/window/SkinScale.h"

class TvScale {
public:
    // The height at which the TV size is the skin's own size: a maximized window of this
    // height or less draws at factor 1.
    static constexpr int kReferenceHeight = 640;
    static constexpr double kLargest = 4;
    // The smallest factor a Text size asks for, and the least a window too small for the skin
    // draws it at.
    static constexpr double kSmallest = 0.5;
    // At the TV size the desktop's text grows this much more than the skin: the skin's own
    // text is larger than the desktop's (20 px column titles over a 12 px desktop font), and at
    // 1.4 a 12 px desktop font gives capitals of 20 px on a 1080-line screen while the widest
    // dialog (the Display page) still fits the screen.
    static constexpr double kDesktopTextGrowth = 1.4;

    // The factor for the Display page's TextScale value (CConfigDisplay: 0 Automatic, else a
    // percentage), whether the window is maximized or full screen, and its height. Automatic
    // factors are rounded to twentieths, so that a few pixels of height do not redraw the skin.
    static double factorFor(int setting, bool large, int windowHeight);

    double factor() const { return factor_; }
    // True when the factor changed.
    bool set(double factor);
    // A length of the skin at this factor.
    int length(int pixels) const { return scaledLength(pixels, factor_); }

private:
    double factor_ = 1;
};
