// A scan on the test's own thread, without a dialog, and its summary as the window would
// show it.
#pragma once

#include "library/MusicLib.h"
#include "library/ScanSummary.h"
#include "util/String.h"

inline CString scanSummary(mdb::MusicLib& lib, const CStringArray& folders,
                           const CStringArray& exclusions, mdb::ScanKind kind) {
    mdb::ScanRequest request;
    String::copyArray(request.folders, folders);
    String::copyArray(request.exclusions, exclusions);
    request.kind = kind;
    return mdb::ScanSummary::text(lib.scan(request));
}

// The kind of scan of the old pair of switches: new/modified (1, 0), Add music (0, 1), else a
// Complete Rebuild.
inline mdb::ScanKind scanKind(int newOnly, int addOnly) {
    return newOnly   ? mdb::ScanKind::kNewOrModified
           : addOnly ? mdb::ScanKind::kAddMusic
                     : mdb::ScanKind::kCompleteRebuild;
}
