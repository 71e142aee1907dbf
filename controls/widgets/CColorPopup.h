// The colour button's pop-up: 20 palette cells in five rows of four and "Other...". A click on
// a cell chooses it (IDOK, chosenIndex() tells which); "Other..." ends the pop-up with
// kOtherCode so that the button runs the colour dialog; a click outside cancels. The cell of
// the last choice, or else the first cell of the current colour, is framed. From the keyboard
// the arrows walk the cells from the framed one, Enter or Space chooses, Esc cancels.
#pragma once

#include <QDialog>
#include <QRect>
#include <vector>

#include "platform/WinTypes.h"

class QPushButton;

class CColorPopup : public QDialog {
    Q_OBJECT

public:
    static constexpr int kOtherCode = 2;
    static constexpr int kColumns = 4;

    explicit CColorPopup(QWidget* parent = nullptr);

    // Where the pop-up goes: its top-left at the button's bottom-left; above the button when
    // it would cross the bottom of the screen; moved left by what crosses its right edge.
    static QPoint placement(const QRect& button, const QSize& popup, const QRect& screen);

    // Places the pop-up under button (global coordinates) and runs it.
    int run(const QRect& button);

    void setCurrentColor(COLORREF colour) { current_ = colour; }
    int chosenIndex() const { return chosen_; }
    // The cell framed now: the last choice, else the first cell of the current colour.
    int markedCell();
    void chooseCell(int cell);
    QPushButton* otherButton() const { return other_; }
    QWidget* cell(int index) const { return cells_[index]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    std::vector<QWidget*> cells_;
    QPushButton* other_ = nullptr;
    int chosen_ = -1;
    COLORREF current_ = RGB(255, 255, 255);
};
