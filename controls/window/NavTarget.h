// The navigable control of one window: a list box whose selection moves, a dialog whose
// keyboard focus steps round a ring of numbered controls, or an edit box that scrolls. At
// most one kind is set at a time; a target with none does nothing. The target holds its
// controls without owning them; the window that owns both clears the target before a control
// goes. User-interface thread only.
#pragma once

#include "platform/WinTypes.h"

class CSkinListBox;
class QAbstractScrollArea;
class QWidget;

// The focus numbers of a dialog target: first and last number of the ring and the number of
// the control that has the focus. The dialog owns them.
struct NavFocusRing {
    int first = 0;
    int last = 0;
    int current = 0;
};

class NavTarget {
public:
    static constexpr int kEditLines = 5;

    NavTarget() = default;

    void clear();
    void setList(CSkinListBox* list);
    // ring belongs to dialog; both outlive the target's use of them.
    void setDialog(QWidget* dialog, NavFocusRing* ring);
    void setEdit(QAbstractScrollArea* edit);

    // List: the selection moves by n rows, kept within the rows. Dialog: the focus goes to the
    // previous (next) control and the ring's number with it, wrapping at first and last (n
    // plays no part). Edit: 5 lines up (down).
    void up(int n);
    void down(int n);
    // List only: the nearest row above (below) whose first letter differs.
    void alphaUp();
    void alphaDown();

    CSkinListBox* list() const { return list_; }
    QWidget* dialog() const { return dialog_; }
    QAbstractScrollArea* edit() const { return edit_; }
    // The control last set, whatever its kind; null after clear().
    QWidget* currentControl() const { return current_; }

    // The number the ring moves to, wrapping round its ends.
    static int stepRing(const NavFocusRing& ring, int step);
    // The row a list moves to from selection (-1: none) among count rows.
    static int rowAfterUp(int selection, int n);
    static int rowAfterDown(int selection, int count, int n);

private:
    void stepDialog(bool previous);

    CSkinListBox* list_ = nullptr;
    QWidget* dialog_ = nullptr;
    NavFocusRing* ring_ = nullptr;
    QAbstractScrollArea* edit_ = nullptr;
    QWidget* current_ = nullptr;
};
