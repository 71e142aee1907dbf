// The wall clock in whole seconds, as the status line measures its temporary messages.
#pragma once

#include <ctime>

class SecondsClock {
public:
    virtual ~SecondsClock() = default;
    virtual time_t now() const { return time(nullptr); }
};
