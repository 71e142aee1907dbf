// What a scan is asked to do, already decided by whoever asked the user, and what it did.
// The scan itself asks nothing and shows nothing: the command that started it words its
// questions before and its summary after (ScanSummary gives the summary's text).
#pragma once

#include "library/UnreadableFolders.h"
#include "platform/CStringArray.h"

namespace mdb {

enum class ScanKind {
    kCompleteRebuild,  // the library built again from the music folders
    kNewOrModified,    // files new or modified since the last scan added, gone ones removed
    kAddMusic,         // the files of folders just chosen added
};

struct ScanRequest {
    CStringArray folders;
    CStringArray exclusions;
    ScanKind kind = ScanKind::kCompleteRebuild;
    // A Complete Rebuild drops the songs of empty or unmounted music folders (the user
    // agreed); otherwise they are kept.
    bool dropVacantFolders = false;

    bool completeRebuild() const { return kind == ScanKind::kCompleteRebuild; }
    bool newOnly() const { return kind == ScanKind::kNewOrModified; }
    bool addOnly() const { return kind == ScanKind::kAddMusic; }
};

// What a scan did, for its summary.
struct ScanCounts {
    int added = 0;
    int modified = 0;  // a new/modified search's only
    int removed = 0;
    int missingKept = 0;
    int vacantKept = 0;
    int unreadableKept = 0;
    int found = 0;
    int good = 0;
};

struct ScanResult {
    enum class Outcome {
        kDone,            // the scan ran to its end (the library may still not be saved)
        kNoFolder,        // none of the music folders was there: nothing changed
        kAbortedWalking,  // the user stopped it while the folders were walked
        kAbortedFiling,   // the user stopped it while the songs were added
    };
    ScanKind kind = ScanKind::kCompleteRebuild;
    Outcome outcome = Outcome::kDone;
    // kNoFolder: some music folders were there but empty or on another disk.
    bool vacantCountedAsMissing = false;
    // The latest save of the library failed (the files on disk are unchanged).
    bool saveFailed = false;
    ScanCounts counts;
    // The folders the scan could not read.
    UnreadableFolders unreadable;
    // A scan run under a progress dialog: whether the user aborted it, and its seconds.
    bool abortedByUser = false;
    int elapsedSeconds = 0;
};

}  // namespace mdb
