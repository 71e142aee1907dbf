// What the play loop needs of its window: the window's timer table and its posted messages.
// The main window forwards these to its CWnd one for one (same ids, same messages), and
// calls the loop's onTimer and message handlers when they come due. User-interface thread.
#pragma once

#include "platform/WinTypes.h"

class TimerHost {
public:
    virtual ~TimerHost() = default;

    // Starts or restarts timer id every elapse ms; returns id.
    virtual UINT_PTR SetTimer(UINT_PTR id, UINT elapse) = 0;
    // FALSE when the timer was not running.
    virtual BOOL KillTimer(UINT_PTR id) = 0;
    // Queues the message to the window; handled later, after the caller has returned.
    virtual BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};
