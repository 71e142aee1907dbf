/*
 * Hands jobs from post() to the worker through a single slot guarded by lock_, and sends their
 * answers back through Qt's event queue.
 */
#include "player/playback/LatestJobThread.h"

#include <QMetaObject>
#include <utility>

LatestJobThread::LatestJobThread()
    : answers_(std::make_unique<QObject>()), thread_([this] { run(); }) {}

LatestJobThread::~LatestJobThread() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        stopping_ = true;
        // Drops a job not yet begun; one already running is waited for by the join below.
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void LatestJobThread::post(Job job) {
    {
        std::lock_guard<std::mutex> lock(lock_);
        waiting_ = std::move(job);
    }
    wake_.notify_one();
}

void LatestJobThread::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(lock_);
            wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
            if (stopping_)
                return;
            job = std::move(*waiting_);
            waiting_.reset();
        }
        // Runs outside the lock, so post() can replace the waiting job meanwhile without blocking
        // on a slow one.
        Answer answer = job();
        if (!answer)
            continue;
        // Queued to the receiver: if the thread's owner goes first, Qt drops the call with it.
        QMetaObject::invokeMethod(answers_.get(), std::move(answer), Qt::QueuedConnection);
    }
}
