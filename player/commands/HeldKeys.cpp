#include "player/commands/HeldKeys.h"

#include <algorithm>
#include <utility>

#include "controls/window/ManualClock.h"
#include "remote/RemoteFunction.h"

namespace {

bool moves(int function) {
    return repeatsWhileHeld(function) && function != kRemoteVolUp && function != kRemoteVolDown;
}

}  // namespace

HeldKeys::HeldKeys(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return ManualClock::nowMs(); })) {}

int64_t HeldKeys::stepsHeld(int64_t heldMs, bool speedsUp) {
    if (heldMs < kFirstDelayMs)
        return 1;
    // In thousandths of a step: the press, the first repeat at the end of the delay, then the
    // rate of each second held since.
    int64_t made = 2000;
    int64_t left = heldMs - kFirstDelayMs;
    int64_t rate = kStartRate;
    while (left > 0) {
        // Once the rate holds, the rest of the time goes at it in one step (a button held
        // for hours costs no more than one held for seconds).
        const bool holds = !speedsUp || rate == kTopRate;
        const int64_t span = holds ? left : std::min<int64_t>(left, 1000);
        made += rate * span;
        left -= span;
        if (speedsUp)
            rate = std::min<int64_t>(rate * 2, kTopRate);
    }
    return made / 1000;
}

int HeldKeys::steps(int function, bool repeat) {
    if (!moves(function))
        return 1;
    const int64_t now = clock_();
    if (!repeat || function != function_ || now - last_ > kRunGapMs || now < last_) {
        function_ = function;
        pressed_ = last_ = now;
        made_ = 1;
        return 1;
    }
    last_ = now;
    const bool speedsUp = function == kRemoteUp || function == kRemoteDown;
    const int64_t due = stepsHeld(now - pressed_, speedsUp);
    const int64_t steps = std::max<int64_t>(0, due - made_);
    made_ += steps;
    return static_cast<int>(steps);
}
