// Removes what an interrupted run (a kill, a crash, a power cut) leaves in the data folder:
// the marker of a scan under way (Jukovant.jvlastsearch.new) and the temporary files of the
// program's atomic saves ("<name>.tmp-XXXXXX" beside each file the program saves there, and
// beside the playlists of its "playlists" folder). Only names the program itself makes are
// touched. Run at the start of a run, before any scan or save of that data folder: a save
// interrupted between its journal and its renames is completed first (DbFileSet::recover),
// and its temporary files stay when that fails.
#pragma once

#include "platform/CString.h"

class DataFolderLeftovers {
public:
    // The scan marker's name and the suffix of the marker of a scan under way.
    static constexpr const char* kScanMarker = "Jukovant.jvlastsearch";
    static constexpr const char* kPendingSuffix = ".new";

    // The number of files removed; each is logged.
    static int removeAll(const CString& dataFolder);

    // Whether name is "<target>.tmp-" and six letters or digits, as an atomic save of target
    // names its temporary file.
    static bool isTemporaryOf(const CString& name, const CString& target);
};
