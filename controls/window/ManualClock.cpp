/*
 * Runs window timers on a time that moves only in advance(). start() and stop() keep a table keyed
 * by window and id; advance() repeatedly picks the earliest entry due, sets the time to it and
 * fires it through its window. The installed pointer lets nowMs() choose between this clock and
 * the system's.
 */
#include "controls/window/ManualClock.h"

#include <algorithm>
#include <chrono>

namespace {

ManualClock* installed = nullptr;

}  // namespace

ManualClock::ManualClock() {
    installed = this;
}

ManualClock::~ManualClock() {
    // A clock constructed later may have taken the place; it stays installed.
    if (installed == this)
        installed = nullptr;
}

ManualClock* ManualClock::current() {
    return installed;
}

int64_t ManualClock::nowMs() {
    if (installed)
        return installed->now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::vector<ManualClock::Entry>::iterator ManualClock::find(WindowId window, UINT_PTR id) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry& e) { return e.window == window && e.id == id; });
}

void ManualClock::start(WindowId window, UINT_PTR id, UINT elapse) {
    // Setting a timer again replaces it, with a new due time and a new place in the order.
    stop(window, id);
    // At least 1, since with an interval of 0 the due time would never move on and advance() would
    // not end.
    const int64_t interval = std::max<int64_t>(1, elapse);
    entries_.push_back(Entry{window, id, interval, now() + interval, nextOrder_++});
}

bool ManualClock::stop(WindowId window, UINT_PTR id) {
    const auto found = find(window, id);
    if (found == entries_.end())
        return false;
    entries_.erase(found);
    return true;
}

bool ManualClock::running(WindowId window, UINT_PTR id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.window == window && e.id == id; });
}

void ManualClock::stopAll(WindowId window) {
    std::erase_if(entries_, [&](const Entry& e) { return e.window == window; });
}

void ManualClock::advance(int64_t ms) {
    const int64_t end = now() + std::max<int64_t>(0, ms);
    for (;;) {
        // The next timer due; handlers may change the table, so it is searched afresh.
        auto next = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->due <= end && (next == entries_.end() || it->due < next->due ||
                                   (it->due == next->due && it->order < next->order)))
                next = it;
        }
        if (next == entries_.end())
            break;
        // Set before firing, so the handler reads the due moment and timers it starts count from
        // there.
        now_ = next->due;
        // Rescheduled and copied out first, because the handler may change the table and
        // invalidate next. With interval 30, advance(100) from 0 fires at 30, 60 and 90 and leaves
        // 120 due.
        next->due += next->interval;
        const WindowId window = next->window;
        const UINT_PTR id = next->id;
        if (CWnd* target = CWnd::fromId(window))
            target->fireTimer(id);
        else
            stop(window, id);
    }
    now_ = end;
}
