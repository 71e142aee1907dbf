/*
 * Shows a long operation's progress and carries its values from a worker thread to the window.
 * With a task attached, the setters write into one locked record and post a message; onAppMessage
 * then applies the record on the user-interface thread and paints. Without a task the text, range
 * and position setters touch the widgets directly, and no time estimate is made. The estimate
 * depends on order: onRange stores the start time and upper end that onPos calculates with.
 * DoModal prepares the labels before it starts the thread, and the loop it then enters ends
 * through done(0).
 */
#include "controls/dialogs/CProgressDlg.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <climits>

#include "controls/widgets/CSkinLabel.h"
#include "controls/window/AppMessages.h"
#include "controls/window/MainWindowLink.h"
#include "controls/window/WinMapping.h"
#include "util/Logger.h"
#include "util/Misc.h"
#include "util/String.h"
#include "util/WorkerThread.h"

namespace {

const char* const kEstimating = "Estimating time remaining...";
const char* const kEstimated = "Estimated time remaining: ";

LOGFONT labelLogFont() {
    if (MainWindowLink* link = mainWindowLink())
        return link->fontTitles();
    LOGFONT builtIn;
    FontStringToLogFont(
        "FFFFFFF4 00000000 00000000 00000000 00000190 00 00 00 00 00 00 00 01 Arial", builtIn);
    return builtIn;
}

}  // namespace

CProgressDlg::CProgressDlg(QWidget* parent, BOOL createNow, BOOL allowAbort)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      CWnd(this),
      ProgressDialog(allowAbort),
      clock_([] { return std::time(nullptr); }) {
    setFixedSize(dluX(375), dluY(87));

    line1Label_ = new CSkinLabel(this);
    line1Label_->setObjectName("586");
    line1Label_->setGeometry(dluRect(8, 7, 295, 14));
    line3Label_ = new CSkinLabel(this);
    line3Label_->setObjectName("585");
    line3Label_->setGeometry(dluRect(8, 26, 295, 14));
    line2Label_ = new CSkinLabel(this);
    line2Label_->setObjectName("584");
    line2Label_->setGeometry(dluRect(8, 45, 343, 14));
    // Line 2 is sunken: a dark edge above and left, a light one below and right.
    line2Label_->setColors(static_cast<COLORREF>(-1), static_cast<COLORREF>(-1), RGB(105, 105, 105),
                           RGB(227, 227, 227), RGB(160, 160, 160), RGB(255, 255, 255), TRUE);
    // Lines 2 and 3 show paths: one line, a long one shortened in its middle.
    line2Label_->setPathDrawing(TRUE);
    line3Label_->setPathDrawing(TRUE);
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName("583");
    progressBar_->setGeometry(dluRect(8, 64, 343, 14));
    progressBar_->setTextVisible(false);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    abortButton_ = new QPushButton(tr("Abort"), this);
    abortButton_->setObjectName("582");
    abortButton_->setGeometry(dluRect(319, 14, 41, 14));
    // Enter on the focused button must not abort: Enter does nothing in this dialog.
    abortButton_->setAutoDefault(false);
    connect(abortButton_, &QPushButton::clicked, this, [this] { abort(); });

    if (createNow) {
        OnInitDialog();
        show();
    }
}

CProgressDlg::~CProgressDlg() = default;

ProgressDialogFactory CProgressDlg::factory() {
    return [](BOOL allowAbort) -> std::unique_ptr<ProgressDialog> {
        return std::make_unique<CProgressDlg>(nullptr, FALSE, allowAbort);
    };
}

void CProgressDlg::setClock(Clock clock) {
    clock_ = std::move(clock);
}

void CProgressDlg::OnInitDialog() {
    initialised_ = true;
    const QFont font = fontFromLogFont(labelLogFont());
    const LOGFONT labels = labelLogFont();
    line1Label_->setFont(&labels);
    line2Label_->setFont(&labels);
    line3Label_->setFont(&labels);
    fitLinesTo(font);
    abortButton_->setEnabled(allowAbort != FALSE);
    abortButton_->setVisible(allowAbort != FALSE);
}

