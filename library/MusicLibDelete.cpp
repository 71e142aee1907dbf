/*
 * Takes songs out of the library's records and leaves the music files on disk. preDeleteSong turns
 * a selection into a song list, asks for confirmation and then takes one of two routes: DeleteDb
 * when the list covers the whole library, otherwise a DeleteTask under a progress dialog.
 * removeSongs works through such a list one path at a time.
 */
#include <memory>

#include "library/DeleteTask.h"
#include "library/MusicLib.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace mdb {

namespace {

// An empty label and kAll both read as "All", so the question has no blank fields.
CString shown(const CString& value) {
    return value.IsEmpty() || value == MDatabase::kAll ? CString("All") : value;
}

}  // namespace

BOOL MusicLib::preDeleteSong(const SongPtr& selection, CStringArray* paths) {
    ScopeTrace trace("mdb::preDeleteSong");
    SearchClear();
    CString genre = selection->get("TCON", FALSE);
    const CString artist = selection->get("TPE1", FALSE);
    const CString album = selection->get("TALB", FALSE);
    const CString title = selection->get("TIT2", FALSE);
    if (genre.IsEmpty())
        genre = MDatabase::kAll;
    SongList songs;
    searchForMp3s(songs, selection);
    CString count;
    count.Format("%d", songs.count);
    logger.log("preDeleteSong: songs = " + count);
    // The paths are filled before the question is asked, so the caller has them even after a
    // cancel.
    paths->RemoveAll();
    for (SongListNode* node = songs.first; node; node = node->next)
        paths->Add(node->song->get("FILE", TRUE));

    // The whole library is decided from the library as it is now, never from a count taken
    // before the last change.
    const bool everything = songs.count >= library_.songCount;
    CString question = "Are you sure you want to delete\r\n\r\n";
    // An empty library counts as everything too: 0 matches >= 0 songs.
    if (!everything) {
        question += "Genre:\t\"" + shown(genre) + "\"\r\n";
        question += "Artist:\t\"" + shown(artist) + "\"\r\n";
        question += "Album:\t\"" + shown(album) + "\"\r\n";
        question += "Title:\t\"" + shown(title) + "\"\r\n";
    } else {
        question += "all ";
    }
    question += "(" + count + " files) from the library?\r\n";
    question += "They will not be removed from disk.\r\n\r\n";
    logger.log(question);
    if (AppMessageBox("Confirmation", question, FALSE, TRUE, 0) != 1) {
        logger.log("Delete from Library cancelled");
        return 0;
    }
    if (everything) {
        DeleteDb();
        statistics.Empty();
        countStatistics();
        return 1;
    }
    std::unique_ptr<ProgressDialog> dialog = progressDialogs(FALSE);
    // The task points to the local song list and to the dialog, so the raw pointer is taken before
    // the dialog is moved away, and songs must live until runTask returns.
    DeleteTask task(dialog.get(), this, &songs);
    runTask(std::move(dialog), task, task.errors);
    return 1;
}

int MusicLib::removeSongs(ProgressDialog* dialog, SongList* songs, CString* /*errors*/) {
    workThroughSongs(dialog, "Removing...", songs,
                     [this](const SongPtr&, const CString& path) { removeSongFromDb(path); });
    return 1;
}

void MusicLib::DeleteDb() {
    ScopeTrace trace("mdb::DeleteDb");
    // The three files go first, then the records in memory.
    for (const char* name : {"/Jukovant.jv", "/Jukovant.jvfls", "/Jukovant.jvtgs"})
        FileUtil::Delete(dbLocation + name);
    showWholeLibrary();
    library_.clear(TRUE);
    followWholeLibrary();
}

}  // namespace mdb
