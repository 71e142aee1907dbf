// The rows of a skinned list box: a text and a pointer-sized item datum each, in display
// order, with the current selection and the first row shown. The texts live end to end in one
// block (16 bytes of row record plus the text's bytes each, no allocation per row); deleted
// texts are squeezed out once they are more than half the block. It follows the list-box rules the
// callers rely on: LB_ERR (-1) for an index out of range, no selection as -1, the selection
// and top row kept on their rows when rows are inserted or deleted above them. It knows
// nothing of painting; the list box keeps the top row in range of its page. User-interface
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/widgets/ListBoxCodes.h"
#include "platform/CString.h"

using DWORD_PTR = uintptr_t;

class ListRowModel {
public:
    // The new row's index, or LB_ERRSPACE when memory ran out.
    int add(const CString& text);
    // Inserts before index (-1 appends). The new row's index, LB_ERR for an index beyond the
    // end, LB_ERRSPACE when memory ran out.
    int insert(int index, const CString& text);
    // The number of rows left, or LB_ERR. Deleting the selected row leaves no selection.
    int remove(int index);
    // Empties the list; the memory of the rows stays for the next fill.
    void clear();
    void reserve(int rows);

    int count() const { return static_cast<int>(rows_.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    // The row's text, valid until the rows next change; empty for an invalid index.
    std::string_view text(int index) const;
    int setData(int index, DWORD_PTR data);
    // The row's datum, or LB_ERR as a DWORD_PTR for an invalid index.
    DWORD_PTR data(int index) const;

    int selection() const { return selection_; }
    // Selects index; -1 or an invalid index clears the selection. Returns the selection, or
    // LB_ERR when none is left.
    int select(int index);
    int top() const { return top_; }
    void setTop(int index) { top_ = index; }

    // Heap bytes the rows hold: the row records and the text block, with their spare room.
    size_t heapBytes() const { return rows_.capacity() * sizeof(Row) + texts_.capacity(); }

private:
    struct Row {
        uint32_t offset = 0;
        uint32_t length = 0;
        DWORD_PTR data = 0;
    };
    void squeeze();

    std::vector<Row> rows_;
    std::string texts_;
    size_t deadBytes_ = 0;
    int selection_ = -1;
    int top_ = 0;
};
