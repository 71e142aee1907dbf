// A clock that tests drive. While one exists, every window timer set from then on runs on it
// instead of on Qt's timers and fires only inside advance(), on the calling (user-interface)
// thread. One at a time; only now() may be read from another thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "controls/window/CWnd.h"

class ManualClock {
public:
    ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    ~ManualClock();

    // Moves time on by ms milliseconds, firing every timer that falls due on the way, in
    // time order (timers due at the same moment in the order they were set). A handler may
    // set and kill timers, its own included.
    void advance(int64_t ms);
    int64_t now() const { return now_.load(std::memory_order_relaxed); }

    // The installed clock, or null.
    static ManualClock* current();
    // Milliseconds on the installed clock, or on the system's steady clock without one.
    static int64_t nowMs();

    void start(WindowId window, UINT_PTR id, UINT elapse);
    bool stop(WindowId window, UINT_PTR id);
    bool running(WindowId window, UINT_PTR id) const;
    void stopAll(WindowId window);

private:
    struct Entry {
        WindowId window;
        UINT_PTR id;
        int64_t interval;
        int64_t due;
        uint64_t order;
    };
    std::vector<Entry>::iterator find(WindowId window, UINT_PTR id);

    std::vector<Entry> entries_;
    std::atomic<int64_t> now_{0};
    uint64_t nextOrder_ = 0;
};
