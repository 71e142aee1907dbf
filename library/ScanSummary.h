// The summary of a scan in words: what the window shows when a scan ends and what the log
// and a rebuild without a window write.
#pragma once

#include "library/ScanRequest.h"
#include "platform/CString.h"

namespace mdb {

class ScanSummary {
public:
    // "Searched for ..." and the counts; the reason when the scan changed nothing or was
    // aborted while walking; "" when aborted while adding.
    static CString text(const ScanResult& result);

private:
    static CString countsPart(const ScanCounts& counts, const UnreadableFolders& unreadable);
    static CString unreadablePart(const UnreadableFolders& unreadable, int songsKept);
};

}  // namespace mdb
