// A label with a number (a year or a track number) and a record offset, sorted by the
// library's exchange sorts. Their exact exchanges decide where equal entries end up, which
// is what the lists, the playlist builders and the export show.
#pragma once

#include <vector>

#include "platform/CString.h"

struct SortEntry {
    CString label;
    int key = 0;
    int data = 0;

    // For i from the first to the last but one, j from the last down to i + 1, exchanges
    // j - 1 and j when label j compares below label j - 1 ignoring ASCII case: equal labels
    // keep their order.
    static void sortByLabel(std::vector<SortEntry>& entries);
    // The same loops, exchanging when key j <= key j - 1: equal keys come out reversed.
    static void sortByKey(std::vector<SortEntry>& entries);
};
