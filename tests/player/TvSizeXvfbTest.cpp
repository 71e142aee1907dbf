// The text of the main window measured on screenshots of a 1920x1080 screen: the TV size when
// maximized and full screen, and the normal window back to the pixel.
#include <gtest/gtest.h>

#include "tests/player/XvfbScript.h"

TEST(TvSizeXvfbTest, UnderXvfbTheTvSizeReadsFromTheSofa) {
    runXvfbScript("check-tv-size.sh", {JUKOVANT_BINARY});
}
