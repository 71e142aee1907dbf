#include "controls/dialogs/CBlackOutBoard.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/dialogs/CBlackOutDlg.h"

namespace {

QRect toQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

POINT toPoint(const QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return POINT{p.x(), p.y()};
}

}  // namespace

CBlackOutBoard::CBlackOutBoard(CBlackOutDlg* dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {
    setObjectName("521");
}

QColor CBlackOutBoard::blockColour(int index) {
    return index == PuzzleModel::kBlack ? QColor(0, 0, 0) : QColor(255, 0, 0);
}

void CBlackOutBoard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect frame = rect();
    for (int i = 0; i < 3; ++i) {
        painter.fillRect(frame.left(), frame.top(), frame.width(), 1, Qt::black);
        painter.fillRect(frame.left(), frame.bottom(), frame.width(), 1, Qt::black);
        painter.fillRect(frame.left(), frame.top(), 1, frame.height(), Qt::black);
        painter.fillRect(frame.right(), frame.top(), 1, frame.height(), Qt::black);
        frame.adjust(1, 1, -1, -1);
    }
    painter.fillRect(toQRect(exitRect_), QColor(170, 170, 170));
    for (int i = 0; i < PuzzleModel::kBlocks; ++i)
        painter.fillRect(toQRect(dialog_->drawRect(i)), blockColour(i));
}

void CBlackOutBoard::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dialog_->onPress(toPoint(event));
}

void CBlackOutBoard::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dialog_->onPress(toPoint(event));
}

void CBlackOutBoard::mouseMoveEvent(QMouseEvent* event) {
    dialog_->onDrag(toPoint(event));
}

void CBlackOutBoard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dialog_->onRelease();
}
