// The puzzle's board: a 3-pixel black border with a grey gap for the exit, and the blocks as
// the dialog says where they are drawn. Mouse presses (single or double), motions and releases
// go to the dialog with their points; the board lies at the dialog's client origin, so the
// points agree. User-interface thread only.
#pragma once

#include <QWidget>

#include "platform/WinTypes.h"

class CBlackOutDlg;

class CBlackOutBoard : public QWidget {
public:
    CBlackOutBoard(CBlackOutDlg* dialog, QWidget* parent);

    void setExitRect(const RECT& exit) { exitRect_ = exit; }
    const RECT& exitRect() const { return exitRect_; }

    static QColor blockColour(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CBlackOutDlg* dialog_;
    RECT exitRect_{};
};
