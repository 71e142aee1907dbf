// How far a remote's move key goes while its button is held (Up, Down, Left, Right, Pg Up and
// Pg Dn; the receivers mark the repeats, see RemoteReceiver::take). The press moves once; the
// repeats that come within kFirstDelayMs of it move nothing, so that a short press that sends
// its code two or three times still moves once; after that the key moves kStartRate steps a
// second, and Up and Down twice as many with every further second held, up to kTopRate, so that
// a list of 1,000 songs is crossed in under 10 s. The steps follow the time held, not the
// number of repeats, so a remote that repeats every 45 ms and one that repeats every 110 ms
// move alike. A repeat that comes more than kRunGapMs after the one before it (a button held
// out of the receiver's sight for a moment) begins again as a press.
// The time comes from a millisecond clock, ManualClock::nowMs unless one is given (tests).
// User-interface thread.
#pragma once

#include <cstdint>
#include <functional>

class HeldKeys {
public:
    static constexpr int64_t kFirstDelayMs = 400;
    static constexpr int kStartRate = 10;
    static constexpr int kTopRate = 200;
    static constexpr int64_t kRunGapMs = 500;

    using Clock = std::function<int64_t()>;
    explicit HeldKeys(Clock clock = nullptr);

    // How many times the remote function acts for one of its keys now: 1 for a press and for
    // every key of a function that does not move (the volume keys pace themselves), 0 or more
    // for a repeat of a held move key.
    int steps(int function, bool repeat);

    // The steps a move key held for heldMs has made in all, its press included.
    static int64_t stepsHeld(int64_t heldMs, bool speedsUp);

private:
    Clock clock_;
    int function_ = -1;  // the move key held, -1 when none
    int64_t pressed_ = 0;
    int64_t last_ = 0;
    int64_t made_ = 0;  // the steps made since the press, the press included
};
