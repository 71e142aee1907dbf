#include "controls/window/DialogRemote.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>

#include "controls/window/PopupRemote.h"
#include "controls/window/RemoteChoice.h"
#include "controls/window/RemoteWalker.h"

namespace {

// What an arrow key changes in a control that takes Up and Down itself; empty for controls
// where Up and Down move the focus.
QString position(QWidget* widget) {
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        const QModelIndex current = view->currentIndex();
        return QString("%1/%2/%3")
            .arg(current.row())
            .arg(current.column())
            .arg(reinterpret_cast<quintptr>(current.internalPointer()));
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget))
        return QString::number(slider->value());
    return QString();
}

// A control whose value the arrows change, which Up and Down pass and Left and Right change.
bool isValueChooser(QWidget* widget) {
    return qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           RemoteChoice::isMarked(widget);
}

bool takesUpDown(QWidget* widget) {
    return !isValueChooser(widget) &&
           (qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QAbstractSlider*>(widget));
}

// The key that moves a value chooser one step on (or back): a spin box counts up with Up, a
// list or a combo box goes to its next entry with Down.
int chooserKey(QWidget* widget, bool forward) {
    if (qobject_cast<QAbstractSpinBox*>(widget))
        return forward ? Qt::Key_Up : Qt::Key_Down;
    return forward ? Qt::Key_Down : Qt::Key_Up;
}

void sendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &release);
}

void postKey(QWidget* to, int key, const QString& text = QString()) {
    QApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// The focus one control on, as Tab and Shift+Tab move it.
void moveFocus(QWidget* from, bool forward) {
    sendKey(from, forward ? Qt::Key_Tab : Qt::Key_Backtab,
            forward ? Qt::NoModifier : Qt::ShiftModifier);
}

// A pop-up list or grid: the arrows move in it, Select chooses, Exit closes it, with the keys
// a pop-up menu gets. Select and Exit are posted: they close the pop-up, which must not
// happen inside the call that sends them.
bool drivePopup(QWidget* popup, NavKey key) {
    if (key == NavKey::kMenu)
        return false;
    const int qtKey = PopupRemote::keyFor(key);
    QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
    if (qtKey == Qt::Key_Return)
        postKey(target, qtKey, "\r");
    else if (qtKey == Qt::Key_Escape)
        postKey(target, qtKey);
    else
        sendKey(target, qtKey);
    return true;
}

// The nearest walker among focused's parents inside dialog; null for none.
RemoteWalker* walkerOf(QWidget* focused, QWidget* dialog) {
    for (QWidget* part = focused; part && part != dialog; part = part->parentWidget()) {
        if (auto* walker = dynamic_cast<RemoteWalker*>(part))
            return walker;
    }
    return nullptr;
}

// The step the nearest walker lays out for key; null for none.
QWidget* walkerStep(QWidget* focused, QWidget* dialog, NavKey key) {
    RemoteWalker* walker = walkerOf(focused, dialog);
    return walker ? walker->remoteStep(focused, key) : nullptr;
}

// The focus one control on, past the controls a walker says are no stops.
void moveToStop(QWidget* dialog, QWidget* from, bool forward) {
    constexpr int kMostPassed = 64;
    for (int passed = 0; passed < kMostPassed; ++passed) {
        moveFocus(from, forward);
        QWidget* now = dialog->focusWidget();
        RemoteWalker* walker = now && now != from ? walkerOf(now, dialog) : nullptr;
        if (!walker || walker->isRemoteStop(now))
            return;
        from = now;
    }
}

}  // namespace

bool DialogRemote::drive(QWidget* dialog, NavKey key) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup && !qobject_cast<QMenu*>(popup))
        return drivePopup(popup, key);
    if (!dialog)
        return false;
    QWidget* focused = dialog->focusWidget();
    if (!focused || focused->window() != dialog->window())
        focused = dialog;
    if (QWidget* step = walkerStep(focused, dialog, key)) {
        step->setFocus(key == NavKey::kUp || key == NavKey::kLeft ? Qt::BacktabFocusReason
                                                                  : Qt::TabFocusReason);
        return true;
    }
    switch (key) {
        case NavKey::kUp:
        case NavKey::kDown: {
            const bool down = key == NavKey::kDown;
            if (focused != dialog && takesUpDown(focused)) {
                const QString before = position(focused);
                sendKey(focused, down ? Qt::Key_Down : Qt::Key_Up);
                // At the end of a list the key goes on to the next control.
                if (position(focused) != before)
                    return true;
            }
            moveToStop(dialog, focused, down);
            return true;
        }
        case NavKey::kLeft:
        case NavKey::kRight: {
            const bool forward = key == NavKey::kRight;
            if (focused != dialog && isValueChooser(focused))
                sendKey(focused, chooserKey(focused, forward));
            else
                sendKey(focused, forward ? Qt::Key_Right : Qt::Key_Left);
            return true;
        }
        case NavKey::kSelect: {
            auto* combo = qobject_cast<QComboBox*>(focused);
            if (qobject_cast<QAbstractButton*>(focused) || (combo && !combo->isEditable()))
                postKey(focused, Qt::Key_Space, " ");
            else
                postKey(focused, Qt::Key_Return, "\r");
            return true;
        }
        case NavKey::kExit:
            postKey(focused, Qt::Key_Escape);
            return true;
        case NavKey::kMenu:
            return false;
    }
    return false;
}
