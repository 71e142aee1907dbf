// The progress dialog of the program's long library operations, with a window: a title, the
// estimate of the time left (line 1), two lines of the task's own (paths, shortened in the
// middle when too long), a bar and, when allowed, Abort.
//
// Threaded mode (a task attached): DoModal() starts the task's thread and runs the modal loop
// until the task calls finish(). The setters may then be called from any thread: each notes
// its value and returns at once; one WM_APP_PROGRESS message at a time is queued, and the
// user-interface thread applies the latest values when it comes, so that a task of 20,000
// files never leaves 20,000 messages behind it. Direct mode (no task): the setters act at once and
// must be called on the user-interface thread; finish() still posts, so that it ends a running
// loop.
//
// Neither Esc nor Enter nor the window manager closes the dialog; Abort only sets `aborted`,
// and the task is expected to notice, stop and call finish(). The dialog never deletes the
// task; the base destructor gives up the task's thread handle.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <any>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>

#include "controls/window/AppMessages.h"
#include "controls/window/CWnd.h"
#include "util/ProgressDialog.h"

class CSkinLabel;
class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg : public QDialog, public CWnd, public ProgressDialog {
    Q_OBJECT
public:
    // The current time in whole seconds, which the estimate counts in.
    using Clock = std::function<time_t()>;

    // createNow shows the dialog at once as a modeless window; the program's owners pass
    // FALSE and run it with DoModal().
    CProgressDlg(QWidget* parent, BOOL createNow, BOOL allowAbort);
    ~CProgressDlg() override;

    // 0 once finish() ended the loop; -1 when the task's thread could not be started (logged),
    // in which case the dialog ends at once instead of waiting for a finish() that cannot come.
    int DoModal() override;

    void setTitle(const CString& text) override;
    void setLine1(const CString& text);
    void setLine2(const CString& text) override;
    void setLine3(const CString& text) override;
    void setRange(int low, int high) override;
    void setPos(int pos) override;
    void finish() override;

    // Replaces the clock of the estimate (tests drive it); user-interface thread, before the
    // first range.
    void setClock(Clock clock);

    // Builds windowed progress dialogs without a parent.
    static ProgressDialogFactory factory();

    // What the Abort button does, also for those who end the program: sets `aborted`, which
    // the task notices; it stops and calls finish(). Nothing when the dialog offers no Abort.
    void abort();

    void reject() override;

protected:
    LRESULT onAppMessage(const AppMessage& message) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    // Makes the three lines as tall as the labels' font needs, moving what lies below them.
    void fitLinesTo(const QFont& font);
    bool startTask();
    void OnProgressMsg(WPARAM code, const std::any& payload);
    // Posts a text in threaded mode, shows it at once otherwise.
    void setText(WPARAM code, const CString& text);
    void showText(WPARAM code, const CString& text);
    void onRange(int low, int high);
    void onPos(int pos);
    void setBarPos(int pos);
    bool threaded() const { return task != nullptr; }
    // Notes a change for the user-interface thread (any thread) and queues the one message.
    template <typename Change>
    void noteChange(Change change);
    void applyLatest();

    CSkinLabel* line1Label_;
    CSkinLabel* line3Label_;
    CSkinLabel* line2Label_;
    QProgressBar* progressBar_;
    QPushButton* abortButton_;

    static constexpr int kPaintIntervalMs = 40;

    Clock clock_;
    QElapsedTimer lastPaint_;  // since the last forced paint; invalid before the first
    bool initialised_ = false;
    time_t rangeStart_ = 0;
    time_t lastShown_ = 0;  // 0 = no estimate shown since the last range
    CString estimateText_;
    int rangeHigh_ = 0;

    // What the task set since the user-interface thread last looked; guarded by latestLock_.
    struct Latest {
        std::optional<CString> title, line1, line2, line3;
        std::optional<ProgressPair> range;
        std::optional<int> pos;
        bool finish = false;
        bool queued = false;  // a WM_APP_PROGRESS kProgressLatest is on its way
    };
    std::mutex latestLock_;
    Latest latest_;
};
