#include "player/RebuildOnlyRun.h"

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
    JVConfig settings("Settings", nullptr, 0);
    runSettings = &settings;
    settings.m_callbacks = &callbacks;
    settings.addPages();
    logger.level = settings.getLogging();

    CStringArray folders;
    CStringArray excludes;
    settings.getFolders(folders, excludes, rebuildFolder);
    CString kept;
    if (!rebuildFolder.IsEmpty()) {
        kept = musicLib.getDbLocation();
        musicLib.setDbLocation(rebuildFolder);
    }
    const int result = musicLib.RebuildOnly(folders, excludes);
    if (!rebuildFolder.IsEmpty())
        musicLib.setDbLocation(kept);
    runSettings = nullptr;
    runLibrary = nullptr;
    return result == 0 ? 0 : 1;
}
