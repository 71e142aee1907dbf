#include "player/playback/VolumeKeys.h"

#include <utility>

#include "controls/window/ManualClock.h"

VolumeKeys::VolumeKeys(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return ManualClock::nowMs(); })) {}

int VolumeKeys::step(bool up) {
    const int64_t now = clock_();
    const int direction = up ? 1 : -1;
    // Another direction, or a pause longer than a held key's repeats leave: a new press.
    if (direction != direction_ || now - lastEvent_ >= kRunGapMs || now < lastEvent_) {
        direction_ = direction;
        runStart_ = lastEvent_ = lastStep_ = now;
        return direction * kPressStep;
    }
    lastEvent_ = now;
    if (now - lastStep_ < kStepMs)
        return 0;
    lastStep_ = now;
    return direction * (now - runStart_ >= kLongerMs ? kHeldStep : kPressStep);
}
