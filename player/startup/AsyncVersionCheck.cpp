/*
 * Owns one check and the thread that runs it. start() waits for an earlier run, settles a check
 * that is not due on the spot, and otherwise sends it from a new thread.
 */
#include "player/startup/AsyncVersionCheck.h"

AsyncVersionCheck::~AsyncVersionCheck() {
    wait();
}

BOOL AsyncVersionCheck::start(std::unique_ptr<VersionCheck> check,
                              std::function<void(BOOL newer)> done) {
    // Replacing a std::thread that is still joinable would end the program, and the old thread
    // still uses check_.
    wait();
    if (!check)
        return FALSE;
    if (!check->hostSet() || !check->dueNow()) {
        // Nothing is sent: without a host, or when not due, the query refuses.
        check->compare();
        return FALSE;
    }
    check_ = std::move(check);
    // The thread gets a bare pointer; check_ keeps the object alive until wait() has joined.
    thread_ = std::thread([check = check_.get(), done = std::move(done)] {
        check->send();
        const BOOL newer = check->compare();
        if (done)
            done(newer);
    });
    return TRUE;
}

void AsyncVersionCheck::wait() {
    if (thread_.joinable())
        thread_.join();
}
