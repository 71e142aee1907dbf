// A progress dialog without a window: DoModal() runs the task's thread and waits for its
// finish(); the setters keep the latest title, lines, range and position, and titles are
// traced to the log. Tests derive from it to watch the reports or to press Abort at a chosen
// moment (the setters run on the task's thread).
#pragma once

#include <condition_variable>
#include <mutex>

#include "util/ProgressDialog.h"

class WindowlessProgressDialog : public ProgressDialog {
public:
    explicit WindowlessProgressDialog(BOOL allowAbort) : ProgressDialog(allowAbort) {}

    // IDOK; also when the task's thread cannot be started, which is logged.
    int DoModal() override;

    void setTitle(const CString& text) override;
    void setLine2(const CString& text) override;
    void setLine3(const CString& text) override;
    void setRange(int low, int high) override;
    void setPos(int pos) override;
    void finish() override;

    // What the window would show now.
    CString title() const;
    CString line2() const;
    CString line3() const;
    int rangeHigh() const;
    int pos() const;

    static ProgressDialogFactory factory();

private:
    mutable std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    CString title_;
    CString line2_;
    CString line3_;
    int low_ = 0;
    int high_ = 0;
    int pos_ = 0;
};
