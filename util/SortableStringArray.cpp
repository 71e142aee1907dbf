#include "util/SortableStringArray.h"

#include <utility>

void SortableStringArray::quickSort(int start, int end) {
    if (end == -1)
        end = GetSize() - 1;
    if (start == end || IsEmpty() || start > end || !compare)
        return;
    partitionAndSort(start, end);
}

void SortableStringArray::partitionAndSort(int start, int end) {
    // The two parts of a partition are sorted independently, so the smaller one is sorted by
    // recursion and the larger one by the loop: the stack stays shallow on any input while the
    // resulting order is that of sorting the left part first and then the right one.
    while (start < end) {
        const CString pivot = GetAt((start + end) / 2);
        int i = end;
        int j = start;
        for (;;) {
            if (compare(&GetAt(j), &pivot) < 0) {
                while (j < end && compare(&GetAt(j), &pivot) < 0) ++j;
            }
            if (compare(&GetAt(i), &pivot) > 0) {
                while (i > start && compare(&GetAt(i), &pivot) > 0) --i;
            }
            if (i < j)
                break;
            std::swap(GetAt(j), GetAt(i));
            --i;
            ++j;
            if (i < j)
                break;
        }
        const bool leftSmaller = (i - start) < (end - j);
        if (leftSmaller) {
            if (start < i)
                partitionAndSort(start, i);
            if (!(j < end))
                return;
            start = j;
        } else {
            if (j < end)
                partitionAndSort(j, end);
            if (!(start < i))
                return;
            end = i;
        }
    }
}
