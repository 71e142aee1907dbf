/*
 * Keeps a transparent child widget lying around the focused control of its window. A focus change
 * reaches follow(), which picks the target and moves the event filter to it; the filter and
 * follow() both call place(), which sets the geometry or hides the frame. target_ is a QPointer,
 * so a destroyed control reads as null.
 */
#include "controls/window/FocusFrame.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

const QColor FocusFrame::kBand(255, 176, 0);

FocusFrame::FocusFrame(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this] { follow(); });
}

void FocusFrame::follow() {
    QWidget* focused = QApplication::focusWidget();
    QWidget* window = parentWidget();
    // A control in a separate window, such as a pop-up, is refused even when it descends from this
    // one.
    if (focused && (focused == window || !window->isAncestorOf(focused) ||
                    focused->window() != window->window()))
        focused = nullptr;
    if (focused != target_) {
        if (target_)
            target_->removeEventFilter(this);
        target_ = focused;
        if (target_)
            target_->installEventFilter(this);
    }
    place();
}

void FocusFrame::place() {
    if (!target_ || !target_->isVisible()) {
        hide();
        return;
    }
    const QPoint at = target_->mapTo(parentWidget(), QPoint(0, 0));
    // Grown outwards so the band does not cover the control: one of 100 x 20 at (10, 10) gets a
    // frame of 108 x 28 at (6, 6).
    setGeometry(QRect(at, target_->size()).adjusted(-kWidth, -kWidth, kWidth, kWidth));
    show();
    // Siblings created after the frame would otherwise be stacked over it.
    raise();
    update();
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                place();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect all = rect();
    // Only the ring is painted; the control inside shows through.
    painter.setPen(Qt::NoPen);
    const QColor dark(0, 0, 0);
    const auto ring = [&](int inset, int width, const QColor& color) {
        const QRect outer = all.adjusted(inset, inset, -inset, -inset);
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), width), color);
        // QRect::bottom() is the last row inside, hence the + 1: for height 28 and width 4 the
        // strip starts at row 24 and ends at 27.
        painter.fillRect(QRect(outer.left(), outer.bottom() - width + 1, outer.width(), width),
                         color);
        painter.fillRect(QRect(outer.left(), outer.top(), width, outer.height()), color);
        painter.fillRect(QRect(outer.right() - width + 1, outer.top(), width, outer.height()),
                         color);
    };
    ring(0, kWidth, dark);
    // Painted over the dark ring, leaving its outermost and innermost pixel dark.
    ring(1, kWidth - 2, kBand);
}
