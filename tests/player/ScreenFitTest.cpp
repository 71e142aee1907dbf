// The main window opens inside the screen's available area, whatever size it was saved at.
#include "player/mainwindow/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

// Size is settled along with position: a window larger than the area shrinks to it, but the
// minimum wins over the area, so 480x360 still gives 500x400.
TEST(ScreenFitTest, TheWindowOpensInsideTheAvailableArea) {
    const QSize minimum(500, 400);
    // A 1024x768 screen with a 32-pixel panel at the top.
    const QRect small(0, 32, 1024, 736);
    struct Case {
        const char* what;
        QRect wanted;
        // False means there is no saved position: the window is centred, as 600x500 goes to x
        // (1024-600)/2 = 212 and y 32+(736-500)/2 = 150. True keeps the position and moves it only
        // as far as needed: x 800 becomes 1024-700 = 324.
        bool placed;
        QRect available;
        QRect expected;
    } cases[] = {
        {"the default size, first start", QRect(0, 0, 1100, 780), false, small,
         QRect(0, 32, 1024, 736)},
        {"a small default is centred", QRect(0, 0, 600, 500), false, small,
         QRect(212, 150, 600, 500)},
        {"saved where it fits", QRect(100, 100, 700, 500), true, small,
         QRect(100, 100, 700, 500)},
        {"saved past the right and bottom", QRect(800, 600, 700, 500), true, small,
         QRect(324, 268, 700, 500)},
        {"saved above and left of the area", QRect(-300, 0, 700, 500), true, small,
         QRect(0, 32, 700, 500)},
        {"saved on a larger screen", QRect(200, 150, 1600, 1000), true, small,
         QRect(0, 32, 1024, 736)},
        {"never below the minimum", QRect(0, 0, 1100, 780), false, QRect(0, 0, 480, 360),
         QRect(0, 0, 500, 400)},
        {"a second screen to the right", QRect(2500, 100, 800, 600), true,
         QRect(1920, 0, 1280, 1024), QRect(2400, 100, 800, 600)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitOnScreen(c.wanted, c.placed, c.available, minimum), c.expected) << c.what;
}

}  // namespace
