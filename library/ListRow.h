// One entry of a list the window shows: the text and the item data the window keeps beside
// it (a title record's offset, a playlist node's address, or 0).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/CString.h"

struct ListRow {
    CString text;
    intptr_t data = 0;
};

using ListRows = std::vector<ListRow>;
