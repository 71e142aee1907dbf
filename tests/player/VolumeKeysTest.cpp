#include "player/playback/VolumeKeys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A press moves the volume a step a hand can use; a held key's repeats (a remote's come every
// 110 ms) move it at most every 180 ms, by twice the step once held for a second; another
// direction, a pause or a clock set back starts a new press.
TEST(VolumeKeysTest, APressIsAStepAndAHeldKeyRepeatsWithAGrowingStep) {
    int64_t now = 0;
    VolumeKeys keys([&now] { return now; });
    struct Event {
        int64_t at;
        bool up;
        int step;
    };
    // clang-format off
    const Event events[] = {
        {1000, true, 5},    // a press
        {1110, true, 0},    // its first repeat, too soon (a short press often sends one)
        {1220, true, 5},
        {1330, true, 0},
        {1440, true, 5},
        {1550, true, 0},
        {1660, true, 5},
        {1770, true, 0},
        {1880, true, 5},
        {1990, true, 0},
        {2100, true, 10},   // held for more than a second
        {2210, true, 0},
        {2320, true, 10},
        {2350, false, -5},  // the other key: a press of its own
        {2800, false, -5},  // after a pause: a press again
        {3050, false, -5},  // taps a quarter of a second apart each count
        {3300, false, -5},
        {3200, false, -5},  // the clock went back
        {3201, true, 5},
    };
    // clang-format on
    for (const Event& e : events) {
        now = e.at;
        EXPECT_EQ(keys.step(e.up), e.step) << "at " << e.at;
    }
}

}  // namespace
