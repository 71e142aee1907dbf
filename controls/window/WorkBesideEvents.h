// Runs a piece of work on a thread of its own while the calling (user-interface) thread goes
// on with its events: windows repaint, timers fire and posted messages are handled. The user's
// keys and clicks wait in the queue and arrive, in order, once the work has ended, so no
// command of the user can change what the work reads. A posted message that carries a command
// (a remote's key) is held back the same way through holdWhileBusy().
//
// run() returns when the work has ended. Without a thread to be had, the work runs on the
// calling thread. The work must not touch windows. User-interface thread.
#pragma once

#include <functional>

class QObject;

class WorkBesideEvents {
public:
    static void run(const std::function<void()>& work);
    // Whether run() is under way, at any depth.
    static bool busy();
    // While run() is under way: keeps later, to be called for context (unless it is gone by
    // then) after the work has ended, in the order held; true. Otherwise false, and later is
    // not kept: the caller goes on at once.
    static bool holdWhileBusy(QObject* context, std::function<void()> later);
};
