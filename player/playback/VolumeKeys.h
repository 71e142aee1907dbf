// How far one volume key moves the volume: Alt+U and Alt+O, the keyboard's volume keys, the
// remote's Vol Up and Vol Dn, pressed once or held down. A press moves it kPressStep. A held
// key repeats (the keyboard's auto-repeat, the remote's repeat codes): the repeats of one
// direction that come less than kRunGapMs apart make one run; a run moves the volume at most
// once every kStepMs, so that a fast repeat (or a remote that sends a repeat code right after
// a short press) does not run away, and after kLongerMs held its steps grow to kHeldStep.
// The time comes from a millisecond clock, ManualClock::nowMs unless one is given (tests).
// User-interface thread.
#pragma once

#include <cstdint>
#include <functional>

class VolumeKeys {
public:
    static constexpr int kPressStep = 5;
    static constexpr int kHeldStep = 10;
    static constexpr int64_t kRunGapMs = 200;
    static constexpr int64_t kStepMs = 180;
    static constexpr int64_t kLongerMs = 1000;

    using Clock = std::function<int64_t()>;
    explicit VolumeKeys(Clock clock = nullptr);

    // The change one event of the key (up or down) makes now: a step up (positive) or down
    // (negative), or 0 for a repeat that comes before its run's next step is due.
    int step(bool up);

private:
    Clock clock_;
    int direction_ = 0;  // +1 or -1 while a run lasts
    int64_t runStart_ = 0;
    int64_t lastEvent_ = 0;
    int64_t lastStep_ = 0;
};