void CProgressDlg::fitLinesTo(const QFont& font) {
    // A skin's titles font can be far taller than the lines' places; a font that fits leaves
    // the places as they are.
    const int row = QFontMetrics(font).height() + 4;
    if (row <= dluY(14))
        return;
    // With a row of 40 pixels and a gap of 8 the lines start 48 pixels apart, and after the loop y
    // is already the bar's place, one gap below the last line.
    const int gap = dluY(5);
    int y = dluY(7);
    for (CSkinLabel* label : {line1Label_, line3Label_, line2Label_}) {
        label->setGeometry(label->x(), y, label->width(), row);
        y += row + gap;
    }
    progressBar_->move(progressBar_->x(), y);
    setFixedSize(width(), y + progressBar_->height() + dluY(9));
}

bool CProgressDlg::startTask() {
    if (task->create() && task->resume())
        return true;
    logger.write("Progress dialog: the task's thread could not be started; the dialog ends");
    return false;
}

int CProgressDlg::DoModal() {
    ScopeTrace trace("CProgressDlg::DoModal");
    if (!initialised_)
        OnInitDialog();
    // The thread may call finish() before exec() is reached. That only posts a message, so done(0)
    // still runs inside the loop.
    if (task && !startTask())
        return -1;
    return exec();
}

void CProgressDlg::abort() {
    if (allowAbort)
        aborted = 1;
}

// QDialog would turn Esc into reject() and Enter into a click on the default button; accepting the
// event here also keeps it from passing to a parent.
void CProgressDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// QDialog sends a close request from the window manager through reject() too, so the empty body
// keeps the window open; done(0) does not come this way.
void CProgressDlg::reject() {
    // Only the task's finish() ends the dialog.
}

void CProgressDlg::setTitle(const CString& text) {
    setText(kProgressTitle, text);
}

void CProgressDlg::setLine1(const CString& text) {
    setText(kProgressLine1, text);
}

void CProgressDlg::setLine2(const CString& text) {
    setText(kProgressLine2, text);
}

void CProgressDlg::setLine3(const CString& text) {
    setText(kProgressLine3, text);
}

// The change runs under latestLock_, so it must be short and must not call a setter: the mutex is
// not recursive. If a task sets positions 10, 11 and 12 before the user-interface thread looks,
// the first posts the message, the others overwrite the value, and onPos sees 12 alone.
template <typename Change>
void CProgressDlg::noteChange(Change change) {
    std::lock_guard<std::mutex> lock(latestLock_);
    change(latest_);
    if (latest_.queued)
        return;
    // Set under the same lock as the test above, or two threads could both find it false and both
    // post.
    latest_.queued = true;
    PostMessage(WM_APP_PROGRESS, kProgressLatest);
}

void CProgressDlg::setText(WPARAM code, const CString& text) {
    if (!threaded()) {
        showText(code, text);
        return;
    }
    noteChange([code, &text](Latest& latest) {
        std::optional<CString>* slot = code == kProgressTitle   ? &latest.title
                                       : code == kProgressLine1 ? &latest.line1
                                       : code == kProgressLine2 ? &latest.line2
                                                                : &latest.line3;
        *slot = text;
    });
}

// The latest values, in the order the task set them in kind: the title, the range (which
// restarts the estimate), the lines, the position, and the end.
void CProgressDlg::applyLatest() {
    Latest latest;
    {
        // Copied and cleared under one lock, so no change falls between the two; the reset also
        // clears queued, and the next change posts a new message. The widgets are updated after
        // the lock is released, so a setter does not wait for them.
        std::lock_guard<std::mutex> lock(latestLock_);
        latest = latest_;
        latest_ = Latest{};
    }
    if (latest.title)
        showText(kProgressTitle, *latest.title);
    if (latest.range)
        onRange(latest.range->first, latest.range->second);
    for (const auto& [code, text] :
         {std::pair{kProgressLine1, &latest.line1}, std::pair{kProgressLine2, &latest.line2},
          std::pair{kProgressLine3, &latest.line3}}) {
        if (*text)
            showText(code, **text);
    }
    if (latest.pos)
        onPos(*latest.pos);
    // Last, so the closing values reach the widgets before the loop ends.
    if (latest.finish)
        done(0);
}

