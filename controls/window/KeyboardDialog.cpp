#include "controls/window/KeyboardDialog.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "controls/window/FocusFrame.h"

namespace {

const char* const kPropertyName = "jvKeyboardDialog";

// A control that is a part of another that takes the focus for it, such as the field of a
// spin box or of an editable combo box: Tab stops at the whole, not the part.
bool insideCompound(const QWidget* widget, const QWidget* dialog) {
    for (const QWidget* up = widget->parentWidget(); up && up != dialog;
         up = up->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(up) || qobject_cast<const QComboBox*>(up))
            return true;
    }
    return false;
}

struct Placed {
    QWidget* widget;
    QRect rect;
};

// Two controls are on one line when the middle of each lies within the height of the other:
// a check box beside a taller combo box is, a button beside a list many rows high is not
// (the rows of buttons beside it come after the list, one below the other).
bool oneLine(const QRect& a, const QRect& b) {
    const int middleA = a.center().y();
    const int middleB = b.center().y();
    return middleA >= b.top() && middleA <= b.bottom() && middleB >= a.top() &&
           middleB <= a.bottom();
}

// Controls just shown have not been placed yet: places them, parents first, so that the
// reading order sees where they will stand.
void placeControls(QWidget* dialog) {
    if (dialog->layout())
        dialog->layout()->activate();
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (widget->layout() && widget->isVisibleTo(dialog))
            widget->layout()->activate();
    }
}

}  // namespace

KeyboardDialog::KeyboardDialog(QWidget* dialog)
    : QObject(dialog), dialog_(dialog), frame_(new FocusFrame(dialog)) {
    dialog->installEventFilter(this);
}

KeyboardDialog* KeyboardDialog::attach(QWidget* dialog) {
    if (KeyboardDialog* already = of(dialog))
        return already;
    auto* made = new KeyboardDialog(dialog);
    dialog->setProperty(kPropertyName, QVariant::fromValue(static_cast<QObject*>(made)));
    return made;
}

KeyboardDialog* KeyboardDialog::of(const QWidget* dialog) {
    if (!dialog)
        return nullptr;
    auto* found = dialog->property(kPropertyName).value<QObject*>();
    return found && found->parent() == dialog ? static_cast<KeyboardDialog*>(found) : nullptr;
}

std::vector<QWidget*> KeyboardDialog::readingOrder(QWidget* dialog) {
    std::vector<Placed> placed;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        // A pop-up of the dialog (a colour grid, a completion list) is a window of its own.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() ||
            !widget->isVisibleTo(dialog) || widget->window() != dialog->window() ||
            insideCompound(widget, dialog))
            continue;
        placed.push_back({widget, QRect(widget->mapTo(dialog, QPoint(0, 0)), widget->size())});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top()
                                            : a.rect.left() < b.rect.left();
    });
    // Lines from the top; within a line, left to right (then top to bottom).
    std::vector<QWidget*> order;
    order.reserve(placed.size());
    size_t start = 0;
    while (start < placed.size()) {
        size_t end = start + 1;
        while (end < placed.size() && oneLine(placed[start].rect, placed[end].rect)) ++end;
        std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start),
                         placed.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const Placed& a, const Placed& b) {
                             return a.rect.left() != b.rect.left() ? a.rect.left() < b.rect.left()
                                                                   : a.rect.top() < b.rect.top();
                         });
        for (size_t i = start; i < end; ++i) order.push_back(placed[i].widget);
        start = end;
    }
    return order;
}

void KeyboardDialog::orderTabs(QWidget* dialog) {
    placeControls(dialog);
    const std::vector<QWidget*> order = readingOrder(dialog);
    for (size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
    // Text boxes in a dialog hand Tab on rather than typing it: nobody types a tab here.
    for (QWidget* widget : order) {
        if (auto* text = qobject_cast<QTextEdit*>(widget))
            text->setTabChangesFocus(true);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->setTabChangesFocus(true);
    }
}

void KeyboardDialog::refresh() {
    orderTabs(dialog_);
    watch(dialog_);
    frame_->follow();
}

void KeyboardDialog::watch(QWidget* widget) {
    // Tab and Shift+Tab are taken before the focused control (or the field inside it) sees
    // them, so that they walk the stops in this order whatever the control would do.
    // The frame is left out: its own showing and hiding is no change of the controls.
    if (widget == frame_)
        return;
    if (widget != dialog_)
        widget->installEventFilter(this);
    for (QWidget* inside : widget->findChildren<QWidget*>()) {
        if (inside != frame_)
            inside->installEventFilter(this);
    }
}

void KeyboardDialog::refreshSoon() {
    if (refreshPending_ || !dialog_->isVisible())
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        refresh();
    });
}

bool KeyboardDialog::takesTab(const QWidget* stop) {
    if (!stop->isVisible() || !stop->isEnabled())
        return false;
    // Of radio buttons that exclude each other, Tab stops at the checked one; the arrows
    // move between them.
    auto* radio = qobject_cast<const QRadioButton*>(stop);
    if (!radio || radio->isChecked() || !radio->autoExclusive())
        return true;
    for (const QRadioButton* other :
         radio->parentWidget()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other->isChecked() && other->autoExclusive())
            return false;
    }
    return true;
}

bool KeyboardDialog::step(bool forward) {
    QWidget* focused = dialog_->focusWidget();
    placeControls(dialog_);
    const std::vector<QWidget*> stops = readingOrder(dialog_);
    const int count = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < count && at < 0; ++i) {
        if (focused && (stops[i] == focused || stops[i]->isAncestorOf(focused)))
            at = i;
    }
    for (int n = 1; n <= count; ++n) {
        const int i = at < 0 ? (forward ? n - 1 : count - n)
                             : ((at + (forward ? n : -n)) % count + count) % count;
        QWidget* stop = stops[i];
        if (takesTab(stop)) {
            stop->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

bool KeyboardDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_ && event->type() == QEvent::Show) {
        // The control a dialog opens on stays the one it was made to open on (the first it
        // made that takes the focus); only Tab goes by the reading order.
        if (!dialog_->focusWidget()) {
            for (QWidget* w = dialog_->nextInFocusChain(); w && w != dialog_;
                 w = w->nextInFocusChain()) {
                if (dialog_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                    !w->focusProxy() && takesTab(w)) {
                    w->setFocus(Qt::ActiveWindowFocusReason);
                    break;
                }
            }
        }
        refresh();
    } else if (watched == dialog_ && event->type() == QEvent::Resize) {
        // The controls move once the layout has taken the new size: the order follows them
        // then (a window manager may resize the dialog well after it was shown).
        refreshSoon();
    } else if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) {
            watch(static_cast<QWidget*>(child));
            refreshSoon();
        }
    } else if (watched != dialog_ && watched != frame_ &&
               (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        if (!static_cast<QWidget*>(watched)->isWindow())
            refreshSoon();
    } else if (event->type() == QEvent::KeyPress && watched != dialog_ &&
               static_cast<QWidget*>(watched)->window() == dialog_) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (modifiers == Qt::NoModifier &&
            (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            return step(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    }
    return QObject::eventFilter(watched, event);
}
