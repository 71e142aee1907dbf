// One line that lircd sends its clients for a decoded button:
//   "<code, hex> <repeat count, hex> <button name> <remote name>"
// e.g. "0000000000f40bf0 00 KEY_PLAY samsung". The repeat count is 0 for a press and counts up
// while the button is held.
#pragma once

#include "platform/CString.h"

struct LircLine {
    unsigned long long code = 0;
    unsigned long repeat = 0;
    CString button;
    CString remote;

    // The line (without its newline) read into *line; false for anything else: another count
    // of fields, a code or count that is no hex number or too big for its field.
    static bool parse(const CString& text, LircLine* line);
};
