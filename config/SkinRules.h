// What a skin must hold to be usable: the files of its folder, the keys of its definition,
// and the rules its values must follow. The texts a rule adds to a skin report are part of
// the reports the user sees.
#pragma once

#include <vector>

#include "platform/CString.h"

class SkinRules {
public:
    // The 64 files in the order they are looked up and reported; SkinDef.jvsd comes first.
    static const std::vector<CString>& requiredFiles();
    // The 98 keys the two definition files together must give.
    static const std::vector<CString>& requiredKeys();

    // "" when the pair passes the value rules, else the report line for it, ending in "\r\n".
    static CString checkValue(const CString& key, const CString& value);

    // The number at the start of text as the C library's atoi reads it (leading blanks, a
    // sign, digits; 0 without digits), held within the range of int instead of overflowing.
    static long leadingNumber(const char* text);
};
