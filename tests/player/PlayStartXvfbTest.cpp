// jukovant with its window and its sound going to a PulseAudio null sink of its own, recorded
// from the sink's monitor: the first Play, Play after Stop and Play of a song resumed after a
// restart each begin with the sample they should (scripts/check-play-start.sh).
#include <gtest/gtest.h>

#include "tests/player/XvfbScript.h"
#include "tests/support/PulseNullSink.h"

namespace {

TEST(PlayStartXvfbTest, UnderXvfbEveryStartFromStoppedBeginsWithItsFirstSample) {
    if (!PulseNullSink::installed())
        GTEST_SKIP() << "PulseAudio (pulseaudio, pulseaudio-utils) is not installed";
    runXvfbScript("check-play-start.sh", {JUKOVANT_BINARY});
}

}  // namespace
