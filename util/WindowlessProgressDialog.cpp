#include "util/WindowlessProgressDialog.h"

#include "util/Logger.h"
#include "util/WorkerThread.h"

int WindowlessProgressDialog::DoModal() {
    if (!task)
        return IDOK;
    // Without a running thread no finish() would ever come.
    if (!task->create() || !task->resume()) {
        logger.write("Progress: the task's thread could not be started");
        return IDOK;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_; });
    return IDOK;
}

void WindowlessProgressDialog::setTitle(const CString& text) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        title_ = text;
    }
    logger.log("Progress:", text);
}

void WindowlessProgressDialog::setLine2(const CString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    line2_ = text;
}

void WindowlessProgressDialog::setLine3(const CString& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    line3_ = text;
}

void WindowlessProgressDialog::setRange(int low, int high) {
    std::lock_guard<std::mutex> lock(mutex_);
    low_ = low;
    high_ = high;
}

void WindowlessProgressDialog::setPos(int pos) {
    std::lock_guard<std::mutex> lock(mutex_);
    pos_ = pos;
}

void WindowlessProgressDialog::finish() {
    // Notified under the lock: DoModal cannot return, and its owner destroy this dialog,
    // before the notification is over.
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    finished_.notify_all();
}

CString WindowlessProgressDialog::title() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return title_;
}

CString WindowlessProgressDialog::line2() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return line2_;
}

CString WindowlessProgressDialog::line3() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return line3_;
}

int WindowlessProgressDialog::rangeHigh() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return high_;
}

int WindowlessProgressDialog::pos() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pos_;
}

ProgressDialogFactory WindowlessProgressDialog::factory() {
    return [](BOOL allowAbort) -> std::unique_ptr<ProgressDialog> {
        return std::make_unique<WindowlessProgressDialog>(allowAbort);
    };
}
