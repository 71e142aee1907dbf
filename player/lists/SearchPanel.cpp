/*
 * Keeps the search row's flags and works out its rectangles from plain numbers. Opening and
 * closing save the old shown state first, which is how a change is noticed until the caller sets
 * the two equal.
 */
#include "player/lists/SearchPanel.h"

BOOL SearchPanel::open() {
    if (searchShown)
        return FALSE;
    searchWasShown = searchShown;
    searchShown = 1;
    return TRUE;
}

void SearchPanel::close() {
    searchWasShown = searchShown;
    searchShown = 0;
}

BOOL SearchPanel::clear() {
    if (!searchShown || searchCleared)
        return FALSE;
    searchCleared = 1;
    return TRUE;
}

// One hit for abc gives "1 song found with 'abc' ", none gives "0 songs found with 'abc' ".
CString SearchPanel::resultText(int n, const CString& text) {
    if (text.IsEmpty())
        return "";
    CString result;
    result.Format("%d", n);
    return result + (n == 1 ? " song" : " songs") + " found with '" + text + "' ";
}

SearchPanel::Row SearchPanel::rowFrom(POINT editTopLeft, int editWidth, int textHeight,
                                      const int buttonWidths[3], int songTitleRight) {
    Row row;
    const int top = editTopLeft.y;
    const int height = textHeight + 4;
    row.edit = RECT{editTopLeft.x, top, editTopLeft.x + editWidth, top + height};
    int x = row.edit.right + kGap;
    RECT* buttons[3] = {&row.go, &row.clear, &row.close};
    for (int i = 0; i < 3; i++) {
        *buttons[i] = RECT{x, top, x + buttonWidths[i], top + height};
        x = buttons[i]->right + kGap;
    }
    row.label = RECT{x, top, x + (songTitleRight - row.close.right - 4), top + textHeight + 8};
    return row;
}

SearchPanel::Columns SearchPanel::columns(const RECT& editRect, int listHeight) const {
    // The columns' bottom edge stays put: with the edit from 30 to 50 and a list height of 300,
    // they start at 55 and are 275 high, ending at 330 either way.
    if (searchShown)
        return {editRect.bottom + kGap, listHeight - (editRect.bottom - editRect.top) - kGap};
    return {editRect.top, listHeight};
}
