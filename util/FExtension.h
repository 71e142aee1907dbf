// Splits a path at its last '.': the name before it and the extension after it. The search
// runs over the whole path, folders included, down to the second character: a '.' in a
// folder name counts ("/my.dir/readme" has the extension "dir/readme"), a leading '.' of the
// whole path does not (".m3u" has neither name nor extension).
#pragma once

#include "platform/CString.h"

class FExtension {
public:
    explicit FExtension(const CString& path) : path_(path) {}

    // The text after the last '.'; "" when there is none after the first character.
    CString ext() const;
    // The text before the last '.'; "" when there is none after the first character.
    CString filename() const;

private:
    // The index of the last '.' after the first character, -1 when there is none.
    int lastDot() const;

    CString path_;
};
