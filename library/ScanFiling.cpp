#include "library/ScanFiling.h"

#include <errno.h>
#include <sys/stat.h>

#include <cstring>

#include "JVTag/JVTag.h"
#include "library/CSong.h"
#include "library/MusicLib.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace mdb {

namespace {

// The folder that keeps path, which cannot be reached, out of reach: the highest folder on
// its way that can itself be reached (the others lie inside it), else the file's own folder.
CString blockingFolder(const CString& path) {
    CString folder = FileUtil::ParentDir(path);
    struct stat st {};
    // While the folder itself cannot be reached, what stops the way lies higher up.
    while (stat(folder, &st) != 0 && !ScanFiling::isGoneError(errno)) {
        const CString parent = FileUtil::ParentDir(folder);
        if (parent.IsEmpty() || parent == folder)
            break;
        folder = parent;
    }
    return folder;
}

}  // namespace

bool ScanFiling::isGoneError(int error) {
    return error == ENOENT || error == ENOTDIR;
}

void ScanFiling::fileNext(int newOnly) {
    const int i = next++;
    const CString& path = readers.path(i);
    SongPtr song = readers.take(i);
    if (song->value("FILE", FALSE).IsEmpty()) {
        struct stat st {};
        if (stat(path, &st) != 0) {
            const int error = errno;
            ++passedOver;
            if (isGoneError(error)) {
                logger.write("Gone before its tag could be read:", path);
                return;
            }
            // The walk follows no link to a folder, so a circle lies in the file's own link.
            struct stat link {};
            if (error == ELOOP && lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
                logger.write("A link that leads to no file, not added:", path);
                return;
            }
            // Its folder was listed, yet now the file cannot be reached (a folder's mode
            // changed, a disk error): that folder counts as not read, and what the library
            // knows of its songs stays.
            logger.write("Cannot reach", path + ":", std::strerror(error),
                         "- the songs of its folder are kept");
            unreadable.add(blockingFolder(path), error);
            return;
        }
        // A FIFO, a device or a link to one is named like an audio file but is no song.
        if (!S_ISREG(st.st_mode)) {
            logger.write("Not a regular file, not added:", path);
            ++passedOver;
            return;
        }
        // Kept in the library under " unknown", by its file's name, so the user sees it and
        // can mend it.
        logger.write("Cannot read the audio tag of", path);
        JVTag none;
        song = MusicLib::songFromTagFacade(none, path);
    }
    const CString& genre = song->value("TCON", TRUE);
    const CString& artist = song->value("TPE1", TRUE);
    const CString& album = song->value("TALB", TRUE);
    // A title that is the path stands for a missing one.
    if (genre != CSong::kUnknown && artist != CSong::kUnknown && album != CSong::kUnknown &&
        song->value("TIT2", FALSE) != path) {
        ++good;
    } else {
        CString line;
        line.Format("%s: audio tag missing field(s), added as: '%s / %s / %s / %s'",
                    path.c_str(), genre.c_str(), artist.c_str(), album.c_str(),
                    song->shownTitle().c_str());
        incomplete.Add(line);
    }
    const CString line3 =
        dialog ? genre + ", " + artist + ", " + album + ", " + song->value("TRCK", FALSE)
               : CString();
    if (total < 0) {
        pending.push_back(i);
        pendingLine3 = line3;
    } else if (dialog) {
        dialog->setPos(i + 1);
        dialog->setLine3(line3);
    }
    if (newOnly && lib.library().files.contains(path)) {
        lib.removeSongFromDb(path);
        ++modified;
        --added;
    }
    added += lib.addSongToDb(total < 0 ? nullptr : dialog, song, path);
    progress(i);
}

void ScanFiling::totalKnown(int count) {
    total = count;
    if (pending.empty())
        return;
    if (dialog) {
        dialog->setPos(pending.back() + 1);
        dialog->setLine3(pendingLine3);
    }
    for (const int i : pending) progress(i);
    pending.clear();
}

void ScanFiling::progress(int i) {
    if (total < 0 || !logProgress || i + 2 <= total * threshold)
        return;
    CString line;
    line.Format("Rebuild %d/%d %d%% done", i + 2, total, static_cast<int>(threshold * 100));
    logger.write(line);
    threshold += 0.1;
}

}  // namespace mdb
