// Runs a version check without making the user-interface thread wait on the network: start()
// makes the due test on the calling (user-interface) thread and, when a request is due, sends
// it from a thread of its own, which then calls done with the result. done runs on that
// thread: it should only post to a window. Destroying the object waits for the thread, which
// the web client's time-outs bound.
#pragma once

#include <functional>
#include <memory>
#include <thread>

#include "player/startup/VersionCheck.h"

class AsyncVersionCheck {
public:
    AsyncVersionCheck() = default;
    AsyncVersionCheck(const AsyncVersionCheck&) = delete;
    AsyncVersionCheck& operator=(const AsyncVersionCheck&) = delete;
    ~AsyncVersionCheck();

    // FALSE when nothing was sent (no host, not due); then done is never called, and the
    // comparison is logged at once ("tVer:", "pVer:0") on the calling thread: a run always
    // leaves both lines.
    BOOL start(std::unique_ptr<VersionCheck> check, std::function<void(BOOL newer)> done);
    void wait();

private:
    std::unique_ptr<VersionCheck> check_;
    std::thread thread_;
};
