// The window services every window of the program stands on: posted private messages, direct
// ("sent") messages and the per-window timer table.
//
// A CWnd is mixed into a QWidget (or QDialog) of ours; it does not own the widget, the widget
// owns it by deriving from it. Each CWnd has a WindowId that any thread may post to. Posts to
// one window are delivered in the order they were posted, on the user-interface thread, to
// onAppMessage(); a post to a window that is gone (or is destroyed before the message is
// delivered) is dropped, never a crash. Everything else runs on the user-interface thread.
//
// Timers call onTimer(id) every `elapse` milliseconds until killed; setting an id again
// replaces the timer. They run on Qt's timers, or on a ManualClock while one is installed,
// so that tests can drive time.
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/WinTypes.h"

class QTimer;
class QWidget;

// The address of a window for posted messages; never reused within a run. 0 is no window.
using WindowId = uint64_t;

struct AppMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::any payload;  // a value that travels with the message (text, pair); empty when none
};

class CWnd {
public:
    explicit CWnd(QWidget* widget);
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    QWidget* widget() const { return widget_; }
    WindowId windowId() const { return id_; }

    // Any thread: queues the message for this window. FALSE when it could not be queued (no
    // application object).
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                     std::any payload = {}) const;
    // User-interface thread: handles the message at once and returns the handler's result.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, std::any payload = {});

    // User-interface thread. Starts (or restarts) timer id with the interval in milliseconds
    // (0 counts as 1); returns id.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse);
    // FALSE when the timer was not running.
    BOOL KillTimer(UINT_PTR id);
    bool hasTimer(UINT_PTR id) const;

    // The live window of an id on the user-interface thread; null when it is gone.
    static CWnd* fromId(WindowId id);

protected:
    virtual LRESULT onAppMessage(const AppMessage& message);
    virtual void onTimer(UINT_PTR id);

private:
    friend class MessagePort;
    friend class ManualClock;
    void deliver(const AppMessage& message) { onAppMessage(message); }
    void fireTimer(UINT_PTR id) { onTimer(id); }

    QWidget* widget_;
    WindowId id_;
    std::unique_ptr<class MessagePort> port_;
    std::map<UINT_PTR, std::unique_ptr<QTimer>> timers_;
};

// Any thread: posts to the window of that id; FALSE when the window is gone.
BOOL postAppMessage(WindowId target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                    std::any payload = {});
