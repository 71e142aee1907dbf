/*
 * Turns up and down steps into a row change, a focus move or a scroll, depending on which control
 * is set. Each setter clears the others first, so the tests in up() and down() find at most one
 * kind. The arithmetic for rows and ring numbers sits in static functions that touch no control.
 */
#include "controls/window/NavTarget.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "controls/widgets/CSkinListBox.h"

void NavTarget::clear() {
    list_ = nullptr;
    dialog_ = nullptr;
    ring_ = nullptr;
    edit_ = nullptr;
    current_ = nullptr;
}

void NavTarget::setList(CSkinListBox* list) {
    clear();
    list_ = list;
    current_ = list;
}

void NavTarget::setDialog(QWidget* dialog, NavFocusRing* ring) {
    clear();
    dialog_ = dialog;
    ring_ = ring;
    current_ = dialog;
}

void NavTarget::setEdit(QAbstractScrollArea* edit) {
    clear();
    edit_ = edit;
    current_ = edit;
}

// With a ring of 1 to 4, stepping +1 from 4 gives 5, past the end, and so returns 1; stepping -1
// from 1 returns 4.
int NavTarget::stepRing(const NavFocusRing& ring, int step) {
    const int next = ring.current + step;
    if (next < ring.first)
        return ring.last;
    if (next > ring.last)
        return ring.first;
    return next;
}

int NavTarget::rowAfterUp(int selection, int n) {
    return std::max(selection - n, 0);
}

// With nothing selected (-1), one step down gives row 0. In an empty list count - 1 is -1, so the
// result stays at no selection.
int NavTarget::rowAfterDown(int selection, int count, int n) {
    return std::min(count - 1, selection + n);
}

void NavTarget::stepDialog(bool previous) {
    // The number changes before the key is sent, so code that runs during the focus change already
    // sees the new one.
    if (ring_)
        ring_->current = stepRing(*ring_, previous ? -1 : 1);
    // The dialog's own Tab handling moves the focus along its tab order.
    QWidget* focus = dialog_->focusWidget() ? dialog_->focusWidget() : dialog_;
    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the backward step is sent in
    // that form.
    QKeyEvent press(QEvent::KeyPress, previous ? Qt::Key_Backtab : Qt::Key_Tab,
                    previous ? Qt::ShiftModifier : Qt::NoModifier);
    // sendEvent() returns after the event is handled and does not take ownership, so an event on
    // the stack will do.
    QApplication::sendEvent(focus, &press);
}

void NavTarget::up(int n) {
    if (list_) {
        list_->SetCurSel(rowAfterUp(list_->GetCurSel(), n));
    } else if (dialog_) {
        stepDialog(true);
    } else if (edit_) {
        QScrollBar* bar = edit_->verticalScrollBar();
        // QScrollBar keeps the value within its range, so no check is needed at the top or bottom.
        bar->setValue(bar->value() - kEditLines);
    }
}

void NavTarget::down(int n) {
    if (list_) {
        list_->SetCurSel(rowAfterDown(list_->GetCurSel(), list_->GetCount(), n));
    } else if (dialog_) {
        stepDialog(false);
    } else if (edit_) {
        QScrollBar* bar = edit_->verticalScrollBar();
        bar->setValue(bar->value() + kEditLines);
    }
}

void NavTarget::alphaUp() {
    if (list_)
        list_->prevInitial();
}

void NavTarget::alphaDown() {
    if (list_)
        list_->nextInitial();
}
