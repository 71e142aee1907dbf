// Where the main window opens: inside the part of the screen that windows may take (the
// available area, without panels and docks), however large it was saved or made.
#pragma once

#include <QRect>
#include <QSize>

// The window's place: as large as wanted but no larger than the area (and never smaller than
// minimum), moved in from every edge it would cross. A window without a saved place (placed
// false) is centred in the area.
QRect fitOnScreen(const QRect& wanted, bool placed, const QRect& available, const QSize& minimum);
