// The progress dialog of the program's long library operations (scan, tag edits, deletes,
// export), as those operations see it. Its owner builds one through a ProgressDialogFactory,
// puts its WorkerThread task into `task` and calls DoModal(), which starts the task's thread
// and returns once the task has called finish(). The task reports only through the setters,
// which any thread may call, and polls `aborted`, which the user's Abort sets. The dialog
// never deletes the task; its owner does so after DoModal() has returned.
//
// The window of the program implements it with a modal dialog; WindowlessProgressDialog
// serves tests and runs without a window.
#pragma once

#include <atomic>
#include <ctime>
#include <functional>
#include <memory>

#include "platform/CString.h"
#include "platform/WinTypes.h"

class WorkerThread;

class ProgressDialog {
public:
    // Records the creation time; allowAbort offers the user an Abort button.
    explicit ProgressDialog(BOOL allowAbort)
        : allowAbort(allowAbort), created(std::time(nullptr)) {}
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;
    // Gives up the task's thread handle (WorkerThread::closeHandle); never deletes the task.
    virtual ~ProgressDialog();

    // Starts the task (when there is one) and waits until it calls finish(). The window-less
    // dialog returns IDOK, the windowed one 0 (-1 when the task's thread could not start);
    // callers read `aborted`, not the result.
    virtual int DoModal() = 0;

    virtual void setTitle(const CString& text) = 0;
    virtual void setLine2(const CString& text) = 0;
    virtual void setLine3(const CString& text) = 0;
    virtual void setRange(int low, int high) = 0;
    virtual void setPos(int pos) = 0;
    // The task's last report: DoModal() returns.
    virtual void finish() = 0;

    const BOOL allowAbort;
    WorkerThread* task = nullptr;  // not owned
    std::atomic<int> aborted{0};   // 1 once the user pressed Abort
    const time_t created;
};

// Calls finish() on the dialog when it goes out of scope, so that a task's run() ends the
// dialog's modal loop however it returns.
class FinishOnExit {
public:
    explicit FinishOnExit(ProgressDialog* dialog) : dialog_(dialog) {}
    FinishOnExit(const FinishOnExit&) = delete;
    FinishOnExit& operator=(const FinishOnExit&) = delete;
    ~FinishOnExit() {
        if (dialog_)
            dialog_->finish();
    }

private:
    ProgressDialog* dialog_;
};

// Makes the progress dialog of one operation: with an Abort button when allowAbort is set.
using ProgressDialogFactory = std::function<std::unique_ptr<ProgressDialog>(BOOL allowAbort)>;
