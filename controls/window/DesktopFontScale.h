// The application's font as the desktop's own times a factor. Every widget that draws in the
// application's font (dialogs, menus, message boxes, Qt's own file boxes), shown now or made
// later, takes the change up; widgets with a font of their own keep it. The style's marks (tick
// boxes, radio dots, scroll bars) grow with it (ScaledMarksStyle). The main window sets the
// factor for its TV size (WindowScale::desktop) and back to 1. User-interface thread only.
#pragma once

#include <QFont>

class DesktopFontScale {
public:
    // Sets the application's font to the desktop's own times factor; at 1 the desktop's own
    // font comes back as it was. The desktop's own is the application's font before the
    // first change.
    static void apply(double factor);
    // The factor in force (1 before the first change).
    static double factor();
    // The desktop's own font.
    static QFont desktopFont();
    // font times factor, in whole pixels.
    static QFont scaledDesktopFont(const QFont& font, double factor);
    // The height in pixels of a font's characters (its pixel size, or its point size at
    // 96 dots an inch).
    static double pixelHeight(const QFont& font);
};
