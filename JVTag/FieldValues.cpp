/*
 * Collects the values worth keeping in one pass and joins them in a second, so a separator stands
 * only between kept values.
 */
#include "JVTag/FieldValues.h"

#include <algorithm>

CString joinFieldValues(const std::vector<CString>& values, bool firstOnly) {
    std::vector<CString> kept;
    for (const CString& value : values) {
        if (!value.IsEmpty() && std::find(kept.begin(), kept.end(), value) == kept.end())
            kept.push_back(value);
        // Tested after the push, so leading empty values are passed over: "", "3", "4" gives "3".
        if (firstOnly && !kept.empty())
            break;
    }
    CString text;
    for (const CString& value : kept) {
        if (!text.IsEmpty())
            text += "; ";
        text += value;
    }
    return text;
}
