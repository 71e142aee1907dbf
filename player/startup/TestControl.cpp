/*
 * Reads commands from a FIFO, passes each through a display barrier and answers it with a numbered
 * log line. The notifier on the FIFO calls readCommands(), which queues the lines; runNext() hands
 * one at a time to the barrier, and finish() answers it and starts the next. With the manual
 * clock, the object also supplies the remote receiver's ticks, through a pointer that the
 * constructor sets and the destructor clears.
 */
#include "player/startup/TestControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QStyle>
#include <QSocketNotifier>
#include <cstdlib>

#include "controls/widgets/CSkinLabel.h"
#include "controls/widgets/CSkinListBox.h"
#include "player/mainwindow/CPlayerDlg.h"
#include "remote/RemoteReceiver.h"
#include "util/Logger.h"

namespace {

// steppedTicks() is a plain function and finds the clock here; null while no TestControl with a
// manual clock lives.
ManualClock* stepped = nullptr;

DWORD steppedTicks() {
    return stepped ? static_cast<DWORD>(stepped->now()) : 0;
}

// The control that holds the keyboard focus, as a check names it: its class and its text (a
// button's, mnemonics left out) or object name.
CString focusName() {
    const QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return "none";
    QString text = focused->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(focused);
        button && !button->text().isEmpty())
        text = button->text().remove('&');
    return CString(focused->metaObject()->className()) + " '" + text.toStdString().c_str() + "'";
}

// The skinned list that holds the focus, its selection and what it shows.
CString listState() {
    const auto* list = qobject_cast<const CSkinListBox*>(QApplication::focusWidget());
    if (!list)
        return "none";
    CString text;
    // A client area 200 pixels wide gives room=198, so a widest of 199 does not fit.
    text.Format("%s row=%d of %d top=%d shown=%d widest=%d room=%d", list->name().c_str(),
                list->GetCurSel(), list->GetCount(), list->GetTopIndex(), list->visibleRows(),
                list->widestTextWidth(), list->clientRect().width() - 2);
    return text;
}

// The shown control named name (a button's text, else its object name), where it stands on
// the screen, and its tick box's or radio dot's size.
CString widgetState(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // The search goes through every depth and stops at the first match, so of two controls
        // with one text only one is reported.
        for (QWidget* widget : top->findChildren<QWidget*>()) {
            const auto* button = qobject_cast<const QAbstractButton*>(widget);
            const QString text = button ? QString(button->text()).remove('&') : QString();
            if (!widget->isVisible() || (text != wanted && widget->objectName() != wanted))
                continue;
            const QPoint at = widget->mapToGlobal(QPoint(0, 0));
            // A default QSize is -1 by -1, so a control that is neither tick box nor radio button
            // reports mark=-1x-1.
            QSize mark;
            if (qobject_cast<const QCheckBox*>(widget))
                mark = QSize(widget->style()->pixelMetric(QStyle::PM_IndicatorWidth),
                             widget->style()->pixelMetric(QStyle::PM_IndicatorHeight));
            else if (qobject_cast<const QRadioButton*>(widget))
                mark = QSize(widget->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth),
                             widget->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight));
            CString where;
            where.Format("%d,%d,%d,%d mark=%dx%d enabled=%d", at.x(), at.y(), widget->width(),
                         widget->height(), mark.width(), mark.height(),
                         widget->isEnabled() ? 1 : 0);
            return where;
        }
    }
    return "none";
}

// What the main window's status line and position label show.
CString statusState() {
    CPlayerDlg* window = CPlayerDlg::mainWindow();
    if (!window)
        return "none";
    CString position;
    window->controls().positionLabel()->getText(position);
    return window->statusText() + " | " + position;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::unique_ptr<TestControl> TestControl::fromEnvironment(std::string& error) {
    error.clear();
    const std::string path = variable(kControlVariable);
    const std::string clock = variable(kClockVariable);
    if (!clock.empty() && clock != "manual") {
        error = std::string(kClockVariable) + "=" + clock + ": only \"manual\" is known";
        return nullptr;
    }
    if (path.empty()) {
        // Only a step moves the manual clock; without a FIFO to send one, its time would stand
        // still for the whole run.
        if (!clock.empty())
            error = std::string(kClockVariable) + " needs " + kControlVariable + " to step it";
        return nullptr;
    }
    std::unique_ptr<TestControl> control(new TestControl(!clock.empty()));
    // When this fails, the return destroys the half-made object, and its destructor takes the
    // clock out of the receiver again.
    if (!control->fifo_.open(path, error)) {
        error = std::string(kControlVariable) + "=" + error;
        return nullptr;
    }
    control->notifier_ =
        std::make_unique<QSocketNotifier>(control->fifo_.fd(), QSocketNotifier::Read);
    // The raw pointer stays good after the return: only the ownership moves, and the connection
    // ends with the notifier, which is a member.
    TestControl* self = control.get();
    QObject::connect(control->notifier_.get(), &QSocketNotifier::activated,
                     [self] { self->readCommands(); });
    logger.write(clock.empty() ? "TestControl: ready" : "TestControl: ready, manual clock");
    return control;
}

TestControl::TestControl(bool manualClock) {
    if (!manualClock)
        return;
    clock_ = std::make_unique<ManualClock>();
    stepped = clock_.get();
    RemoteReceiver::setTickSource(steppedTicks);
}

TestControl::~TestControl() {
    // The notifier goes first, so that no command is read while the clock is unhooked; the
    // receiver lets go of steppedTicks() before the clock is destroyed with the members.
    notifier_.reset();
    if (clock_) {
        RemoteReceiver::setTickSource(nullptr);
        stepped = nullptr;
    }
}

void TestControl::readCommands() {
    for (std::string& line : fifo_.readLines()) commands_.push_back(std::move(line));
    runNext();
}

// Does nothing while a command is under way; finish() calls it again, so the answers keep the
// order of the lines.
void TestControl::runNext() {
    if (running_ || commands_.empty())
        return;
    running_ = true;
    std::string command = std::move(commands_.front());
    commands_.pop_front();
    barrier_.pass([this, command] { finish(command); });
}

void TestControl::finish(const std::string& command) {
    // Counted before the command is understood, so a refused step or an unknown line takes a
    // number too.
    const CString counted = CString("TestControl: ") + std::to_string(++count_);
    if (command == "sync") {
        logger.write(counted + " synced");
    } else if (command.rfind("step ", 0) == 0 && clock_) {
        // Without a manual clock a step ends up as an unknown command. "step 250" leaves rest at
        // the end of the text and advances by 250; "step 250ms" leaves it at "ms" and moves
        // nothing.
        char* rest = nullptr;
        const long long ms = std::strtoll(command.c_str() + 5, &rest, 10);
        if (*rest != '\0' || ms < 0) {
            logger.write(counted + " not a step: " + command);
        } else {
            clock_->advance(ms);
            logger.write(counted + " now=" + std::to_string(clock_->now()));
        }
    } else if (command == "focus") {
        logger.write(counted + " focus=" + focusName());
    } else if (command == "list") {
        logger.write(counted + " list=" + listState());
    } else if (command.rfind("widget ", 0) == 0) {
        logger.write(counted + " widget=" + widgetState(command.substr(7)));
    } else if (command == "status") {
        logger.write(counted + " status=" + statusState());
    } else {
        logger.write(counted + " unknown command: " + command);
    }
    // Cleared only after the answer is logged and a step's timers have fired: a line read in the
    // meantime waits in the queue.
    running_ = false;
    runNext();
}
