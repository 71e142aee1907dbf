// Tells when the program has handled every event its display sent it before a given moment.
// The barrier sends the program a message of its own through the X server; the server queues
// it behind every event it made before, so when it comes back those events have been handed to
// their windows. A few rounds of posted events later, the work those handlers posted has run
// as well, also when one of them opened a dialog with an event loop of its own. Without an X
// display (the offscreen platform) only the rounds of posted events are waited for.
//
// User-interface thread only.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <cstdint>
#include <deque>
#include <functional>

struct xcb_connection_t;

class DisplayBarrier : public QObject, private QAbstractNativeEventFilter {
public:
    DisplayBarrier();
    ~DisplayBarrier() override;

    // Calls done once the events the display sent before this call are handled. Calls made
    // one after the other complete in that order.
    void pass(std::function<void()> done);

private:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void afterRounds(int rounds, std::function<void()> done);

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t atom_ = 0;
    std::deque<std::function<void()>> waiting_;
};
