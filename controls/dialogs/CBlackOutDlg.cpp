#include "controls/dialogs/CBlackOutDlg.h"

#include <QApplication>
#include <QPainter>

#include "controls/dialogs/CBlackOutBoard.h"
#include "util/AppMessageBox.h"

CBlackOutDlg::CBlackOutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      CWnd(this),
      board_(new CBlackOutBoard(this, this)) {
    setWindowTitle(QStringLiteral("Get Black Out"));
    // Moves follow the pointer only while a button is down, as the board has no hover use.
    board_->setMouseTracking(false);
    layoutBoard();
}

CBlackOutDlg::~CBlackOutDlg() = default;

void CBlackOutDlg::layoutBoard() {
    // The window keeps room below the board for the black block once it is out.
    setFixedSize(kClientWidth, kClientHeight);
    const RECT bounds = PuzzleModel::kBounds;
    board_->setGeometry(0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top);
    board_->setExitRect(PuzzleModel::kExit);
}

RECT CBlackOutDlg::drawRect(int index) const {
    RECT r = model_.blockRect(index);
    if (index != PuzzleModel::kBlack)
        return r;
    const LONG height = r.bottom - r.top;
    if (finished_) {
        r.top = kOutTop;
        r.bottom = kOutTop + height;
    } else if (escaping_ && escapeY_ != 0) {
        r.top = escapeY_;
        r.bottom = escapeY_ + height;
    }
    return r;
}

void CBlackOutDlg::onPress(POINT point) {
    if (finished_)
        return;
    const int index = model_.blockAt(point);
    if (index < 0)
        return;
    selected_ = index;
    dragging_ = TRUE;
    lastX_ = point.x;
    lastY_ = point.y;
    POINT step;
    if (model_.pressStep(index, point, step)) {
        onDrag(POINT{point.x + step.x, point.y + step.y});
        onRelease();
    }
}

void CBlackOutDlg::onDrag(POINT point) {
    if (!dragging_ || selected_ < 0 || selected_ >= PuzzleModel::kBlocks)
        return;
    const int dx = point.x - lastX_;
    const int dy = point.y - lastY_;
    // A motion counts as a move once the shifted block fits, even when the whole cell it
    // points to is taken and the block stays.
    if (model_.canMove(selected_, dx, dy)) {
        ++moveCount_;
        model_.moveBlock(selected_, dx, dy);
        checkEscape();
        lastX_ = point.x;
        lastY_ = point.y;
        redrawNow();
    }
    dragging_ = FALSE;
}

void CBlackOutDlg::onRelease() {
    dragging_ = FALSE;
}

void CBlackOutDlg::checkEscape() {
    if (escapeTimer_ != 0 || !model_.blackAtExit())
        return;
    model_.setFreeMoves(TRUE);
    escapeTimer_ = SetTimer(kEscapeTimer, kEscapeInterval);
}

void CBlackOutDlg::onTimer(UINT_PTR id) {
    if (id != kEscapeTimer || finished_)
        return;
    // The slide advances here, one pixel a tick; painting only shows where it is.
    escaping_ = TRUE;
    if (escapeY_ == 0)
        escapeY_ = model_.blockRect(PuzzleModel::kBlack).top;
    ++escapeY_;
    if (escapeY_ >= kEscapeEnd) {
        KillTimer(kEscapeTimer);
        escapeTimer_ = 0;
        escaping_ = FALSE;
        finished_ = TRUE;
        QApplication::beep();
        PostMessage(kMsgCongratulate);
    }
    redrawNow();
}

LRESULT CBlackOutDlg::onAppMessage(const AppMessage& message) {
    if (message.message != kMsgCongratulate)
        return CWnd::onAppMessage(message);
    CString text;
    text.Format("You did it in %d moves.", moveCount_);
    AppMessageBox("Congratulations", text, FALSE, FALSE, 0);
    return 0;
}

void CBlackOutDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The board paints the blocks inside it; the black block's part below the board is ours.
    const RECT r = drawRect(PuzzleModel::kBlack);
    if (r.bottom <= PuzzleModel::kBounds.bottom)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
                     CBlackOutBoard::blockColour(PuzzleModel::kBlack));
}

void CBlackOutDlg::redrawNow() {
    update();
    board_->update();
}