void CProgressDlg::showText(WPARAM code, const CString& text) {
    const QString shown = toQString(text);
    switch (code) {
        case kProgressTitle:
            setWindowTitle(shown);
            break;
        case kProgressLine1:
            line1Label_->setText(text, 0);
            break;
        case kProgressLine2:
            line2Label_->setText(text, 0);
            break;
        case kProgressLine3:
            line3Label_->setText(text, 0);
            break;
        default:
            break;
    }
}

void CProgressDlg::setRange(int low, int high) {
    if (!threaded()) {
        progressBar_->setRange(low, high);
        return;
    }
    noteChange([low, high](Latest& latest) {
        latest.range = ProgressPair{low, high};
        latest.pos.reset();  // a position of the range before means nothing in the new one
    });
}

void CProgressDlg::setPos(int pos) {
    if (threaded())
        noteChange([pos](Latest& latest) { latest.pos = pos; });
    else
        setBarPos(pos);
}

void CProgressDlg::finish() {
    noteChange([](Latest& latest) { latest.finish = true; });
}

LRESULT CProgressDlg::onAppMessage(const AppMessage& message) {
    if (message.message != WM_APP_PROGRESS)
        return 0;
    OnProgressMsg(message.wParam, message.payload);
    // Progress shows even while a stream of updates keeps the loop busy, but no more often
    // than the eye follows: a paint for every file would hold the work's end back by seconds.
    if (isVisible() && (!lastPaint_.isValid() || lastPaint_.elapsed() >= kPaintIntervalMs)) {
        repaint();
        // Restarted after the paint: messages 15 and 30 ms later only update the widgets, one at
        // 45 ms paints again.
        lastPaint_.start();
    }
    return 0;
}

void CProgressDlg::OnProgressMsg(WPARAM code, const std::any& payload) {
    if (code == kProgressLatest) {
        applyLatest();
    } else if (code == kProgressFinish) {
        done(0);
    } else if (const auto* text = std::any_cast<CString>(&payload)) {
        showText(code, *text);
    } else if (const auto* pair = std::any_cast<ProgressPair>(&payload)) {
        if (code == kProgressRange)
            onRange(pair->first, pair->second);
        else if (code == kProgressPos)
            onPos(pair->first);
    }
}

void CProgressDlg::onRange(int low, int high) {
    rangeHigh_ = high;
    progressBar_->setRange(low, high);
    showText(kProgressLine1, kEstimating);
    // Otherwise an estimate shown in this same second for the range before could hold back the
    // first one of the new range.
    lastShown_ = 0;
    rangeStart_ = clock_();
}

void CProgressDlg::onPos(int pos) {
    setBarPos(pos);
    const time_t now = clock_();
    // The estimate waits for the first fifteenth of the range, then changes once a second.
    if (pos <= rangeHigh_ / 15 || now <= lastShown_)
        return;
    // For a range up to 300 begun at second 1000, position 20 is still too early (300 / 15 = 20).
    // Position 60 at second 1030 gives 0.5 seconds an item, and the 240 items left make 120
    // seconds. std::max keeps the divisor positive.
    const double perItem = static_cast<double>(now - rangeStart_) / std::max(pos, 1);
    const double remaining = static_cast<double>(rangeHigh_ - pos) * perItem;
    // Clamped before the cast, because converting a double that int cannot hold is undefined.
    const int seconds = static_cast<int>(std::clamp(remaining, double{INT_MIN}, double{INT_MAX}));
    estimateText_ = kEstimated + String::Secs2HMS(seconds);
    showText(kProgressLine1, estimateText_);
    lastShown_ = now;
}

// The inner std::max keeps the upper bound from falling below the lower, which std::clamp does not
// allow. In a range of 0 to 100, 130 becomes 100 and -5 becomes 0.
void CProgressDlg::setBarPos(int pos) {
    // The bar ignores a value outside its range; the position is pinned to the range instead.
    progressBar_->setValue(std::clamp(pos, progressBar_->minimum(),
                                      std::max(progressBar_->minimum(), progressBar_->maximum())));
}
