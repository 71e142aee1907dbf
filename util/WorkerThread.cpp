#include "util/WorkerThread.h"

#include <unistd.h>

#include <exception>
#include <system_error>

#include "util/Logger.h"

WorkerThread::~WorkerThread() {
    terminate();
    if (thread_.joinable()) {
        // Only when the task is deleted from its own run(): the thread cannot wait for
        // itself, and std::thread must not be destroyed joinable.
        logger.write("WorkerThread: task deleted by its own thread");
        thread_.detach();
    }
}

BOOL WorkerThread::create() {
    if (thread_.joinable()) {
        if (!finished_.load()) {
            logger.write("WorkerThread: create() while the task's thread is still running");
            return FALSE;
        }
        thread_.join();
    }
    {
        std::lock_guard<std::mutex> lock(gateLock_);
        released_ = false;
        stop_ = false;
        finished_ = false;
        threadId_ = 0;
    }
    try {
        thread_ = std::thread(&WorkerThread::threadMain, this);
    } catch (const std::system_error& e) {
        logger.write("WorkerThread: cannot create a thread:", e.what());
        return FALSE;
    }
    {
        std::unique_lock<std::mutex> lock(gateLock_);
        gate_.wait(lock, [this] { return threadId_ != 0; });
    }
    hasHandle_ = true;
    started_ = 1;
    return TRUE;
}

BOOL WorkerThread::resume() {
    if (!hasHandle_)
        return FALSE;
    started_ = 1;
    {
        std::lock_guard<std::mutex> lock(gateLock_);
        released_ = true;
    }
    gate_.notify_all();
    return TRUE;
}

BOOL WorkerThread::terminate() {
    if (!thread_.joinable())
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(gateLock_);
        stop_ = true;
        released_ = true;
    }
    gate_.notify_all();
    if (thread_.get_id() == std::this_thread::get_id())
        return TRUE;
    thread_.join();
    hasHandle_ = false;
    return TRUE;
}

BOOL WorkerThread::closeHandle() {
    if (!hasHandle_)
        return FALSE;
    hasHandle_ = false;
    return TRUE;
}

void WorkerThread::threadMain() {
    std::unique_lock<std::mutex> lock(gateLock_);
    threadId_ = static_cast<DWORD>(gettid());
    gate_.notify_all();
    gate_.wait(lock, [this] { return released_; });
    const bool stoppedFirst = stop_.load();
    lock.unlock();
    if (!stoppedFirst)
        threadProc(this);
    finished_ = true;
}

DWORD WorkerThread::threadProc(WorkerThread* task) {
    try {
        task->init();
        task->run();
        task->exit();
    } catch (const std::exception& e) {
        logger.write("WorkerThread: task ended by an exception:", e.what());
    } catch (...) {
        logger.write("WorkerThread: task ended by an exception");
    }
    return 0;
}
