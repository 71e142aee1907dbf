/*
 * Asks the base style for a measure and multiplies those of marks, scroll bars and small icons by
 * the desktop's font factor.
 */
#include "controls/window/ScaledMarksStyle.h"

#include <cmath>

#include "controls/window/DesktopFontScale.h"

int ScaledMarksStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const {
    const int base = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
        case PM_ScrollBarExtent:
        case PM_SmallIconSize:
        case PM_ButtonIconSize:
        case PM_TabBarIconSize:
        case PM_ListViewIconSize:
            // Rounds to the nearest pixel instead of cutting off: a base of 13 at factor 1.5 is
            // 19.5 and gives 20.
            return static_cast<int>(std::lround(base * DesktopFontScale::factor()));
        default:
            return base;
    }
}
