// The marks, captions and columns of the other windows at the TV size, measured on the real
// program's screenshots (scripts/check-tv-marks.sh).
#include "tests/player/XvfbScript.h"

namespace {

TEST(TvMarksXvfbTest, UnderXvfbMarksCaptionsAndColumnsGrowWithTheTvSize) {
    runXvfbScript("check-tv-marks.sh", {JUKOVANT_BINARY});
}

}  // namespace
