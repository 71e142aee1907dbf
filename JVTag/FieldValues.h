// Several values of one field (two ARTIST comments, a list of genres) read as the one text a
// record keeps for the field, the same in every format.
#pragma once

#include <vector>

#include "platform/CString.h"

// The values that are not empty, each once, in their order, joined with "; "; with
// firstOnly (a track number, a year: read as one number) the first of them alone.
CString joinFieldValues(const std::vector<CString>& values, bool firstOnly = false);
