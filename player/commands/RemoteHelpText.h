// The text of the remote-control help box: how to move around with the remote and, when a
// receiver is set up and at least one of its keys has been given a name on the remote, a
// two-column table of the keys (function description and the name on the remote).
#pragma once

#include <vector>

#include "platform/CString.h"

class RemoteHelpText {
public:
    // What the receiver tells of one key: its function's description and the name the user
    // gave the key on the remote ("" when none).
    struct Key {
        CString description;
        CString onRemote;
    };

    // A row of the table is at most this many bytes with its line end; a longer one is cut
    // (at a character boundary) before its line end.
    static constexpr size_t kRowBytes = 199;

    // keys is empty when there is no receiver.
    static CString build(const std::vector<Key>& keys);

private:
    static CString row(const CString& a, const CString& b, const CString& c, const CString& d);
};
