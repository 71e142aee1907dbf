/*
 * Starts a worker thread and spins a nested event loop until the worker posts a quit to it. The
 * nested events can call run() again, so depth counts the calls and held callbacks are queued only
 * when the outermost ends. Both are plain globals without a lock, so only the user-interface
 * thread may touch them.
 */
#include "controls/window/WorkBesideEvents.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "util/Logger.h"

namespace {

int depth = 0;

struct Held {
    QPointer<QObject> context;
    std::function<void()> later;
};
std::vector<Held> held;

void runOnThread(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker;
    try {
        worker = std::thread([&work, &loop] {
            work();
            // Queued, so a quit posted before exec() has started is still waiting for the loop and
            // is not lost.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error& e) {
        logger.log("WorkBesideEvents: no thread, the work runs here:", e.what());
        work();
        return;
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

// Queued rather than called, so that each runs from the event loop as the message it stands
// for would have.
void releaseHeld() {
    std::vector<Held> due;
    due.swap(held);
    for (Held& h : due) {
        if (h.context)
            QMetaObject::invokeMethod(h.context, std::move(h.later), Qt::QueuedConnection);
    }
}

}  // namespace

void WorkBesideEvents::run(const std::function<void()>& work) {
    ++depth;
    runOnThread(work);
    if (--depth == 0)
        releaseHeld();
}

bool WorkBesideEvents::busy() {
    return depth > 0;
}

bool WorkBesideEvents::holdWhileBusy(QObject* context, std::function<void()> later) {
    if (depth == 0)
        return false;
    held.push_back(Held{context, std::move(later)});
    return true;
}
