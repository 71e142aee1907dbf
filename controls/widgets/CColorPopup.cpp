/*
 * Shows the palette as a grid of focusable cells and reports the user's choice as a dialog result.
 * The button calls run, which sizes, places and executes the pop-up; a cell picked by mouse or key
 * calls chooseCell, which records the index and accepts. markedCell decides both where keyboard
 * focus starts and which cell paintEvent frames.
 */
#include "controls/widgets/CColorPopup.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "controls/widgets/ColorPalette.h"
#include "controls/window/WinMapping.h"
#include "controls/window/KeyboardDialog.h"

namespace {

// One palette colour in the grid. It reads its colour from ColorPalette at each paint and keeps
// only its index, with row index / 4 and column index % 4.
class Cell : public QWidget {
public:
    Cell(int index, CColorPopup* popup) : QWidget(popup), index_(index), popup_(popup) {
        setFixedSize(dluX(11), dluY(10));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), toQColor(ColorPalette::colors[index_]));
    }
    void mouseReleaseEvent(QMouseEvent*) override { popup_->chooseCell(index_); }
    // The arrows walk the grid, Enter or Space chooses; the grid's bottom row leads to
    // "Other..." (Tab does too).
    void keyPressEvent(QKeyEvent* event) override {
        const int columns = CColorPopup::kColumns;
        int next = -1;
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                popup_->chooseCell(index_);
                return;
            case Qt::Key_Left:
                // Left and Right stop at the row's ends: cell 4 is in column 0, so Left stays
                // there and does not wrap to cell 3.
                next = index_ % columns > 0 ? index_ - 1 : index_;
                break;
            case Qt::Key_Right:
                next = index_ % columns < columns - 1 ? index_ + 1 : index_;
                break;
            case Qt::Key_Up:
                next = index_ >= columns ? index_ - columns : index_;
                break;
            case Qt::Key_Down:
                // In a grid of 20, Down from 17 would give 21, past the last cell, so focus goes
                // to the button below.
                if (index_ + columns >= ColorPalette::kCells) {
                    popup_->otherButton()->setFocus(Qt::TabFocusReason);
                    return;
                }
                next = index_ + columns;
                break;
            default:
                // The base class ignores the key, which passes it up to the pop-up, where QDialog
                // handles Esc.
                QWidget::keyPressEvent(event);
                return;
        }
        popup_->cell(next)->setFocus(Qt::TabFocusReason);
    }

private:
    int index_;
    CColorPopup* popup_;
};

}  // namespace

CColorPopup::CColorPopup(QWidget* parent) : QDialog(parent, Qt::Popup) {
    KeyboardDialog::attach(this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    for (int i = 0; i < ColorPalette::kCells; ++i) {
        cells_.push_back(new Cell(i, this));
        layout->addWidget(cells_.back(), i / kColumns, i % kColumns);
    }
    other_ = new QPushButton("Other...", this);
    other_->setAutoDefault(false);
    layout->addWidget(other_, ColorPalette::kCells / kColumns, 0, 1, kColumns);
    // kOtherCode differs from QDialog's Accepted (1) and Rejected (0), so the caller can tell the
    // three endings apart.
    connect(other_, &QPushButton::clicked, this, [this] { done(kOtherCode); });
}

void CColorPopup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The keys start at the framed cell, so Enter keeps the colour as it is.
    const int marked = markedCell();
    cells_[marked >= 0 ? marked : 0]->setFocus(Qt::PopupFocusReason);
}

// If the screen ends at row 1079, a button spanning 1030 to 1049 puts a 100 high pop-up at 1050;
// 1150 exceeds 1080, so it goes to 1030 - 100 = 930.
QPoint CColorPopup::placement(const QRect& button, const QSize& popup, const QRect& screen) {
    QPoint at(button.left(), button.bottom() + 1);
    if (at.y() + popup.height() > screen.bottom() + 1)
        at.setY(button.top() - popup.height());
    const int excess = at.x() + popup.width() - (screen.right() + 1);
    if (excess > 0)
        at.setX(at.x() - excess);
    return at;
}

int CColorPopup::run(const QRect& button) {
    // The size has to be settled before placement uses it.
    adjustSize();
    QRect screen = QRect(0, 0, 1 << 16, 1 << 16);
    if (parentWidget() && parentWidget()->screen())
        screen = parentWidget()->screen()->virtualGeometry();
    move(placement(button, size(), screen));
    return exec();
}

int CColorPopup::markedCell() {
    if (chosen_ < 0 || chosen_ >= ColorPalette::kCells)
        chosen_ = ColorPalette::find(current_);
    return chosen_;
}

void CColorPopup::chooseCell(int cell) {
    if (cell < 0 || cell >= ColorPalette::kCells)
        return;
    // Set before accept ends the modal loop, since the button reads chosenIndex right after.
    chosen_ = cell;
    ColorPalette::touch(cell);
    accept();
}

void CColorPopup::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    const int marked = markedCell();
    if (marked < 0)
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    // The frame lies one pixel outside the cell, in the layout's spacing, because the cell is a
    // child widget and paints over its parent. A cell covering columns 10 to 29 gets lines at 9
    // and 30.
    const QRect frame = cells_[marked]->geometry().adjusted(-1, -1, 0, 0);
    painter.drawRect(frame);
}
