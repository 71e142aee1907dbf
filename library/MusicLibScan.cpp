// The library's scans behind the facade, and the songs made from files' tags.
#include <ctime>

#include "JVTag/GenreTable.h"
#include "JVTag/JVTag.h"
#include "library/DataFolderLeftovers.h"
#include "library/MusicLib.h"
#include "library/ScanSummary.h"
#include "library/ScanTask.h"
#include "util/Logger.h"
#include "util/String.h"

namespace mdb {

// Without a dialog nobody can abort, so a null dialog gives false.
bool MusicLib::isAborted(ProgressDialog* dialog) const {
    return dialog && dialog->aborted.load() != 0;
}

ScanResult MusicLib::scan(const ScanRequest& request, ProgressDialog* dialog) {
    return scanner.scan(request, dialog);
}

ScanResult MusicLib::scanUnderProgress(const ScanRequest& request) {
    // The task outlives the dialog, which gives up the task's thread handle.
    ScanTask task(request, *this);
    std::unique_ptr<ProgressDialog> dialog = progressDialogs(TRUE);
    // Task and dialog must know each other before DoModal starts, since it returns only when the
    // dialog has ended.
    task.progress = dialog.get();
    dialog->task = &task;
    dialog->DoModal();
    ScanResult result = task.result;
    // The abort flag and the start time belong to the dialog, so they are read before it is
    // released.
    result.abortedByUser = dialog->aborted.load() != 0;
    result.elapsedSeconds = static_cast<int>(std::time(nullptr) - dialog->created);
    dialog.reset();
    return result;
}

std::vector<VacantFolder> MusicLib::vacantFolders(const CStringArray& folders,
                                                  const CStringArray& exclusions) {
    return scanner.vacantFolders(folders, exclusions);
}

// Rebuilds the library without a window. Returns -1 when saving failed or no folder was found, 1
// when the scan finished but some entries were unreadable, and 0 otherwise; a failed save
// outweighs unreadable entries.
int MusicLib::RebuildOnly(CStringArray& folders, CStringArray& exclusions) {
    ScopeTrace trace("mdb::RebuildOnly");
    scanner.options().withoutWindow = true;
    init(1);
    logger.write("RebuildOnly:", dbLocation);
    DataFolderLeftovers::removeAll(dbLocation);
    ScanRequest request;
    // The request gets its own copies, target first, so the caller's arrays are just read.
    String::copyArray(request.folders, folders);
    String::copyArray(request.exclusions, exclusions);
    const ScanResult result = scanner.scan(request, nullptr);
    logger.write(ScanSummary::text(result));
    logger.writeStrings("RebuildOnly completed");
    if (saveFailed || result.outcome == ScanResult::Outcome::kNoFolder)
        return -1;
    return result.unreadable.empty() ? 0 : 1;
}

// The result is not null: when the tags cannot be read it is a song without pairs, which
// addFileToPlaylist tests for.
SongPtr MusicLib::createSongFromFile(const CString& path) {
    logger.log("mdb::createSongFromFile:", path);
    SongPtr song(new CSong);
    JVTag tag;
    if (tag.read(path, 1))
        song = songFromTagFacade(tag, path);
    return song;
}

// A tag that is empty or holds nothing but blanks becomes kUnknown.
void MusicLib::defaultUnknown(CString& value) {
    if (String::removeBlanks(value).IsEmpty())
        value = CSong::kUnknown;
}

SongPtr MusicLib::songFromTagFacade(JVTag& tag, const CString& path) {
    CString genre = genreName(tag.get("TCON"));
    CString artist = tag.get("TPE1");
    CString album = tag.get("TALB");
    CString title = tag.get("TIT2");
    defaultUnknown(genre);
    defaultUnknown(artist);
    defaultUnknown(album);
    // This must come before the test below, which recognises a missing title by kUnknown: a blank
    // title in /music/a.mp3 first becomes kUnknown and then "/music/a.mp3".
    defaultUnknown(title);
    // A song without a title takes its path for one, whatever its format; the lists show
    // the file's name in its place (CSong::shownTitle).
    if (title == CSong::kUnknown)
        title = path;
    SongPtr song(new CSong);
    song->set("TCON", genre);
    song->set("TPE1", artist);
    song->set("TALB", album);
    song->set("TIT2", title);
    // Track, year and length are stored as read, without a default; the code that sorts by them
    // turns them into numbers with atoi.
    song->set("TRCK", tag.get("TRCK"));
    song->set("TYER", tag.get("TYER"));
    song->set("TLEN", tag.get("TLEN"));
    // The path identifies the song later on: updatePlaylist compares it, and saved playlists
    // consist of it.
    song->set("FILE", path);
    return song;
}

}  // namespace mdb
