// A library scan as the user starts it from the window: the questions before (which folders,
// whether to rebuild, whether the songs of empty or unmounted music folders may go), the scan
// under a progress dialog, and its summary in a box after. The library is handed the decided
// request and answers with what it did. User-interface thread.
#pragma once

#include "library/MusicLib.h"
#include "library/ScanRequest.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

class ScanCommand {
public:
    explicit ScanCommand(mdb::MusicLib& library) : library_(library) {}

    // Complete Rebuild, Search for new/modified files, Add music. Asks first (not for Add
    // music), runs the scan and shows the summary. 1 when the scan ran to its end; 0 when
    // declined, without folders, or aborted.
    int run(const CStringArray& folders, const CStringArray& exclusions, mdb::ScanKind kind);

private:
    // Whether the user wants the scan over request's folders.
    static bool confirmScan(const mdb::ScanRequest& request);
    // Before a Complete Rebuild: when music folders are vacant, asks whether their songs may
    // go and says so in the request. false when the user declined.
    bool confirmDropOfVacantFolders(mdb::ScanRequest& request);
    // The summary in a box (unless aborted) and in the log.
    static void showSummary(const mdb::ScanResult& result);

    mdb::MusicLib& library_;
};
