// A plain list box that keeps its horizontal scrolling extent at the width of its widest
// string, so that long lines can be scrolled into view. Only addString, deleteString and
// resetContent keep the extent; items added through QListWidget's own calls leave it alone,
// and the horizontal scroll range always follows the extent, not Qt's item sizes.
//
// User-interface thread only.
#pragma once

#include <QListWidget>
#include <limits>

#include "controls/widgets/ListBoxCodes.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class CExtentListBox : public QListWidget {
    Q_OBJECT

public:
    explicit CExtentListBox(QWidget* parent = nullptr);

    // Adds the text (at its sorted place when the box is sorted) and widens the extent to
    // it. The new index, or LB_ERRSPACE when the box is full (the extent is left as it was).
    int addString(const char* text);
    // Widens the extent to the text's width when that is larger.
    void updateExtent(const char* text);
    // Empties the box; the extent becomes 0.
    void resetContent();
    // Deletes the entry and measures the extent again over the strings left. The count of
    // strings left, or LB_ERR for an index out of range.
    int deleteString(int index);

    // The text width of a string in the box's font plus three border widths.
    int extentOf(const QString& text) const;
    int horizontalExtent() const { return maxExtent; }

    // The list-box reads of the dialogs that use this box.
    int getCount() const { return count(); }
    // The text of an entry, or LB_ERR (out left alone) for an index out of range.
    int getText(int index, CString& out) const;
    // The selected index, LB_ERR when none.
    int getCurSel() const;
    // Selects the entry (-1 clears the selection); LB_ERR for an index out of range.
    int setCurSel(int index);

    // LBS_SORT: addString keeps the entries in ASCII case-folded order.
    void setSorted(bool sorted) { sorted_ = sorted; }
    // How many strings the box holds at most; addString beyond that gives LB_ERRSPACE.
    void setCapacity(int capacity) { capacity_ = capacity; }

protected:
    void updateGeometries() override;

private:
    void applyExtent();

    int maxExtent = 0;
    bool sorted_ = false;
    int capacity_ = std::numeric_limits<int>::max();
};
