// The clock in whole seconds, as the status line measures its temporary messages: the wall
// clock, or the test clock while one is installed (ManualClock).
#pragma once

#include <ctime>

#include "controls/window/ManualClock.h"

class SecondsClock {
public:
    virtual ~SecondsClock() = default;
    virtual time_t now() const {
        if (const ManualClock* clock = ManualClock::current())
            return static_cast<time_t>(clock->now() / 1000);
        return time(nullptr);
    }
};
