/*
 * Works out the skin's scale factor and reports whether a new one differs from the one held.
 */
#include "player/mainwindow/TvScale.h"

#include <algorithm>
#include <cmath>

#include "util/Logger.h"

double TvScale::factorFor(int setting, bool large, int windowHeight) {
    if (setting > 0)
        return std::clamp(setting / 100.0, kSmallest, kLargest);
    if (!large || windowHeight <= kReferenceHeight)
        return 1;
    // Height 1080 gives 33.75, rounded to 34 twentieths, which is 1.7.
    const double factor = std::round(20.0 * windowHeight / kReferenceHeight) / 20;
    return std::clamp(factor, 1.0, kLargest);
}

bool TvScale::set(double factor) {
    if (factor == factor_)
        return false;
    factor_ = factor;
    CString line;
    line.Format("TV scale %.2f\r\n", factor_);
    logger.log(line);
    return true;
}
