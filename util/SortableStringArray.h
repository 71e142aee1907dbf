// String array with a caller-chosen comparison and the program's own quick sort, whose
// exact steps decide the order of elements that compare equal.
#pragma once

#include "platform/CArray.h"
#include "platform/CString.h"

class SortableStringArray : public CArray<CString, CString&> {
public:
    // Negative, zero or positive like strcmp; receives an element and the pivot.
    using Compare = int (*)(const CString* element, const CString* pivot);

    // Sorts elements start to end inclusive; end -1 means the last element.
    void quickSort(int start, int end);

    Compare compare = nullptr;

private:
    void partitionAndSort(int start, int end);
};
