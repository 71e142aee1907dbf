// Base of the program's long background tasks (scan, tag edits, deleting songs, export). A
// task derives from it and supplies run(); its owner hands it to the progress dialog, which
// calls create() and then resume(); the new thread calls init(), run() and exit() in that
// order. The owner deletes the task once the dialog has returned.
//
// Stopping is cooperative. terminate() and the destructor ask the task to stop, so that
// stopRequested() turns true, and then wait for the thread to end; a thread that was created
// but never resumed ends without calling init(), run() or exit(). A run() that can take long
// polls stopRequested() and returns soon after it turns true; exit() is still called then.
//
// Deleting a task: the base destructor stops and waits for the thread as well, but by then
// the derived part of the object is already destroyed while its run() may still be using it.
// A derived class whose run() may still be running when the task is deleted must therefore
// call terminate() first thing in its own destructor:
//
//     ScanTask::~ScanTask() { terminate(); }
//
// create(), resume(), terminate() and closeHandle() are called from the owner's thread only.
// An exception that escapes the task's operations ends the thread; it is logged, never
// rethrown.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/WinTypes.h"

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Stops the thread and waits for it (see above); the thread never outlives the object.
    virtual ~WorkerThread();

    // Makes the thread, which waits until resume() before it runs anything. FALSE when no
    // thread can be made, or when the task's previous thread is still running.
    BOOL create();
    // Lets the created thread run. FALSE when there is no handle: create() was never called
    // or failed, or closeHandle() gave the handle up.
    BOOL resume();
    // Asks the task to stop and waits until its thread has ended, also after closeHandle().
    // TRUE when there was a thread; FALSE when there was none (or had ended and been waited
    // for already). Called from run() itself, it only asks and returns TRUE.
    BOOL terminate();
    // Gives the handle up: resume() fails from now on. The thread is neither stopped nor
    // detached; terminate() and the destructor still wait for it. FALSE without a handle.
    BOOL closeHandle();

    // TRUE once a stop was asked for; any thread may ask.
    bool stopRequested() const { return stop_.load(); }
    // 1 once the thread was created (and when resumed).
    int isStarted() const { return started_; }
    // The thread's kernel id; 0 before create().
    DWORD getThreadId() const { return threadId_; }

protected:
    // Called on the new thread: init first, then run (the task's work), then exit. The base
    // versions do nothing.
    virtual void init() {}
    virtual void run() {}
    virtual void exit() {}

private:
    // Everything the new thread does: publish its id, wait at the start gate, then, unless a
    // stop came first, threadProc.
    void threadMain();
    // init, run and exit of the task; 0, the thread's exit code.
    static DWORD threadProc(WorkerThread* task);

    std::thread thread_;
    bool hasHandle_ = false;
    int started_ = 0;
    DWORD threadId_ = 0;  // written by the new thread under gateLock_

    std::mutex gateLock_;
    std::condition_variable gate_;
    bool released_ = false;  // resume() or a stop opened the start gate; under gateLock_
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
};
