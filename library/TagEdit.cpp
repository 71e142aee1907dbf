#include "library/TagEdit.h"

#include <memory>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/EditJournal.h"
#include "library/ModifyTagsTask.h"
#include "library/MusicLib.h"
#include "platform/TempLeftovers.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace mdb {

namespace {

struct EditField {
    const char* key;
    const char* label;
    bool isLabel;  // a tree label: " unknown" as a new value is ignored
};

constexpr EditField kFields[] = {{"TCON", "Genre", true},   {"TPE1", "Artist", true},
                                 {"TALB", "Album", true},   {"TIT2", "Title", true},
                                 {"TRCK", "Track#", false}, {"TYER", "Year", false}};

// What an edit's files say before it is asked for: the paths that can be written, and those
// that cannot, hold a field more than once, or come with a tag library's note.
struct FileSurvey {
    CString writable;
    CString unwritable;
    CString repeated;
    CString noted;
    CString notes;
};

// The lines of the confirmation that name each changed field, from and to.
CString changeLines(const SongPtr& selection, const SongPtr& edited) {
    CString lines;
    for (const EditField& f : kFields) {
        const CString newValue = edited->get(f.key, FALSE);
        if (newValue.IsEmpty())
            continue;
        CString oldValue = selection->get(f.key, FALSE);
        if (oldValue.IsEmpty() && CString(f.key) == "TCON")
            oldValue = MDatabase::kAll;
        CString entry;
        entry.Format("%-7s From:\t%s\r\n        To:\t%s\r\n", f.label, oldValue.c_str(),
                     newValue.c_str());
        lines += entry;
    }
    return lines;
}

FileSurvey surveyFiles(const SongList& songs) {
    FileSurvey survey;
    CString lastNote;
    for (SongListNode* node = songs.first; node; node = node->next) {
        const CString path = node->song->get("FILE", TRUE);
        CString reason;
        if (FileUtil::IsWritable(path, &reason))
            survey.writable += path + "\r\n";
        else
            survey.unwritable += path + ": " + reason + "\r\n";
        JVTag tag;
        if (tag.hasMultipleValues(path) == 1)
            survey.repeated += path + "\r\n";
        if (tag.hasMessage) {
            survey.noted += path + "\r\n";
            if (tag.message != lastNote)
                survey.notes += tag.message + "\r\n";
            lastNote = tag.message;
        }
    }
    return survey;
}

// Refuses the edit when a file cannot be written and lets the user turn it down over
// repeated fields or tag notes. false when it does not go on.
bool surveyAllowsEdit(const FileSurvey& survey) {
    if (!survey.unwritable.IsEmpty()) {
        AppMessageBox("Can't perform edit",
                      "The following file(s) are unwriteable.\r\nEdit not performed.\r\n\r\n" +
                          survey.unwritable,
                      TRUE, FALSE, 0);
        return false;
    }
    if (!survey.repeated.IsEmpty()) {
        const CString text =
            "The following files have more than one\r\nGenre, Artist, Album, Title, Date or "
            "Track tag field.\r\nContinuing with this edit will replace the multiple\r\nfields "
            "with a single one. Ok to continue or Cancel.\r\n\r\n" +
            survey.repeated;
        if (AppMessageBox("Advisory", text, TRUE, TRUE, 0) != 1) {
            logger.log("Edit cancelled due to " + text);
            return false;
        }
    }
    if (!survey.noted.IsEmpty()) {
        const CString text =
            "There is a tag version compatibility issue with the file(s)\r\nlisted below. You "
            "should be familiar with the Help chapter\r\non Tags before proceeding. Click Ok to "
            "proceed or Cancel.\r\n\r\nAdvisory: " +
            survey.notes + "\r\n\r\n" + survey.noted;
        if (AppMessageBox("Advisory", text, TRUE, TRUE, 0) != 1) {
            logger.write("Edit cancelled due to " + text);
            return false;
        }
    }
    return true;
}

// Writes the fields of changes into song's file; "" or the reason it failed.
CString writeSongToFile(const SongPtr& song, const SongPtr& changes) {
    const CString path = song->get("FILE", TRUE);
    logger.log("writeSongToFile:" + path);
    if (!FileUtil::Exists(path))
        return path + " is unreadable";
    if (CString reason; !FileUtil::IsWritable(path, &reason))
        return path + " is unwriteable: " + reason;
    JVTag tag(path);
    CString key;
    CString value;
    for (POSITION pos = changes->pairs().GetStartPosition(); pos;) {
        changes->pairs().GetNextAssoc(pos, key, value);
        if (!key.IsEmpty() && !value.IsEmpty() && value != CSong::kUnknown)
            tag.set(key, value);
    }
    if (!tag.write())
        return "Unable to modify tags in " + path +
               (tag.lastError().IsEmpty() ? CString() : ": " + tag.lastError());
    return "";
}

}  // namespace

