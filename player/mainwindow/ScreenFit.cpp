/*
 * Sizes the window first, then places it, since centring and edge shifts depend on the final size.
 * An empty area gives back the wanted rectangle untouched.
 */
#include "player/mainwindow/ScreenFit.h"

#include <algorithm>

QRect fitOnScreen(const QRect& wanted, bool placed, const QRect& available, const QSize& minimum) {
    if (available.isEmpty())
        return wanted;
    // The minimum is applied last, so it beats the area: wanted 1000, area 600 and minimum 800
    // give 800.
    const int width = std::max(minimum.width(), std::min(wanted.width(), available.width()));
    const int height = std::max(minimum.height(), std::min(wanted.height(), available.height()));
    QRect place(wanted.topLeft(), QSize(width, height));
    if (!placed)
        place.moveCenter(available.center());
    // The left and top edges win where the window cannot fit: its buttons stay reachable.
    place.moveRight(std::min(place.right(), available.right()));
    place.moveBottom(std::min(place.bottom(), available.bottom()));
    place.moveLeft(std::max(place.left(), available.left()));
    place.moveTop(std::max(place.top(), available.top()));
    return place;
}
