#include "controls/window/CWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "controls/window/ManualClock.h"

namespace {

const QEvent::Type kAppMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class AppMessageEvent : public QEvent {
public:
    explicit AppMessageEvent(AppMessage message)
        : QEvent(kAppMessageEvent), message(std::move(message)) {}
    AppMessage message;
};

std::atomic<WindowId> nextId{1};

}  // namespace

// Receives the posted messages of one window. It is a QObject of its own, owned by the CWnd
// and not a Qt child of the widget, so that it goes with the CWnd whatever the order of
// destruction of the widget's base classes.
class MessagePort : public QObject {
public:
    explicit MessagePort(CWnd* window) : window_(window) {}

    bool event(QEvent* event) override {
        if (event->type() != kAppMessageEvent)
            return QObject::event(event);
        window_->deliver(static_cast<AppMessageEvent*>(event)->message);
        return true;
    }

private:
    CWnd* window_;
};

namespace {

// The live windows. A post looks its target up and queues the event under the same lock
// that a dying window takes to leave, so no event is ever queued for a port that is being
// destroyed; events queued before that are discarded by the port's QObject destructor.
struct WindowTable {
    std::mutex lock;
    std::unordered_map<WindowId, std::pair<CWnd*, MessagePort*>> windows;
};

WindowTable& table() {
    static WindowTable* windows = new WindowTable;  // outlives every window, also at exit
    return *windows;
}

}  // namespace

CWnd::CWnd(QWidget* widget)
    : widget_(widget), id_(nextId.fetch_add(1)), port_(std::make_unique<MessagePort>(this)) {
    std::lock_guard<std::mutex> guard(table().lock);
    table().windows[id_] = {this, port_.get()};
}

CWnd::~CWnd() {
    {
        std::lock_guard<std::mutex> guard(table().lock);
        table().windows.erase(id_);
    }
    if (ManualClock* clock = ManualClock::current())
        clock->stopAll(id_);
    timers_.clear();
    port_.reset();
}

CWnd* CWnd::fromId(WindowId id) {
    std::lock_guard<std::mutex> guard(table().lock);
    const auto found = table().windows.find(id);
    return found == table().windows.end() ? nullptr : found->second.first;
}

BOOL postAppMessage(WindowId target, UINT message, WPARAM wParam, LPARAM lParam, std::any payload) {
    if (!QCoreApplication::instance())
        return FALSE;
    std::lock_guard<std::mutex> guard(table().lock);
    const auto found = table().windows.find(target);
    if (found == table().windows.end())
        return FALSE;
    QCoreApplication::postEvent(
        found->second.second,
        new AppMessageEvent(AppMessage{message, wParam, lParam, std::move(payload)}));
    return TRUE;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam, std::any payload) const {
    return postAppMessage(id_, message, wParam, lParam, std::move(payload));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam, std::any payload) {
    return onAppMessage(AppMessage{message, wParam, lParam, std::move(payload)});
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse) {
    const UINT interval = elapse == 0 ? 1 : elapse;
    if (ManualClock* clock = ManualClock::current()) {
        timers_.erase(id);
        clock->start(id_, id, interval);
        return id;
    }
    auto& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        QObject::connect(timer.get(), &QTimer::timeout, port_.get(), [this, id] { onTimer(id); });
    }
    timer->start(static_cast<int>(interval));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    bool wasRunning = false;
    if (ManualClock* clock = ManualClock::current())
        wasRunning = clock->stop(id_, id);
    const auto found = timers_.find(id);
    if (found != timers_.end()) {
        wasRunning = wasRunning || found->second->isActive();
        // The handler that kills its own timer is running inside the timer's signal.
        found->second->stop();
        found->second.release()->deleteLater();
        timers_.erase(found);
    }
    return wasRunning ? TRUE : FALSE;
}

bool CWnd::hasTimer(UINT_PTR id) const {
    if (ManualClock* clock = ManualClock::current(); clock && clock->running(id_, id))
        return true;
    const auto found = timers_.find(id);
    return found != timers_.end() && found->second->isActive();
}

LRESULT CWnd::onAppMessage(const AppMessage&) {
    return 0;
}

void CWnd::onTimer(UINT_PTR) {}