BOOL TagEdit::run(const SongPtr& selection, const SongPtr& edited) {
    ScopeTrace trace("mdb::preModifyID3");
    lib_.SearchClear();
    SongList songs;
    lib_.searchForMp3s(songs, selection);
    CString count;
    count.Format("%d", songs.count);
    logger.log("modifyID3: songs to modify = " + count);

    const FileSurvey survey = surveyFiles(songs);
    if (!surveyAllowsEdit(survey))
        return 0;
    const CString confirm =
        "The following files will be modified.\r\nClick OK to continue or Cancel to "
        "abort.\r\n\r\nChange:\r\n" +
        changeLines(selection, edited) + "\r\n" + survey.writable;
    if (AppMessageBox("Confirmation", confirm, TRUE, TRUE, 0) != 1) {
        logger.writeStrings("Edit cancelled");
        return 0;
    }
    std::unique_ptr<ProgressDialog> dialog = lib_.progressDialogs(FALSE);
    SongList rewritten;
    ModifyTagsTask task(dialog.get(), &lib_, &songs, &edited, &rewritten);
    MusicLib::runTask(std::move(dialog), task, task.errors);
    // The task has ended: the playlist, which the play read meanwhile, takes the new tags.
    for (SongListNode* node = rewritten.first; node; node = node->next)
        lib_.updatePlaylist(node->song, node->song);
    return 1;
}

void TagEdit::writeSongs(ProgressDialog* dialog, SongList* songs, const SongPtr& edited,
                         CString* errors, SongList* rewritten) {
    ScopeTrace trace("mdb::modifyID3");
    std::vector<CString> paths;
    for (SongListNode* node = songs->first; node; node = node->next)
        paths.push_back(node->song->get("FILE", TRUE));
    // Until the library with the new tags is saved, a kill leaves files it does not know.
    EditJournal::begin(lib_.dbLocation, paths);
    lib_.workThroughSongs(dialog, "Modifying tags...", songs,
                          [&](const SongPtr& song, const CString& path) {
                              SongPtr newSong(new CSong(song));
                              // Only what the user changed goes into the file: the library's other
                              // values may be stand-ins (a missing title reads as the file's path)
                              // or older than the file.
                              SongPtr changes(new CSong);
                              for (const EditField& f : kFields) {
                                  const CString value = edited->get(f.key, FALSE);
                                  if (value.IsEmpty() || (f.isLabel && value == CSong::kUnknown))
                                      continue;
                                  newSong->set(f.key, value);
                                  changes->set(f.key, value);
                              }
                              if (changes->pairs().IsEmpty())
                                  return;
                              const CString failure = writeSongToFile(newSong, changes);
                              if (!failure.IsEmpty()) {
                                  *errors += failure + "\r\n";
                                  return;
                              }
                              lib_.removeSongFromDb(path);
                              lib_.addSongToDb(nullptr, newSong, path);
                              if (rewritten)
                                  rewritten->append(newSong);
                              logger.write("modifyID3: updated " + path);
                          });
    EditJournal::end(lib_.dbLocation);
}

void TagEdit::recoverInterrupted() {
    const std::vector<CString> paths = EditJournal::interrupted(lib_.dbLocation);
    int copies = 0;
    int reread = 0;
    const MDatabase::Batch batch(lib_.library());
    for (const CString& path : paths) {
        copies += platform::removeLeftoverTemporariesOf(path);
        if (!lib_.library().files.contains(path) || !FileUtil::Exists(path))
            continue;
        const SongPtr song = MusicLib::createSongFromFile(path);
        if (song->get("FILE", FALSE).IsEmpty())
            continue;
        lib_.removeSongFromDb(path);
        lib_.addSongToDb(nullptr, song, path);
        ++reread;
    }
    if (reread > 0)
        lib_.writeDb();
    if (!paths.empty()) {
        CString line;
        line.Format(
            "A tag edit of %d files was cut short: the tags of %d of them were read again into "
            "the library, and %d unfinished copies beside them were removed",
            static_cast<int>(paths.size()), reread, copies);
        logger.write(line);
    }
    EditJournal::end(lib_.dbLocation);
}

}  // namespace mdb
