#include "player/startup/RebuildOnlyRun.h"

#include <cstdio>

#include "config/JVConfig.h"
#include "config/PlayerCallbacks.h"
#include "library/MusicLib.h"
#include "util/Logger.h"

namespace {

// The callback record's slots are plain functions; they reach the run's objects here.
mdb::MusicLib* runLibrary = nullptr;
JVConfig* runSettings = nullptr;

CString* dataFolder(CString* out) {
    if (out && runSettings && runSettings->filesPage())
        *out = runSettings->getDbLocation();
    return out;
}

void setDataFolder(CString folder) {
    if (runLibrary)
        runLibrary->setDbLocation(folder);
}

}  // namespace

int runRebuildOnly(const CString& rebuildFolder) {
    ScopeTrace trace("OnInitDialog");
    mdb::MusicLib musicLib;
    runLibrary = &musicLib;
    musicLib.readDbLocation();

    PlayerCallbacks callbacks;
    callbacks.getDbLocation = dataFolder;
    callbacks.setDbLocation = setDataFolder;
    JVConfig settings("Settings");
    runSettings = &settings;
    settings.m_callbacks = &callbacks;
    settings.addPages();
    logger.level = settings.getLogging();

    CStringArray folders;
    CStringArray excludes;
    if (!settings.getFolders(folders, excludes, rebuildFolder)) {
        // Rebuilt from part of the lists, the library would lose the songs of the rest.
        runSettings = nullptr;
        runLibrary = nullptr;
        std::fprintf(stderr,
                     "jukovant: the list of music folders or of exclusions in %s cannot be read "
                     "(the log says why); the library is left as it was\n",
                     (rebuildFolder.IsEmpty() ? musicLib.getDbLocation() : rebuildFolder).c_str());
        return kRebuildFailed;
    }
    // The named folder serves this run only: the stored DbLocation is never changed, so a
    // killed run or another run at the same time still finds the library in force.
    if (!rebuildFolder.IsEmpty())
        musicLib.setRunDbLocation(rebuildFolder);
    const int result = musicLib.RebuildOnly(folders, excludes);
    runSettings = nullptr;
    runLibrary = nullptr;
    if (result == 0)
        return kRebuildDone;
    if (result > 0) {
        std::fprintf(stderr,
                     "jukovant: the library in %s is rebuilt, but these folders could not be "
                     "read; their songs are kept:\n",
                     musicLib.getDbLocation().c_str());
        const CStringArray lines = musicLib.lastScan().unreadable.lines();
        for (int i = 0; i < lines.GetSize(); ++i) std::fprintf(stderr, "  %s\n", lines[i].c_str());
        return kRebuildFoldersUnreadable;
    }
    // The log may be as unwritable as the data folder: the reason goes to standard error.
    if (musicLib.lastScan().outcome == mdb::ScanResult::Outcome::kNoFolder)
        std::fprintf(stderr,
                     "jukovant: no music folder was found; the library in %s is left "
                     "as it was\n",
                     musicLib.getDbLocation().c_str());
    else
        std::fprintf(stderr, "jukovant: the library could not be saved in %s: %s\n",
                     musicLib.getDbLocation().c_str(), musicLib.library().lastError.c_str());
    return kRebuildFailed;
}
