// "Get Black Out", the sliding-block puzzle hidden behind the About box: a press on a block
// moves it one cell (at once when the press's place decides the direction, else on the next
// motion of the pointer), every step counts as a move, and once the black block covers the
// exit it slides out of the board one pixel a tick of timer 1 (100 ms) and the player is told
// the number of moves. The box is posted to the dialog itself when the slide ends, so it never
// opens from inside a paint or a timer tick. Closing the dialog discards the game.
// User-interface thread only.
#pragma once

#include <QDialog>

#include "controls/dialogs/PuzzleModel.h"
#include "controls/window/AppMessages.h"
#include "controls/window/CWnd.h"

class CBlackOutBoard;

class CBlackOutDlg : public QDialog, public CWnd {
    Q_OBJECT

public:
    static constexpr UINT_PTR kEscapeTimer = 1;
    static constexpr UINT kEscapeInterval = 100;
    // The black block's top at which the slide ends.
    static constexpr int kEscapeEnd = 238;
    // Where the black block rests once it is out: below the board.
    static constexpr int kOutTop = 235;
    static constexpr int kClientWidth = 190;
    static constexpr int kClientHeight = 325;
    // Posted to the dialog itself when the slide has ended: show the number of moves.
    static constexpr UINT kMsgCongratulate = WM_APP + 0x50;

    explicit CBlackOutDlg(QWidget* parent = nullptr);
    ~CBlackOutDlg() override;

    // The board's mouse input, in board (= dialog client) pixels.
    void onPress(POINT point);
    void onDrag(POINT point);
    void onRelease();

    // The game's board; a position to play from may be laid out through it before the first
    // press.
    PuzzleModel& model() { return model_; }
    int moveCount() const { return moveCount_; }
    BOOL finished() const { return finished_; }
    BOOL escaping() const { return escaping_; }
    int escapeY() const { return escapeY_; }
    BOOL dragging() const { return dragging_; }
    // Where a block is drawn now: at its cells, or for the black block on its way out or out.
    RECT drawRect(int index) const;

protected:
    void onTimer(UINT_PTR id) override;
    LRESULT onAppMessage(const AppMessage& message) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutBoard();
    void checkEscape();
    void redrawNow();

    CBlackOutBoard* board_;
    PuzzleModel model_;
    BOOL dragging_ = FALSE;
    int lastX_ = 0;
    int lastY_ = 0;
    int selected_ = 0;
    BOOL finished_ = FALSE;
    BOOL escaping_ = FALSE;
    UINT_PTR escapeTimer_ = 0;
    int escapeY_ = 0;
    int moveCount_ = 0;
};
