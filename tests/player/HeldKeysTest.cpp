#include "player/commands/HeldKeys.h"

#include <gtest/gtest.h>

#include "remote/RemoteFunction.h"

namespace {

// A press moves once; the repeats of a short press (two or three codes) move nothing; then a
// held move key goes a step every 100 ms, and Up and Down faster with every second held. A
// repeat after a long pause, another key or a clock set back is a press again; keys that do not
// move act once for each message.
TEST(HeldKeysTest, APressMovesOnceAndAHeldKeyMovesFasterTheLongerItIsHeld) {
    int64_t now = 0;
    HeldKeys keys([&now] { return now; });
    const struct {
        int64_t at;
        int function;
        bool repeat;
        int steps;
    } events[] = {
        {1000, kRemoteDown, false, 1},  // a press
        {1110, kRemoteDown, true, 0},   // the codes of a short press
        {1220, kRemoteDown, true, 0},
        {1330, kRemoteDown, true, 0},
        {1440, kRemoteDown, true, 1},  // held past the first delay
        {1550, kRemoteDown, true, 1},  // a step about every 100 ms
        {1660, kRemoteDown, true, 1},
        {2100, kRemoteDown, true, 5},  // repeats lost on the way: caught up
        {2200, kRemoteDown, true, 1},
        {2500, kRemoteDown, true, 4},  // held over a second and a half: faster
        {3100, kRemoteDown, true, 1},  // after a pause longer than the run gap: a press
        {1000, kRemotePlay, false, 1},   // Play acts once a message (the receiver drops repeats)
        {1010, kRemoteVolUp, true, 1},   // the volume keys pace themselves
        {1020, kRemoteUp, true, 1},      // a repeat of another key than the one held: a press
        {2000, kRemoteUp, true, 1},      // after a pause longer than the run gap: a press
        {1500, kRemoteUp, true, 1},      // the clock went back
        {1600, kRemotePageDown, false, 1},
        {2100, kRemotePageDown, true, 2},  // a page a tenth of a second, not faster
    };
    for (const auto& e : events) {
        now = e.at;
        EXPECT_EQ(keys.steps(e.function, e.repeat), e.steps) << e.function << " at " << e.at;
    }
}

// Held from the press on, the steps a move has made in all: Up and Down cross a list of 1,000
// in under 10 s while Left, Right and the page keys keep a step every 100 ms.
TEST(HeldKeysTest, UpAndDownCrossAThousandRowsInUnderTenSeconds) {
    EXPECT_EQ(HeldKeys::stepsHeld(0, true), 1);
    EXPECT_EQ(HeldKeys::stepsHeld(399, true), 1);
    EXPECT_EQ(HeldKeys::stepsHeld(400, true), 2);
    EXPECT_EQ(HeldKeys::stepsHeld(1400, true), 12);
    EXPECT_EQ(HeldKeys::stepsHeld(1400, false), 12);
    EXPECT_GE(HeldKeys::stepsHeld(9500, true), 1000);
    EXPECT_LE(HeldKeys::stepsHeld(9500, false), 100);
    // Held for a day (a stuck daemon), at the top rate all along once it is reached.
    EXPECT_EQ(HeldKeys::stepsHeld(86'400'000 + 5'400, true) - HeldKeys::stepsHeld(5'400, true),
              int64_t{86'400} * HeldKeys::kTopRate);

    // Held through 20 lircd lines 110 ms apart (repeat counts 00 to 13): far more than one row.
    int64_t now = 0;
    HeldKeys keys([&now] { return now; });
    int moved = keys.steps(kRemoteDown, false);
    for (int line = 1; line < 20; ++line) {
        now += 110;
        moved += keys.steps(kRemoteDown, true);
    }
    EXPECT_EQ(moved, HeldKeys::stepsHeld(19 * 110, true));
    EXPECT_GE(moved, 20);
}

}  // namespace
