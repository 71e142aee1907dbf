// The search row's state and its arithmetic: whether the row is shown, whether the library is
// narrowed by a search, where the row's controls go and where the library columns stand
// while it is shown. The window runs the library search and moves its widgets; this class
// keeps the states and answers the numbers, without widgets.
//
//   closed --open--> open, whole library --search--> open, narrowed
//   open, narrowed --clear--> open, whole library;  open (either) --close--> closed
// A search without hits narrows the library too, to no song: the lists agree with the
// result line.
#pragma once

#include "platform/CString.h"
#include "platform/WinTypes.h"

class SearchPanel {
public:
    static constexpr int kGap = 5;

    BOOL searchShown = 0;
    BOOL searchWasShown = 0;
    BOOL searchCleared = 1;  // the library is not narrowed

    // Opens the row (the caller sets up the library search). FALSE when it was open: the
    // caller closes it instead.
    BOOL open();
    void close();
    // After a search, whatever it found: the library is narrowed.
    void searched() { searchCleared = 0; }
    // TRUE when the library was narrowed and is to be made whole again.
    BOOL clear();
    // The row just changed between shown and hidden (the columns are hidden while they move).
    bool stateChanged() const { return searchShown != searchWasShown; }

    // "<n> song(s) found with '<text>' "; empty for an empty text.
    static CString resultText(int n, const CString& text);

    struct Row {
        RECT edit;
        RECT go;
        RECT clear;
        RECT close;
        RECT label;
    };
    // The row from the edit's place and size: the edit and the three buttons are textHeight + 4
    // high, the label + 8; each stands 5 pixels after the one before; the label ends 4 pixels
    // short of the song title's right edge. buttonWidth is each button's own width.
    static Row rowFrom(POINT editTopLeft, int editWidth, int textHeight, const int buttonWidths[3],
                       int songTitleRight);

    // The library columns' top and list height: below the row while it is shown.
    struct Columns {
        int top;
        int height;
    };
    Columns columns(const RECT& editRect, int listHeight) const;
};
