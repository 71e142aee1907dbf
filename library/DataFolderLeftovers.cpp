#include "library/DataFolderLeftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "library/DbFileSet.h"
#include "platform/CriticalSection.h"
#include "platform/TempLeftovers.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

// The files the program saves atomically in the data folder, besides the library database.
const char* const kSavedFiles[] = {
    "Jukovant.jvcommit", "Jukovant.jvlastsearch", "Jukovant.jvlastsearch.new",
    "Jukovant.jvdirs",   "Jukovant.jvexs",        "Jukovant.jvdevs",
    "Jukovant.jvedit"};
// The library database: its temporary files may still be needed by a journal.
const char* const kDatabaseFiles[] = {"Jukovant.jv", "Jukovant.jvfls", "Jukovant.jvtgs"};
// The logs, which trim themselves by an atomic save on any thread.
const char* const kLogFiles[] = {"Jukovant.log", "Jukovant.RebuildDb.log"};
const char* const kPlaylistFolder = "playlists";
const char* const kPlaylistSuffix = ".m3u";

std::vector<CString> regularFilesIn(const CString& folder) {
    std::vector<CString> names;
    DIR* dir = opendir(folder);
    if (!dir)
        return names;
    while (const dirent* d = readdir(dir)) {
        struct stat st {};
        if (fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(d->d_name);
    }
    closedir(dir);
    return names;
}

bool removeLogged(const CString& folder, const CString& name, const char* what) {
    if (FileUtil::Delete(folder + "/" + name) != 0)
        return false;
    logger.write(what, folder + "/" + name);
    return true;
}

}  // namespace

bool DataFolderLeftovers::isTemporaryOf(const CString& name, const CString& target) {
    return platform::isTemporaryName(name.str(), target.str());
}

int DataFolderLeftovers::removeAll(const CString& dataFolder) {
    if (dataFolder.IsEmpty())
        return 0;
    const bool journalDone = DbFileSet::recover(dataFolder);
    const char* const what = "Removed the temporary file of an interrupted save:";
    int removed = 0;
    const CString pending = CString(kScanMarker) + kPendingSuffix;
    // A log trim renames its temporary file with logLock held: none is under way meanwhile.
    CSingleLock lock(&logLock, TRUE);
    for (const CString& name : regularFilesIn(dataFolder)) {
        bool ours = false;
        for (const char* target : kSavedFiles) ours = ours || isTemporaryOf(name, target);
        for (const char* target : kLogFiles) ours = ours || isTemporaryOf(name, target);
        for (const char* target : kDatabaseFiles)
            ours = ours || (journalDone && isTemporaryOf(name, target));
        if (name == pending)
            removed += removeLogged(dataFolder, name, "Removed the marker of an interrupted scan:");
        else if (ours)
            removed += removeLogged(dataFolder, name, what);
    }
    // A playlist's temporary file goes also when the playlist itself is missing: a save never
    // leaves its target missing, and nothing tells a complete m3u text from one cut off at a
    // line's end, so such a file is never taken for the playlist (see PlaylistFileSave).
    const CString playlists = dataFolder + "/" + kPlaylistFolder;
    for (const CString& name : regularFilesIn(playlists)) {
        if (name.GetLength() <= 15)
            continue;
        // "<playlist>.m3u" and the eleven characters ".tmp-XXXXXX".
        const CString target = name.Left(name.GetLength() - 11);
        if (name[0] != '.' && target.Right(4) == kPlaylistSuffix && isTemporaryOf(name, target))
            removed += removeLogged(playlists, name, what);
    }
    return removed;
}
